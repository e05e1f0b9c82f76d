#ifndef _included_style_editor_window_h
#define _included_style_editor_window_h

// Lets the user change the interface's styles while the program runs: one
// row per style with its two colour swatches, its three flags, its text
// size and its font; a colour editor for any swatch; choosers for fonts and
// style files. Changes go straight into the style table, so every window
// shows them in the next frame.
//
// Every control and chooser refers to a style by its index in the table.
// Styles are never removed from the table, so an index, once valid, stays
// valid; rows whose index lies beyond the table draw and do nothing.

#include "interface/components/check_box.h"
#include "interface/components/file_dialog.h"
#include "interface/components/input_field.h"
#include "interface/components/interface_button.h"
#include "interface/components/interface_window.h"
#include "wyvarn/wyv_button.h"

class ScrollBar;
class Style;

#define STYLE_EDITOR_FILENAME_SIZE 256

class StyleEditorWindow : public InterfaceWindow
{
public:
    StyleEditorWindow();
    ~StyleEditorWindow() override;

    StyleEditorWindow(const StyleEditorWindow &) = delete;
    StyleEditorWindow &operator=(const StyleEditorWindow &) = delete;

    // The rows follow the height: (h - 100) / 28 of them.
    void Create() override;
    void Remove() override;
    void Render(bool hasFocus) override;

    int VisibleRows() const;
    // The table index a row shows, or -1 beyond the table.
    int RowStyleIndex(int row) const;

    char m_filename[STYLE_EDITOR_FILENAME_SIZE];   // the file Save writes
    ScrollBar *m_scrollBar;                        // owned
};

class ColourButton : public WyvButton
{
public:
    ColourButton();

    void Render(int realX, int realY, bool highlighted, bool clicked) override;
    // Opens a colour editor for the swatch.
    void MouseUp() override;

    int m_row;
    bool m_isPrimary;
};

enum
{
    STYLE_CHECK_HORIZONTAL = 1,
    STYLE_CHECK_NEGATIVE = 2,
    STYLE_CHECK_UPPERCASE = 3
};

class StyleCheckBox : public CheckBox
{
public:
    StyleCheckBox();

    void Render(int realX, int realY, bool highlighted, bool clicked) override;
    void MouseUp() override;

    int m_row;
    int m_kind;   // STYLE_CHECK_*

private:
    // Binds the box to its row's flag; false when the row offers none.
    bool Bind();
};

class StyleInputField : public InputField
{
public:
    StyleInputField();

    void Render(int realX, int realY, bool highlighted, bool clicked) override;
    void Keypress(int keyCode, bool shift, bool ctrl, bool alt, unsigned char ascii) override;
    void TextEditEnded() override;

    int m_row;

private:
    bool Bind();
};

class FontFilenameButton : public InterfaceButton
{
public:
    FontFilenameButton();

    void Render(int realX, int realY, bool highlighted, bool clicked) override;
    // Opens a chooser of the font files.
    void MouseUp() override;

    int m_row;
};

class FontFileDialog : public FileDialog
{
public:
    explicit FontFileDialog(const char *name);

    // The file name up to its first dot becomes the style's font.
    void FileSelected(const char *fileName) override;

    int m_styleIndex;
};

class StyleDefaultButton : public InterfaceButton
{
public:
    void MouseUp() override;
};

class LoadStylesButton : public InterfaceButton
{
public:
    void MouseUp() override;
};

class SaveStylesButton : public InterfaceButton
{
public:
    void MouseUp() override;
};

class ListStylesDialog : public FileDialog
{
public:
    explicit ListStylesDialog(const char *name);

    // The user's style files and the shipped ones, each name once.
    LList<char *> *ListDirectory() override;
    // Loads the chosen style file over the table and rebuilds the editor.
    void FileSelected(const char *fileName) override;
};

// Writes the editor's colour values into its style's colour.
class ApplyStyleButton : public InterfaceButton
{
public:
    void MouseUp() override;
};

class ColourEditorWindow : public InterfaceWindow
{
public:
    // The index must lie in the style table.
    ColourEditorWindow(const char *name, const char *title, bool titleIsPhrase, int styleIndex,
                       bool isPrimary);

    void Create() override;
    void Render(bool hasFocus) override;

    Style *EditedStyle() const;

    int m_styleIndex;
    bool m_isPrimary;
    int m_colourValues[4];   // red, green, blue, alpha
    // Part of the window, never registered: the value controls run it after
    // every change, so an edit shows at once.
    ApplyStyleButton m_applyButton;
};

#endif
