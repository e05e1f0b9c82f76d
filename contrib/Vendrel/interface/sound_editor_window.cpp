/*
 * Builds the sound editor window, where blueprint events of an object type are listed, selected,
 * previewed and edited, along with the buttons and menus that drive it. The window finds its
 * events through the object type menu and the sound system's blueprint manager. The per-event
 * controls bind pointers into the selected template, so CheckControls rebuilds them whenever the
 * template under the selection changes. Buttons reach their editor through m_parent. Secondary
 * windows for sample groups, effects and parameters are closed once what they edit is in no
 * template.
 */
#include "interface/sound_editor_window.h"

#include <cctype>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "interface/components/input_field.h"
#include "interface/components/inverted_box.h"
#include "interface/sound_effect_editor.h"
#include "interface/sound_parameter_editor.h"
#include "interface/sound_purge_window.h"
#include "interface/sound_sample_group_editor.h"
#include "jorrel/input_manager.h"
#include "misc/debug_utils.h"
#include "render/renderer.h"
#include "sound/sound_blueprint_manager.h"
#include "sound/sound_instance.h"
#include "sound/sound_library_2d.h"
#include "sound/sound_system.h"
#include "sound/sound_system_interface.h"
#include "wyvarn/wyvarn.h"

namespace {

const Colour WHITE(255, 255, 255, 255);
// Half alpha for the guide lines of the window and the position pad.
const Colour HALF_WHITE(255, 255, 255, 128);

// Live sounds follow their blueprints while any editor is open.
int s_openEditors = 0;

SoundBlueprintManager *Blueprints()
{
    // Null without a sound system, which every caller checks.
    return g_soundSystem ? &g_soundSystem->m_blueprints : nullptr;
}

SoundEditorWindow *EditorOf(const WyvButton *button)
{
    // Null when the button's parent is not a sound editor.
    return dynamic_cast<SoundEditorWindow *>(button->m_parent);
}

SoundInstance *SelectedTemplate(const WyvButton *button)
{
    SoundEditorWindow *editor = EditorOf(button);
    SoundEventBlueprint *event = editor ? editor->GetSelectedEvent() : nullptr;
    return event ? event->m_instance : nullptr;
}

void AddButton(WyvWindow *window, WyvButton *button, const char *name, int x, int y, int w, int h,
               const char *caption = nullptr)
{
    // Without a caption the button shows its name.
    button->SetProperties(name, x, y, w, h, caption ? caption : name, " ", false, false);
    window->RegisterButton(button);
}

DropDownMenu *AddTypeMenu(WyvWindow *window, const char *name, int y, int *field, int count,
                          const char *(*typeName)(int))
{
    DropDownMenu *menu = new DropDownMenu(false);
    menu->SetProperties(name, 265, y, 175, 18, name, " ", false, false);
    // Option values are the type indices, so the menu writes the index into field.
    for (int i = 0; i < count; ++i) menu->AddOption(typeName(i), i);
    window->RegisterButton(menu);
    menu->RegisterInt(field);
    return menu;
}

// Every live blueprint template, in the order the manager keeps its types.
template <typename Visit>
bool AnyTemplate(Visit visit)
{
    SoundBlueprintManager *blueprints = Blueprints();
    if (!blueprints) return false;
    for (unsigned int slot = 0; slot < blueprints->m_eventBlueprints.Size(); ++slot) {
        if (!blueprints->m_eventBlueprints.ValidIndex((int)slot)) continue;
        LList<SoundEventBlueprint *> *events = blueprints->m_eventBlueprints[slot];
        for (int e = 0; e < events->Size(); ++e) {
            // The walk stops at the first template the visitor accepts.
            if (visit(events->GetData(e))) return true;
        }
    }
    return false;
}

bool TemplateHoldsParameter(const SoundInstance *instance, const SoundParameter *parameter)
{
    // Parameters are matched by address, not by value, so only the template's own fields count.
    if (parameter == &instance->m_volume || parameter == &instance->m_frequency ||
        parameter == &instance->m_attack || parameter == &instance->m_sustain ||
        parameter == &instance->m_release || parameter == &instance->m_loopDelay) {
        return true;
    }
    for (int f = 0; f < instance->m_dspFx.Size(); ++f) {
        const DspEffectInstance *effect = instance->m_dspFx.GetData(f);
        // Each effect's parameters are searched too.
        for (const SoundParameter &own : effect->m_params) {
            if (&own == parameter) return true;
        }
    }
    return false;
}

} // namespace

// --- liveness of the pieces the secondary windows edit -------------------------------

bool IsLiveEventBlueprint(const SoundEventBlueprint *event)
{
    return event && AnyTemplate([event](SoundEventBlueprint *candidate) { return candidate == event; });
}

bool IsLiveDspEffect(const DspEffectInstance *effect)
{
    return effect && AnyTemplate([effect](SoundEventBlueprint *candidate) {
               const SoundInstance *instance = candidate->m_instance;
               for (int f = 0; instance && f < instance->m_dspFx.Size(); ++f) {
                   if (instance->m_dspFx.GetData(f) == effect) return true;
               }
               return false;
           });
}

bool IsLiveSoundParameter(const SoundParameter *parameter)
{
    return parameter && AnyTemplate([parameter](SoundEventBlueprint *candidate) {
               return candidate->m_instance && TemplateHoldsParameter(candidate->m_instance, parameter);
           });
}

void CloseStaleSoundEditorWindows()
{
    // Names first: removing a window changes the list being walked.
    std::vector<std::string> stale;
    LList<WyvWindow *> *windows = WyvGetWindows();
    // Names are gathered first, as each window could be removed from the list being walked.
    for (int i = 0; windows && i < windows->Size(); ++i) {
        WyvWindow *window = windows->GetData(i);
        if (SampleGroupEditor *groups = dynamic_cast<SampleGroupEditor *>(window)) {
            // Each kind of secondary window is checked by the piece it edits.
            if (!IsLiveEventBlueprint(groups->m_event)) stale.push_back(window->m_name);
        } else if (DspEffectEditor *effects = dynamic_cast<DspEffectEditor *>(window)) {
            if (!IsLiveDspEffect(effects->m_effect)) stale.push_back(window->m_name);
        } else if (SoundParameterEditor *parameters = dynamic_cast<SoundParameterEditor *>(window)) {
            if (!IsLiveSoundParameter(parameters->m_parameter)) stale.push_back(window->m_name);
        }
    }
    for (const std::string &name : stale) WyvRemoveWindow(name.c_str());
}

bool IsWritableSoundName(const char *name, bool isSample)
{
    if (!name || !name[0]) return false;
    for (const char *c = name; *c; ++c) {
        // A name with whitespace, a colon, a comma or a hash is refused.
        if (strchr(" \t\r\n:,#", *c)) return false;
        // Sample names are also refused if they hold an upper-case letter.
        if (isSample && isupper((unsigned char)*c)) return false;
    }
    return true;
}

float ConvertVolume(float volume)
{
    static const struct { float upTo; float value; } TABLE[] = {
        {1.0f, 0.0f}, {1.25f, 0.5f}, {1.5f, 1.8f}, {1.75f, 3.6f}, {2.0f, 5.0f},
        {2.25f, 6.1f}, {2.5f, 7.0f}, {2.75f, 7.65f}, {3.0f, 8.5f},
    };
    // Rows are searched in order and the first bound at or above the volume wins. For example 1.6
    // gives 3.6, 1.0 or less gives 0, and anything above 3.0 keeps 10.
    float converted = 10.0f;
    for (const auto &row : TABLE) {
        if (volume <= row.upTo) {
            converted = row.value;
            break;
        }
    }
    LogWrite("Converted volume from %2.2f to %2.2f\n", volume, converted);
    return converted;
}

// --- SoundEditorWindow ------------------------------------------------------------------

SoundEditorWindow::SoundEditorWindow()
    : InterfaceWindow("Sound Editor", nullptr, false), m_selectedEvent(-1), m_controlsTemplate(nullptr)
{
    // The minimum size from before SetSize is put back, whatever SetSize does to it.
    const int minW = m_minW;
    const int minH = m_minH;
    SetSize(500, 550);
    m_minW = minW;
    m_minH = minH;
    // The counter is shared by all editors; the first one turns propagation on.
    ++s_openEditors;
    if (g_soundSystem) g_soundSystem->m_propagateBlueprints = true;
}

SoundEditorWindow::~SoundEditorWindow()
{
    // Only the last editor to close turns propagation off.
    if (--s_openEditors == 0 && g_soundSystem) g_soundSystem->m_propagateBlueprints = false;
}

void SoundEditorWindow::Create()
{
    InterfaceWindow::Create();

    ObjectTypeMenu *types = new ObjectTypeMenu();
    types->SetProperties("[ObjectType]", 10, 60, 150, 18, "[ObjectType]", " ", false, false);
    LList<const char *> names;
    GetSoundSystemInterface().ListObjectTypes(&names);
    // Option values are indices into the listed names.
    for (int i = 0; i < names.Size(); ++i) types->AddOption(names.GetData(i), i);
    RegisterButton(types);

    NewSoundEventMenu *newEvent = new NewSoundEventMenu();
    newEvent->SetProperties("New Event", 10, 90, 150, 18, "New Event", " ", false, false);
    RegisterButton(newEvent);

    for (int i = 0; i < SOUND_EDITOR_NUM_EVENT_BUTTONS; ++i) {
        char name[32];
        snprintf(name, sizeof(name), "Event %d", i);
        SoundEventButton *button = new SoundEventButton();
        button->m_index = i;
        // Event rows are 20 pixels apart from y 140; rows past the event count draw nothing.
        AddButton(this, button, name, 10, 140 + 20 * i, 150, 18);
    }
    AddButton(this, new PurgeSoundsButton(), "Purge Sounds", 10, m_h - 65, 150, 18);
    AddButton(this, new SaveAllButton(), "Save", 10, m_h - 25, 150, 18);

    // After a rebuild, controls come back if the old selection is still valid.
    if (GetSelectedEvent()) CreateEventControls();
}

void SoundEditorWindow::Update()
{
    CheckControls();
}

void SoundEditorWindow::CheckControls()
{
    SoundEventBlueprint *event = GetSelectedEvent();
    SoundInstance *current = event ? event->m_instance : nullptr;
    // The controls point into the template's fields, so they are kept only while the same template
    // is selected.
    if (current == m_controlsTemplate) return;
    RemoveEventControls();
    // When the selected event vanished, the selection is cleared too.
    if (current) CreateEventControls();
    else m_selectedEvent = -1;
}

void SoundEditorWindow::Render(bool hasFocus)
{
    // The check also runs before drawing, so no control draws from a template that has changed.
    CheckControls();
    InterfaceWindow::Render(hasFocus);
    if (!g_renderer) return;

    g_renderer->TextSimple(m_x + 10, m_y + 30, WHITE, 20, "SOUND SOURCE");
    g_renderer->TextSimple(m_x + 10, m_y + 115, WHITE, 20, "EVENTS");
    g_renderer->TextSimple(m_x + 200, m_y + 30, WHITE, 20, "PARAMETERS");
    g_renderer->TextSimple(m_x + 200, m_y + 430, WHITE, 20, "EFFECTS");

    static const char *const LABELS[] = {"Sample", "Position", "LoopType", "InstanceType", "SourceType",
                                         "MinDistance"};
    for (int i = 0; i < 6; ++i) g_renderer->TextSimple(m_x + 190, m_y + 175 + 20 * i, WHITE, 11, LABELS[i]);

    g_renderer->Line(m_x + 170, m_y + 30, m_x + 170, m_y + m_h - 20, HALF_WHITE);
}

LList<SoundEventBlueprint *> *SoundEditorWindow::GetEvents()
{
    char objectType[SOUND_NAME_SIZE];
    GetObjectType(objectType, sizeof(objectType));
    SoundBlueprintManager *blueprints = Blueprints();
    // An empty object type or no sound system gives no list.
    if (!objectType[0] || !blueprints) return nullptr;
    return blueprints->GetEvents(objectType);
}

SoundEventBlueprint *SoundEditorWindow::GetSelectedEvent()
{
    LList<SoundEventBlueprint *> *events = GetEvents();
    // ValidIndex also turns down the -1 of no selection.
    if (!events || !events->ValidIndex(m_selectedEvent)) return nullptr;
    return events->GetData(m_selectedEvent);
}

void SoundEditorWindow::GetObjectType(char *buffer, size_t size)
{
    if (!buffer || size == 0) return;
    buffer[0] = '\0';
    DropDownMenu *menu = dynamic_cast<DropDownMenu *>(GetButton("[ObjectType]"));
    const char *name = menu ? menu->GetSelectionName() : nullptr;
    // The selection name is copied, cut to the buffer's size.
    if (name) snprintf(buffer, size, "%s", name);
}

void SoundEditorWindow::SelectEvent(int index)
{
    // Old controls go first; an index out of range leaves nothing selected.
    RemoveEventControls();
    m_selectedEvent = -1;
    LList<SoundEventBlueprint *> *events = GetEvents();
    if (events && index >= 0 && index < events->Size()) {
        m_selectedEvent = index;
        CreateEventControls();
    }
}

void SoundEditorWindow::RemoveEventControls()
{
    static const char *const NAMES[] = {"SoundPosition", "Play",         "Loop",      "Stop",
                                        "invert",        "PositionType", "InstanceType", "LoopType",
                                        "SourceType",    "SoundName",    "Volume",    "Frequency",
                                        "Attack",        "Sustain",      "Release",   "LoopDelay",
                                        "Delete Event"};
    // The names match those given in CreateEventControls, so every control made there is removed.
    for (const char *name : NAMES) RemoveControl(name);
    // MinDistance was made with CreateValueControl and goes through its own removal.
    RemoveValueControl("MinDistance");
    for (int i = 0; i < SOUND_EDITOR_NUM_EFFECT_ROWS; ++i) {
        char name[32];
        snprintf(name, sizeof(name), "Effect %d", i);
        RemoveControl(name);
        snprintf(name, sizeof(name), "Delete %d", i);
        RemoveControl(name);
    }
    // No template is bound now, so the next CheckControls with a selection rebuilds.
    m_controlsTemplate = nullptr;
}

void SoundEditorWindow::CreateEventControls()
{
    SoundEventBlueprint *event = GetSelectedEvent();
    if (!event || !event->m_instance) return;
    SoundInstance *instance = event->m_instance;
    // The template is recorded first so CheckControls sees these controls as current.
    m_controlsTemplate = instance;

    AddButton(this, new SoundPositionButton(), "SoundPosition", 190, 50, 150, 100);
    AddButton(this, new PlayButton(), "Play", 360, 50, 80, 20);
    AddButton(this, new PlayRepeatButton(), "Loop", 360, 80, 80, 20);
    AddButton(this, new StopButton(), "Stop", 360, 110, 80, 20);
    AddButton(this, new InvertedBox(), "invert", 180, 160, 275, 260);
    AddButton(this, new SoundSelectorButton(), "SoundName", 265, 170, 175, 18, " ");

    AddTypeMenu(this, "PositionType", 190, &instance->m_positionType, SoundInstance::NumPositionTypes,
                SoundInstance::GetPositionTypeName);
    AddTypeMenu(this, "LoopType", 210, &instance->m_loopType, SoundInstance::NumLoopTypes,
                SoundInstance::GetLoopTypeName);
    AddTypeMenu(this, "InstanceType", 230, &instance->m_instanceType, SoundInstance::NumInstanceTypes,
                SoundInstance::GetInstanceTypeName);
    AddTypeMenu(this, "SourceType", 250, &instance->m_sourceType, SoundInstance::NumSourceTypes,
                SoundInstance::GetSourceTypeName);
    CreateValueControl("MinDistance", 265, 270, 175, 18, INPUT_FIELD_TYPE_FLOAT, &instance->m_minDistance, 0.5f,
                       1.0f, 10000.0f);

    // Parameter rows run 20 pixels apart from y 300, each with its own range.
    CreateParameterButton("Volume", &instance->m_volume, 300, 190, 0.0f, 10.0f, 250);
    CreateParameterButton("Frequency", &instance->m_frequency, 320, 190, 0.0f, 3.0f, 250);
    CreateParameterButton("Attack", &instance->m_attack, 340, 190, 0.0f, 60.0f, 250);
    CreateParameterButton("Sustain", &instance->m_sustain, 360, 190, -60.0f, 240.0f, 250);
    CreateParameterButton("Release", &instance->m_release, 380, 190, 0.0f, 60.0f, 250);
    CreateParameterButton("LoopDelay", &instance->m_loopDelay, 400, 190, 0.0f, 60.0f, 250);

    // Effect rows run 19 pixels apart from y 460; a delete button sits beside each effect button.
    for (int i = 0; i < SOUND_EDITOR_NUM_EFFECT_ROWS; ++i) {
        char name[32];
        snprintf(name, sizeof(name), "Effect %d", i);
        DspEffectButton *effect = new DspEffectButton();
        effect->m_index = i;
        AddButton(this, effect, name, 190, 460 + 19 * i, 180, 17);
        snprintf(name, sizeof(name), "Delete %d", i);
        DeleteDspEffectButton *remove = new DeleteDspEffectButton();
        remove->m_index = i;
        AddButton(this, remove, name, 380, 460 + 19 * i, 60, 17, "Delete");
    }
    AddButton(this, new DeleteEventButton(), "Delete Event", m_w - 100, m_h - 30, 90, 18);
}

void SoundEditorWindow::AddEvent(const char *eventName)
{
    char objectType[SOUND_NAME_SIZE];
    // The object type is read first, since the new template is named by type and event.
    GetObjectType(objectType, sizeof(objectType));
    LList<SoundEventBlueprint *> *events = GetEvents();
    if (!events || !eventName) return;

    SoundEventBlueprint *blueprint = new SoundEventBlueprint();
    // The event name is cut to the blueprint's buffer.
    snprintf(blueprint->m_eventName, sizeof(blueprint->m_eventName), "%s", eventName);
    blueprint->m_instance = new SoundInstance();
    blueprint->m_instance->SetEventName(objectType, blueprint->m_eventName);
    events->PutDataAtEnd(blueprint);

    RemoveEventControls();
    // The new event was appended, so it is the last index.
    m_selectedEvent = events->Size() - 1;
    CreateEventControls();
}

void SoundEditorWindow::DeleteSelectedEvent()
{
    LList<SoundEventBlueprint *> *events = GetEvents();
    SoundEventBlueprint *event = GetSelectedEvent();
    SoundBlueprintManager *blueprints = Blueprints();
    if (!events || !event || !blueprints) return;

    // A preview of the event is released before the event goes.
    StopEvent();
    events->RemoveData(m_selectedEvent);
    // Live sounds copied from the template still refer to it: the manager
    // keeps it while the sound system lives.
    blueprints->KeepDeletedTemplate(event->m_instance);
    // The template now belongs to the manager, and the pointer is cleared before the event is
    // deleted.
    event->m_instance = nullptr;
    delete event;
    RemoveEventControls();
    m_selectedEvent = -1;
    // Secondary windows that edited the deleted event are closed.
    CloseStaleSoundEditorWindows();
}

void SoundEditorWindow::AddEffect()
{
    SoundEventBlueprint *event = GetSelectedEvent();
    SoundBlueprintManager *blueprints = Blueprints();
    // New effects are always of type 0, so that blueprint must exist.
    DspBlueprint *dsp = blueprints ? blueprints->GetDspBlueprint(0) : nullptr;
    // Without a first effect type there is nothing the new effect could be:
    // the mixer could neither run nor save it.
    if (!event || !event->m_instance || !dsp) return;

    DspEffectInstance *effect = new DspEffectInstance();
    effect->m_type = 0;
    effect->SetParent(event->m_instance);
    float value = 0.0f;
    for (int p = 0; p < DspEffectInstance::NUM_PARAMS; ++p) {
        float minimum = 0.0f;
        // A value the type does not take repeats the one before it.
        if (dsp->GetParameter(p, &minimum, nullptr, nullptr, nullptr)) value = minimum;
        SoundParameter &parameter = effect->m_params[p];
        parameter.m_type = SoundParameter::TypeFixedValue;
        parameter.m_outputLower = value;
        // Evaluating at 0 sets the fixed value's output now.
        parameter.Evaluate(0.0f);
    }
    event->m_instance->m_dspFx.PutDataAtEnd(effect);
}

void SoundEditorWindow::DeleteEffect(int index)
{
    SoundEventBlueprint *event = GetSelectedEvent();
    if (!event || !event->m_instance || !event->m_instance->m_dspFx.ValidIndex(index)) return;
    LList<DspEffectInstance *> &effects = event->m_instance->m_dspFx;
    DspEffectInstance *effect = effects.GetData(index);
    // The effect leaves the list before it is freed, then any window editing it is closed.
    effects.RemoveData(index);
    delete effect;
    CloseStaleSoundEditorWindows();
}

void SoundEditorWindow::PlayEvent(bool loop)
{
    // Any earlier preview is released first, so only the newest preview is tracked.
    StopEvent();
    SoundEventBlueprint *event = GetSelectedEvent();
    if (!event || !event->m_instance || !g_soundSystem) return;

    SoundInstance *instance = new SoundInstance();
    // The preview plays a copy, so the template itself is never registered.
    instance->Copy(event->m_instance);
    // The propagation gives the copy its template's loop type before it can
    // start; this only matters once the editor is gone.
    instance->m_loopType = loop ? SoundInstance::Loop : SoundInstance::PlayOnce;
    // Music keeps its own position type; anything else is placed as an editor sound at the origin,
    // at rest.
    if (instance->m_positionType != SoundInstance::TypeMusic) instance->m_positionType = SoundInstance::TypeInEditor;
    instance->m_position = Vector3f(0.0f, 0.0f, 0.0f);
    instance->m_velocity = Vector3f(0.0f, 0.0f, 0.0f);
    // The id is kept for StopEvent; a copy that fails to register is removed.
    if (g_soundSystem->RegisterInstance(instance)) g_soundSystem->m_editorInstanceId = instance->m_id;
    else g_soundSystem->RemoveInstance(instance);
}

void SoundEditorWindow::StopEvent()
{
    if (!g_soundSystem) return;
    // The envelope is what the audio thread reads: changed under the
    // output's lock, as every channel update does.
    SoundLibrary2d *output = g_soundLibrary2d;
    if (output) output->Lock().Lock();
    SoundInstance *instance = g_soundSystem->GetInstance(g_soundSystem->m_editorInstanceId);
    // Only a playing preview is released; a stopped or missing one is left alone.
    if (instance && instance->IsPlaying()) instance->BeginRelease(true);
    if (output) output->Lock().Unlock();
}

void SoundEditorWindow::CreateParameterButton(const char *name, SoundParameter *parameter, int y, int x, float low,
                                              float high, int width)
{
    // -1 picks defaults: x 10 and a width that fills the window, 500 - 20 = 480.
    if (x == -1) x = 10;
    if (width == -1) width = m_w - 2 * x;
    SoundParameterButton *button = new SoundParameterButton();
    button->SetProperties(name, x, y, width, 18, name, " ", false, false);
    button->m_parameter = parameter;
    button->m_low = low;
    button->m_high = high;
    RegisterButton(button);
}

void SoundEditorWindow::RemoveControl(const char *name)
{
    RemoveButton(name);
}

// --- menus ------------------------------------------------------------------------------

void ObjectTypeMenu::SelectOption(int value)
{
    DropDownMenu::SelectOption(value);
    SoundEditorWindow *editor = EditorOf(this);
    // -1 means the menu was cleared, which leaves the editor as it is.
    if (value == -1 || !editor) return;

    editor->RemoveEventControls();
    // The old type's selection cannot stand for the new type's events.
    editor->m_selectedEvent = -1;
    editor->GetEvents();

    NewSoundEventMenu *newEvent = dynamic_cast<NewSoundEventMenu *>(editor->GetButton("New Event"));
    if (!newEvent) return;
    // The new-event menu is refilled with the events the new type offers.
    newEvent->Empty();
    const char *objectType = GetSelectionName();
    if (!objectType) return;
    char type[SOUND_NAME_SIZE];
    // The name is copied to a buffer of sound-name size before the listing.
    snprintf(type, sizeof(type), "%s", objectType);
    LList<const char *> events;
    GetSoundSystemInterface().ListObjectEvents(&events, type);
    for (int i = 0; i < events.Size(); ++i) newEvent->AddOption(events.GetData(i), i);
}

void NewSoundEventMenu::SelectOption(int value)
{
    DropDownMenu::SelectOption(value);
    SoundEditorWindow *editor = EditorOf(this);
    const char *caption = GetSelectionName();
    if (editor && caption && editor->GetEvents()) {
        // The caption belongs to the option, which the menu keeps.
        const std::string eventName = caption;
        editor->AddEvent(eventName.c_str());
    }
    // The menu is reset so it shows no selection and the same event can be picked again.
    DropDownMenu::SelectOption(-1);
}

// --- event buttons ----------------------------------------------------------------------

bool SoundEventButton::UpdateCaption()
{
    SoundEditorWindow *editor = EditorOf(this);
    LList<SoundEventBlueprint *> *events = editor ? editor->GetEvents() : nullptr;
    // false makes the row draw nothing when it has no event.
    if (!events || !events->ValidIndex(m_index)) return false;
    SetCaption(events->GetData(m_index)->m_eventName, false);
    return true;
}

void SoundEventButton::Render(int realX, int realY, bool highlighted, bool clicked)
{
    if (!UpdateCaption()) return;
    SoundEditorWindow *editor = EditorOf(this);
    // The selected event's row is drawn highlighted.
    InterfaceButton::Render(realX, realY, highlighted || editor->m_selectedEvent == m_index, clicked);
}

void SoundEventButton::MouseUp()
{
    SoundEditorWindow *editor = EditorOf(this);
    if (editor) editor->SelectEvent(m_index);
}

// --- position pad -----------------------------------------------------------------------

SoundPositionButton::SoundPositionButton()
    : m_padX(0.0f), m_padZ(0.0f)
{
    // The pad starts at the editor position already set in the sound system.
    if (g_soundSystem) {
        m_padX = g_soundSystem->m_editorPosition.x;
        m_padZ = g_soundSystem->m_editorPosition.z;
    }
}

void SoundPositionButton::UpdatePosition(int realX, int realY)
{
    const float cx = realX + m_w / 2.0f;
    const float cy = realY + m_h / 2.0f;
    if (g_inputManager && g_inputManager->m_lmb) {
        const int mx = g_inputManager->m_mouseX;
        const int my = g_inputManager->m_mouseY;
        // Only a press inside the pad moves the point.
        if (mx >= realX && mx <= realX + m_w && my >= realY && my <= realY + m_h) {
            // A pixel is 5 units: a click 10 pixels right of centre sets x to 50.
            m_padX = (mx - cx) * 5.0f;
            m_padZ = (my - cy) * 5.0f;
        }
    }
    if (!g_soundSystem) return;
    // Never the listener's own point: a sound there has no direction.
    const float z = (m_padX == 0.0f && m_padZ == 0.0f) ? 0.01f : m_padZ;
    // The height is kept at 0.01 for the same reason.
    g_soundSystem->m_editorPosition = Vector3f(m_padX, 0.01f, z);
}

void SoundPositionButton::Render(int realX, int realY, bool highlighted, bool clicked)
{
    UpdatePosition(realX, realY);
    InterfaceButton::Render(realX, realY, highlighted, clicked);
    if (!g_renderer) return;
    const float cx = realX + m_w / 2.0f;
    const float cy = realY + m_h / 2.0f;
    g_renderer->Line(realX + 10, cy, realX + m_w - 10, cy, HALF_WHITE);
    g_renderer->Line(cx, realY + 10, cx, realY + m_h - 10, HALF_WHITE);
    // The dot is drawn at the pad value divided by 5, the inverse of the click scale.
    g_renderer->Rect(cx + m_padX / 5.0f - 5.0f, cy + m_padZ / 5.0f - 5.0f, 10, 10, WHITE);
}

// --- buttons ----------------------------------------------------------------------------

void PlayButton::MouseUp()
{
    if (SoundEditorWindow *editor = EditorOf(this)) editor->PlayEvent(false);
}

void PlayRepeatButton::MouseUp()
{
    if (SoundEditorWindow *editor = EditorOf(this)) editor->PlayEvent(true);
}

void StopButton::MouseUp()
{
    if (SoundEditorWindow *editor = EditorOf(this)) editor->StopEvent();
}

void SaveAllButton::MouseUp()
{
    if (SoundBlueprintManager *blueprints = Blueprints()) blueprints->SaveBlueprints();
}

void PurgeSoundsButton::MouseUp()
{
    // Only one purge window may be open.
    if (WyvGetWindow("Purge Sounds")) return;
    PurgeSoundsWindow *purge = new PurgeSoundsWindow("Purge Sounds");
    purge->SetSize(400, 500);
    WyvRegisterWindow(purge, m_parent);
}

void DeleteEventButton::MouseUp()
{
    // The button goes with the event's controls: nothing may follow.
    if (SoundEditorWindow *editor = EditorOf(this)) editor->DeleteSelectedEvent();
}

// --- sound source -----------------------------------------------------------------------

void SoundSelectorButton::Render(int realX, int realY, bool highlighted, bool clicked)
{
    InterfaceButton::Render(realX, realY, highlighted, clicked);
    SoundInstance *instance = SelectedTemplate(this);
    if (instance && g_renderer) g_renderer->TextRightSimple(realX + m_w - 10, realY + 3, WHITE, 14, instance->m_soundName);
}

void SoundSelectorButton::MouseUp()
{
    SoundEditorWindow *editor = EditorOf(this);
    SoundEventBlueprint *event = editor ? editor->GetSelectedEvent() : nullptr;
    if (!event || !event->m_instance) return;

    // Random sample groups open the group editor, single samples a file selector; other source
    // types open nothing.
    if (event->m_instance->m_sourceType == SoundInstance::SampleGroupRandom) {
        SampleGroupEditor *groups = new SampleGroupEditor("SampleGroupEditor");
        groups->m_event = event;
        groups->SetSize(290, 300);
        WyvRegisterWindow(groups, editor);
        if (SoundBlueprintManager *blueprints = Blueprints()) {
            groups->SelectGroup(blueprints->GetSampleGroup(event->m_instance->m_soundName));
        }
    } else if (event->m_instance->m_sourceType == SoundInstance::Sample) {
        SoundSelector *selector = new SoundSelector("SoundName");
        // The editor's name is passed so FileSelected can find the editor again.
        selector->Init(editor->m_name, "data/sounds/", nullptr, false);
        selector->SetSize(400, 300);
        WyvRegisterWindow(selector, editor);
    }
}

void SoundSelector::FileSelected(const char *fileName)
{
    // The editor is found by name, since it may have closed while the selector was open.
    SoundEditorWindow *editor =
        m_parentWindowName ? dynamic_cast<SoundEditorWindow *>(WyvGetWindow(m_parentWindowName)) : nullptr;
    SoundEventBlueprint *event = editor ? editor->GetSelectedEvent() : nullptr;
    if (!event || !event->m_instance || !fileName) return;

    char name[SOUND_NAME_SIZE];
    snprintf(name, sizeof(name), "%s", fileName);
    // The extension is cut at the last dot: "boom.wav" gives "boom".
    if (char *dot = strrchr(name, '.')) *dot = '\0';
    // A name that cannot be written back to the blueprint file is logged and not used.
    if (!IsWritableSoundName(name, true)) {
        LogWrite("Sound Editor : sample name %s cannot be saved, not used\n", name);
        return;
    }
    snprintf(event->m_instance->m_soundName, sizeof(event->m_instance->m_soundName), "%s", name);
}

// --- effects ----------------------------------------------------------------------------

bool DspEffectButton::UpdateCaption()
{
    SoundInstance *instance = SelectedTemplate(this);
    if (!instance) return false;
    const int count = instance->m_dspFx.Size();
    // With 2 effects, rows 0 and 1 show names, row 2 offers a new effect and rows from 3 draw
    // nothing.
    if (m_index > count) return false;
    if (m_index == count) {
        SetCaption("New DSP Effect", false);
        return true;
    }
    SoundBlueprintManager *blueprints = Blueprints();
    DspBlueprint *dsp = blueprints ? blueprints->GetDspBlueprint(instance->m_dspFx.GetData(m_index)->m_type) : nullptr;
    SetCaption(dsp ? dsp->m_name : "[???]", false);
    return true;
}

void DspEffectButton::Render(int realX, int realY, bool highlighted, bool clicked)
{
    if (UpdateCaption()) InterfaceButton::Render(realX, realY, highlighted, clicked);
}

void DspEffectButton::MouseUp()
{
    SoundEditorWindow *editor = EditorOf(this);
    SoundInstance *instance = SelectedTemplate(this);
    if (!editor || !instance) return;
    const int count = instance->m_dspFx.Size();
    // A click on an existing effect opens its editor; a click on the row after the last adds one.
    if (m_index < count) {
        DspEffectEditor *effects = new DspEffectEditor("Effect Editor");
        effects->m_effect = instance->m_dspFx.GetData(m_index);
        effects->SetSize(300, 200);
        WyvRegisterWindow(effects, editor);
    } else if (m_index == count) {
        editor->AddEffect();
    }
}

void DeleteDspEffectButton::Render(int realX, int realY, bool highlighted, bool clicked)
{
    SoundInstance *instance = SelectedTemplate(this);
    // The delete button is shown only beside an existing effect.
    if (instance && m_index < instance->m_dspFx.Size()) InterfaceButton::Render(realX, realY, highlighted, clicked);
}

void DeleteDspEffectButton::MouseUp()
{
    // Clicks on rows with no effect are turned down by the index check in DeleteEffect.
    if (SoundEditorWindow *editor = EditorOf(this)) editor->DeleteEffect(m_index);
}
