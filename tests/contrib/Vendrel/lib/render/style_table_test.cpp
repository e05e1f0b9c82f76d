/*
 * Exercises StyleTable against style files written into a temporary folder. The fixture changes
 * into that folder, points the global g_fileSystem at its own FileSystem and routes the log into
 * log.txt so tests can search it. WriteStyles puts text under data/styles, where Load finds
 * shipped files. Save writes under the user folder that XDG_DATA_HOME selects, and Load prefers a
 * user file of the same name. Tests cover merging across loads, defaults, the saved text format,
 * name checks, colour fading through g_renderer and duplicate names, and the last test reads the
 * packed default file from main.dat.
 */
#include "render/style_table.h"

#include <gtest/gtest.h>

#include <string>
#include <strings.h>
#include <vector>
#include <sys/stat.h>

#include "filesys/disk_files.h"
#include "filesys/file_system.h"
#include "misc/debug_utils.h"
#include "render/renderer.h"
#include "resource/resource.h"
#include "test_support.h"

namespace {

class StyleTableTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // MakeDirs takes a relative path, so it relies on m_chdir having entered the temp folder
        // when the members were built, before SetUp runs.
        MakeDirs("data/styles");
        // StyleTable reaches its files through this global; TearDown clears it again because
        // m_fileSystem is destroyed with the fixture.
        g_fileSystem = &m_fileSystem;
        // The log lives in this test's own temp folder, so Log() sees only what this test wrote.
        SetLogFile(m_dir.File("log.txt").c_str());
    }

    void TearDown() override
    {
        SetLogFile("");
        g_fileSystem = nullptr;
    }

    void WriteStyles(const char *name, const std::string &text)
    {
        // Files written here play the shipped files; user copies written by Save live under
        // UserStyles instead.
        WriteWholeFile(m_dir.File(std::string("data/styles/") + name), text);
    }

    std::string Log() { return ReadWholeFile(m_dir.File("log.txt")); }

    // Where the user's own style files go.
    std::string UserStyles(const std::string &name = "") { return m_dir.File("userdata/korvex/styles/" + name); }

    // Members are built in declaration order: the temp folder must exist before m_chdir enters it
    // and before m_dataHome names a folder inside it. They are destroyed in reverse, so m_table
    // goes first.
    TempDir m_dir;
    ScopedChdir m_chdir{m_dir.Path()};
    // With XDG_DATA_HOME at userdata, the user style folder is userdata/korvex/styles/, the path
    // UserStyles builds.
    ScopedEnv m_dataHome{"XDG_DATA_HOME", m_dir.File("userdata").c_str()};
    FileSystem m_fileSystem;
    StyleTable m_table;
};

// Two blocks as Load reads them: one keyword and value per tab-indented line, with colours as
// eight hex digits taken red, green, blue, alpha, so e6eef8ff gives Colour(0xe6, 0xee, 0xf8,
// 0xff). FontButton's name holds Font, which makes it a font style with the extra font lines;
// ButtonBorder has only colours.
const char *BUTTON_STYLES =
    "STYLE FontButton\n"
    "\tPRIMARYCOL        e6eef8ff\n"
    "\tSECONDARYCOL      10203040\n"
    "\tHORIZONTAL        0\n"
    "\tFONT              kremlin\n"
    "\tNEGATIVE          1\n"
    "\tUPPERCASE         1\n"
    "\tSIZE              12.00\n"
    "END\n"
    "\n"
    "STYLE ButtonBorder\n"
    "\tPRIMARYCOL        6a8cb4ff\n"
    "\tSECONDARYCOL      080e16ff\n"
    "END\n";

// Compares every saved field and adds the style name to each failure. Font fields are compared
// only for font styles, since Save writes no font lines for other styles, so reloading could not
// restore them.
void ExpectSameStyle(const Style *a, const Style *b)
{
    EXPECT_STREQ(a->m_name, b->m_name);
    EXPECT_EQ(a->m_isFont, b->m_isFont) << a->m_name;
    EXPECT_EQ(a->m_primaryColour, b->m_primaryColour) << a->m_name;
    EXPECT_EQ(a->m_secondaryColour, b->m_secondaryColour) << a->m_name;
    EXPECT_EQ(a->m_horizontal, b->m_horizontal) << a->m_name;
    if (a->m_isFont) {
        EXPECT_STREQ(a->m_fontName, b->m_fontName);
        EXPECT_EQ(a->m_negative, b->m_negative) << a->m_name;
        EXPECT_EQ(a->m_uppercase, b->m_uppercase) << a->m_name;
        EXPECT_FLOAT_EQ(a->m_size, b->m_size) << a->m_name;
    }
}

} // namespace

// The second Load merges into the table. FontButton is updated in place, so only its SIZE changes
// (12 to 14), the count stays at two and every other field keeps the first file's value.
TEST_F(StyleTableTest, ASecondFileOverridesOnlyTheFieldsItNames)
{
    WriteStyles("default.txt", BUTTON_STYLES);
    WriteStyles("big.txt", "STYLE FontButton\n\tSIZE 14\nEND\n");
    ASSERT_TRUE(m_table.Load("default.txt"));
    ASSERT_TRUE(m_table.Load("big.txt"));

    ASSERT_EQ(m_table.m_styles.Size(), 2);
    const Style *style = m_table.GetStyle("FontButton");
    ASSERT_NE(style, nullptr);
    EXPECT_FLOAT_EQ(style->m_size, 14.0f);
    EXPECT_STREQ(style->m_fontName, "kremlin");
    EXPECT_TRUE(style->m_negative);
    EXPECT_TRUE(style->m_uppercase);
    EXPECT_FALSE(style->m_horizontal);
    EXPECT_EQ(style->m_primaryColour, Colour(0xe6, 0xee, 0xf8, 0xff));
    EXPECT_EQ(style->m_secondaryColour, Colour(0x10, 0x20, 0x30, 0x40));
    // m_filename follows the most recent successful Load.
    EXPECT_STREQ(m_table.m_filename, "big.txt");
}

TEST_F(StyleTableTest, NewStylesTakeTheDefaultsAndOnlyFontStylesSaveFontLines)
{
    WriteStyles("new.txt",
                "STYLE Plain\n"
                "END\n"
                "STYLE FontNew\n"
                "\tSIZE 9.5\n"
                "END\n");
    // Plain has no lines at all, so every field shows the defaults a new Style gets; FontNew
    // differs only in its name and size.
    ASSERT_TRUE(m_table.Load("new.txt"));
    const Style *plain = m_table.GetStyle("Plain");
    ASSERT_NE(plain, nullptr);
    EXPECT_FALSE(plain->m_isFont);
    EXPECT_EQ(plain->m_primaryColour, Colour(0, 0, 0, 255));
    EXPECT_EQ(plain->m_secondaryColour, Colour(0, 0, 0, 255));
    EXPECT_STREQ(plain->m_fontName, "default");
    EXPECT_TRUE(plain->m_horizontal);
    EXPECT_FLOAT_EQ(plain->m_size, 0.0f);

    // Save writes into the user folder, not data/styles, with each block followed by a blank line.
    // Font lines appear only for FontNew, and SIZE is written with two decimals, so 9.5 becomes
    // 9.50.
    ASSERT_TRUE(m_table.Save("saved.txt"));
    EXPECT_EQ(ReadWholeFile(UserStyles("saved.txt")),
              "STYLE Plain\n"
              "\tPRIMARYCOL        000000ff\n"
              "\tSECONDARYCOL      000000ff\n"
              "\tHORIZONTAL        1\n"
              "END\n"
              "\n"
              "STYLE FontNew\n"
              "\tPRIMARYCOL        000000ff\n"
              "\tSECONDARYCOL      000000ff\n"
              "\tHORIZONTAL        1\n"
              "\tFONT              default\n"
              "\tNEGATIVE          0\n"
              "\tUPPERCASE         0\n"
              "\tSIZE              9.50\n"
              "END\n"
              "\n");
    // Saving does not change which file the table came from.
    EXPECT_STREQ(m_table.m_filename, "new.txt");
}

TEST_F(StyleTableTest, SavedStylesLoadBackTheSameInTheSameOrder)
{
    WriteStyles("default.txt", std::string(BUTTON_STYLES) +
                                   "STYLE WorldLand\n"
                                   "\tPRIMARYCOL 3c6e8cb4\n"
                                   "\tHORIZONTAL 0\n"
                                   "END\n"
                                   "STYLE FontPopupTitle\n"
                                   "\tFONT lucon\n"
                                   "\tUPPERCASE 1\n"
                                   "\tSIZE 13.25\n"
                                   "END\n");
    ASSERT_TRUE(m_table.Load("default.txt"));
    // Save(nullptr) uses m_filename, so this writes default.txt into the user folder. copy.Load
    // then finds that user file before the shipped one and so reads what was saved.
    ASSERT_TRUE(m_table.Save(nullptr));   // back into the file it came from

    StyleTable copy;
    ASSERT_TRUE(copy.Load("default.txt"));
    ASSERT_EQ(copy.m_styles.Size(), m_table.m_styles.Size());
    // Styles are compared by index, which checks the saved order as well as the values.
    for (int i = 0; i < copy.m_styles.Size(); ++i) {
        ExpectSameStyle(m_table.m_styles.GetData(i), copy.m_styles.GetData(i));
    }
}

TEST_F(StyleTableTest, ReadingToleratesOddBlocks)
{
    WriteStyles("odd.txt",
                "STYLE\n"                      // no name: its lines are passed over
                "\tPRIMARYCOL ff0000ff\n"
                "END\n"
                "STYLE fontbutton\n"
                "\n"                           // blank line inside a block
                "\tprimarycol 11223344\n"      // keywords in any case
                "\tSECONDARYCOL AABBCCDD\n"    // uppercase digits are refused
                "\tGLOW 1\n"                   // unknown keyword
                "\tSIZE\n"                     // keyword without a value
                "END\n"
                "STYLE Last\n"
                "\tPRIMARYCOL 01020304\n");    // no END before the end of the file
    ASSERT_TRUE(m_table.Load("odd.txt"));

    // Only fontbutton and Last are made: the nameless block creates nothing, and its PRIMARYCOL
    // line is not taken for a style name.
    ASSERT_EQ(m_table.m_styles.Size(), 2);
    EXPECT_EQ(m_table.GetStyle("PRIMARYCOL"), nullptr);
    const Style *lower = m_table.GetStyle("fontbutton");
    ASSERT_NE(lower, nullptr);
    EXPECT_FALSE(lower->m_isFont);   // "Font" is matched case-sensitively
    EXPECT_EQ(m_table.GetStyle("FontButton"), nullptr);
    EXPECT_EQ(lower->m_primaryColour, Colour(0x11, 0x22, 0x33, 0x44));
    // The refused SECONDARYCOL leaves the default, and the refusal is logged with the text as
    // read, as checked below.
    EXPECT_EQ(lower->m_secondaryColour, Colour(0, 0, 0, 255));
    // Last is kept even though the file ends before its END.
    EXPECT_EQ(m_table.GetStyle("Last")->m_primaryColour, Colour(1, 2, 3, 4));
    EXPECT_NE(Log().find("Error parsing colour hex 'AABBCCDD'"), std::string::npos) << Log();
}

TEST_F(StyleTableTest, MissingFilesAndNamesAreRefused)
{
    WriteStyles("default.txt", BUTTON_STYLES);
    ASSERT_TRUE(m_table.Load("default.txt"));
    // A missing file fails without touching the styles already loaded.
    EXPECT_FALSE(m_table.Load("nothing.txt"));
    EXPECT_EQ(m_table.m_styles.Size(), 2);

    // A null name fails and also clears m_filename, so the following Save(nullptr) has no file to
    // fall back on and logs why.
    EXPECT_FALSE(m_table.Load(nullptr));
    EXPECT_EQ(m_table.m_filename, nullptr);
    EXPECT_FALSE(m_table.Save(nullptr));
    EXPECT_NE(Log().find("StyleTable error : failed to save because filename is NULL\n"), std::string::npos);
}

TEST_F(StyleTableTest, AFailedSaveLeavesTheOldFileWhole)
{
    WriteStyles("mine.txt", BUTTON_STYLES);
    ASSERT_TRUE(m_table.Load("mine.txt"));
    // The first save creates the user copy, so there is an old file to protect; changing the size
    // then makes the second save's text differ from it.
    ASSERT_TRUE(m_table.Save("mine.txt"));
    const std::string saved = ReadWholeFile(UserStyles("mine.txt"));
    m_table.GetStyle("FontButton")->m_size = 30.0f;
    // The temporary file cannot be created where a folder of its name stands.
    ASSERT_EQ(mkdir(UserStyles("mine.txt.tmp").c_str(), 0755), 0);
    // Save fails while its temporary file is blocked, and the comparison below shows the target
    // still holds the first save's text.
    EXPECT_FALSE(m_table.Save("mine.txt"));
    EXPECT_EQ(ReadWholeFile(UserStyles("mine.txt")), saved);
}

// An installed game cannot write its own data folder: the user's styles go
// to the user's data folder, and a file there comes before a shipped file of
// the same name.
TEST_F(StyleTableTest, UserStylesAreSavedInTheUsersDataFolderAndComeFirst)
{
    // Each case gives XDG_DATA_HOME as an absolute folder, leaves it unset, or sets a relative
    // value. A relative value is ignored like an unset one, and the folder falls back to
    // .local/share under HOME.
    struct Case { const char *name; const char *dataHome; const char *folder; };
    const Case cases[] = {
        {"data home set", "xdg", "xdg/korvex/styles/"},
        {"data home unset", nullptr, "home/.local/share/korvex/styles/"},
        {"relative data home ignored", "relative", "home/.local/share/korvex/styles/"},
    };
    WriteStyles("look.txt", "STYLE ButtonBorder\n\tPRIMARYCOL 01010101\nEND\n");
    WriteStyles("shipped.txt", "STYLE WorldLand\n\tPRIMARYCOL 05050505\nEND\n");
    MakeDirs("home");
    ScopedEnv home("HOME", m_dir.File("home").c_str());
    for (const Case &c : cases) {
        // The relative case passes the bare word so the value really is relative; the others
        // become absolute paths inside the temp folder.
        std::string dataHome = c.dataHome ? (std::string(c.dataHome) == "relative" ? "relative" : m_dir.File(c.dataHome)) : "";
        // Passing nullptr unsets the variable for this case.
        ScopedEnv env("XDG_DATA_HOME", c.dataHome ? dataHome.c_str() : nullptr);
        const std::string folder = m_dir.File(c.folder);
        EXPECT_EQ(StyleTable::UserStyleFolder(), folder) << c.name;

        StyleTable table;
        ASSERT_TRUE(table.Load("look.txt")) << c.name;
        table.GetStyle("ButtonBorder")->m_primaryColour.Set(2, 2, 2, 2);
        // table was loaded from data/styles, yet Save(nullptr) writes into the user folder,
        // creating it when it is absent.
        ASSERT_TRUE(table.Save(nullptr)) << c.name;   // the folder is created
        EXPECT_TRUE(FileExists(folder + "look.txt")) << c.name;
        EXPECT_EQ(ReadWholeFile(m_dir.File("data/styles/look.txt")).find("02020202"), std::string::npos)
            << c.name << ": the shipped file stays as it was";

        // A fresh table reads the user copy of look.txt ahead of the shipped one, while
        // shipped.txt, which has no user copy, still comes from data/styles.
        StyleTable reloaded;
        ASSERT_TRUE(reloaded.Load("look.txt")) << c.name;
        EXPECT_EQ(reloaded.GetStyle("ButtonBorder")->m_primaryColour, Colour(2, 2, 2, 2)) << c.name;
        ASSERT_TRUE(reloaded.Load("shipped.txt")) << c.name;
        EXPECT_EQ(reloaded.GetStyle("WorldLand")->m_primaryColour, Colour(5, 5, 5, 5)) << c.name;
    }

    // look.txt now exists both in data/styles and in user folders, yet each name is listed once.
    // The caller owns the list and its strings and frees both below.
    LList<char *> *names = StyleTable::ListStyleFiles();
    std::vector<std::string> listed;
    for (int i = 0; i < names->Size(); ++i) listed.push_back(names->GetData(i));
    names->EmptyAndDeleteArray();
    delete names;
    EXPECT_EQ(listed, (std::vector<std::string>{"look.txt", "shipped.txt"}));
}

TEST_F(StyleTableTest, OnlyPlainFileNamesAreLoadedOrSaved)
{
    WriteStyles("default.txt", BUTTON_STYLES);
    MakeDirs("userdata/korvex");
    WriteWholeFile(m_dir.File("userdata/korvex/escape.txt"), BUTTON_STYLES);
    WriteWholeFile(m_dir.File("data/escape.txt"), BUTTON_STYLES);
    // Each name is empty, a dot name, a path, or holds "..". The two escape.txt files sit where
    // "../escape.txt" would reach from the user and the shipped style folders.
    const char *names[] = {"", ".", "..", "../escape.txt", "../../data/styles/default.txt",
                           "sub/x.txt", "/tmp/x.txt", "a..b.txt"};
    for (const char *name : names) {
        StyleTable table;
        EXPECT_FALSE(table.Load(name)) << name;
        EXPECT_EQ(table.m_styles.Size(), 0) << name;
        // A style is added so the refused Save has something to write; the refusal comes from the
        // name alone.
        table.AddStyle(new Style("FontButton"));
        EXPECT_FALSE(table.Save(name)) << name;
        EXPECT_NE(Log().find(std::string("StyleTable error : '") + name + "' is not a style file name\n"),
                  std::string::npos) << name;
    }
    // Both files are unchanged and no user style folder was created, so the refused saves wrote
    // nothing.
    EXPECT_EQ(ReadWholeFile(m_dir.File("userdata/korvex/escape.txt")), BUTTON_STYLES);
    EXPECT_EQ(ReadWholeFile(m_dir.File("data/escape.txt")), BUTTON_STYLES);
    EXPECT_FALSE(IsDir(m_dir.File("userdata/korvex/styles").c_str()));
    // The fixture's table still loads a plain name after all the refusals.
    EXPECT_TRUE(m_table.Load("default.txt"));
}

TEST_F(StyleTableTest, ColoursAreFadedByTheRendererAndMissingStylesAreMagenta)
{
    WriteStyles("default.txt", BUTTON_STYLES);
    ASSERT_TRUE(m_table.Load("default.txt"));

    Renderer renderer;
    g_renderer = &renderer;
    renderer.m_alpha = 0.5f;
    // Both getters scale alpha by g_renderer->m_alpha and leave red, green and blue alone: 0xff ×
    // 0.5 = 127.5 gives 127, and 0x40 × 0.5 gives 32.
    EXPECT_EQ(m_table.GetPrimaryColour("ButtonBorder"), Colour(0x6a, 0x8c, 0xb4, 127));
    EXPECT_EQ(m_table.GetSecondaryColour("FontButton"), Colour(0x10, 0x20, 0x30, 32));
    // Magenta is not faded, and every miss is logged.
    EXPECT_EQ(m_table.GetPrimaryColour("NoSuchStyle"), Colour(255, 0, 255, 255));
    EXPECT_EQ(m_table.GetSecondaryColour("NoSuchStyle"), Colour(255, 0, 255, 255));
    // A fade factor out of range stays within the byte.
    renderer.m_alpha = 3.0f;
    EXPECT_EQ(m_table.GetPrimaryColour("ButtonBorder").m_a, 255);
    renderer.m_alpha = -1.0f;
    EXPECT_EQ(m_table.GetPrimaryColour("ButtonBorder").m_a, 0);
    // renderer is a local, so the global must not outlive this test.
    g_renderer = nullptr;

    std::string log = Log();
    const std::string warning = "StyleTable warning : couldn't find colour 'NoSuchStyle'\n";
    // There were two misses, one per getter, so the warning must be found twice.
    size_t first = log.find(warning);
    ASSERT_NE(first, std::string::npos) << log;
    EXPECT_NE(log.find(warning, first + 1), std::string::npos) << log;
}

TEST_F(StyleTableTest, AddingADuplicateNameWarnsAndLookupsKeepTheFirst)
{
    Style *first = new Style("Box");
    Style *second = new Style("Box");
    m_table.AddStyle(first);
    // The second Box is still appended, so the count is two, but a warning is logged and GetStyle
    // returns the first one added.
    m_table.AddStyle(second);
    EXPECT_EQ(m_table.m_styles.Size(), 2);
    EXPECT_EQ(m_table.GetStyle("Box"), first);
    EXPECT_NE(Log().find("StyleTable Warning : Tried to add style to style table, but name is already used : Box\n"),
              std::string::npos);
}

// Every style the program asks for by name is defined by the shipped default
// style file, and every font it names is packed.
TEST(DefaultStyles, DefineEveryStyleTheProgramReads)
{
    FileSystem fileSystem;
    // KORVEX_BINARY_DIR names the build folder holding main.dat, so this checks the data the build
    // packs rather than files the test writes.
    fileSystem.LoadArchive(KORVEX_BINARY_DIR "/main.dat");
    g_fileSystem = &fileSystem;
    Resource resource;

    StyleTable table;
    ASSERT_TRUE(table.Load("default.txt"));
    const char *names[] = {
        "WindowBackground",  "WindowTitleBar",  "WindowOuterBorder", "WindowInnerBorder", "FontWindowTitle",
        "ButtonBackground",  "ButtonHighlighted", "ButtonClicked",   "ButtonBorder",      "FontButton",
        "BoxBackground",     "BoxBorder",       "InputBackground",   "InputBorder",       "PopupBackground",
        "PopupBorder",       "PopupHighlight",  "PopupSelection",    "FontPopup",         "FontPopupTitle",
        "TooltipBackground", "TooltipBorder",   "FontTooltip",       "WorldLand",         "WorldWater",
        "WorldCoastlines",   "WorldBorders",
    };
    for (const char *name : names) {
        const Style *style = table.GetStyle(name);
        ASSERT_NE(style, nullptr) << name;
        // A style must be a font style exactly when its name holds Font.
        EXPECT_EQ(style->m_isFont, std::string(name).find("Font") != std::string::npos) << name;
        if (!style->m_isFont) continue;
        // Font styles need a positive size and a primary colour that is not fully transparent.
        EXPECT_GT(style->m_size, 0.0f) << name;
        EXPECT_GT(style->m_primaryColour.m_a, 0) << name;
        // A font named default in any letter case needs no sheet; any other font must exist as
        // fonts/<name>.bmp.
        if (strcasecmp(style->m_fontName, "default") != 0) {
            std::string font = std::string("fonts/") + style->m_fontName + ".bmp";
            EXPECT_TRUE(resource.DoesFileExist(font.c_str())) << font;
        }
    }
    g_fileSystem = nullptr;
}
