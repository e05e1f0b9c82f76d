/*
 * Edits the global style table in place. Each visible row shows one style: two colour swatches,
 * three check boxes, a size field and a font name button. Rows map to styles through the scroll
 * bar. The controls keep only a row number and bind again to whichever style that row shows each
 * time they draw or take input, so scrolling never leaves them on the wrong style. Restore Default
 * and Load remove the controls, reload the table and create the controls again, so the scroll bar
 * counts the new styles. Colour editor windows hold a style index and four ints that their Apply
 * button writes into that style.
 */
#include "interface/style_editor_window.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "interface/components/inverted_box.h"
#include "interface/components/message_dialog.h"
#include "interface/components/scroll_bar.h"
#include "interface/components/style_drawing.h"
#include "misc/debug_utils.h"
#include "misc/language_table.h"
#include "misc/preferences.h"
#include "render/renderer.h"
#include "render/style_table.h"
#include "wyvarn/wyvarn.h"

namespace {

// Each style row is 28 pixels high.
const int ROW_HEIGHT = 28;
// Loaded by Restore Default, and used as the file name when the table has none.
const char DEFAULT_STYLE_FILE[] = "default.txt";
const Colour WHITE(255, 255, 255, 255);

Style *StyleAt(int index)
{
    // Null for any invalid index, including the -1 that RowStyleIndex returns for an empty row.
    if (!g_styleTable || !g_styleTable->m_styles.ValidIndex(index)) return nullptr;
    return g_styleTable->m_styles.GetData(index);
}

StyleEditorWindow *EditorOf(const WyvButton *button)
{
    return dynamic_cast<StyleEditorWindow *>(button->m_parent);
}

Style *RowStyle(const WyvButton *button, int row)
{
    const StyleEditorWindow *editor = EditorOf(button);
    // Null for a button outside a StyleEditorWindow or for a row that shows no style.
    return editor ? StyleAt(editor->RowStyleIndex(row)) : nullptr;
}

// The editor a chooser was opened from, or null once it has been closed.
StyleEditorWindow *FindEditor(const char *name)
{
    // Looks the window up by name at call time, so a dialog needs no pointer that could outlive
    // the editor.
    return name ? dynamic_cast<StyleEditorWindow *>(WyvGetWindow(name)) : nullptr;
}

void CopyFileName(char (&buffer)[STYLE_EDITOR_FILENAME_SIZE], const char *name)
{
    // Truncates to the buffer, and null gives an empty name.
    snprintf(buffer, sizeof(buffer), "%s", name ? name : "");
}

void RememberStyleFile(const char *fileName)
{
    if (!g_preferences) return;
    // Stored under "InterfaceStyle" and saved at once.
    g_preferences->SetString("InterfaceStyle", fileName);
    g_preferences->Save();
}

// The path is shown as it stands: it is never part of a format.
void ShowStyleMessage(const char *phraseId, const std::string &path)
{
    char text[512];
    // The message is cut at 511 characters.
    snprintf(text, sizeof(text), "%s%s", TranslateText(phraseId, true), path.c_str());
    WyvRegisterWindow(new MessageDialog("Style", text, false, "dialog_style", true));
}

void OpenChooser(FileDialog *dialog, WyvWindow *editor, const char *directory)
{
    // The dialog records the editor's name as its parent, which FindEditor later uses.
    dialog->Init(editor->m_name, directory, nullptr, false);
    dialog->SetSize(300, 300);
    WyvRegisterWindow(dialog, editor);
}

}  // namespace

// --- StyleEditorWindow ------------------------------------------------------------

StyleEditorWindow::StyleEditorWindow()
    : InterfaceWindow("StyleEditor", "dialog_style_editor", true), m_scrollBar(nullptr)
{
    SetSize(750, 500);
    // At this minimum height VisibleRows gives (100-100)/28 = 0 rows.
    m_minH = 100;
    m_scrollBar = new ScrollBar(this);
    // Starts from the file the table was loaded from, or the default.
    CopyFileName(m_filename, g_styleTable && g_styleTable->m_filename ? g_styleTable->m_filename
                                                                      : DEFAULT_STYLE_FILE);
}

StyleEditorWindow::~StyleEditorWindow()
{
    delete m_scrollBar;
}

int StyleEditorWindow::VisibleRows() const
{
    // For example, m_h 500 gives 400/28 = 14 rows; a negative result is clamped to 0.
    const int rows = (m_h - 100) / ROW_HEIGHT;
    return rows > 0 ? rows : 0;
}

int StyleEditorWindow::RowStyleIndex(int row) const
{
    // For example, scroll value 3 and row 2 give style 5, or -1 when there is no style 5.
    const int index = m_scrollBar->m_currentValue + row;
    return StyleAt(index) ? index : -1;
}

void StyleEditorWindow::Create()
{
    InterfaceWindow::Create();

    InvertedBox *box = new InvertedBox();
    box->SetProperties("box", 10, 30, m_w - 40, m_h - 70, " ", " ", false, false);
    RegisterButton(box);

    const int styles = g_styleTable ? g_styleTable->m_styles.Size() : 0;
    const int rows = VisibleRows();
    // The style count is read only here, which is why a reload goes through Remove and Create.
    m_scrollBar->Create("scrollbar", m_w - 30, 30, 20, m_h - 70, styles, rows, 1);

    for (int r = 0; r < rows; ++r) {
        // Controls start at y 60+28r, and Render draws the style name beside them at 70+28k.
        const int y = 60 + ROW_HEIGHT * r;
        char name[64];

        ColourButton *primary = new ColourButton();
        // Control names carry the row number, which keeps them unique within the window.
        snprintf(name, sizeof(name), "primary %d", r);
        primary->SetProperties(name, 210, y, 80, 20, nullptr, " ", false, false);
        primary->m_row = r;
        primary->m_isPrimary = true;
        RegisterButton(primary);

        ColourButton *secondary = new ColourButton();
        snprintf(name, sizeof(name), "secondary %d", r);
        secondary->SetProperties(name, 310, y, 80, 20, nullptr, " ", false, false);
        secondary->m_row = r;
        secondary->m_isPrimary = false;
        RegisterButton(secondary);

        // The x positions line up with the column headings drawn in Render.
        static const struct { const char *format; int x; int kind; } CHECKS[] = {
            {"horizontal %d", 410, STYLE_CHECK_HORIZONTAL},
            {"negative %d", 450, STYLE_CHECK_NEGATIVE},
            {"uppercase %d", 490, STYLE_CHECK_UPPERCASE},
        };
        for (const auto &check : CHECKS) {
            StyleCheckBox *box = new StyleCheckBox();
            snprintf(name, sizeof(name), check.format, r);
            box->SetProperties(name, check.x, y, 20, 20, nullptr, " ", false, false);
            box->m_row = r;
            box->m_kind = check.kind;
            RegisterButton(box);
        }

        StyleInputField *size = new StyleInputField();
        snprintf(name, sizeof(name), "size %d", r);
        size->SetProperties(name, 530, y, 60, 20, " ", " ", false, false);
        size->m_row = r;
        // The size field accepts 0 to 100.
        size->m_minValue = 0.0f;
        size->m_maxValue = 100.0f;
        RegisterButton(size);

        FontFilenameButton *font = new FontFilenameButton();
        snprintf(name, sizeof(name), "font %d", r);
        font->SetProperties(name, 610, y, 100, 20, " ", " ", false, false);
        font->m_row = r;
        RegisterButton(font);
    }

    InputField *filename = new InputField();
    filename->SetProperties("Filename", 10, m_h - 30, 150, 20, nullptr, " ", false, false);
    // The field edits m_filename directly, and Save reads the name from there.
    filename->RegisterString(m_filename);
    RegisterButton(filename);

    StyleDefaultButton *restore = new StyleDefaultButton();
    // The three bottom buttons are placed from the window's right edge, so they follow its width.
    restore->SetProperties("Restore Default", m_w - 490, m_h - 30, 180, 20,
                           "dialog_restore_default", " ", true, false);
    RegisterButton(restore);

    LoadStylesButton *load = new LoadStylesButton();
    load->SetProperties("Load", m_w - 300, m_h - 30, 140, 20, "dialog_load", " ", true, false);
    RegisterButton(load);

    SaveStylesButton *save = new SaveStylesButton();
    save->SetProperties("Save", m_w - 150, m_h - 30, 140, 20, "dialog_save", " ", true, false);
    RegisterButton(save);
}

void StyleEditorWindow::Remove()
{
    m_scrollBar->Remove();
    InterfaceWindow::Remove();
}

void StyleEditorWindow::Render(bool hasFocus)
{
    InterfaceWindow::Render(hasFocus);

    static const struct { const char *phrase; int x; int y; float size; } HEADINGS[] = {
        {"dialog_style_col_primary", 210, 40, 14.0f},
        {"dialog_style_col_secondary", 310, 40, 14.0f},
        {"dialog_style_col_horiz", 410, 43, 10.0f},
        {"dialog_style_col_ngtive", 450, 43, 10.0f},
        {"dialog_style_col_caps", 490, 43, 10.0f},
        {"dialog_style_col_size", 540, 40, 14.0f},
        {"dialog_style_col_font", 640, 40, 14.0f},
    };
    for (const auto &heading : HEADINGS) {
        g_renderer->TextSimple((float)(m_x + heading.x), (float)(m_y + heading.y), WHITE,
                               heading.size, TranslateText(heading.phrase, true));
    }

    const int rows = VisibleRows();
    for (int k = 0; k < rows; ++k) {
        const Style *style = StyleAt(RowStyleIndex(k));
        if (!style) continue;
        char phraseId[STYLE_NAME_SIZE + 16];
        // A style named "title" is looked up as the phrase "style_title". Its translation is shown
        // if one exists, else the raw name.
        snprintf(phraseId, sizeof(phraseId), "style_%s", style->m_name);
        const bool translated = g_languageTable && (g_languageTable->DoesPhraseExist(phraseId) ||
                                                    g_languageTable->DoesTranslationExist(phraseId));
        g_renderer->TextSimple((float)(m_x + 20), (float)(m_y + 70 + ROW_HEIGHT * k), WHITE, 12.0f,
                               translated ? LOOKUP_PHRASE(phraseId) : style->m_name);
    }
}

// --- ColourButton -----------------------------------------------------------------

ColourButton::ColourButton() : m_row(0), m_isPrimary(true)
{
}

void ColourButton::Render(int realX, int realY, bool highlighted, bool clicked)
{
    const Style *style = RowStyle(this, m_row);
    // An empty row draws no swatch.
    if (!style) return;

    const float x = (float)realX;
    const float y = (float)realY;
    // Negative styles are filled subtractively, then the normal mode is restored so the outline
    // and later drawing are unaffected.
    if (style->m_negative) g_renderer->SetBlendMode(BLEND_MODE_SUBTRACTIVE);
    g_renderer->RectFill(x, y, (float)m_w, (float)m_h,
                         m_isPrimary ? style->m_primaryColour : style->m_secondaryColour);
    g_renderer->SetBlendMode(BLEND_MODE_NORMAL);
    // The outline is fully opaque while highlighted or clicked, otherwise alpha 100.
    g_renderer->Rect(x, y, (float)m_w, (float)m_h,
                     Colour(255, 255, 255, highlighted || clicked ? 255 : 100), 1.0f);
}

void ColourButton::MouseUp()
{
    StyleEditorWindow *editor = EditorOf(this);
    if (!editor) return;
    const int index = editor->RowStyleIndex(m_row);
    if (index < 0) return;

    char name[64];
    // The window name carries the style index and which colour it edits, for example "Colour
    // Editor 4 1".
    snprintf(name, sizeof(name), "Colour Editor %d %d", index, m_isPrimary ? 1 : 0);
    char title[WYV_MAX_NAME_LENGTH + 1];
    snprintf(title, sizeof(title), "%s", TranslateText("dialog_style_colour_editor", true));
    if (g_languageTable) {
        // The translated title's 'I' and 'P' flags are replaced by the index and by 1 or 0 for
        // primary or secondary.
        g_languageTable->ReplaceFlagNumber(__FILE__, __LINE__, 'I', index, title);
        g_languageTable->ReplaceFlagNumber(__FILE__, __LINE__, 'P', m_isPrimary ? 1 : 0, title);
    }
    WyvRegisterWindow(new ColourEditorWindow(name, title, false, index, m_isPrimary), editor);
}

// --- StyleCheckBox ----------------------------------------------------------------

StyleCheckBox::StyleCheckBox() : m_row(0), m_kind(STYLE_CHECK_HORIZONTAL)
{
}

bool StyleCheckBox::Bind()
{
    // Binds the check box to the flag of the style the row shows now. Horizontal applies to any
    // style; negative and uppercase apply only to font styles. When this returns false the box is
    // neither drawn nor toggled.
    Style *style = RowStyle(this, m_row);
    if (!style) return false;
    switch (m_kind) {
    case STYLE_CHECK_HORIZONTAL:
        RegisterBool(&style->m_horizontal);
        return true;
    case STYLE_CHECK_NEGATIVE:
        if (!style->m_isFont) return false;
        RegisterBool(&style->m_negative);
        return true;
    case STYLE_CHECK_UPPERCASE:
        if (!style->m_isFont) return false;
        RegisterBool(&style->m_uppercase);
        return true;
    default:
        return false;
    }
}

void StyleCheckBox::Render(int realX, int realY, bool highlighted, bool clicked)
{
    // Binding before drawing keeps the tick in step with the style currently on the row.
    if (Bind()) CheckBox::Render(realX, realY, highlighted, clicked);
}

void StyleCheckBox::MouseUp()
{
    // Binding before toggling makes the click change the style currently on the row.
    if (Bind()) CheckBox::MouseUp();
}

// --- StyleInputField --------------------------------------------------------------

StyleInputField::StyleInputField() : m_row(0)
{
}

bool StyleInputField::Bind()
{
    Style *style = RowStyle(this, m_row);
    // Only font styles have an editable size; for the rest the field is hidden and ignores keys.
    if (!style || !style->m_isFont) return false;
    RegisterFloat(&style->m_size);
    return true;
}

void StyleInputField::Render(int realX, int realY, bool highlighted, bool clicked)
{
    if (Bind()) InputField::Render(realX, realY, highlighted, clicked);
}

void StyleInputField::Keypress(int keyCode, bool shift, bool ctrl, bool alt, unsigned char ascii)
{
    // The row may show another style since the field was last drawn.
    if (Bind()) InputField::Keypress(keyCode, shift, ctrl, alt, ascii);
}

void StyleInputField::TextEditEnded()
{
    // As for a key: the typed size goes to the style the row shows now, or
    // nowhere when the row shows no font.
    if (Bind()) InputField::TextEditEnded();
}

// --- FontFilenameButton and FontFileDialog ----------------------------------------

FontFilenameButton::FontFilenameButton() : m_row(0)
{
}

void FontFilenameButton::Render(int realX, int realY, bool highlighted, bool clicked)
{
    const Style *style = RowStyle(this, m_row);
    // Non-font styles show no font button.
    if (!style || !style->m_isFont) return;
    InterfaceButton::Render(realX, realY, highlighted, clicked);
    g_renderer->TextSimple((float)(realX + 10), (float)(realY + 5), WHITE, 12.0f, style->m_fontName);
}

void FontFilenameButton::MouseUp()
{
    StyleEditorWindow *editor = EditorOf(this);
    if (!editor) return;
    const int index = editor->RowStyleIndex(m_row);
    const Style *style = StyleAt(index);
    if (!style || !style->m_isFont) return;

    FontFileDialog *dialog = new FontFileDialog("Select Font");
    // The dialog keeps the style's index rather than the row, so later scrolling does not change
    // which style gets the font.
    dialog->m_styleIndex = index;
    OpenChooser(dialog, editor, "data/fonts/");
}

FontFileDialog::FontFileDialog(const char *name) : FileDialog(name), m_styleIndex(-1)
{
}

void FontFileDialog::FileSelected(const char *fileName)
{
    // Nothing changes once the editor has closed or the index no longer names a style.
    if (!FindEditor(m_parentWindowName) || !fileName) return;
    Style *style = StyleAt(m_styleIndex);
    if (!style) return;

    char fontName[STYLE_NAME_SIZE];
    snprintf(fontName, sizeof(fontName), "%s", fileName);
    // Cuts at the first dot, so "arial.ttf" becomes "arial" and "a.b.ttf" becomes "a". The name is
    // already truncated to STYLE_NAME_SIZE-1.
    char *dot = strchr(fontName, '.');
    if (dot) *dot = '\0';
    memcpy(style->m_fontName, fontName, sizeof(fontName));
}

// --- Buttons of the editor --------------------------------------------------------

void StyleDefaultButton::MouseUp()
{
    // Order matters. The controls go first, the table is reloaded, Create then builds rows and a
    // scroll bar for the new styles, and only then is the file name field's buffer set.
    StyleEditorWindow *editor = EditorOf(this);
    if (!editor || !g_styleTable) return;

    // Removing the controls deletes this button once the window library's
    // pass ends; only the editor is used from here on.
    editor->Remove();
    g_styleTable->Load(DEFAULT_STYLE_FILE);
    RememberStyleFile(DEFAULT_STYLE_FILE);
    editor->Create();
    CopyFileName(editor->m_filename, DEFAULT_STYLE_FILE);
}

void LoadStylesButton::MouseUp()
{
    StyleEditorWindow *editor = EditorOf(this);
    if (!editor) return;
    // The dialog's listing comes from ListDirectory below rather than from reading the folder.
    OpenChooser(new ListStylesDialog("List Styles"), editor, "data/styles/");
}

void SaveStylesButton::MouseUp()
{
    StyleEditorWindow *editor = EditorOf(this);
    if (!editor || !g_styleTable) return;
    // An invalid name only brings up a message; nothing is saved.
    if (!StyleTable::IsValidFileName(editor->m_filename)) {
        ShowStyleMessage("dialog_style_bad_filename", editor->m_filename);
        return;
    }
    // Saved among the user's own files: the game's data folder need not be
    // writable.
    const bool saved = g_styleTable->Save(editor->m_filename);
    // The message shows the full path under the user's style folder, whether or not the save
    // succeeded.
    ShowStyleMessage(saved ? "dialog_style_style_saved" : "dialog_style_failed_save_style",
                     StyleTable::UserStyleFolder() + editor->m_filename);
}

ListStylesDialog::ListStylesDialog(const char *name) : FileDialog(name)
{
}

LList<char *> *ListStylesDialog::ListDirectory()
{
    // Lists the style files that StyleTable reports, in place of the dialog's own directory
    // listing.
    return StyleTable::ListStyleFiles();
}

void ListStylesDialog::FileSelected(const char *fileName)
{
    StyleEditorWindow *editor = FindEditor(m_parentWindowName);
    if (!editor || !fileName || !g_styleTable) return;

    // The table's own file name follows every load; the editor's only a
    // successful one.
    editor->Remove();
    // The controls are removed before the load and created again on both outcomes, so the window
    // always comes back. On failure the message shows the path under data/styles/.
    if (g_styleTable->Load(fileName)) {
        CopyFileName(editor->m_filename, fileName);
        RememberStyleFile(fileName);
    } else {
        ShowStyleMessage("dialog_style_failed_load_style", std::string("data/styles/") + fileName);
    }
    editor->Create();
}

// --- Colour editor ----------------------------------------------------------------

ColourEditorWindow::ColourEditorWindow(const char *name, const char *title, bool titleIsPhrase,
                                       int styleIndex, bool isPrimary)
    : InterfaceWindow(name, title, titleIsPhrase), m_styleIndex(styleIndex), m_isPrimary(isPrimary)
{
    // Expects a valid style index. The chosen colour's four channels are copied into ints that the
    // value controls edit, and nothing reaches the style until Apply runs.
    SetSize(300, 200);
    EngineAssert(g_styleTable->m_styles.ValidIndex(styleIndex));
    const Style *style = EditedStyle();
    const Colour colour = isPrimary ? style->m_primaryColour : style->m_secondaryColour;
    m_colourValues[0] = colour.m_r;
    m_colourValues[1] = colour.m_g;
    m_colourValues[2] = colour.m_b;
    m_colourValues[3] = colour.m_a;
    // The Apply button has no size and is never registered. It is handed to every value control,
    // and its parent is set so that its MouseUp can find this window.
    m_applyButton.SetProperties("Apply", 0, 0, 0, 0, " ", " ", false, false);
    m_applyButton.SetParent(this);
}

Style *ColourEditorWindow::EditedStyle() const
{
    return StyleAt(m_styleIndex);
}

void ColourEditorWindow::Create()
{
    InterfaceWindow::Create();
    static const struct { const char *name; int y; } CHANNELS[] = {
        {"Red", 54}, {"Green", 78}, {"Blue", 102}, {"Alpha", 126},
    };
    for (int i = 0; i < 4; ++i) {
        // Each channel gets an integer control from 0 to 255 in steps of 1, bound to its slot in
        // m_colourValues.
        CreateValueControl(CHANNELS[i].name, 90, CHANNELS[i].y, m_w - 110, 20, INPUT_FIELD_TYPE_INT,
                           &m_colourValues[i], 1.0f, 0.0f, 255.0f, &m_applyButton, " ", false);
    }
}

void ColourEditorWindow::Render(bool hasFocus)
{
    InterfaceWindow::Render(hasFocus);
    const Style *style = EditedStyle();
    // Once the index no longer names a style, only the base window is drawn.
    if (!style) return;

    const float x = (float)m_x;
    const float y = (float)m_y;
    g_renderer->TextSimple(x + 10.0f, y + 30.0f, WHITE, 15.0f, style->m_name);
    g_renderer->TextRightSimple(x + (float)m_w - 10.0f, y + 30.0f, WHITE, 15.0f,
                                TranslateText(m_isPrimary ? "dialog_style_primary"
                                                          : "dialog_style_secondary", true));
    static const struct { const char *phrase; int y; } LABELS[] = {
        {"dialog_style_red", 59}, {"dialog_style_green", 83},
        {"dialog_style_blue", 107}, {"dialog_style_alpha", 131},
    };
    for (const auto &label : LABELS) {
        g_renderer->TextSimple(x + 20.0f, y + (float)label.y, WHITE, 12.0f,
                               TranslateText(label.phrase, true));
    }
}

void ApplyStyleButton::MouseUp()
{
    const ColourEditorWindow *editor = dynamic_cast<const ColourEditorWindow *>(m_parent);
    if (!editor) return;
    // The style is looked up again by index, so a reload that removed it turns Apply into a no-op.
    Style *style = editor->EditedStyle();
    if (!style) return;
    Colour &colour = editor->m_isPrimary ? style->m_primaryColour : style->m_secondaryColour;
    // Each channel keeps only its low 8 bits, so 255 stays 255 and 256 becomes 0.
    colour.Set(editor->m_colourValues[0] & 0xff, editor->m_colourValues[1] & 0xff,
               editor->m_colourValues[2] & 0xff, editor->m_colourValues[3] & 0xff);
}
