#ifndef _included_sound_sample_group_editor_h
#define _included_sound_sample_group_editor_h

// The sample group of one event whose source is "SampleGroupRandom": pick a
// group (the event then plays it), make a new one, rename it, and add and
// delete its samples. Groups are shared by name, so an edit changes every
// event that plays the group. Plain English texts.

#include "interface/components/drop_down_menu.h"
#include "interface/components/file_dialog.h"
#include "interface/components/interface_button.h"
#include "interface/components/interface_window.h"
#include "sound/sound_blueprint_manager.h"

class ScrollBar;

class SampleGroupEditor : public InterfaceWindow
{
public:
    explicit SampleGroupEditor(const char *name);
    ~SampleGroupEditor() override;

    SampleGroupEditor(const SampleGroupEditor &) = delete;
    SampleGroupEditor &operator=(const SampleGroupEditor &) = delete;

    void Create() override;
    void Remove() override;
    void Update() override;
    void Render(bool hasFocus) override;

    // The menu selects the group's option, which makes it the event's group.
    void SelectGroup(SampleGroup *group);
    // The group the menu names, or null.
    SampleGroup *GetSelectedGroup();
    int VisibleRows() const;

    SoundEventBlueprint *m_event;   // not owned; set by the opener
    ScrollBar *m_scrollBar;         // owned
};

class SampleGroupSelector : public DropDownMenu
{
public:
    void SelectOption(int value) override;
};

class NewSampleGroupButton : public InterfaceButton
{
public:
    void MouseUp() override;
};

class RenameSampleGroupButton : public InterfaceButton
{
public:
    void MouseUp() override;
};

class SampleGroupAddSample : public InterfaceButton
{
public:
    void MouseUp() override;
};

class SampleGroupSampleDelete : public InterfaceButton
{
public:
    SampleGroupSampleDelete() : m_index(0) {}
    void Render(int realX, int realY, bool highlighted, bool clicked) override;
    void MouseUp() override;
    // The index in the selected group of the sample on this row, or -1.
    int SampleIndex();

    int m_index;
};

class SampleGroupFileDialog : public FileDialog
{
public:
    explicit SampleGroupFileDialog(const char *name) : FileDialog(name), m_group(nullptr), m_replaceIndex(-1) {}
    void FileSelected(const char *fileName) override;

    SampleGroup *m_group;   // not owned; checked against the listed groups before use
    int m_replaceIndex;     // -1 appends
};

class RenameSampleGroupWindow : public InterfaceWindow
{
public:
    RenameSampleGroupWindow(const char *name, const char *oldName);

    void Create() override;
    // Renames the group everywhere; false, with nothing changed, for a name
    // that cannot be saved or that another group has.
    bool Commit();

    char m_oldName[SOUND_NAME_SIZE];
    char m_newName[SOUND_NAME_SIZE];   // the "Name" field edits at most 32 characters
};

class RenameSampleGroupCommit : public InterfaceButton
{
public:
    void MouseUp() override;
};

#endif
