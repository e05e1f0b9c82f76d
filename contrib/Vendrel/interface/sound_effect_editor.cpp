/*
 * Edits one DSP effect of a sound: a drop-down lists every DSP blueprint by name and writes the
 * chosen index into the effect's type, and each choice rebuilds one SoundParameterButton per
 * parameter of that blueprint. The buttons point straight at the effect's own parameter slots, so
 * edits made in their editors land in the effect. m_effect must be set before Create, which
 * otherwise adds no menu. Update closes the window by name once IsLiveDspEffect no longer accepts
 * the effect.
 */
#include "interface/sound_effect_editor.h"

#include <cstdio>

#include "interface/sound_editor_window.h"
#include "interface/sound_parameter_editor.h"
#include "sound/sound_blueprint_manager.h"
#include "sound/sound_instance.h"
#include "sound/sound_system.h"
#include "wyvarn/wyvarn.h"

DspEffectEditor::DspEffectEditor(const char *name)
    : InterfaceWindow(name, nullptr, false), m_effect(nullptr)
{
}

void DspEffectEditor::Create()
{
    InterfaceWindow::Create();
    if (!m_effect || !g_soundSystem) return;

    DspEffectTypeMenu *menu = new DspEffectTypeMenu();
    menu->SetProperties("Effect Type", 10, 30, m_w - 20, 18, "Effect Type", " ", false, false);
    SoundBlueprintManager &blueprints = g_soundSystem->m_blueprints;
    // The option value is the blueprint's index, so a null blueprint leaves a gap in the values
    // rather than shifting the ones after it.
    for (int type = 0; type < blueprints.m_dspBlueprints.Size(); ++type) {
        DspBlueprint *dsp = blueprints.GetDspBlueprint(type);
        if (dsp) menu->AddOption(dsp->m_name, type);
    }
    RegisterButton(menu);
    menu->RegisterInt(&m_effect->m_type);
}

void DspEffectEditor::Update()
{
    // The effect may have been deleted, or the blueprints reloaded, since.
    if (!IsLiveDspEffect(m_effect)) WyvRemoveWindow(m_name);
}

void DspEffectTypeMenu::SelectOption(int value)
{
    DspEffectEditor *editor = dynamic_cast<DspEffectEditor *>(m_parent);
    if (editor) {
        // Parameter buttons are named "param 0", "param 1", … with no gaps, so removal stops at
        // the first missing name.
        for (int i = 0;; ++i) {
            char name[32];
            snprintf(name, sizeof(name), "param %d", i);
            if (!editor->GetButton(name)) break;
            editor->RemoveButton(name);
        }
    }

    // Read before the base call changes the selection, so the old type can be compared with the
    // new one.
    const int previous = GetSelectionValue();
    DropDownMenu::SelectOption(value);
    if (!editor || !editor->m_effect || !g_soundSystem) return;

    DspBlueprint *dsp = g_soundSystem->m_blueprints.GetDspBlueprint(value);
    if (value == -1 || !dsp) return;
    // The same type keeps what the author set; another one starts afresh.
    const bool keep = previous == -1 || previous == value;
    // At most NUM_PARAMS buttons, even when the blueprint has more parameters.
    for (int i = 0; i < dsp->NumParameters() && i < DspEffectInstance::NUM_PARAMS; ++i) {
        float minimum = 0.0f;
        float maximum = 0.0f;
        float defaultValue = 0.0f;
        DspBlueprintParameter *line = dsp->GetParameter(i, &minimum, &maximum, &defaultValue, nullptr);
        if (!line) break;
        SoundParameter &parameter = editor->m_effect->m_params[i];
        if (!keep) {
            parameter.m_type = SoundParameter::TypeFixedValue;
            parameter.m_outputLower = defaultValue;
        }
        // Evaluated so that GetOutput, which the button's description reads for a fixed value,
        // follows the values just set.
        parameter.Evaluate(0.0f);

        char name[32];
        snprintf(name, sizeof(name), "param %d", i);
        SoundParameterButton *button = new SoundParameterButton();
        button->SetProperties(name, 10, 60 + 20 * i, editor->m_w - 20, 18, line->m_name, " ", false, false);
        button->m_parameter = &parameter;
        button->m_low = minimum;
        button->m_high = maximum;
        editor->RegisterButton(button);
        // Button i sits at y 60 + 20i; the window grows to fit it, e.g. i = 3 puts the button at
        // 120 and makes the window at least 150 high.
        if (editor->m_h < 90 + 20 * i) editor->m_h = 90 + 20 * i;
    }
}
