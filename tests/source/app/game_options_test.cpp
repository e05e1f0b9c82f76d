/*
 * Checks how the game options file is parsed into Game's option list and how that list is looked
 * up, clamped, preset and locked by game mode. Most tests build a WorldHarness; given text, it
 * parses that text as the options file, otherwise it loads the shipped file. The tests then read
 * the options through GetOption, GetOptionValue and GetOptionIndex. Mode changes go through
 * SetGameMode, SetOptionValue("GameMode") or ApplyOptionValue, and all three paths are checked for
 * presets or locks.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include "app/game.h"
#include "app/game_option.h"
#include "world/team.h"
#include "source/world/world_harness.h"

namespace {

// Each header gives a name, then minimum, maximum, default and change kind. A change kind of 0
// takes one value line per value from minimum to maximum; -1 takes one line of text. Of the eight
// headers only five become options: Short has too few numbers and ServerPassword is kept apart.
// Broken has a maximum below its minimum, so it takes no lines.
const char *const PARSER_FIXTURE =
    "# options of a test\n"
    "\n"
    "Alpha 0 3 1 0\n"
    "Zero\n"
    "  One, with comma\n"
    "Two\r\n"
    "\n"
    "Broken 2 1 0 0\n"
    "Next 0 10 2.7 1   # trailing comment\n"
    "Short 1 2\n"
    "ServerPassword 0 0 0 -1\n"
    "secret\n"
    "Title 0 0 0 -1\n"
    "  Hello World\n"
    "Tail 1.5 9x -1.5 2 extra tokens\n";

// Returns the named values in file order, one per value from the minimum upward.
std::vector<std::string> NamesOf(const GameOption *option)
{
    std::vector<std::string> names;
    for (int i = 0; i < option->m_subOptions.Size(); ++i) names.push_back(option->m_subOptions.GetData(i));
    return names;
}

TEST(GameOptions, FileEntriesConsumeTheirValueLines)
{
    WorldHarness h(PARSER_FIXTURE);
    Game &game = *h.m_game;

    // Alpha's four value lines, Title's text line and the password line are all consumed, so none
    // of them is read as a header.
    ASSERT_EQ(game.m_options.Size(), 5);
    const char *const order[] = { "Alpha", "Broken", "Next", "Title", "Tail" };
    for (int i = 0; i < 5; ++i) EXPECT_STREQ(game.m_options.GetData(i)->m_name, order[i]);

    // Four value lines for 0..3, the blank one included.
    const std::vector<std::string> alpha = { "Zero", "One, with comma", "Two", "" };
    // "  One, with comma" loses its leading spaces and keeps its comma. "Two\r\n" loses the
    // carriage return.
    EXPECT_EQ(NamesOf(game.GetOption("Alpha")), alpha);
    EXPECT_EQ(game.GetOptionValue("Alpha"), 1);

    // A maximum below the minimum names nothing; the next line is a header.
    EXPECT_TRUE(NamesOf(game.GetOption("Broken")).empty());
    EXPECT_EQ(game.GetOptionValue("Next"), 2);              // 2.7 truncated
    EXPECT_EQ(game.GetOption("Next")->m_change, 1);

    EXPECT_STREQ(game.GetOption("Title")->m_currentString, "Hello World");

    GameOption *tail = game.GetOption("Tail");
    EXPECT_FLOAT_EQ(tail->m_min, 1.5f);
    // "9x" is read as 9; the characters after the number are dropped.
    EXPECT_FLOAT_EQ(tail->m_max, 9.0f);
    EXPECT_EQ(tail->m_currentValue, -1);                    // -1.5 truncated toward zero

    EXPECT_EQ(game.GetOptionValue("Short"), -1);            // too few values: skipped
    EXPECT_EQ(game.GetOptionValue("NoSuchOption"), -1);
    EXPECT_EQ(game.GetOptionIndex("Tail"), 4);
    // A null name is answered with -1 and does not crash.
    EXPECT_EQ(game.GetOptionIndex(nullptr), -1);
}

TEST(GameOptions, PasswordIsNeverAReplicatedOption)
{
    WorldHarness h(PARSER_FIXTURE);
    // The line "secret" is consumed under the password header, yet no option holds it.
    // GetServerPassword still starts empty, and setting a password later does not turn it into an
    // option.
    EXPECT_EQ(h.m_game->GetOption("ServerPassword"), nullptr);
    EXPECT_EQ(h.m_game->GetOptionIndex("ServerPassword"), -1);
    for (int i = 0; i < h.m_game->m_options.Size(); ++i) {
        EXPECT_EQ(std::strstr(h.m_game->m_options.GetData(i)->m_currentString, "secret"), nullptr);
    }
    EXPECT_STREQ(h.m_game->GetServerPassword(), "");
    h.m_game->SetServerPassword("letmein");
    EXPECT_STREQ(h.m_game->GetServerPassword(), "letmein");
    EXPECT_EQ(h.m_game->GetOptionIndex("ServerPassword"), -1);
}

TEST(GameOptions, ResetAndModesTruncateDefaults)
{
    WorldHarness h(PARSER_FIXTURE);
    Game &game = *h.m_game;
    // Both ResetOptions and mode 0 bring Next back to 2, the truncated 2.7, instead of leaving the
    // 9 set before.
    game.SetOptionValue("Next", 9);
    game.ResetOptions();
    EXPECT_EQ(game.GetOptionValue("Next"), 2);
    game.SetOptionValue("Next", 9);
    game.SetGameMode(0);
    EXPECT_EQ(game.GetOptionValue("Next"), 2);
    EXPECT_EQ(game.m_gameMode, 0);
}

TEST(GameOptions, ShippedFileHoldsEveryOptionTheRulesRead)
{
    // With no text the harness reads the shipped options file.
    WorldHarness h;
    Game &game = *h.m_game;
    const char *const required[] = {
        "ServerName", "GameMode", "ScoreMode", "MaxTeams", "MaxSpectators", "TerritoriesPerTeam",
        "CitiesPerTerritory", "PopulationPerTerritory", "CityPopulations", "WorldScale", "GameSpeed",
        "SlowestSpeed", "RadarSharing", "PermitDefection", "VariableUnitCounts", "EnableWorldEvents",
        "TeamSwitching", "SpectatorChatChannel", "RandomTerritories", "MaxGameRealTime",
        "VictoryTrigger", "VictoryTimer", "AdvertiseOnInternet", "AdvertiseOnLAN",
    };
    for (const char *name : required) EXPECT_NE(game.GetOption(name), nullptr) << name;
    EXPECT_EQ(game.GetOptionIndex("ServerName"), 0);
    EXPECT_LT(game.m_options.Size(), GAME_MAX_OPTIONS);
    EXPECT_EQ(game.GetOption("ServerPassword"), nullptr);

    for (int i = 0; i < game.m_options.Size(); ++i) {
        GameOption *option = game.m_options.GetData(i);
        EXPECT_LE(option->m_min, option->m_default) << option->m_name;
        EXPECT_LE(option->m_default, option->m_max) << option->m_name;
        if (option->m_change == GameOptionNamedValues) {
            // Named values need one name per value: a minimum of 0 and a maximum of 3 need four
            // names.
            EXPECT_EQ(option->m_subOptions.Size(), static_cast<int>(option->m_max - option->m_min) + 1)
                << option->m_name;
        }
    }
    EXPECT_GT(std::strlen(game.GetOption("ServerName")->m_currentString), 0u);

    // A text option's maximum is the size of its text: hosting keeps at most
    // maximum - 1 characters of the remembered name and the lobby's field
    // takes it as its length, so the server name gets the whole text.
    EXPECT_EQ(game.GetOption("ServerName")->m_change, GameOptionText);
    // The text size itself, so the server name may keep text-size minus one characters.
    EXPECT_EQ(TruncateOptionFloat(game.GetOption("ServerName")->m_max), GAME_OPTION_TEXT_SIZE);
    for (int i = 0; i < game.m_options.Size(); ++i) {
        GameOption *option = game.m_options.GetData(i);
        if (option->m_change != GameOptionText) continue;
        // A maximum of at least 2 leaves room for at least one character after the limit of
        // maximum - 1.
        EXPECT_GE(option->m_max, 2.0f) << option->m_name;
        EXPECT_LE(option->m_max, static_cast<float>(GAME_OPTION_TEXT_SIZE)) << option->m_name;
    }

    // Every preset stays within the limits the lobby offers.
    for (int mode = 0; mode <= 6; ++mode) {
        game.SetGameMode(mode);
        for (int i = 0; i < game.m_options.Size(); ++i) {
            GameOption *option = game.m_options.GetData(i);
            EXPECT_EQ(option->ClampValue(option->m_currentValue), option->m_currentValue)
                << option->m_name << " in mode " << mode;
        }
    }

    // The people a team starts with are a 32-bit product at game start...
    double teamPeople = static_cast<double>(game.GetOption("TerritoriesPerTeam")->m_max) *
                        game.GetOption("PopulationPerTerritory")->m_max * 1e6;
    EXPECT_LT(teamPeople, 2147483648.0);
    EXPECT_LE(game.GetOption("TerritoriesPerTeam")->m_max, 6.0f);
    // ... but every team holding a city is scaled to that many, however
    // few territories it got, so the teams together can hold far more than
    // six territories' worth: one team's kills, counted twice by the score,
    // need the 64-bit counters.
    double worldPeople = game.GetOption("MaxTeams")->m_max * teamPeople;
    // Multiplying by MaxTeams must pass the 32-bit maximum, and twice that sum must still fit each
    // team counter's own type.
    EXPECT_GT(worldPeople, 2147483647.0);
    EXPECT_LT(2.0 * worldPeople, static_cast<double>(std::numeric_limits<decltype(Team::m_enemyKills)>::max()));
    EXPECT_LT(2.0 * worldPeople, static_cast<double>(std::numeric_limits<decltype(Team::m_friendlyDeaths)>::max()));
    EXPECT_LT(2.0 * worldPeople,
              static_cast<double>(std::numeric_limits<decltype(Team::m_collateralDamage)>::max()));
}

TEST(GameOptions, PresetsOfTheModes)
{
    WorldHarness h;
    Game &game = *h.m_game;
    // Values set before mode 0. Mode 0 keeps the team, spectator, score and server-name choices
    // but puts VictoryTrigger back to its default.
    game.SetOptionValue("MaxTeams", 3);
    game.SetOptionValue("MaxSpectators", 2);
    game.SetOptionValue("ScoreMode", 2);
    std::strcpy(game.GetOption("ServerName")->m_currentString, "Friday");
    game.SetOptionValue("VictoryTrigger", 55);

    game.SetGameMode(0);
    EXPECT_EQ(game.GetOptionValue("MaxTeams"), 3);
    EXPECT_EQ(game.GetOptionValue("MaxSpectators"), 2);
    EXPECT_EQ(game.GetOptionValue("ScoreMode"), 2);
    EXPECT_STREQ(game.GetOption("ServerName")->m_currentString, "Friday");
    EXPECT_EQ(game.GetOptionValue("VictoryTrigger"),
              static_cast<int>(game.GetOption("VictoryTrigger")->m_default));

    struct Case { int mode; const char *option; int value; };
    const Case cases[] = {
        { 1, "GameSpeed", 1 }, { 1, "SlowestSpeed", 1 }, { 1, "MaxGameRealTime", 360 }, { 1, "VictoryTimer", 60 },
        { 2, "GameSpeed", 4 }, { 2, "MaxGameRealTime", 15 }, { 2, "SlowestSpeed", 4 },
        { 3, "PermitDefection", 1 }, { 3, "RadarSharing", 1 }, { 3, "ScoreMode", 1 },
        { 4, "WorldScale", 200 }, { 4, "CitiesPerTerritory", 40 },
        { 5, "MaxSpectators", 10 }, { 5, "SpectatorChatChannel", 0 }, { 5, "RandomTerritories", 1 },
    };
    // Modes are applied one after another with no reset between, so each case checks only what its
    // own mode's preset sets.
    for (const Case &c : cases) {
        game.SetGameMode(c.mode);
        EXPECT_EQ(game.GetOptionValue(c.option), c.value) << c.option << " in mode " << c.mode;
    }
}

TEST(GameOptions, LocksOfTheModes)
{
    WorldHarness h;
    Game &game = *h.m_game;
    struct Case { int mode; std::vector<const char *> locked; };
    const Case cases[] = {
        { 0, { "GameSpeed", "RadarSharing", "VariableUnitCounts", "WorldScale", "TeamSwitching" } },
        { 1, { "GameSpeed", "SlowestSpeed", "MaxGameRealTime", "VictoryTimer", "TeamSwitching" } },
        { 2, { "GameSpeed", "MaxGameRealTime", "SlowestSpeed", "TeamSwitching" } },
        { 3, { "PermitDefection", "RadarSharing", "ScoreMode", "TeamSwitching" } },
        { 4, { "WorldScale", "CitiesPerTerritory", "TeamSwitching" } },
        { 6, {} },
    };
    for (const Case &c : cases) {
        // Set through the GameMode option and not through SetGameMode, so the locks follow the
        // option's value. TeamSwitching is locked in modes 0 to 4, and mode 6 locks nothing.
        game.SetOptionValue("GameMode", c.mode);
        for (int i = 0; i < game.m_options.Size(); ++i) {
            const char *name = game.m_options.GetData(i)->m_name;
            bool locked = false;
            for (const char *l : c.locked) locked = locked || std::strcmp(l, name) == 0;
            EXPECT_EQ(game.CanChangeOption(i), !locked) << name << " in mode " << c.mode;
        }
    }

    game.SetOptionValue("GameMode", 5);
    for (int i = 0; i < game.m_options.Size(); ++i) {
        const char *name = game.m_options.GetData(i)->m_name;
        // In mode 5 only these three options stay free, and every other option is locked.
        bool free = std::strcmp(name, "GameMode") == 0 || std::strcmp(name, "TerritoriesPerTeam") == 0 ||
                    std::strcmp(name, "ServerName") == 0;
        EXPECT_EQ(game.CanChangeOption(i), free) << name << " in mode 5";
    }
}

TEST(GameOptions, LocksIgnoreTheCaseOfNames)
{
    // GameMode defaults to 0, so the lower-case gamespeed and upper-case TEAMSWITCHING are still
    // matched to mode 0's locks. Mode 6 frees TEAMSWITCHING.
    WorldHarness h("GameMode 0 6 0 1\ngamespeed 0 4 0 1\nTEAMSWITCHING 0 1 0 1\n");
    EXPECT_FALSE(h.m_game->CanChangeOption(1));
    EXPECT_FALSE(h.m_game->CanChangeOption(2));
    h.m_game->SetOptionValue("GameMode", 6);
    EXPECT_TRUE(h.m_game->CanChangeOption(2));
}

TEST(GameOptions, AppliedValuesStayWithinTheOptionsRange)
{
    WorldHarness h;
    Game &game = *h.m_game;
    int maxTeams = game.GetOptionIndex("MaxTeams");
    GameOption *option = game.GetOption("MaxTeams");

    // Applied values are clamped: 500 becomes the maximum and -3 becomes the minimum.
    game.ApplyOptionValue(maxTeams, 500);
    EXPECT_EQ(option->m_currentValue, static_cast<int>(option->m_max));
    game.ApplyOptionValue(maxTeams, -3);
    EXPECT_EQ(option->m_currentValue, static_cast<int>(option->m_min));
    game.ApplyOptionValue(maxTeams, 2);
    EXPECT_EQ(option->m_currentValue, 2);

    // Indices below 0 or at the list's size are ignored and leave the last value, 2, in place.
    game.ApplyOptionValue(-1, 4);
    game.ApplyOptionValue(game.m_options.Size(), 4);
    EXPECT_EQ(option->m_currentValue, 2);

    // A mode arriving this way applies its preset.
    game.ApplyOptionValue(game.GetOptionIndex("GameMode"), 4);
    EXPECT_EQ(game.GetOptionValue("WorldScale"), 200);
    EXPECT_EQ(game.m_gameMode, 4);

    // Applied text is cut to 255 characters, the same limit the text options have.
    game.ApplyOptionText(game.GetOptionIndex("ServerName"), std::string(400, 'n').c_str());
    EXPECT_EQ(std::strlen(game.GetOption("ServerName")->m_currentString), 255u);
}

TEST(GameOptions, TranslationUsesThePhraseWhenThereIsOne)
{
    WorldHarness h;
    // A name that has a phrase returns the phrase; one without a phrase comes back unchanged.
    EXPECT_STREQ(Game::TranslateOption("Big World"), "Huge Map");
    EXPECT_STREQ(Game::TranslateOption("Two Words"), "Two Words");
}

TEST(GameOptions, CopyOwnsItsValueNames)
{
    WorldHarness h;
    GameOption copy;
    copy.Copy(h.m_game->GetOption("GameSpeed"));
    EXPECT_STREQ(copy.m_name, "GameSpeed");
    ASSERT_EQ(copy.m_subOptions.Size(), h.m_game->GetOption("GameSpeed")->m_subOptions.Size());
    // Different pointers with the same text show that Copy made its own copies of the name
    // strings.
    EXPECT_NE(copy.m_subOptions.GetData(0), h.m_game->GetOption("GameSpeed")->m_subOptions.GetData(0));
    EXPECT_STREQ(copy.m_subOptions.GetData(0), h.m_game->GetOption("GameSpeed")->m_subOptions.GetData(0));
}

// Lookups remember where a name was found; a name in a reused buffer and
// options read again must still find the option the name names now.
TEST(GameOptions, RememberedLookupsFollowTheNameAndTheOptionsRead)
{
    WorldHarness h("Alpha 0 9 1 1\nBeta 0 9 2 1\nGamma 0 9 3 1\n");
    Game &game = *h.m_game;

    struct Step
    {
        const char *name;      // copied into the one buffer
        int expectedIndex;
        int expectedValue;
    };
    const Step before[] = {
        { "Gamma", 2, 3 }, { "Gamma", 2, 3 }, { "Alpha", 0, 1 },
        { "Missing", -1, -1 }, { "Beta", 1, 2 }, { "Gamma", 2, 3 },
    };
    // The one buffer is rewritten for every step, so a lookup that remembered only the pointer
    // would find the previous step's option; each lookup must compare the text.
    char buffer[32];
    for (const Step &step : before) {
        SCOPED_TRACE(step.name);
        strcpy(buffer, step.name);
        EXPECT_EQ(game.GetOptionIndex(buffer), step.expectedIndex);
        EXPECT_EQ(game.GetOptionValue(buffer), step.expectedValue);
        EXPECT_EQ(game.GetOptionValue(step.name), step.expectedValue);
    }

    // Read again in another order, one option gone: no remembered place or
    // option survives.
    WriteWholeFile(h.m_dir.File("data/gameoptions.txt"), "Gamma 0 9 7 1\nAlpha 0 9 5 1\n");
    // After the reload Gamma moves to index 0, Alpha to index 1, and Beta is gone.
    ASSERT_TRUE(game.ReloadOptions());
    const Step after[] = {
        { "Gamma", 0, 7 }, { "Alpha", 1, 5 }, { "Beta", -1, -1 }, { "Gamma", 0, 7 },
    };
    for (const Step &step : after) {
        SCOPED_TRACE(step.name);
        strcpy(buffer, step.name);
        EXPECT_EQ(game.GetOptionIndex(buffer), step.expectedIndex);
        EXPECT_EQ(game.GetOptionIndex(step.name), step.expectedIndex);
        EXPECT_EQ(game.GetOptionValue(step.name), step.expectedValue);
        GameOption *option = game.GetOption(step.name);
        if (step.expectedIndex < 0) {
            EXPECT_EQ(option, nullptr);
        } else {
            EXPECT_EQ(option, game.m_options.GetData(step.expectedIndex));
        }
    }
}

TEST(GameOptionsDeathTest, MissingOptionsFileIsFatal)
{
    TempDir dir;
    // The empty folder has no options file, so constructing a Game stops on the open-file
    // assertion. The file system is created inside the statement, so only the dying child changes
    // it.
    EXPECT_DEATH({
        ScopedChdir c(dir.Path());
        g_fileSystem = new FileSystem();
        Game game;
    }, "in && in->IsOpen\\(\\)");
}

}  // namespace
