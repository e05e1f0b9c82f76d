/*
 * Tests the language table against a throwaway data folder that holds language and city files. The
 * fixture makes that folder the working directory and sets up the global file system and
 * preference store that the table reads through. Every test that loads a language calls
 * ListLanguages first. The tests check phrase parsing, fallback to English, flag replacement in
 * phrase text, once-per-call-site logging and how oversized text is cut to fit fixed buffers.
 * Captured log text is counted to show that each warning appears exactly once. The last test runs
 * against the shipped data folder instead.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <sys/stat.h>

#include "filesys/file_system.h"
#include "misc/language_table.h"
#include "misc/preferences.h"
#include "test_support.h"

namespace {

// Restarts the search one character past each match, so overlapping matches count too:
// CountOf("aaa", "aa") is 2. An empty part matches at every position, giving text.size() + 1.
size_t CountOf(const std::string &text, const std::string &part)
{
    size_t count = 0;
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++count;
    return count;
}

// A small data folder as the working directory, with the file system, the
// preferences and the debug log the table talks to.
class LanguageTableTest : public ::testing::Test
{
protected:
    // The folders are made by full path, so this works before the chdir, and mkdir results are not
    // checked. The table and preference store are built inside each test, after these globals
    // exist.
    void SetUp() override
    {
        mkdir(m_dir.File("data").c_str(), 0755);
        mkdir(m_dir.File("data/language").c_str(), 0755);
        mkdir(m_dir.File("data/earth").c_str(), 0755);
        m_chdir.reset(new ScopedChdir(m_dir.Path()));
        g_fileSystem = new FileSystem();
        g_preferences = new PreferenceStore();
    }

    // The globals are freed and nulled so that a later test cannot reach a freed object. The
    // working directory is restored last, after everything that might read relative paths is gone.
    void TearDown() override
    {
        delete g_preferences;
        g_preferences = nullptr;
        delete g_fileSystem;
        g_fileSystem = nullptr;
        m_chdir.reset();
    }

    // The table lists languages from these file names, so name becomes the language's id, for
    // example "english".
    void WriteLanguage(const char *name, const std::string &text)
    {
        WriteWholeFile(m_dir.File(std::string("data/language/") + name + ".txt"), text);
    }

    // Loads the preferences from a user file holding the given text.
    void UsePreferences(const std::string &text)
    {
        // The store loads the file it has just been given and takes it as its save target. The
        // tests later read this file back to see what the table wrote into the preference.
        WriteWholeFile(PrefsPath(), text);
        g_preferences->Load(PrefsPath().c_str());
    }

    std::string PrefsPath() const { return m_dir.File("prefs.txt"); }

    // Declared before m_chdir, so it is destroyed after it: the old working directory comes back
    // before the folder is removed.
    TempDir m_dir;
    std::unique_ptr<ScopedChdir> m_chdir;
};

// The lang line supplies the caption. alien_attack carries a *C flag, and a copy of it left
// unchanged in another language shows up as untranslated.
const char *const ENGLISH =
    "lang English\n"
    "dialog_yes Yes\n"
    "dialog_no No\n"
    "unit_city City\n"
    "alien_attack ALIEN ATTACK ON *C\n";

} // namespace

// Each line is an id followed by its text. The cases below pin down the parser's rules, and the
// log checks count the two duplicate warnings and the one about an id with no text.
TEST_F(LanguageTableTest, PhraseFileRules)
{
    LogCapture capture;
    WriteLanguage("english",
                  "empty_phrase ***EMPTY***\n"
                  "two_lines first\\nsecond\n"
                  "repeated first text\n"
                  "REPEATED second text\n"
                  "no_text\n"
                  "windows_line text\r\n"
                  "platform plain words\n"
                  "linux_platform linux words\n"
                  "spaced:   leading separators go\n");
    LanguageTable table;
    table.ListLanguages();
    table.LoadLanguage("english");

    // For each id, the text the parser is expected to produce.
    struct Case
    {
        const char *id;
        const char *text;
    };
    // The cases show these rules. ***EMPTY*** becomes one blank. The two characters backslash and
    // n turn into a blank and a newline. Ids match ignoring case, so REPEATED replaces repeated.
    // An id with no text is answered as "[no_text]". A trailing CR is dropped. The linux_ line
    // overrides the plain platform line. A colon and extra blanks after the id are skipped.
    const Case cases[] = {
        {"empty_phrase", " "},
        {"two_lines", "first \nsecond"},
        {"repeated", "second text"},
        {"no_text", "[no_text]"},
        {"windows_line", "text"},
        {"platform", "linux words"},
        {"spaced", "leading separators go"},
    };
    for (const Case &c : cases) {
        EXPECT_STREQ(table.LookupPhraseNoReport(c.id), c.text) << c.id;
    }
    // no_text was rejected at load time, so it does not exist, even though the lookup above still
    // answered with the bracketed id. A null id is answered false.
    EXPECT_FALSE(table.DoesPhraseExist("no_text"));
    EXPECT_FALSE(table.DoesPhraseExist(nullptr));

    const std::string &log = capture.Text();
    EXPECT_EQ(CountOf(log, "Warning : found duplicate key 'REPEATED' in language file "
                           "data/language/english.txt\n"), 1u);
    // The linux_ override counts as a duplicate of the plain platform id and is warned about once.
    EXPECT_EQ(CountOf(log, "Warning : found duplicate key 'platform'"), 1u);
    EXPECT_EQ(CountOf(log, "Warning : found key 'no_text' with no translation in language file "
                           "data/language/english.txt\n"), 1u);
}

// A miss is logged once for each file and line pair. The repeat at menu.cpp:10 is silent,
// menu.cpp:11 logs again, and a null id is reported as 'null' and answered "[null]". A found
// phrase logs nothing. The missing id comes back wrapped in brackets.
TEST_F(LanguageTableTest, MissingPhraseIsLoggedOncePerCallSite)
{
    LogCapture capture;
    WriteLanguage("english", ENGLISH);
    LanguageTable table;
    table.ListLanguages();
    table.LoadLanguage("english");

    EXPECT_STREQ(table.LookupPhrase("menu.cpp", 10, "dialog_gone"), "[dialog_gone]");
    EXPECT_STREQ(table.LookupPhrase("menu.cpp", 10, "dialog_gone"), "[dialog_gone]");
    EXPECT_STREQ(table.LookupPhrase("menu.cpp", 11, "dialog_gone"), "[dialog_gone]");
    EXPECT_STREQ(table.LookupPhrase("menu.cpp", 12, nullptr), "[null]");
    EXPECT_STREQ(table.LookupPhrase("menu.cpp", 13, "dialog_yes"), "Yes");
    EXPECT_STREQ(table.LookupBasePhrase("dialog_gone"), "[dialog_gone]");

    // A new language keeps what was already reported.
    table.LoadLanguage("english");
    table.LookupPhrase("menu.cpp", 10, "dialog_gone");

    const std::string &log = capture.Text();
    EXPECT_EQ(CountOf(log, "Language Table cannot find phrase 'dialog_gone'. menu.cpp:10\n"), 1u);
    EXPECT_EQ(CountOf(log, "Language Table cannot find phrase 'dialog_gone'. menu.cpp:11\n"), 1u);
    EXPECT_EQ(CountOf(log, "Language Table cannot find phrase 'null'. menu.cpp:12\n"), 1u);
    EXPECT_EQ(CountOf(log, "cannot find phrase 'dialog_yes'"), 0u);
}

// French is chosen through the preference, so LoadLanguage with no argument reads
// InterfaceTextLanguage. French phrases win, and ids that French lacks fall back to English.
// LookupBasePhrase answers from English. DoesTranslationExist ignores case but looks only in the
// translation.
TEST_F(LanguageTableTest, TranslationFallsBackToEnglishAndTranslatesCities)
{
    WriteLanguage("english", ENGLISH);
    WriteLanguage("french",
                  "lang Francais\n"
                  "dialog_yes Oui\n"
                  "alien_attack ALIEN ATTACK ON *C\n"
                  "extra_id Nouveau\n");
    WriteLanguage("german", "dialog_yes Ja\n");
    // A tab separates the English city name from its translation. The trailing CR must not end up
    // in "Nouvelle York", and a city with no entry comes back unchanged.
    WriteWholeFile(m_dir.File("data/earth/cities_french.txt"), "NEW YORK\tNouvelle York\r\n");
    UsePreferences("InterfaceTextLanguage = french\n");

    LanguageTable table;
    // The %s is filled with each language's name when languages are listed, which gives the
    // m_citiesPath checked below.
    table.SetCitiesPathFormat("data/earth/cities_%s.txt");
    table.ListLanguages();
    // Three files give three languages, whatever their contents.
    ASSERT_EQ(table.m_languages.Size(), 3);
    table.LoadLanguage();

    ASSERT_NE(table.GetCurrentLanguage(), nullptr);
    EXPECT_STREQ(table.GetCurrentLanguage()->m_caption, "Francais");
    EXPECT_STREQ(table.GetCurrentLanguage()->m_citiesPath, "data/earth/cities_french.txt");
    EXPECT_STREQ(table.LookupPhrase(__FILE__, __LINE__, "dialog_yes"), "Oui");
    EXPECT_STREQ(table.LookupPhrase(__FILE__, __LINE__, "dialog_no"), "No");
    EXPECT_STREQ(table.LookupBasePhrase("dialog_yes"), "Yes");
    EXPECT_TRUE(table.DoesTranslationExist("DIALOG_YES"));
    EXPECT_FALSE(table.DoesTranslationExist("dialog_no"));
    EXPECT_STREQ(table.LookupCityName("NEW YORK"), "Nouvelle York");
    EXPECT_STREQ(table.LookupCityName("LIMA"), "LIMA");

    // german.txt has no lang line, so its caption falls back to its file name.
    for (int i = 0; i < table.m_languages.Size(); ++i) {
        const Language *language = table.m_languages.GetData(i);
        if (strcmp(language->m_name, "german") == 0) {
            EXPECT_STREQ(language->m_caption, "german");
        }
    }

    const std::string report = m_dir.File("report.txt");
    // The report compares French with English. It holds an error for an English id missing in
    // French, a warning for French text identical to the English, and a warning for an id that
    // only French has. The translated dialog_yes must not appear at all.
    table.TestTranslations(report.c_str());
    std::string text = ReadWholeFile(report);
    EXPECT_NE(text.find("ERROR : Failed to find translation for string ID 'dialog_no'\n"), std::string::npos);
    EXPECT_NE(text.find("Warning : String ID appears not to be translated : 'alien_attack'\n"), std::string::npos);
    EXPECT_NE(text.find("Warning : Found new string ID not present in original English : 'extra_id'\n"), std::string::npos);
    EXPECT_EQ(text.find("'dialog_yes'"), std::string::npos);

    // With English chosen there is no translation and no city table.
    table.LoadLanguage("ENGLISH");
    // "ENGLISH" matched english ignoring case. Choosing English drops the translation and the city
    // table, and stores the lower-case name in the preference.
    EXPECT_FALSE(table.DoesTranslationExist("dialog_yes"));
    EXPECT_STREQ(table.LookupCityName("NEW YORK"), "NEW YORK");
    EXPECT_STREQ(g_preferences->GetString("InterfaceTextLanguage"), "english");
}

// The preference names a language with no file, so loading falls back to English. It rewrites only
// that line of the user file and leaves the ScreenWidth line as it was. SaveLanguagePreference
// returns false for "English" while english is stored, and true after writing french.
TEST_F(LanguageTableTest, UnknownLanguageFallsBackToEnglishAndRewritesThePreference)
{
    WriteLanguage("english", ENGLISH);
    UsePreferences("ScreenWidth = 1024\nInterfaceTextLanguage = klingon\n");

    LanguageTable table;
    table.ListLanguages();
    table.LoadLanguage();

    EXPECT_STREQ(table.GetCurrentLanguage()->m_name, "english");
    EXPECT_STREQ(table.LookupPhrase(__FILE__, __LINE__, "dialog_yes"), "Yes");
    EXPECT_EQ(ReadWholeFile(PrefsPath()), "ScreenWidth = 1024\nInterfaceTextLanguage = english\n");

    EXPECT_FALSE(table.SaveLanguagePreference("English"));
    EXPECT_TRUE(table.SaveLanguagePreference("french"));
    EXPECT_EQ(ReadWholeFile(PrefsPath()), "ScreenWidth = 1024\nInterfaceTextLanguage = french\n");
}

// IsSelectable ignores case and is false for an unknown language. SetDefaultLanguage with true
// restricts selection to the default. Loading french then gives english, until french is made
// selectable again.
TEST_F(LanguageTableTest, RestrictingToTheDefaultMakesOthersUnselectable)
{
    WriteLanguage("english", ENGLISH);
    WriteLanguage("french", "dialog_yes Oui\n");
    LanguageTable table;
    table.ListLanguages();
    EXPECT_TRUE(table.IsSelectable("French"));
    EXPECT_FALSE(table.IsSelectable("klingon"));

    table.SetDefaultLanguage("english", true);
    EXPECT_FALSE(table.IsSelectable("french"));
    table.LoadLanguage("french");
    EXPECT_STREQ(table.GetCurrentLanguage()->m_name, "english");

    table.SetSelectable("french", true);
    table.LoadLanguage("french");
    EXPECT_STREQ(table.GetCurrentLanguage()->m_name, "french");
}

// A flag is an asterisk followed by the flag letter, matched with case. Occurrences are replaced
// from left to right and their count is returned. The scan resumes after the inserted text, so
// "**N" keeps its first asterisk and an inserted "*N" is not expanded again. A lone trailing
// asterisk is left alone.
TEST_F(LanguageTableTest, FlagReplacement)
{
    struct Case
    {
        const char *text;
        char flag;
        const char *replacement;
        const char *expected;
        int count;
    };
    const Case cases[] = {
        {"*N ships left", 'N', "5", "5 ships left", 1},
        {"*N of *N", 'N', "3", "3 of 3", 2},
        {"nothing here", 'N', "3", "nothing here", 0},
        {"ends in *", 'N', "3", "ends in *", 0},
        {"**N", 'N', "7", "*7", 1},
        {"*N*N", 'N', "*N", "*N*N", 2},  // a replacement is never scanned again
        {"*n is not *N", 'N', "x", "*n is not x", 1},
    };
    LanguageTable table;
    for (const Case &c : cases) {
        // Replacement works in place, so each case gets its own writable copy.
        char text[64];
        snprintf(text, sizeof(text), "%s", c.text);
        EXPECT_EQ(table.ReplaceFlagString("site.cpp", 1, c.flag, c.replacement, text), c.count) << c.text;
        EXPECT_STREQ(text, c.expected);
    }

    char number[64] = "Korvex *D in *D";
    // The number is written in decimal with its sign, so -3 fills both *D flags and the count is
    // 2.
    EXPECT_EQ(table.ReplaceFlagNumber("site.cpp", 2, 'D', -3, number), 2);
    EXPECT_STREQ(number, "Korvex -3 in -3");
    // The letter after the asterisk is required, and null text is answered false.
    EXPECT_TRUE(table.DoesFlagExist('C', "ATTACK ON *C"));
    EXPECT_FALSE(table.DoesFlagExist('C', "ATTACK ON *"));
    EXPECT_FALSE(table.DoesFlagExist('C', nullptr));
}

// The same three call sites run three times. A flag count other than one is logged only on the
// first pass, and the message shows the text after replacement ("4 and 4") and the value. A single
// occurrence, the expected case, is never logged.
TEST_F(LanguageTableTest, UnexpectedFlagCountsAreLoggedOncePerPlace)
{
    LogCapture capture;
    LanguageTable table;
    for (int i = 0; i < 3; ++i) {
        char twice[64] = "*D and *D";
        table.ReplaceFlagNumber("site.cpp", 20, 'D', 4, twice);
        char none[64] = "no flag";
        table.ReplaceFlagString("site.cpp", 21, 'T', "Alice", none);
        char once[64] = "*T wins";
        table.ReplaceFlagString("site.cpp", 22, 'T', "Alice", once);
    }
    const std::string &log = capture.Text();
    EXPECT_EQ(CountOf(log, "Language Table found 2 occurrence(s) of the flag 'D' in string '4 and 4' "
                           "and replaced it by the number '4'. site.cpp:20\n"), 1u);
    EXPECT_EQ(CountOf(log, "Language Table cannot find flag 'T' in string 'no flag' and replace it "
                           "by string 'Alice'. site.cpp:21\n"), 1u);
    EXPECT_EQ(CountOf(log, "site.cpp:22"), 0u);
}

// A 5000-character name overflows the buffer. The 64-byte buffer ends full with 63 characters,
// keeps the "Winner: " text before the flag, and the return value still counts the replacement.
TEST_F(LanguageTableTest, HugeTextsAreCutToFitTheirBuffers)
{
    const std::string longName(5000, 'N');
    LanguageTable table;

    char small[64] = "Winner: *T!";
    EXPECT_EQ(table.ReplaceFlagString("site.cpp", 30, 'T', longName.c_str(), small), 1);
    EXPECT_EQ(strlen(small), sizeof(small) - 1);
    EXPECT_EQ(std::string(small, 8), "Winner: ");

    // A buffer larger than the work area is still limited by the work area.
    static char large[8192];
    // Static keeps the 8 KB array off the stack.
    snprintf(large, sizeof(large), "*T and *T");
    EXPECT_EQ(table.ReplaceFlagString("site.cpp", 31, 'T', longName.c_str(), large), 2);
    EXPECT_EQ(strlen(large), static_cast<size_t>(LANGUAGE_FLAG_BUFFER_SIZE - 1));

    const std::string longId(5000, 'x');
    // A missed id comes back bracketed, but it is cut to LANGUAGE_FIELD_SIZE - 1 characters, so
    // only its start is intact.
    const char *miss = table.LookupPhrase("site.cpp", 32, longId.c_str());
    EXPECT_EQ(strlen(miss), static_cast<size_t>(LANGUAGE_FIELD_SIZE - 1));
    EXPECT_EQ(miss[0], '[');
    EXPECT_LT(strlen(table.LookupBasePhrase(longId.c_str())), static_cast<size_t>(LANGUAGE_FIELD_SIZE));
}

// The 1000-character caption is cut to the field size. The second and third markers of the cities
// format stay as literal text.
TEST_F(LanguageTableTest, LongLanguageTextsStayWithinTheirFields)
{
    WriteLanguage("english", "lang " + std::string(1000, 'E') + "\ndialog_yes Yes\n");
    LanguageTable table;
    table.SetCitiesPathFormat("data/earth/cities_%s_%s_%d.txt");  // only the first marker is filled
    table.ListLanguages();
    ASSERT_EQ(table.m_languages.Size(), 1);
    const Language *english = table.m_languages.GetData(0);
    EXPECT_EQ(strlen(english->m_caption), static_cast<size_t>(LANGUAGE_FIELD_SIZE - 1));
    EXPECT_STREQ(english->m_citiesPath, "data/earth/cities_english_%s_%d.txt");
}

// Loading a language that was never listed ends the process. English is read as the base even when
// french is asked for, so a missing english.txt is fatal too.
TEST_F(LanguageTableTest, MissingRequiredFilesAreFatal)
{
    EXPECT_DEATH(
        {
            LanguageTable table;
            table.ListLanguages();
            table.LoadLanguage("english");
        },
        "Couldn't find language 'english'");

    WriteLanguage("french", "dialog_yes Oui\n");
    EXPECT_DEATH(
        {
            LanguageTable table;
            table.ListLanguages();
            table.LoadLanguage("french");
        },
        "Couldn't open language file data/language/english.txt");
}

// Runs from the source folder against the shipped data. Every listed id must exist, and
// message_directhit must hold one *C and one *D. Any warning in the log fails the test, so
// duplicate or empty phrases in the shipped English file are caught.
TEST(ShippedLanguage, EnglishNamesEveryPhraseTheEngineAsksFor)
{
    ScopedChdir chdir(KORVEX_SOURCE_DIR);
    LogCapture capture;
    FileSystem fileSystem;
    // The global points at a stack object. It is cleared only after the table's scope ends, so it
    // never dangles while the table uses it.
    g_fileSystem = &fileSystem;
    {
        LanguageTable table;
        table.ListLanguages();
        table.LoadLanguage("english");
        EXPECT_STREQ(table.GetCurrentLanguage()->m_caption, "English");
        const char *ids[] = {
            "dialog_yes", "dialog_no", "dialog_close", "dialog_apply", "tooltip_close_window",
            "dialog_screenoptions", "dialog_resolution_W_H", "dialog_refreshrate_X",
            "dialog_style_editor", "unit_city", "unit_saucer", "state_silonuke", "state_flight",
            "message_invalid_action", "message_directhit", "alien_attack",
        };
        for (const char *id : ids) EXPECT_TRUE(table.DoesPhraseExist(id)) << id;

        char text[128];
        snprintf(text, sizeof(text), "%s", table.LookupPhrase(__FILE__, __LINE__, "message_directhit"));
        EXPECT_EQ(table.ReplaceFlagString(__FILE__, __LINE__, 'C', "LIMA", text), 1);
        EXPECT_EQ(table.ReplaceFlagString(__FILE__, __LINE__, 'D', "1.5", text), 1);
    }
    g_fileSystem = nullptr;
    const std::string &log = capture.Text();
    EXPECT_EQ(log.find("Warning"), std::string::npos) << log;
}
