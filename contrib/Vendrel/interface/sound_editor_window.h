#ifndef _included_sound_editor_window_h
#define _included_sound_editor_window_h

// The authors' tool for the sound blueprints: pick an object type and one of
// its events, set the event's source, kinds, distance, parameters and DSP
// effects, hear it at a point of a small pad, and save everything to
// "data/sounds.txt". All texts are plain English.
//
// The controls of the selected event edit its template in place. While the
// editor exists the sound system re-applies every live sound's blueprint at
// each channel update, so an edit is heard at once. The editor's other
// windows (sample groups, effects, parameters, purge) hold pieces of the
// templates without owning them; whatever deletes a piece closes the windows
// on it in the same pass (CloseStaleSoundEditorWindows).

#include <cstddef>

#include "interface/components/drop_down_menu.h"
#include "interface/components/file_dialog.h"
#include "interface/components/interface_button.h"
#include "interface/components/interface_window.h"
#include "zorbin/llist.h"

class DspEffectInstance;
class SoundEventBlueprint;
class SoundInstance;
class SoundParameter;

#define SOUND_EDITOR_NUM_EVENT_BUTTONS 18
#define SOUND_EDITOR_NUM_EFFECT_ROWS 5

class SoundEditorWindow : public InterfaceWindow
{
public:
    SoundEditorWindow();
    ~SoundEditorWindow() override;

    SoundEditorWindow(const SoundEditorWindow &) = delete;
    SoundEditorWindow &operator=(const SoundEditorWindow &) = delete;

    void Create() override;
    void Update() override;
    void Render(bool hasFocus) override;

    void SelectEvent(int index);
    void RemoveEventControls();
    void CreateEventControls();

    // Null while no object type is chosen.
    LList<SoundEventBlueprint *> *GetEvents();
    SoundEventBlueprint *GetSelectedEvent();
    // The chosen object type's name, or "" while none is chosen.
    void GetObjectType(char *buffer, size_t size);

    // Appends a new blueprint of that event to the chosen type and selects it.
    void AddEvent(const char *eventName);
    void DeleteSelectedEvent();
    // A new effect of the first type at its lower bounds, or the removal of
    // one effect of the selected template.
    void AddEffect();
    void DeleteEffect(int index);

    void PlayEvent(bool loop);
    void StopEvent();

    // x = -1 stands for 10, width = -1 for the window's width less twice x.
    void CreateParameterButton(const char *name, SoundParameter *parameter, int y, int x, float low,
                               float high, int width);
    void RemoveControl(const char *name);

    int m_selectedEvent;   // index in the chosen type's list; -1 none

private:
    // The controls edit the template they were made for: when the blueprints
    // were reloaded under them, they are made again for what is there now.
    void CheckControls();

    SoundInstance *m_controlsTemplate;   // not owned; null without controls
};

class ObjectTypeMenu : public DropDownMenu
{
public:
    ObjectTypeMenu() : DropDownMenu(true) {}
    void SelectOption(int value) override;
};

class NewSoundEventMenu : public DropDownMenu
{
public:
    void SelectOption(int value) override;
};

class SoundEventButton : public InterfaceButton
{
public:
    SoundEventButton() : m_index(0) {}
    void Render(int realX, int realY, bool highlighted, bool clicked) override;
    void MouseUp() override;
    // Takes the caption of the event at its index; false when there is none.
    bool UpdateCaption();

    int m_index;
};

// The pad on which the author places the editor's sounds: ten pixels of the
// pad are fifty units of the world.
class SoundPositionButton : public InterfaceButton
{
public:
    SoundPositionButton();
    void Render(int realX, int realY, bool highlighted, bool clicked) override;
    // One frame of the pad with the button's top left at (realX, realY):
    // follows a held left button and writes the editor position.
    void UpdatePosition(int realX, int realY);

    float m_padX;
    float m_padZ;
};

class PlayButton : public InterfaceButton
{
public:
    void MouseUp() override;
};

class PlayRepeatButton : public InterfaceButton
{
public:
    void MouseUp() override;
};

class StopButton : public InterfaceButton
{
public:
    void MouseUp() override;
};

class SaveAllButton : public InterfaceButton
{
public:
    void MouseUp() override;
};

class PurgeSoundsButton : public InterfaceButton
{
public:
    void MouseUp() override;
};

class DeleteEventButton : public InterfaceButton
{
public:
    void MouseUp() override;
};

class SoundSelectorButton : public InterfaceButton
{
public:
    void Render(int realX, int realY, bool highlighted, bool clicked) override;
    void MouseUp() override;
};

class SoundSelector : public FileDialog
{
public:
    explicit SoundSelector(const char *name) : FileDialog(name) {}
    void FileSelected(const char *fileName) override;
};

class DspEffectButton : public InterfaceButton
{
public:
    DspEffectButton() : m_index(0) {}
    void Render(int realX, int realY, bool highlighted, bool clicked) override;
    void MouseUp() override;
    // Takes the caption of its row; false for a row below "New DSP Effect".
    bool UpdateCaption();

    int m_index;
};

class DeleteDspEffectButton : public InterfaceButton
{
public:
    DeleteDspEffectButton() : m_index(0) {}
    void Render(int realX, int realY, bool highlighted, bool clicked) override;
    void MouseUp() override;

    int m_index;
};

// The volume of a blueprint written on the old scale of 1 to 3, on the
// scale of 0 to 10; logged.
float ConvertVolume(float volume);

// Whether a name can be written to "data/sounds.txt" and read back as
// itself: not empty, and none of the reader's separators nor its comment
// sign. Sample names must also be in lower case, as the reader gives them.
bool IsWritableSoundName(const char *name, bool isSample);

// Whether a piece belongs to a blueprint that the sound system lists now.
bool IsLiveEventBlueprint(const SoundEventBlueprint *event);
bool IsLiveDspEffect(const DspEffectInstance *effect);
bool IsLiveSoundParameter(const SoundParameter *parameter);

// Removes every sample-group, effect and parameter editor whose piece is no
// longer part of a listed blueprint.
void CloseStaleSoundEditorWindows();

#endif
