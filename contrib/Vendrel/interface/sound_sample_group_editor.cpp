/*
 * Edits the sample group that one sound event plays. A drop-down lists the blueprint manager's
 * groups, and choosing one writes that group's name into the event's sound instance. Buttons
 * create a group, open a rename window or open a file chooser that adds samples. One Delete button
 * per visible row removes the sample shown on that row. Render and the Delete buttons both map row
 * i to sample (scroll value + i). Update closes the window once its event stops being a live
 * blueprint. The file dialog and the rename window check their target again before they change it,
 * because the blueprints may have been reloaded in between.
 */
#include "interface/sound_sample_group_editor.h"

#include <cctype>
#include <cstdio>
#include <cstring>

#include "interface/components/input_field.h"
#include "interface/components/scroll_bar.h"
#include "interface/sound_editor_window.h"
#include "misc/debug_utils.h"
#include "render/renderer.h"
#include "sound/sound_instance.h"
#include "sound/sound_system.h"
#include "wyvarn/wyvarn.h"

namespace {

// Colour of the sample names drawn in Render.
const Colour WHITE(255, 255, 255, 255);

// Null when there is no sound system; every caller below checks for it.
SoundBlueprintManager *Blueprints()
{
    return g_soundSystem ? &g_soundSystem->m_blueprints : nullptr;
}

// Null when the button's parent is not a SampleGroupEditor, so callers return early.
SampleGroupEditor *EditorOf(const WyvButton *button)
{
    return dynamic_cast<SampleGroupEditor *>(button->m_parent);
}

// Compares pointers against the manager's list, so a stale group pointer held by a dialog is only
// compared and never followed. Returns false for a null group or when there is no manager.
bool IsListedGroup(const SampleGroup *group)
{
    SoundBlueprintManager *blueprints = Blueprints();
    for (int i = 0; blueprints && group && i < blueprints->m_sampleGroups.Size(); ++i) {
        if (blueprints->m_sampleGroups.GetData(i) == group) return true;
    }
    return false;
}

// The caption defaults to the button's name, so the name doubles as the visible text.
void AddButton(WyvWindow *window, WyvButton *button, const char *name, int x, int y, int w, int h,
               const char *caption = nullptr)
{
    button->SetProperties(name, x, y, w, h, caption ? caption : name, " ", false, false);
    window->RegisterButton(button);
}

} // namespace

// --- SampleGroupEditor ------------------------------------------------------------------

SampleGroupEditor::SampleGroupEditor(const char *name)
    : InterfaceWindow(name, nullptr, false), m_event(nullptr), m_scrollBar(new ScrollBar(this))
{
}

SampleGroupEditor::~SampleGroupEditor()
{
    delete m_scrollBar;
}

// Rows are 20 pixels high below a 100-pixel header. For example, m_h 300 gives 10 rows, and any
// m_h under 120 gives 0 rather than a negative count.
int SampleGroupEditor::VisibleRows() const
{
    return m_h - 100 >= 20 ? (m_h - 100) / 20 : 0;
}

void SampleGroupEditor::Create()
{
    InterfaceWindow::Create();

    // Each option's value is the group's index in the manager's list at creation. The list is read
    // only here, so a new group needs Create to run again.
    SampleGroupSelector *menu = new SampleGroupSelector();
    menu->SetProperties("SampleGroup", 10, 20, m_w - 100, 18, "SampleGroup", " ", false, false);
    if (SoundBlueprintManager *blueprints = Blueprints()) {
        for (int i = 0; i < blueprints->m_sampleGroups.Size(); ++i) {
            menu->AddOption(blueprints->m_sampleGroups.GetData(i)->m_name, i);
        }
    }
    RegisterButton(menu);

    // Sits 10 pixels right of the menu. With m_w 400 the menu spans 10..310 and this button starts
    // at 320.
    AddButton(this, new NewSampleGroupButton(), "New Group", 10 + (m_w - 100) + 10, 20, 70, 18);
    AddButton(this, new RenameSampleGroupButton(), "Rename Group", 10, 50, m_w - 20, 17);
    AddButton(this, new SampleGroupAddSample(), "Add Samples", 10, 70, m_w - 20, 17);

    const int rows = VisibleRows();
    for (int i = 0; i < rows; ++i) {
        char name[64];
        // The row number keeps each Delete button's name unique within the window.
        snprintf(name, sizeof(name), "SampleGroupSampleDelete %d", i);
        SampleGroupSampleDelete *remove = new SampleGroupSampleDelete();
        remove->m_index = i;
        AddButton(this, remove, name, 10, 100 + 20 * i, 70, 17, "Delete");
    }
    // Starts with 0 rows; Render sets the real sample count every frame.
    m_scrollBar->Create("Scrollbar", m_w - 20, 100, 15, m_h - 110, 0, rows, 1);
}

void SampleGroupEditor::Remove()
{
    // The scroll bar is removed first, then the window's own controls.
    m_scrollBar->Remove();
    InterfaceWindow::Remove();
}

void SampleGroupEditor::Update()
{
    // The event may have been deleted, or the blueprints reloaded, since.
    if (!IsLiveEventBlueprint(m_event)) WyvRemoveWindow(m_name);
}

SampleGroup *SampleGroupEditor::GetSelectedGroup()
{
    // Looks the group up by the selected option's name rather than by its value, so it finds the
    // group whatever its place in the list. Null if the menu, a selection, the manager or a group
    // with that name is missing.
    DropDownMenu *menu = dynamic_cast<DropDownMenu *>(GetButton("SampleGroup"));
    SoundBlueprintManager *blueprints = Blueprints();
    const char *name = menu ? menu->GetSelectionName() : nullptr;
    return name && blueprints ? blueprints->GetSampleGroup(name) : nullptr;
}

void SampleGroupEditor::SelectGroup(SampleGroup *group)
{
    DropDownMenu *menu = dynamic_cast<DropDownMenu *>(GetButton("SampleGroup"));
    // Does nothing for a null group.
    if (menu && group) menu->SelectOptionByCaption(group->m_name);
}

void SampleGroupEditor::Render(bool hasFocus)
{
    InterfaceWindow::Render(hasFocus);
    SampleGroup *group = GetSelectedGroup();
    if (!group) {
        // With no group selected the scroll bar is emptied, so no row offset lingers.
        m_scrollBar->SetNumRows(0);
        return;
    }
    // Set every frame so the scroll range follows samples that are added or deleted.
    m_scrollBar->SetNumRows(group->m_samples.Size());
    if (!g_renderer) return;
    for (int i = 0; i < VisibleRows(); ++i) {
        const int index = m_scrollBar->m_currentValue + i;
        // Stops at the first empty row. With 3 samples, scroll 0 and 10 rows, only rows 0..2 are
        // drawn. Names start at x+90, right of the Delete buttons.
        if (!group->m_samples.ValidIndex(index)) break;
        g_renderer->TextSimple(m_x + 90, m_y + 107 + 20 * i, WHITE, 14, group->m_samples.GetData(index));
    }
}

// --- controls ---------------------------------------------------------------------------

void SampleGroupSelector::SelectOption(int value)
{
    // The base call comes first so that GetSelectionName already reports the new choice. A value
    // of -1 (no selection) leaves the event as it was. The name is copied, truncated to the
    // instance's buffer.
    DropDownMenu::SelectOption(value);
    SampleGroupEditor *editor = EditorOf(this);
    const char *name = GetSelectionName();
    if (value == -1 || !name || !editor || !IsLiveEventBlueprint(editor->m_event)) return;
    SoundInstance *instance = editor->m_event->m_instance;
    snprintf(instance->m_soundName, sizeof(instance->m_soundName), "%s", name);
}

void NewSampleGroupButton::MouseUp()
{
    SampleGroupEditor *editor = EditorOf(this);
    SoundBlueprintManager *blueprints = Blueprints();
    if (!editor || !blueprints) return;
    // The returned group is kept so it can be selected once the menu has been rebuilt.
    SampleGroup *group = blueprints->NewSampleGroup(nullptr);
    // The controls again, so that the menu lists the new group; this button
    // goes with them.
    editor->Remove();
    // Create reads the manager's list again, so the new group gets an option. SelectGroup must
    // follow Create because it needs the rebuilt menu.
    editor->Create();
    editor->SelectGroup(group);
}

void RenameSampleGroupButton::MouseUp()
{
    SampleGroupEditor *editor = EditorOf(this);
    DropDownMenu *menu = editor ? dynamic_cast<DropDownMenu *>(editor->GetButton("SampleGroup")) : nullptr;
    if (!menu) return;
    // The old name is the menu's caption, that is, the group currently shown.
    RenameSampleGroupWindow *rename = new RenameSampleGroupWindow("Rename Sample Group", menu->m_caption);
    rename->SetSize(250, 120);
    WyvRegisterWindow(rename, editor);
    // The editor closes as the rename window opens; the rename window was registered with the
    // editor as its parent just before.
    WyvRemoveWindow(editor->m_name);
}

void SampleGroupAddSample::MouseUp()
{
    SampleGroupEditor *editor = EditorOf(this);
    SampleGroup *group = editor ? editor->GetSelectedGroup() : nullptr;
    if (!group) return;
    SampleGroupFileDialog *dialog = new SampleGroupFileDialog("SampleGroupSelectFile");
    // m_replaceIndex -1 makes the chosen file append a new sample to the group.
    dialog->Init(editor->m_name, "data/sounds/", nullptr, false);
    dialog->m_group = group;
    dialog->m_replaceIndex = -1;
    dialog->SetSize(400, 300);
    WyvRegisterWindow(dialog, editor);
}

int SampleGroupSampleDelete::SampleIndex()
{
    SampleGroupEditor *editor = EditorOf(this);
    SampleGroup *group = editor ? editor->GetSelectedGroup() : nullptr;
    if (!group) return -1;
    // For example, scroll value 5 and row 2 give sample 7. The result is 7 only if the group holds
    // at least 8 samples, else -1.
    const int index = editor->m_scrollBar->m_currentValue + m_index;
    return group->m_samples.ValidIndex(index) ? index : -1;
}

void SampleGroupSampleDelete::Render(int realX, int realY, bool highlighted, bool clicked)
{
    // Rows past the last sample draw no button.
    if (SampleIndex() >= 0) InterfaceButton::Render(realX, realY, highlighted, clicked);
}

void SampleGroupSampleDelete::MouseUp()
{
    // Checked again on click, because a hidden button may still receive it.
    const int index = SampleIndex();
    if (index < 0) return;
    // An index of 0 or more means SampleIndex found both an editor and a group, so neither is null
    // here.
    SampleGroup *group = EditorOf(this)->GetSelectedGroup();
    // Samples are heap strings; the string is freed before its slot is removed from the list.
    delete[] group->m_samples.GetData(index);
    group->m_samples.RemoveData(index);
}

void SampleGroupFileDialog::FileSelected(const char *fileName)
{
    // The group may have gone with a reload of the blueprints.
    if (!fileName || !IsListedGroup(m_group)) return;
    char name[SOUND_NAME_SIZE];
    snprintf(name, sizeof(name), "%s", fileName);
    // Cuts at the last dot, so "boom.wav" becomes "boom" and "a.b.wav" becomes "a.b". The name is
    // already truncated to SOUND_NAME_SIZE-1.
    if (char *dot = strrchr(name, '.')) *dot = '\0';
    if (!IsWritableSoundName(name, true)) {
        LogWrite("Sound Editor : sample name %s cannot be saved, not used\n", name);
        return;
    }
    // A valid m_replaceIndex replaces that sample in place, keeping its order. An index of -1 or
    // one out of range appends.
    if (m_group->m_samples.ValidIndex(m_replaceIndex)) {
        delete[] m_group->m_samples.GetData(m_replaceIndex);
        m_group->m_samples.RemoveData(m_replaceIndex);
        m_group->m_samples.PutDataAtIndex(CopyString(name), m_replaceIndex);
    } else {
        m_group->AddSample(name);
    }
}

// --- renaming ---------------------------------------------------------------------------

RenameSampleGroupWindow::RenameSampleGroupWindow(const char *name, const char *oldName)
    : InterfaceWindow(name, nullptr, false)
{
    // Both buffers start as the old name, truncated to SOUND_NAME_SIZE-1, and a null old name
    // gives empty strings.
    snprintf(m_oldName, sizeof(m_oldName), "%s", oldName ? oldName : "");
    snprintf(m_newName, sizeof(m_newName), "%s", oldName ? oldName : "");
    // The field edits at most INPUT_FIELD_STRING_LENGTH characters.
    m_newName[INPUT_FIELD_STRING_LENGTH] = '\0';
}

void RenameSampleGroupWindow::Create()
{
    InterfaceWindow::Create();
    InputField *field = new InputField();
    field->SetProperties("Name", 20, 30, 100, 20, "Name", " ", false, false);
    field->m_maxValue = INPUT_FIELD_STRING_LENGTH;
    field->SetAsciiOnly(true);
    // The field writes straight into m_newName, so Commit reads the typed text from there.
    field->RegisterString(m_newName);
    RegisterButton(field);
    AddButton(this, new RenameSampleGroupCommit(), "OK", 10, 60, 110, 18);
    AddButton(this, new CloseButton(), "Cancel", 130, 60, 110, 18);
}

bool RenameSampleGroupWindow::Commit()
{
    SoundBlueprintManager *blueprints = Blueprints();
    if (!blueprints) return false;
    // Event sound names read back in lower case: a group named with capitals
    // would no longer be the one its events name after a save and a load.
    char newName[SOUND_NAME_SIZE];
    size_t i = 0;
    // Copies while lower-casing and truncates to SOUND_NAME_SIZE-1. For example, "Explosions"
    // becomes "explosions".
    for (; m_newName[i] && i < sizeof(newName) - 1; ++i) newName[i] = (char)tolower((unsigned char)m_newName[i]);
    newName[i] = '\0';
    // The old group may have gone with a reload; in that case nothing is renamed.
    if (!blueprints->GetSampleGroup(m_oldName)) return false;
    if (!IsWritableSoundName(newName, false)) {
        LogWrite("Sound Editor : sample group name %s cannot be saved, not renamed\n", newName);
        return false;
    }
    return blueprints->RenameSampleGroup(m_oldName, newName);
}

void RenameSampleGroupCommit::MouseUp()
{
    RenameSampleGroupWindow *window = dynamic_cast<RenameSampleGroupWindow *>(m_parent);
    // The window closes only on success. On failure it stays open so the name can be changed.
    if (window && window->Commit()) WyvRemoveWindow(window->m_name);
}
