/*
 * Tests the style editor window against the table loaded from default.txt, in a temporary folder
 * that holds copies of the shipped language and style files. It also holds a second style file and
 * two one-word font files. XDG_DATA_HOME points into that folder, so saved styles land under
 * userdata/korvex/styles. The tests press the editor's row buttons by name, such as "font 4", and
 * its file choosers, colour editor and message dialog. They then read the effects in the global
 * style table, the editor's fields and the preferences file. Rows name screen positions, and the
 * scroll bar's value turns them into style indices.
 */
#include "interface/style_editor_window.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "filesys/disk_files.h"
#include "filesys/file_system.h"
#include "interface/components/message_dialog.h"
#include "interface/components/scroll_bar.h"
#include "jorrel/key_ids.h"
#include "misc/language_table.h"
#include "misc/preferences.h"
#include "render/renderer.h"
#include "render/style_table.h"
#include "test_support.h"
#include "english_text_fixture.h"
#include "interface_fixture.h"

namespace {

const int WINDOW_BACKGROUND = 0;   // rows of the default styles
const int FONT_WINDOW_TITLE = 4;

class StyleEditorTest : public InterfaceTest
{
protected:
    void SetUp() override
    {
        InterfaceTest::SetUp();
        // Every path that follows is relative to the temporary folder, including the data files
        // written next.
        m_chdir.reset(new ScopedChdir(m_dir.Path()));
        MakeDirs("data/language");
        MakeDirs("data/styles");
        MakeDirs("data/fonts");
        const std::string source = KORVEX_SOURCE_DIR;
        WriteWholeFile("data/language/english.txt", ReadWholeFile(source + "/data/language/english.txt"));
        WriteWholeFile("data/styles/default.txt", ReadWholeFile(source + "/data/styles/default.txt"));
        WriteWholeFile("data/styles/other.txt", "STYLE WindowBackground\n\tPRIMARYCOL 01020304\nEND\n");
        // The font files only need to exist for the font chooser to list them. Their contents are
        // never drawn.
        WriteWholeFile("data/fonts/kremlin.bmp", "BM");
        WriteWholeFile("data/fonts/plain", "BM");

        StartEnglishText(m_dir.File("preferences.txt"));
        g_renderer = new Renderer();
        g_styleTable = new StyleTable();
        // Loading default.txt gives 27 styles. The row constants above and the scroll counts in
        // the tests depend on that count.
        ASSERT_TRUE(g_styleTable->Load("default.txt"));

        // The editor is built only after the style table exists, so its rows cover the loaded
        // styles.
        m_editor = new StyleEditorWindow();
        m_editor->SetPosition(10, 10);
        WyvRegisterWindow(m_editor);
    }

    void TearDown() override
    {
        InterfaceTest::TearDown();
        delete g_styleTable;
        g_styleTable = nullptr;
        delete g_renderer;
        g_renderer = nullptr;
        StopEnglishText();
        m_chdir.reset();
    }

    // Looks a style up by its position in the table, the same index the editor's rows map to after
    // scrolling.
    Style *StyleAt(int index) { return g_styleTable->m_styles.GetData(index); }

    // Builds the button names the editor gives each row, for example "size 4".
    std::string Row(const char *kind, int row) { return std::string(kind) + " " + std::to_string(row); }

    // Picks a file in a chooser by its name and confirms.
    void Choose(const char *dialogName, const char *fileName)
    {
        FileDialog *dialog = dynamic_cast<FileDialog *>(WyvGetWindow(dialogName));
        ASSERT_NE(dialog, nullptr) << dialogName;
        // Every file with a matching name is selected. The assertion then demands exactly one
        // selection before Ok is pressed.
        for (int i = 0; i < dialog->m_files->Size(); ++i) {
            if (std::string(dialog->m_files->GetData(i)) == fileName) dialog->SelectFile(i);
        }
        ASSERT_EQ(dialog->m_selection.Size(), 1) << fileName;
        ClickButton(dialog, "Ok");
    }

    std::string MessageText()
    {
        // The editor reports results in a window named "Style". Its lines are joined with "|", and
        // "(no message)" stands in when no such dialog is open.
        MessageDialog *message = dynamic_cast<MessageDialog *>(WyvGetWindow("Style"));
        if (!message) return "(no message)";
        std::string text;
        for (int i = 0; i < message->m_numLines; ++i) text += std::string(i ? "|" : "") + message->m_lines[i];
        return text;
    }

    std::string UserStyles(const std::string &name) { return m_dir.File("userdata/korvex/styles/" + name); }

    TempDir m_dir;
    std::unique_ptr<ScopedChdir> m_chdir;
    // This member is built when the fixture is constructed, before SetUp. It relies on m_dir being
    // declared above it, so the folder exists first.
    ScopedEnv m_dataHome{"XDG_DATA_HOME", m_dir.File("userdata").c_str()};
    StyleEditorWindow *m_editor = nullptr;
};

TEST_F(StyleEditorTest, RowsFollowTheHeight)
{
    // At the default height, rows 0 to 13 exist, so 14 of the 27 styles are on screen.
    EXPECT_NE(m_editor->GetButton("primary 13"), nullptr);
    EXPECT_NE(m_editor->GetButton("font 13"), nullptr);
    EXPECT_EQ(m_editor->GetButton("primary 14"), nullptr);
    EXPECT_EQ(m_editor->m_scrollBar->m_winSize, 14);
    EXPECT_EQ(m_editor->m_scrollBar->m_numRows, 27);

    // At height 127 no row fits. Only the nine fixed controls remain: close, box, the three scroll
    // bar parts, filename, restore, load and save.
    WyvSetWindowSize(m_editor->m_name, 750, 127);
    EXPECT_EQ(m_editor->GetButton("primary 0"), nullptr);
    for (const char *name : {"Close", "box", "scrollbar up", "scrollbar bar", "scrollbar down",
                             "Filename", "Restore Default", "Load", "Save"}) {
        EXPECT_NE(m_editor->GetButton(name), nullptr) << name;
    }
    EXPECT_EQ(m_editor->m_buttons.Size(), 9);
}

TEST_F(StyleEditorTest, RowsShowTheStylesFromTheScrollPosition)
{
    // Scrolled to 4, row 0 is style 4. Its uppercase flag starts set, so one press clears it.
    m_editor->m_scrollBar->SetCurrentValue(FONT_WINDOW_TITLE);
    ClickButton(m_editor, Row("uppercase", 0).c_str());
    EXPECT_FALSE(StyleAt(FONT_WINDOW_TITLE)->m_uppercase);

    // Scrolled to 13, row 13 is style 13 + 13 = 26, the last in the table.
    m_editor->m_scrollBar->SetCurrentValue(13);   // the last 14 of 27
    ClickButton(m_editor, Row("horizontal", 13).c_str());
    EXPECT_FALSE(StyleAt(26)->m_horizontal);
}

TEST_F(StyleEditorTest, OnlyFontStylesOfferTheirFontControls)
{
    Style *plain = StyleAt(WINDOW_BACKGROUND);
    Style *font = StyleAt(FONT_WINDOW_TITLE);
    const bool horizontal = plain->m_horizontal;

    // On a style that is not a font, the negative and uppercase buttons change nothing, while
    // horizontal still toggles.
    ClickButton(m_editor, Row("negative", WINDOW_BACKGROUND).c_str());
    ClickButton(m_editor, Row("uppercase", WINDOW_BACKGROUND).c_str());
    EXPECT_FALSE(plain->m_negative);
    EXPECT_FALSE(plain->m_uppercase);
    ClickButton(m_editor, Row("horizontal", WINDOW_BACKGROUND).c_str());
    EXPECT_NE(plain->m_horizontal, horizontal);

    ClickButton(m_editor, Row("negative", FONT_WINDOW_TITLE).c_str());
    EXPECT_TRUE(font->m_negative);

    // Pressing font on a plain row opens no chooser. On a font row it opens "Select Font".
    ClickButton(m_editor, Row("font", WINDOW_BACKGROUND).c_str());
    EXPECT_EQ(WyvGetWindow("Select Font"), nullptr);
    ClickButton(m_editor, Row("font", FONT_WINDOW_TITLE).c_str());
    EXPECT_NE(WyvGetWindow("Select Font"), nullptr);
}

TEST_F(StyleEditorTest, SizeFieldEditsTheFontSizeOfItsRow)
{
    Style *font = StyleAt(FONT_WINDOW_TITLE);
    ClickButton(m_editor, Row("size", FONT_WINDOW_TITLE).c_str());
    // Six backspaces clear whatever size the field held. The typed 150 is then held to the field's
    // maximum of 100.
    for (int i = 0; i < 6; ++i) PressKey(KEY_BACKSPACE);
    Type("150");
    PressKey(KEY_ENTER);
    EXPECT_EQ(font->m_size, 100.0f) << "held to the field's maximum";

    const float plainSize = StyleAt(WINDOW_BACKGROUND)->m_size;
    // A plain style has no size field to edit, so its size stays as it was.
    ClickButton(m_editor, Row("size", WINDOW_BACKGROUND).c_str());
    Type("9");
    PressKey(KEY_ENTER);
    EXPECT_EQ(StyleAt(WINDOW_BACKGROUND)->m_size, plainSize);
}

TEST_F(StyleEditorTest, FontChoiceTakesTheFileNameUpToItsFirstDot)
{
    ClickButton(m_editor, Row("font", FONT_WINDOW_TITLE).c_str());
    Choose("Select Font", "kremlin.bmp");
    EXPECT_STREQ(StyleAt(FONT_WINDOW_TITLE)->m_fontName, "kremlin");
    EXPECT_EQ(WyvGetWindow("Select Font"), nullptr);

    ClickButton(m_editor, Row("font", FONT_WINDOW_TITLE).c_str());
    Choose("Select Font", "plain");
    EXPECT_STREQ(StyleAt(FONT_WINDOW_TITLE)->m_fontName, "plain");

    // The dialog is built by hand and never registered, so FileSelected is called directly and the
    // test deletes it itself.
    FontFileDialog *dialog = new FontFileDialog("Select Font");
    dialog->Init(m_editor->m_name, "data/fonts/", nullptr, false);
    dialog->m_styleIndex = FONT_WINDOW_TITLE;
    // "two.dots.bmp" keeps only "two", the part before the first dot. A name with no dot, such as
    // "plain", is kept whole.
    dialog->FileSelected("two.dots.bmp");
    EXPECT_STREQ(StyleAt(FONT_WINDOW_TITLE)->m_fontName, "two");
    // A 400-character name is cut to 255 characters in the style's font name.
    dialog->FileSelected(std::string(400, 'n').c_str());
    EXPECT_EQ(strlen(StyleAt(FONT_WINDOW_TITLE)->m_fontName), 255u);
    delete dialog;
}

TEST_F(StyleEditorTest, ChooserOfAClosedEditorDoesNothing)
{
    // Each chooser is moved below the editor, clear of its buttons.
    ClickButton(m_editor, Row("font", FONT_WINDOW_TITLE).c_str());
    WyvSetWindowPosition("Select Font", 10, 520);
    ClickButton(m_editor, "Load");
    WyvSetWindowPosition("List Styles", 320, 520);
    const std::string before = StyleAt(FONT_WINDOW_TITLE)->m_fontName;
    // The editor goes while both of its choosers are still open.
    WyvRemoveWindow(m_editor->m_name);

    Choose("Select Font", "plain");
    Choose("List Styles", "other.txt");
    // Picks in the orphaned choosers change neither the font nor the colours, which stay at
    // default.txt's values. Each chooser still closes after Ok, leaving no windows.
    EXPECT_EQ(StyleAt(FONT_WINDOW_TITLE)->m_fontName, before);
    EXPECT_EQ(StyleAt(WINDOW_BACKGROUND)->m_primaryColour, Colour(0x14, 0x1c, 0x28, 0xf0));
    EXPECT_EQ(WyvGetWindows()->Size(), 0);
}

TEST_F(StyleEditorTest, ColourEditorAppliesEveryChangeAtOnce)
{
    ClickButton(m_editor, Row("primary", WINDOW_BACKGROUND).c_str());
    // The colour editor's window name carries the style's row and a second number, here "0 1" for
    // the primary colour of row 0.
    ColourEditorWindow *colours = dynamic_cast<ColourEditorWindow *>(WyvGetWindow("Colour Editor 0 1"));
    ASSERT_NE(colours, nullptr);
    EXPECT_EQ(colours->m_colourValues[0], 0x14);
    EXPECT_EQ(colours->m_colourValues[3], 0xf0);

    ClickButton(colours, "Red");
    // Three backspaces clear a component's field. Enter applies the new value to the style at
    // once, so no further confirmation is needed.
    for (int i = 0; i < 3; ++i) PressKey(KEY_BACKSPACE);
    Type("200");
    PressKey(KEY_ENTER);
    EXPECT_EQ(StyleAt(WINDOW_BACKGROUND)->m_primaryColour, Colour(200, 0x1c, 0x28, 0xf0));

    ClickButton(colours, "Alpha");
    for (int i = 0; i < 3; ++i) PressKey(KEY_BACKSPACE);
    // 999 is held to 255. The secondary colour is left alone throughout.
    Type("999");
    PressKey(KEY_ENTER);
    EXPECT_EQ(StyleAt(WINDOW_BACKGROUND)->m_primaryColour.m_a, 255);
    EXPECT_EQ(StyleAt(WINDOW_BACKGROUND)->m_secondaryColour, Colour(0x0a, 0x0e, 0x16, 0xf0));
}

TEST_F(StyleEditorTest, RestoreDefaultReloadsTheDefaultsOverTheTable)
{
    StyleAt(WINDOW_BACKGROUND)->m_primaryColour.Set(1, 2, 3, 4);
    // The extra style is not in default.txt. Restoring keeps it, which is why the table then has
    // 28 rows.
    g_styleTable->AddStyle(new Style("ExtraStyle"));
    snprintf(m_editor->m_filename, sizeof(m_editor->m_filename), "mine.txt");

    // The restore reloads default.txt over the table, resets the filename and writes the choice to
    // the preferences file. It also rebuilds the editor, as the Save button shows.
    ClickButton(m_editor, "Restore Default");
    EXPECT_EQ(StyleAt(WINDOW_BACKGROUND)->m_primaryColour, Colour(0x14, 0x1c, 0x28, 0xf0));
    EXPECT_NE(g_styleTable->GetStyle("ExtraStyle"), nullptr);
    EXPECT_STREQ(m_editor->m_filename, "default.txt");
    EXPECT_STREQ(g_preferences->GetString("InterfaceStyle"), "default.txt");
    EXPECT_EQ(m_editor->m_scrollBar->m_numRows, 28);
    EXPECT_NE(m_editor->GetButton("Save"), nullptr);
    EXPECT_NE(ReadWholeFile(m_dir.File("preferences.txt")).find("InterfaceStyle"), std::string::npos);
}

TEST_F(StyleEditorTest, LoadingAStyleFileRemembersIt)
{
    ClickButton(m_editor, "Load");
    Choose("List Styles", "other.txt");
    // other.txt's one style line sets WindowBackground's primary colour to Colour(1, 2, 3, 4).
    EXPECT_EQ(StyleAt(WINDOW_BACKGROUND)->m_primaryColour, Colour(1, 2, 3, 4));
    EXPECT_STREQ(m_editor->m_filename, "other.txt");
    EXPECT_STREQ(g_preferences->GetString("InterfaceStyle"), "other.txt");
    EXPECT_NE(m_editor->GetButton("primary 0"), nullptr);
}

TEST_F(StyleEditorTest, FailedLoadSaysSoAndKeepsTheFileName)
{
    ListStylesDialog *dialog = new ListStylesDialog("List Styles");
    dialog->Init(m_editor->m_name, "data/styles/", nullptr, false);
    dialog->SetSize(300, 300);
    WyvRegisterWindow(dialog);
    // The missing file is reported with its full data path. The filename field keeps default.txt,
    // but the editor is still rebuilt.
    dialog->FileSelected("missing.txt");
    EXPECT_EQ(MessageText(), "Failed to load styles from |data/styles/missing.txt");
    EXPECT_STREQ(m_editor->m_filename, "default.txt");
    EXPECT_NE(m_editor->GetButton("Save"), nullptr) << "the editor is rebuilt either way";
}

TEST_F(StyleEditorTest, SaveWritesTheFileNamedInTheField)
{
    ClickButton(m_editor, "Filename");
    // Eleven backspaces clear "default.txt". The field drops the '%' that is typed, leaving
    // "mine.txt".
    for (int i = 0; i < 11; ++i) PressKey(KEY_BACKSPACE);
    Type("mine%.txt");
    EXPECT_STREQ(m_editor->m_filename, "mine.txt");

    ClickButton(m_editor, "Save");
    // Saves go to the user's data folder. The shipped data/styles folder is never written.
    EXPECT_TRUE(FileExists(UserStyles("mine.txt")));
    EXPECT_FALSE(FileExists(m_dir.File("data/styles/mine.txt"))) << "the game's own data is not written";
    EXPECT_EQ(MessageText(), "Styles saved to |" + UserStyles("mine.txt"));
    WyvRemoveWindow("Style");

    // A name the table cannot write (a folder of that name stands there).
    MakeDirs((m_dir.Path() + "/userdata/korvex/styles/taken.txt.tmp").c_str());
    snprintf(m_editor->m_filename, sizeof(m_editor->m_filename), "taken.txt");
    ClickButton(m_editor, "Save");
    EXPECT_EQ(MessageText(), "Failed to save styles to |" + UserStyles("taken.txt"));
    WyvRemoveWindow("Style");
}

TEST_F(StyleEditorTest, SaveRefusesAnythingButAPlainFileName)
{
    // Empty names, names that climb with "..", names with a slash and absolute paths are all
    // refused with the same message. No file or folder is created for them.
    const char *names[] = {"", "../escape.txt", "sub/mine.txt", "/tmp/mine.txt", ".."};
    for (const char *name : names) {
        snprintf(m_editor->m_filename, sizeof(m_editor->m_filename), "%s", name);
        ClickButton(m_editor, "Save");
        EXPECT_EQ(MessageText(), std::string("Give a plain file name, without / or .., to save styles as: |") + name)
            << name;
        WyvRemoveWindow("Style");
    }
    EXPECT_FALSE(FileExists(m_dir.File("userdata/korvex/escape.txt")));
    EXPECT_FALSE(IsDir(m_dir.File("userdata/korvex/styles").c_str()));
}

TEST_F(StyleEditorTest, SavedStylesAreOfferedByTheLoaderAndComeFirst)
{
    StyleAt(WINDOW_BACKGROUND)->m_primaryColour.Set(9, 9, 9, 9);
    snprintf(m_editor->m_filename, sizeof(m_editor->m_filename), "other.txt");
    ClickButton(m_editor, "Save");
    WyvRemoveWindow("Style");
    StyleAt(WINDOW_BACKGROUND)->m_primaryColour.Set(1, 1, 1, 1);
    snprintf(m_editor->m_filename, sizeof(m_editor->m_filename), "mine.txt");
    ClickButton(m_editor, "Save");
    WyvRemoveWindow("Style");
    StyleAt(WINDOW_BACKGROUND)->m_primaryColour.Set(0, 0, 0, 0);

    ClickButton(m_editor, "Load");
    FileDialog *dialog = dynamic_cast<FileDialog *>(WyvGetWindow("List Styles"));
    ASSERT_NE(dialog, nullptr);
    std::vector<std::string> listed;
    for (int i = 0; i < dialog->m_files->Size(); ++i) listed.push_back(dialog->m_files->GetData(i));
    // The loader lists shipped and saved files together, sorted, and shows "other.txt" once even
    // though both folders hold it.
    EXPECT_EQ(listed, (std::vector<std::string>{"default.txt", "mine.txt", "other.txt"}));

    // The user's "other.txt" stands before the shipped one.
    Choose("List Styles", "other.txt");
    // The user's saved "other.txt" is loaded in place of the shipped one, bringing back the colour
    // saved as 9, 9, 9, 9.
    EXPECT_EQ(StyleAt(WINDOW_BACKGROUND)->m_primaryColour, Colour(9, 9, 9, 9));
    ClickButton(m_editor, "Load");
    Choose("List Styles", "mine.txt");
    EXPECT_EQ(StyleAt(WINDOW_BACKGROUND)->m_primaryColour, Colour(1, 1, 1, 1));
    EXPECT_STREQ(g_preferences->GetString("InterfaceStyle"), "mine.txt");
}

}  // namespace
