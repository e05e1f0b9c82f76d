#ifndef _included_sound_effect_editor_h
#define _included_sound_effect_editor_h

// One DSP effect of an event's template: its type, and one parameter button
// per value the type takes. Choosing another type starts the values afresh
// at the type's defaults. Plain English texts.

#include "interface/components/drop_down_menu.h"
#include "interface/components/interface_window.h"

class DspEffectInstance;

class DspEffectEditor : public InterfaceWindow
{
public:
    explicit DspEffectEditor(const char *name);

    void Create() override;
    // Closes the window once its effect has left the blueprints.
    void Update() override;

    DspEffectInstance *m_effect;   // not owned; null at construction
};

class DspEffectTypeMenu : public DropDownMenu
{
public:
    void SelectOption(int value) override;
};

#endif
