/*
 * Checks the mod system against real folders in a temporary directory. It covers scanning mod
 * folders and their mod.txt, marking a mod critical when it ships a file named in
 * critical_files.txt, activation order, ModPath parsing and queries, the stored preference, and
 * what activation and Commit reload. The fixture points XDG_DATA_HOME and HOME into the temp dir,
 * changes into a work folder that holds the shipped data, and swaps in a fresh global file system
 * and preference store. Each test adds its mod folders first, then calls Start, which loads the
 * preferences and builds and initialises the ModSystem, so the scan sees exactly those folders.
 * Tests that wire sound, language or style globals save and restore them around their checks.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "app/game.h"
#include "app/mod_system.h"
#include "filesys/file_system.h"
#include "misc/language_table.h"
#include "misc/preferences.h"
#include "render/style_table.h"
#include "resource/resource.h"
#include "sound/sample_cache.h"
#include "sound/sound_library_2d.h"
#include "sound/sound_stream_decoder.h"
#include "sound/sound_system.h"
#include "misc/user_paths.h"
#include "test_support.h"
#include "world/earth_data.h"
#include "world/territory_map.h"
#include "world_seams/app_seam.h"

namespace {

// Lines starting with '#' are comments and only the first word of a line is a file name, so a mod
// holding data/gameoptions.txt or data/earth/cities.dat counts as critical.
const char *const CRITICAL_FILES =
    "# simulation data\n"
    "gameoptions.txt\n"
    "earth/cities.dat   trailing words are ignored\n";

// The only option in the shipped gameoptions.txt, so a test can tell shipped options from a mod's:
// its value reads 2.
const char *const BASE_OPTIONS = "BaseOption 0 5 2 1\n";

// App seam that reports a chosen game and running flag, letting a test decide whether the mod
// system sees a game in progress.
class ModApp : public AppSeam
{
public:
    Game *GetGame() override { return m_game; }
    bool IsGameRunning() override { return m_gameRunning; }
    Game *m_game = nullptr;
    bool m_gameRunning = false;
};

// A user with a data folder of their own, a working directory holding the
// shipped data, a file system and preferences; the mod system is made by
// each test once its mod folders are in place.
class ModSystemTest : public ::testing::Test
{
protected:
    // Members are built in declaration order, so the temp dir exists before the environment is
    // changed. The comma expression creates work/data/earth before it yields the folder to change
    // into.
    ModSystemTest()
        : m_xdg("XDG_DATA_HOME", m_dir.File("share").c_str()),
          m_home("HOME", m_dir.File("home").c_str()),
          m_work((CreateDirectoryPath(m_dir.File("work/data/earth")), m_dir.File("work")))
    {
        WriteWholeFile(m_dir.File("work/data/critical_files.txt"), CRITICAL_FILES);
        WriteWholeFile(m_dir.File("work/data/gameoptions.txt"), BASE_OPTIONS);
        // The previous globals are kept so the destructor can restore them after deleting the
        // test's own.
        m_savedFileSystem = g_fileSystem;
        m_savedPreferences = g_preferences;
        g_fileSystem = new FileSystem();
        g_preferences = new PreferenceStore();
        m_prefsPath = m_dir.File("prefs.txt");
    }

    ~ModSystemTest() override
    {
        // The seam is cleared first, since a test may have pointed it at a local ModApp that no
        // longer exists.
        SetAppSeam(nullptr);
        delete m_mods;
        delete g_fileSystem;
        delete g_preferences;
        g_fileSystem = m_savedFileSystem;
        g_preferences = m_savedPreferences;
    }

    // The scan looks under $XDG_DATA_HOME/korvex/mods, which here lies inside the temp dir.
    std::string ModsFolder() const { return m_dir.File("share/korvex/mods"); }

    // A mod folder with an optional "mod.txt" and the given data files.
    void AddMod(const std::string &folder, const char *modText, const std::vector<std::string> &dataFiles = {})
    {
        std::string path = ModsFolder() + "/" + folder;
        ASSERT_TRUE(CreateDirectoryPath(path + "/data/earth"));
        if (modText) WriteWholeFile(path + "/mod.txt", modText);
        // Each data file gets the same line; only whether it exists matters for the critical
        // check.
        for (const std::string &file : dataFiles) WriteWholeFile(path + "/data/" + file, "x 0 1 0 0\n");
    }

    // Tests add every mod folder before calling this, because Initialise scans the mods folder
    // when the system is made.
    void Start(const char *prefsText = "")
    {
        WriteWholeFile(m_prefsPath, prefsText);
        g_preferences->Load(m_prefsPath.c_str());
        m_mods = new ModSystem();
        m_mods->Initialise();
    }

    // Renders the list as "+name version" for active mods and "-name version" for inactive ones,
    // in list order, so a whole order compares in one expectation.
    std::vector<std::string> Order() const
    {
        std::vector<std::string> names;
        for (int i = 0; i < m_mods->m_mods.Size(); ++i) {
            const InstalledMod *mod = m_mods->m_mods.GetData(i);
            names.push_back(std::string(mod->m_active ? "+" : "-") + mod->m_name + " " + mod->m_version);
        }
        return names;
    }

    std::vector<std::string> Prefixes() const
    {
        std::vector<std::string> prefixes;
        for (int i = 0; i < g_fileSystem->NumSearchPrefixes(); ++i) prefixes.push_back(g_fileSystem->GetSearchPrefix(i));
        return prefixes;
    }

    TempDir m_dir;
    ScopedEnv m_xdg;
    ScopedEnv m_home;
    ScopedChdir m_work;
    ScopedLogFile m_log;
    std::string m_prefsPath;
    ModSystem *m_mods = nullptr;
    FileSystem *m_savedFileSystem;
    PreferenceStore *m_savedPreferences;
};

TEST_F(ModSystemTest, ScanReadsEachFolderAndItsModFile)
{
    AddMod("plain", nullptr);
    AddMod("described",
           "# a comment line\n"
           "NAME: Cold Winter   \r\n"
           "version  2.1\n"
           "Author  Somebody, Else\n"
           "Website http://example.invalid/\n"
           "Comment: Snow everywhere\n"
           "Colour  blue\n"
           "Lonely\n");
    AddMod("critical-by-file", nullptr, { "gameoptions.txt" });
    AddMod("critical-deep", nullptr, { "earth/cities.dat" });
    AddMod("semicolons", "Name a;b\nVersion 1;2\n");
    AddMod(".hidden", nullptr);
    // A name made of path steps, used to show the mod's path still comes from its folder.
    AddMod("escape", "Name ../../outside\nVersion /etc/\n");
    Start();

    // Without mod.txt a mod takes its folder name, version v1.0 and "unknown" for the rest. Field
    // names match regardless of case, and a colon after a name and trailing spaces and CR are
    // dropped.
    struct Expected { const char *name, *version, *author, *website, *comment, *folder; bool critical; };
    const Expected expected[] = {
        { "critical-by-file", "v1.0", "unknown", "unknown", "unknown", "critical-by-file", true },
        { "critical-deep", "v1.0", "unknown", "unknown", "unknown", "critical-deep", true },
        { "Cold Winter", "2.1", "Somebody, Else", "http://example.invalid/", "Snow everywhere", "described", false },
        { "plain", "v1.0", "unknown", "unknown", "unknown", "plain", false },
        // ';' would split the MOD path the server announces.
        { "a_b", "1_2", "unknown", "unknown", "unknown", "semicolons", false },
        // A name is no path: the folder stays the one listed.
        { "../../outside", "/etc/", "unknown", "unknown", "unknown", "escape", false },
    };
    // Six mods from seven folders: .hidden is not listed.
    ASSERT_EQ(m_mods->m_mods.Size(), (int)(sizeof(expected) / sizeof(expected[0])));
    for (const Expected &e : expected) {
        SCOPED_TRACE(e.folder);
        const InstalledMod *mod = m_mods->GetMod(e.name, e.version);
        ASSERT_NE(mod, nullptr);
        EXPECT_STREQ(mod->m_author, e.author);
        EXPECT_STREQ(mod->m_website, e.website);
        EXPECT_STREQ(mod->m_comment, e.comment);
        EXPECT_EQ(std::string(mod->m_path), ModsFolder() + "/" + e.folder + "/");
        EXPECT_EQ(mod->m_critical, e.critical);
        EXPECT_FALSE(mod->m_active);
    }
    EXPECT_TRUE(IsDir(ModsFolder().c_str()));
    const std::string log = m_log.Text();
    // An unknown field is logged by name, while a lone word with no value is skipped silently.
    EXPECT_NE(log.find("unrecognised field name 'Colour'"), std::string::npos);
    EXPECT_NE(log.find("Found installed mod 'critical-deep v1.0' in '" + ModsFolder() +
                       "/critical-deep/' (CRITICAL)\n"), std::string::npos);
    EXPECT_EQ(log.find("Lonely"), std::string::npos);
}

TEST_F(ModSystemTest, DuplicateNameAndVersionKeepsTheFirstFolder)
{
    // b-second is made first, yet a-first keeps "Same v1.0" and b-second is logged as discarded.
    AddMod("b-second", "Name Same\n");
    AddMod("a-first", "Name Same\n", { "gameoptions.txt" });
    AddMod("c-other-version", "Name Same\nVersion 2\n");
    Start();

    ASSERT_EQ(m_mods->m_mods.Size(), 2);
    EXPECT_EQ(std::string(m_mods->GetMod("Same", "v1.0")->m_path), ModsFolder() + "/a-first/");
    // Another version of the same name is a separate mod.
    EXPECT_TRUE(m_mods->IsInstalled("Same", "2"));
    EXPECT_NE(m_log.Text().find("Found installed mod 'Same v1.0' in '" + ModsFolder() +
                                "/b-second/'   (DISCARDED:DUPLICATE)\n"), std::string::npos);
}

TEST_F(ModSystemTest, StoredModPathActivatesInItsOrderWithoutAWindow)
{
    AddMod("w", nullptr);
    AddMod("x", nullptr);
    AddMod("y", nullptr);
    // ModPath holds name;version pairs. Initialise activates them front to back, logs the missing
    // one and rewrites the preference without it.
    Start("ModPath = y;v1.0;x;v1.0;missing;v9;\n");

    EXPECT_EQ(Order(), (std::vector<std::string>{ "+y v1.0", "+x v1.0", "-w v1.0" }));
    EXPECT_EQ(Prefixes(), (std::vector<std::string>{ ModsFolder() + "/y/", ModsFolder() + "/x/" }));
    // Activation from the stored path at start-up leaves nothing to commit.
    EXPECT_FALSE(m_mods->CommitRequired());
    EXPECT_NE(m_log.Text().find("Failed to activate mod 'missing v9'"), std::string::npos);
    EXPECT_NE(m_log.Text().find("2 MODs activated"), std::string::npos);
    // The missing one is gone from the stored path.
    EXPECT_NE(ReadWholeFile(m_prefsPath).find("ModPath = y;v1.0;x;v1.0;\n"), std::string::npos);

    // A data file is now looked up in the mods first.
    WriteWholeFile(ModsFolder() + "/x/data/probe.txt", "from x\n");
    // The file exists only in x's folder, so it is found through x's search prefix.
    TextReader *reader = g_fileSystem->OpenTextReader("data/probe.txt");
    ASSERT_NE(reader, nullptr);
    EXPECT_STREQ(reader->FileName(), (ModsFolder() + "/x/data/probe.txt").c_str());
    delete reader;

    // Deactivation marks a commit as needed; Commit then clears the prefixes and stores an empty
    // ModPath.
    m_mods->DeActivateAllMods();
    EXPECT_TRUE(m_mods->CommitRequired());
    m_mods->Commit();
    EXPECT_TRUE(Prefixes().empty());
    EXPECT_NE(ReadWholeFile(m_prefsPath).find("ModPath = \n"), std::string::npos);
}

TEST_F(ModSystemTest, ActivationKeepsActiveModsInFrontAndOneVersionPerName)
{
    AddMod("a", nullptr);
    AddMod("b", nullptr);
    AddMod("c", nullptr);
    AddMod("c2", "Name c\nVersion v2.0\n");
    Start();
    ASSERT_EQ(Order(), (std::vector<std::string>{ "-a v1.0", "-b v1.0", "-c v1.0", "-c v2.0" }));

    // Each step names an action, its mod and, for a move, the offset, with the whole order
    // expected after it.
    struct Step { const char *action; const char *name; const char *version; int offset;
                  std::vector<std::string> order; };
    // Activating puts a mod at the very front and deactivates any other version of its name. A
    // move shifts a mod within its own block, active or inactive, and does nothing if the shift
    // would leave that block or the list, or if the mod is unknown. Deactivating puts the mod at
    // the first inactive place.
    const Step steps[] = {
        { "activate", "c", "v1.0", 0, { "+c v1.0", "-a v1.0", "-b v1.0", "-c v2.0" } },
        { "activate", "b", "v1.0", 0, { "+b v1.0", "+c v1.0", "-a v1.0", "-c v2.0" } },
        // The other version of c goes: only one version of a name runs.
        { "activate", "c", "v2.0", 0, { "+c v2.0", "+b v1.0", "-c v1.0", "-a v1.0" } },
        { "move", "b", "v1.0", -1, { "+b v1.0", "+c v2.0", "-c v1.0", "-a v1.0" } },
        // Off the front, across the active/inactive border, unknown: nothing.
        { "move", "b", "v1.0", -1, { "+b v1.0", "+c v2.0", "-c v1.0", "-a v1.0" } },
        { "move", "c", "v2.0", 1, { "+b v1.0", "+c v2.0", "-c v1.0", "-a v1.0" } },
        { "move", "nobody", "v1.0", 1, { "+b v1.0", "+c v2.0", "-c v1.0", "-a v1.0" } },
        { "move", "a", "v1.0", 2147483647, { "+b v1.0", "+c v2.0", "-c v1.0", "-a v1.0" } },
        { "move", "c", "v1.0", 1, { "+b v1.0", "+c v2.0", "-a v1.0", "-c v1.0" } },
        // Off again, it goes to the first inactive place.
        { "deactivate", "b", nullptr, 0, { "+c v2.0", "-b v1.0", "-a v1.0", "-c v1.0" } },
        { "activate", "a", "v1.0", 0, { "+a v1.0", "+c v2.0", "-b v1.0", "-c v1.0" } },
        { "activate", "b", "v1.0", 0, { "+b v1.0", "+a v1.0", "+c v2.0", "-c v1.0" } },
        { "activate", "c", "v1.0", 0, { "+c v1.0", "+b v1.0", "+a v1.0", "-c v2.0" } },
        { "activate", "a", "v1.0", 0, { "+a v1.0", "+c v1.0", "+b v1.0", "-c v2.0" } },
        { "deactivate", "a", nullptr, 0, { "+c v1.0", "+b v1.0", "-a v1.0", "-c v2.0" } },
    };
    for (const Step &step : steps) {
        SCOPED_TRACE(std::string(step.action) + " " + step.name);
        if (strcmp(step.action, "activate") == 0) m_mods->ActivateMod(step.name, step.version);
        else if (strcmp(step.action, "deactivate") == 0) m_mods->DeActivateMod(step.name);
        else m_mods->MoveMod(step.name, step.version, step.offset);
        EXPECT_EQ(Order(), step.order);
    }
}

TEST_F(ModSystemTest, ModPathQueries)
{
    AddMod("crit1", nullptr, { "gameoptions.txt" });
    AddMod("crit2", nullptr, { "earth/cities.dat" });
    AddMod("looks", nullptr);
    // crit1 and crit2 hold critical files and looks does not; all three are activated in this
    // order.
    Start("ModPath = crit2;v1.0;looks;v1.0;crit1;v1.0;\n");

    char out[4096];
    // Only the active critical mods, in their active order, make up the critical path.
    m_mods->GetCriticalModPath(out);
    EXPECT_STREQ(out, "crit2;v1.0;crit1;v1.0;");
    EXPECT_TRUE(m_mods->IsCriticalModRunning());

    struct Case { const char *path; bool installed; bool active; };
    // Installed means every whole pair names an installed mod, matched exactly, case included.
    // Text after the last ';' is ignored, a path with no pairs counts as installed, and a name
    // with no version after it does not. Active means the running critical mods are exactly the
    // listed pairs in the same order, so adding the non-critical looks makes it false.
    const Case cases[] = {
        { "", true, false },
        { "no separator at all", true, false },
        { "crit2;v1.0;crit1;v1.0;", true, true },
        { "crit2;v1.0;crit1;v1.0;text after the last is ignored", true, true },
        { "crit1;v1.0;crit2;v1.0;", true, false },
        { "crit2;v1.0;", true, false },
        { "crit2;v1.0;crit1;v1.0;looks;v1.0;", true, false },
        { "crit2;v1.0;crit1;", false, false },
        { "crit2;v2.0;", false, false },
        { "../../crit2;v1.0;", false, false },
        { "CRIT2;v1.0;crit1;v1.0;", false, false },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.path);
        EXPECT_EQ(m_mods->IsModPathInstalled(c.path), c.installed);
        EXPECT_EQ(m_mods->IsModPathActive(c.path), c.active);
    }

    // Only the critical mods are deactivated; looks moves to the front and stays active.
    m_mods->DeActivateAllCriticalMods();
    EXPECT_EQ(Order(), (std::vector<std::string>{ "-crit2 v1.0", "+looks v1.0", "-crit1 v1.0" }));
    EXPECT_FALSE(m_mods->IsCriticalModRunning());
    EXPECT_TRUE(m_mods->IsModPathActive(""));
    m_mods->GetCriticalModPath(out);
    EXPECT_STREQ(out, "");

    // The path is split in place: each piece points into the given buffer, the first at its start,
    // and the text after the last ';' is dropped, giving 4 pieces.
    char path[] = "one;1;two;2;tail";
    LList<char *> *pieces = m_mods->ParseModPath(path);
    ASSERT_EQ(pieces->Size(), 4);
    EXPECT_STREQ(pieces->GetData(0), "one");
    EXPECT_STREQ(pieces->GetData(3), "2");
    EXPECT_EQ(pieces->GetData(0), path);
    delete pieces;
}

TEST_F(ModSystemTest, ServerModPathActivatesOnlyWholePairs)
{
    AddMod("a", nullptr);
    AddMod("b", nullptr);
    Start();
    // The text reads as the pairs (a, v1.0) and (v1.0, b), and only the first names a mod.
    m_mods->ActivateModPath("a;v1.0;v1.0;b;");
    EXPECT_EQ(Order(), (std::vector<std::string>{ "+a v1.0", "-b v1.0" }));
    // A final name without its version names no mod; the pair before it
    // is still the server's.
    m_mods->ActivateModPath("b;v1.0;a;");
    EXPECT_EQ(Order(), (std::vector<std::string>{ "+b v1.0", "+a v1.0" }));
    // A null path changes nothing, so both prefixes remain.
    m_mods->ActivateModPath(nullptr);
    EXPECT_EQ(Prefixes().size(), 2u);
}

TEST_F(ModSystemTest, CriticalModPathStaysWithinItsBufferAndWholePairs)
{
    // Twenty critical mods with the longest names give far more than fits.
    for (int i = 0; i < 20; ++i) {
        // Each pair "name;version;" is 250 + 1 + 250 + 1 = 502 bytes. Twenty pairs make 10040
        // bytes, while eight pairs (4016) fit in 4095 and nine (4518) do not.
        std::string name(250, (char)('a' + i));
        std::string version(250, 'v');
        AddMod("m" + std::to_string(i), ("Name " + name + "\nVersion " + version + "\n").c_str(), { "gameoptions.txt" });
    }
    Start();
    // Every mod is marked active directly, without going through ActivateMod.
    for (int i = 0; i < m_mods->m_mods.Size(); ++i) m_mods->m_mods.GetData(i)->m_active = true;

    // Padding past 4096 bytes with '#' shows whether GetCriticalModPath writes beyond 4096 bytes.
    std::vector<char> buffer(4096 + 64, '#');
    m_mods->GetCriticalModPath(buffer.data());
    const size_t length = strlen(buffer.data());
    EXPECT_LE(length, 4095u);
    for (size_t i = 4096; i < buffer.size(); ++i) ASSERT_EQ(buffer[i], '#');
    // Only whole "name;version;" pairs.
    EXPECT_EQ(length % 502, 0u);
    EXPECT_EQ(std::count(buffer.data(), buffer.data() + length, ';') % 2, 0);
    EXPECT_TRUE(m_mods->IsModPathInstalled(buffer.data()));

    // The stored preference keeps the same cap and whole pairs, while all twenty mods still become
    // search prefixes.
    m_mods->Commit();
    const std::string stored = g_preferences->GetString("ModPath", "");
    EXPECT_LE(stored.size(), 4095u);
    EXPECT_EQ(stored.size() % 502, 0u);
    EXPECT_EQ(g_fileSystem->NumSearchPrefixes(), 20);
}

TEST_F(ModSystemTest, ModFolderWhosePathDoesNotFitIsSkipped)
{
    // A cut path would point at another folder, or at the mods folder itself.
    std::string deep = m_dir.File("deep/") + std::string(250, 'd') + "/" + std::string(250, 'e') + "/" +
                       std::string(250, 'f');
    ScopedEnv xdg("XDG_DATA_HOME", deep.c_str());
    ASSERT_TRUE(CreateDirectoryPath(deep + "/korvex/mods/" + std::string(240, 'x')));
    ASSERT_TRUE(CreateDirectoryPath(deep + "/korvex/mods/short"));
    Start();
    ASSERT_EQ(m_mods->m_mods.Size(), 1);
    EXPECT_STREQ(m_mods->m_mods.GetData(0)->m_name, "short");
    EXPECT_NE(m_log.Text().find("its path is too long"), std::string::npos);
}

TEST_F(ModSystemTest, CommitRereadsGameOptionsOnlyOutsideAGame)
{
    AddMod("rules", nullptr);
    // The mod's own gameoptions.txt makes it critical and carries an option the shipped file
    // lacks.
    WriteWholeFile(ModsFolder() + "/rules/data/gameoptions.txt", "ModOption 0 9 7 1\n");
    Start();
    ASSERT_TRUE(m_mods->GetMod("rules", "v1.0")->m_critical);

    Game game;
    ModApp app;
    app.m_game = &game;
    SetAppSeam(&app);
    game.SetServerPassword("secret");

    // With a game running, activation leaves the game's options alone: BaseOption keeps 2 and
    // ModOption is absent.
    app.m_gameRunning = true;
    m_mods->ActivateModPath("rules;v1.0;");
    EXPECT_EQ(game.GetOptionValue("BaseOption"), 2);
    EXPECT_EQ(game.GetOption("ModOption"), nullptr);

    m_mods->DeActivateAllMods();
    m_mods->Commit();
    // Outside a game the options are reread through the mod: its file replaces the shipped one, so
    // BaseOption is gone and ModOption reads 7, while the server password is kept.
    app.m_gameRunning = false;
    m_mods->ActivateModPath("rules;v1.0;");
    EXPECT_EQ(game.GetOption("BaseOption"), nullptr);
    EXPECT_EQ(game.GetOptionValue("ModOption"), 7);
    EXPECT_STREQ(game.GetServerPassword(), "secret");

    m_mods->DeActivateMod("rules");
    m_mods->Commit();
    EXPECT_EQ(game.GetOptionValue("BaseOption"), 2);
}

TEST_F(ModSystemTest, CommitAfterStartUpReloadsPhrasesAndStylesThroughTheMods)
{
    // The same style with the primary colour filled in, so the shipped and modded styles differ
    // only there.
    const char *const style = "STYLE Probe\n\tPRIMARYCOL        %s\n\tSECONDARYCOL      000000ff\nEND\n";
    auto styleText = [&](const char *colour) {
        char text[256];
        snprintf(text, sizeof(text), style, colour);
        return std::string(text);
    };
    ASSERT_TRUE(CreateDirectoryPath(m_dir.File("work/data/language")));
    ASSERT_TRUE(CreateDirectoryPath(m_dir.File("work/data/styles")));
    WriteWholeFile(m_dir.File("work/data/language/english.txt"), "lang English\nprobe_phrase Shipped\n");
    WriteWholeFile(m_dir.File("work/data/styles/default.txt"), styleText("ff0000ff"));
    AddMod("look", nullptr);
    ASSERT_TRUE(CreateDirectoryPath(ModsFolder() + "/look/data/language"));
    ASSERT_TRUE(CreateDirectoryPath(ModsFolder() + "/look/data/styles"));
    WriteWholeFile(ModsFolder() + "/look/data/language/english.txt", "lang English\nprobe_phrase Modded\n");
    WriteWholeFile(ModsFolder() + "/look/data/styles/default.txt", styleText("00ff00ff"));
    const char *const sounds = "OBJECT Probe\n\tEVENT %s\n\t\tSOUNDNAME ping\n\tEND\nEND\n";
    auto soundText = [&](const char *event) {
        char text[256];
        snprintf(text, sizeof(text), sounds, event);
        return std::string(text);
    };
    WriteWholeFile(m_dir.File("work/data/effects.txt"), "EFFECT Wobble\n\trate 0 10 1 0\nEND\n");
    WriteWholeFile(m_dir.File("work/data/sounds.txt"), soundText("Shipped"));
    WriteWholeFile(ModsFolder() + "/look/data/sounds.txt", soundText("Modded"));
    Start("InterfaceStyle = default.txt\n");

    SoundSystem sound;
    SoundSystem *savedSound = g_soundSystem;
    g_soundSystem = &sound;
    sound.m_blueprints.LoadEffects();
    sound.m_blueprints.LoadBlueprints();
    LanguageTable *savedLanguage = g_languageTable;
    Resource *savedResource = g_resource;
    StyleTable *savedStyles = g_styleTable;
    g_languageTable = new LanguageTable();
    g_languageTable->ListLanguages();
    g_languageTable->LoadLanguage("english");
    g_resource = new Resource();
    g_styleTable = new StyleTable();
    g_styleTable->Load("default.txt");
    int fonts = 0, mapRenderer = 0, frames = 0;
    // Counters on the hooks show that the reload runs once for the activation and once for the
    // commit, giving 2 each.
    m_mods->m_initFonts = [&] { ++fonts; };
    m_mods->m_reinitMapRenderer = [&] { ++mapRenderer; };
    m_mods->m_renderFrame = [&] { ++frames; };

    // Joins the phrase, the style's green component (0 for ff0000ff, 255 for 00ff00ff) and the
    // single event name found under Probe.
    auto probe = [&] {
        LList<SoundEventBlueprint *> *events = sound.m_blueprints.FindEvents("Probe");
        return std::string(g_languageTable->LookupPhraseNoReport("probe_phrase")) + " " +
               std::to_string(g_styleTable->GetStyle("Probe")->m_primaryColour.m_g) + " " +
               (events && events->Size() == 1 ? events->GetData(0)->m_eventName : "?");
    };
    EXPECT_EQ(probe(), "Shipped 0 Shipped");
    // Activating a mod path reloads phrases, styles and sound blueprints at once, with no Commit.
    m_mods->ActivateModPath("look;v1.0;");
    EXPECT_EQ(probe(), "Modded 255 Modded");
    m_mods->DeActivateAllMods();
    m_mods->Commit();
    EXPECT_EQ(probe(), "Shipped 0 Shipped");
    EXPECT_EQ(fonts, 2);
    EXPECT_EQ(mapRenderer, 2);
    // No window manager: no dialog, so no frame is drawn for it.
    EXPECT_EQ(frames, 0);

    delete g_languageTable;
    delete g_resource;
    delete g_styleTable;
    g_languageTable = savedLanguage;
    g_resource = savedResource;
    g_styleTable = savedStyles;
    g_soundSystem = savedSound;
}

namespace {

// The mixer's channels without a device: the test pulls a channel's samples
// through the system's callback as the audio thread would.
class DeviceFreeOutput : public SoundLibrary2d
{
public:
    void SetMixCallback(SoundMixCallback, void *) override {}
    void PumpCapture() override {}
    void BeginCapture(const char *) override {}
    void EndCapture() override {}
    int BufferFrames() override { return 512; }
    int SampleRate() override { return 22050; }
};

std::string GeneratedSound(const char *name)
{
    // Reads a sound file generated into the build tree; the test checks that it is not empty.
    return ReadWholeFile(std::string(KORVEX_BINARY_DIR) + "/generated_sounds/data/sounds/" + name + ".ogg");
}

// The first samples of a sound file as the file system now gives it.
std::vector<signed short> DecodedStart(const char *path, int count)
{
    // Decodes whatever file the current search prefixes resolve for the path, so the same path
    // gives the shipped or the modded sample depending on the active mods.
    std::vector<signed short> samples((size_t)count);
    SoundStreamDecoder decoder(g_fileSystem->OpenBinaryReader(path));
    EXPECT_GE(decoder.OutputSamples(false), count) << path;
    decoder.Read(samples.data(), 0, count, false);
    return samples;
}

} // namespace

// A mod that replaces the sample of a sound that loops on: the sound leaves
// the old sample at the reload (nothing holds its decoded copy any more) and
// plays the mod's from the next channel update on.
TEST_F(ModSystemTest, ReloadRestartsALoopingSoundOnTheModsSample)
{
    // Two different generated sounds stand for the shipped and the modded hum.
    const std::string shipped = GeneratedSound("click_a");
    const std::string modded = GeneratedSound("click_b");
    ASSERT_FALSE(shipped.empty());
    ASSERT_NE(shipped, modded);
    ASSERT_TRUE(CreateDirectoryPath(m_dir.File("work/data/sounds")));
    WriteWholeFile(m_dir.File("work/data/effects.txt"), "EFFECT Wobble\n\trate 0 10 1 0\nEND\n");
    // LOOPTYPE 1 gives a sound that keeps playing until it is stopped.
    WriteWholeFile(m_dir.File("work/data/sounds.txt"),
                   "OBJECT Probe\n\tEVENT Hum\n\t\tSOUNDNAME hum\n\t\tPOSITIONTYPE 0\n\t\tLOOPTYPE 1\n"
                   "\tEND\nEND\n");
    WriteWholeFile(m_dir.File("work/data/sounds/hum.ogg"), shipped);
    AddMod("loud", nullptr);
    ASSERT_TRUE(CreateDirectoryPath(ModsFolder() + "/loud/data/sounds"));
    WriteWholeFile(ModsFolder() + "/loud/data/sounds/hum.ogg", modded);
    Start();

    Resource *savedResource = g_resource;
    g_resource = new Resource();
    SampleCache *savedCache = g_sampleCache;
    g_sampleCache = new SampleCache();
    SoundSystem *savedSound = g_soundSystem;
    SoundSystem *sound = new SoundSystem();
    g_soundSystem = sound;
    sound->m_blueprints.LoadEffects();
    sound->m_blueprints.LoadBlueprints();
    sound->StartLibrary(new DeviceFreeOutput());

    const int PULL = 256;
    // Pulls 256 samples of the instance's channel through the static mixer callback, as the audio
    // thread would.
    auto pull = [&](SoundInstance *instance) {
        std::vector<signed short> samples(PULL);
        int tail = -1;
        EXPECT_TRUE(SoundSystem::MixerCallback(instance->m_channelIndex, samples.data(), PULL, &tail));
        return samples;
    };
    // Instances sit in a sparse array, so the first valid index holds the only one.
    auto onlyInstance = [&]() -> SoundInstance * {
        EXPECT_EQ(sound->NumInstances(), 1);
        for (int i = 0; i < sound->m_instances.Size(); ++i) {
            if (sound->m_instances.ValidIndex(i)) return sound->m_instances.GetData(i);
        }
        return nullptr;
    };

    sound->TriggerEvent("Probe", "Hum");
    // Zeroed before each Advance whose channel update the test depends on.
    sound->m_timeSync = 0.0;
    sound->Advance();
    SoundInstance *hum = onlyInstance();
    ASSERT_NE(hum, nullptr);
    ASSERT_TRUE(hum->IsPlaying());
    EXPECT_EQ(pull(hum), DecodedStart("data/sounds/hum.ogg", PULL));

    m_mods->ActivateModPath("loud;v1.0;");
    hum = onlyInstance();
    ASSERT_NE(hum, nullptr);
    // Right after activation the sound is stopped and holds no cursor on the replaced sample.
    EXPECT_FALSE(hum->IsPlaying());
    EXPECT_EQ(hum->m_cursor, nullptr) << "the sound still holds the replaced sample";

    sound->m_timeSync = 0.0;
    sound->Advance();
    ASSERT_TRUE(hum->IsPlaying());
    ASSERT_NE(hum->m_cursor, nullptr);
    // The cursor now reads the hum that the sample cache currently holds.
    EXPECT_EQ(hum->m_cursor->m_sample, g_sampleCache->Find("hum"));
    EXPECT_EQ(pull(hum), DecodedStart("data/sounds/hum.ogg", PULL));
    // Makes sure the decoded start is not silence, which would let the equality above pass for any
    // sample.
    EXPECT_NE(DecodedStart("data/sounds/hum.ogg", PULL), std::vector<signed short>(PULL, 0));

    delete sound;
    g_soundSystem = savedSound;
    delete g_sampleCache;
    g_sampleCache = savedCache;
    delete g_resource;
    g_resource = savedResource;
}

TEST(ShippedCriticalFiles, ListEveryFileThatDecidesTheSimulationAndNothingMissing)
{
    // Checks critical_files.txt in the source tree both ways: every listed name exists under
    // data/, and every file that decides the simulation is listed.
    const std::string data = std::string(KORVEX_SOURCE_DIR) + "/data/";
    std::vector<std::string> listed;
    TextFileReader reader((data + "critical_files.txt").c_str());
    ASSERT_TRUE(reader.IsOpen());
    while (reader.ReadLine()) {
        if (const char *name = reader.NextToken()) listed.push_back(name);
    }
    for (const std::string &name : listed) EXPECT_TRUE(FileExists(data + name)) << name;

    std::vector<std::string> required = { GAME_OPTIONS_FILE, EARTH_CITIES_FILE, "data/earth/travel_nodes.bmp",
                                          "data/earth/ai_markers.bmp", "data/earth/sailable.bmp",
                                          "data/earth/coastlines.bmp" };
    // One territory file per territory, named by TerritoryMap.
    for (int i = 0; i < TERRITORY_MAP_NUM_TERRITORIES; ++i) {
        required.push_back(std::string("data/earth/") + TerritoryMap::TerritoryFileName(i));
    }
    for (const std::string &file : required) {
        // Listed names are relative to data/, so substr(5) strips the leading "data/" before the
        // search.
        EXPECT_NE(std::find(listed.begin(), listed.end(), file.substr(5)), listed.end()) << file;
    }
}

} // namespace
