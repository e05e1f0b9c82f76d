#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/game.h"
#include "app/game_option.h"
#include "interface/info_window.h"
#include "interface/scores_window.h"
#include "interface/world_status_window.h"
#include "misc/preferences.h"
#include "network/client_to_server.h"
#include "source/interface/game_window_fixture.h"
#include "world/earth_data.h"
#include "world/team.h"
#include "world/world.h"
#include "world/world_object.h"
#include "world_seams/interface_seam.h"

namespace {

class StatusWindowTest : public GameWindowTest
{
protected:
    void SetUp() override
    {
        GameWindowTest::SetUp();
        StartGame();
        SentSinceLastCall();
    }

    World *GameWorld() { return m_app->m_world; }
    Game *Rules() { return m_app->m_game; }

    int Add(int type, int teamId)
    {
        WorldObject *object = WorldObject::CreateObject(type);
        object->SetTeamId(teamId);
        object->SetPosition(Fixed(10), Fixed(10));
        return GameWorld()->AddWorldObject(object);
    }
};

}  // namespace

// Each panel keeps its place and size in the preferences file from one run
// to the next: moved and enlarged, deleted with the preferences saved, then
// made again from the file read afresh.
TEST_F(StatusWindowTest, PanelsComeBackWhereTheyWereLeftAfterARestart)
{
    struct Case
    {
        const char *window;
        const char *key;
        std::function<WyvWindow *()> make;
    };
    const std::vector<Case> cases = {
        { "WorldStatus", "WindowWorldStatus", [] { return new WorldStatusWindow("WorldStatus"); } },
        { "Scores", "WindowScores", [] { return new ScoresWindow(); } },
    };
    const std::string file = m_dir.File("preferences.txt");
    for (const Case &c : cases) {
        SCOPED_TRACE(c.window);
        WyvRegisterWindow(c.make());
        WyvSetWindowPosition(c.window, 300, 200);
        WyvSetWindowSize(c.window, 450, 160);
        WyvRemoveWindow(c.window);
        ASSERT_TRUE(g_preferences->Save());

        delete g_preferences;
        g_preferences = new PreferenceStore();
        g_preferences->Load(file.c_str());
        ASSERT_NE(g_preferences->GetString(c.key, nullptr), nullptr);
        WyvRegisterWindow(c.make());
        WyvWindow *window = WyvGetWindow(c.window);
        ASSERT_NE(window, nullptr);
        EXPECT_EQ(window->m_x, 300);
        EXPECT_EQ(window->m_y, 200);
        EXPECT_EQ(window->m_w, 450);
        EXPECT_EQ(window->m_h, 160);
        WyvRemoveWindow(c.window);
    }
}

// A speed button asks the server once per click, also while the game is
// paused, since that is the only way out of a pause; never when the local
// team may not ask for that speed.
TEST_F(StatusWindowTest, SpeedButtonsAskOnlyForSpeedsTheTeamMayHaveAndWorkWhilePaused)
{
    struct Case
    {
        const char *name;
        int timeScale;
        int gameSpeedOption;
        int slowestSpeedOption;
        const char *button;
        int requests;
    };
    const Case cases[] = {
        { "paused, real time", 0, 0, 0, "RealTime", 1 },
        { "paused, pause again", 0, 0, 0, "Pause", 1 },
        { "running, fast", 5, 0, 1, "Fast", 1 },
        { "speed fixed by the option", 0, 1, 0, "RealTime", 0 },
        { "below the slowest speed", 20, 0, 3, "Slow", 0 },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        Rules()->SetOptionValue("GameSpeed", c.gameSpeedOption);
        Rules()->SetOptionValue("SlowestSpeed", c.slowestSpeedOption);
        GameWorld()->SetTimeScaleFactor(Fixed(c.timeScale));
        WyvRegisterWindow(new WorldStatusWindow("WorldStatus"));
        WyvWindow *bar = WyvGetWindow("WorldStatus");
        EXPECT_EQ(bar->GetButton("Pause") != nullptr, c.slowestSpeedOption == 0);

        ClickButton(bar, c.button);
        const std::vector<std::string> sent = SentSinceLastCall();
        EXPECT_EQ((int)std::count(sent.begin(), sent.end(), std::string("cp")), c.requests);
        WyvRemoveWindow("WorldStatus");
    }
}

// Rows run from the highest score down; of two equal scores the team later
// in the world's list comes first.
TEST_F(StatusWindowTest, ScoresListTheLaterOfTwoEqualScoresFirst)
{
    GameWorld()->AddTeam(2, TypeAI, -1);
    GameWorld()->AddTeam(3, TypeAI, -1);
    const int scores[] = { 5, 9, 5, 2 };
    for (int team = 0; team < 4; ++team) Rules()->m_score[team] = scores[team];
    EXPECT_EQ(TeamsInScoreOrder(), (std::vector<int>{ 1, 2, 0, 3 }));
}

// With six teams and no spectators the panel grows to 163 pixels and keeps
// its button at its foot; it never shrinks back. Its button opens one Stats
// window, however often it is clicked.
TEST_F(StatusWindowTest, ScoresPanelGrowsForItsRowsAndNeverShrinks)
{
    WyvRegisterWindow(new ScoresWindow());
    ScoresWindow *panel = static_cast<ScoresWindow *>(WyvGetWindow("Scores"));
    ASSERT_EQ(panel->m_y, 0);
    panel->GrowToFit(23 + 15 * 6);
    EXPECT_EQ(panel->m_h, 163);
    EXPECT_EQ(panel->GetButton("Show Stats")->m_y, 138);
    panel->GrowToFit(23);
    EXPECT_EQ(panel->m_h, 163);

    ClickButton(panel, "Show Stats");
    ASSERT_EQ(CountWindows("Stats"), 1);
    // The Stats window opens at a random place beside the panel, often over
    // its button: the panel is brought back on top, as a player's click on
    // it would, so that the second click reaches the button.
    WyvBringWindowToFront("Scores");
    ClickButton(panel, "Show Stats");
    EXPECT_EQ(CountWindows("Stats"), 1);
}

// The scoring mode's name is read from the option's own list: a value the
// list does not hold shows as its number.
TEST_F(StatusWindowTest, ScoreModeNamesAreReadWithinTheirList)
{
    GameOption *option = Rules()->GetOption("ScoreMode");
    ASSERT_NE(option, nullptr);
    ASSERT_EQ(option->m_subOptions.Size(), 3);
    option->m_currentValue = 1;
    EXPECT_EQ(ScoreModeName(), "Survivors");
    option->m_currentValue = 3;
    EXPECT_EQ(ScoreModeName(), "3");
    option->m_currentValue = -1;
    EXPECT_EQ(ScoreModeName(), "-1");
}

// While the game goes on an enemy's nukes are classified unless the scoring
// mode counts nukes; an ally's and one's own show, a spectator sees them all,
// and so does everyone once the game is over.
TEST_F(StatusWindowTest, EnemyNukesAreClassifiedWhileTheGameGoesOn)
{
    GameWorld()->AddTeam(2, TypeAI, -1);
    GameWorld()->GetTeam(0)->m_allianceId = 0;
    GameWorld()->GetTeam(1)->m_allianceId = 1;
    GameWorld()->GetTeam(2)->m_allianceId = 0;
    struct Case
    {
        const char *name;
        int myTeam;
        int nukeWeight;
        int winner;
        int row;
        bool classified;
    };
    const Case cases[] = {
        { "enemy", 0, 0, -1, 1, true },
        { "ally", 0, 0, -1, 2, false },
        { "own", 0, 0, -1, 0, false },
        { "spectator", -1, 0, -1, 1, false },
        { "game over", 0, 0, 1, 1, false },
        { "nukes score", 0, 1, -1, 1, false },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        GameWorld()->m_myTeamId = c.myTeam;
        Rules()->m_nukeWeight = c.nukeWeight;
        Rules()->m_winner = c.winner;
        EXPECT_EQ(IsNukeCountClassified(c.row), c.classified);
    }
}

// Computer teams read "(CPU)" while the game goes on; once there is a winner
// the scores panel marks them as having left, the statistics do not.
TEST_F(StatusWindowTest, ComputerTeamsAreMarkedAsLeftOnlyInTheScoresOnceTheGameIsOver)
{
    Team *computer = GameWorld()->GetTeam(1);
    const std::string name = computer->GetTeamName();
    EXPECT_EQ(TeamLabel(computer, true), name + " (CPU)");
    Rules()->m_winner = 0;
    EXPECT_EQ(TeamLabel(computer, true), name + " (LEFT)");
    EXPECT_EQ(TeamLabel(computer, false), name + " (CPU)");
    EXPECT_EQ(TeamLabel(GameWorld()->GetTeam(0), true), GameWorld()->GetTeam(0)->GetTeamName());
}

// The panel describes the selected object first, else the one under the
// pointer unless it is a city, else what it described before; with nothing
// pointed at and the side panel not in use it clears to its hint.
TEST_F(StatusWindowTest, InfoFollowsTheSelectionThenThePointer)
{
    const int silo = Add(TypeSilo, 0);
    const int ship = Add(TypeBattleShip, 1);
    GameWorld()->m_cities.PutDataAtEnd(m_app->m_earthData->m_cities.GetData(0));
    const int city = WORLD_CITY_ID_BASE + GameWorld()->m_cities.Size() - 1;
    WyvRegisterWindow(new InfoWindow());
    InfoWindow *info = static_cast<InfoWindow *>(WyvGetWindow(INFO_WINDOW_NAME));

    struct Step
    {
        const char *name;
        int selected;
        int highlighted;
        int type;
        int objectId;
    };
    const Step steps[] = {
        { "selection wins", silo, ship, TypeSilo, silo },
        { "pointer", -1, ship, TypeBattleShip, ship },
        { "a city keeps what was shown", -1, city, TypeBattleShip, ship },
        { "a vanished object keeps it too", 999, -1, TypeBattleShip, ship },
        { "nothing", -1, -1, -1, -1 },
    };
    for (const Step &s : steps) {
        SCOPED_TRACE(s.name);
        m_map.m_selectedId = s.selected;
        m_map.m_highlightedId = s.highlighted;
        info->m_alpha = 0.0f;
        info->ChooseSubject();
        EXPECT_EQ(info->m_unitType, s.type);
        EXPECT_EQ(info->m_objectId, s.objectId);
        EXPECT_EQ(info->m_alpha, s.type != -1 ? 1.0f : 0.0f);
    }

    // A placement icon keeps the side panel's choice.
    info->SetInfo(TypeRadarStation, -1);
    WyvRegisterWindow(new InterfaceWindow("Placement"));
    info->ChooseSubject();
    EXPECT_EQ(info->m_unitType, TypeRadarStation);
}

// The title never cuts the owner's name below nothing, nor inside a
// character.
TEST(InfoTitle, CutsLongOwnerNamesAtACharacter)
{
    struct Case
    {
        const char *owner;
        const char *unit;
        std::string title;
    };
    const Case cases[] = {
        { "Ann", "Silo", "ANN  SILO" },
        { "Abcdefghijklmnopqrst", "Silo", "ABCDEFGHIJKLMNOPQRST  SILO" },
        { "Abcdefghijklmnopqrstu", "Silo", "ABCDEFGHIJKLMNOPQRS...  SILO" },
        { "Owner", "An extremely long unit name", "...  AN EXTREMELY LONG UNIT NAME" },
        // Ten bytes are kept; the tenth is the second of a two-byte letter.
        { "Zoooooooo\xc3\xab Smith the Third", "Radar Station", "ZOOOOOOOO...  RADAR STATION" },
        { "Zooooooo\xc3\xab Smith the Third", "Radar Station", "ZOOOOOOO\xc3\xab...  RADAR STATION" },
        { "", "Silo", "  SILO" },
    };
    for (const Case &c : cases) EXPECT_EQ(InfoTitle(c.owner, c.unit), c.title) << c.owner;
}

// "+a", "b", "-c", "d": a and b green, c and d red; the marked lines get a
// dot each.
TEST(InfoDescription, MarksSetTheColourOfTheLinesThatFollow)
{
    LList<char *> lines;
    char a[] = "+a", b[] = "b", c[] = "-c", d[] = "d";
    for (char *line : { a, b, c, d }) lines.PutDataAtEnd(line);
    const std::vector<InfoLine> out = InfoDescription(lines);
    ASSERT_EQ(out.size(), 4u);
    const int dots[] = { 1, 0, -1, 0 };
    const unsigned char reds[] = { 50, 50, 255, 255 };
    for (size_t i = 0; i < out.size(); ++i) {
        EXPECT_EQ(out[i].m_dot, dots[i]) << i;
        EXPECT_EQ(out[i].m_colour.m_r, reds[i]) << i;
    }
    EXPECT_EQ(out[0].m_text, "+a");
    EXPECT_EQ(out[1].m_text, "b");
}

namespace {

class LargeMessages : public InterfaceSeam
{
public:
    void ShowMessage(float, float, int, const char *text, bool large) override
    {
        if (large) m_shown.push_back(text);
    }
    std::vector<std::string> m_shown;
};

}  // namespace

// The first draw of a game announces level 5 without a sound; each change
// after it is announced with the sound; an unchanged level is not announced.
TEST_F(StatusWindowTest, AlertLevelChangesAreAnnouncedWithASoundFromLevelFourOn)
{
    LargeMessages messages;
    SetInterfaceSeam(&messages);
    WyvRegisterWindow(new WorldStatusWindow("WorldStatus"));
    WorldStatusWindow *bar = static_cast<WorldStatusWindow *>(WyvGetWindow("WorldStatus"));
    for (int level : { 5, 5, 4, 4, 3 }) bar->CheckAlertLevel(level);
    SetInterfaceSeam(nullptr);

    EXPECT_EQ(messages.m_shown, (std::vector<std::string>{ "KORVEX 5", "KORVEX 4", "KORVEX 3" }));
    EXPECT_EQ(m_sound.m_events, (std::vector<std::string>{ "Interface KorvexChange", "Interface KorvexChange" }));
}

// A time limit below an hour reads minutes and seconds in red; from an hour
// on, hours too, in white; none without a limit running.
TEST_F(StatusWindowTest, TimeLimitReadsHoursOnlyFromAnHourOn)
{
    struct Case
    {
        int seconds;
        bool shown;
        const char *text;
        bool red;
    };
    const Case cases[] = {
        { 3725, true, "Time left 1h 2m 05s", false },
        { 59, true, "Time left 0m 59s", true },
        { 3600, true, "Time left 1h 0m 00s", false },
        { 0, false, "", false },
        { -1, false, "", false },
    };
    for (const Case &c : cases) {
        char text[512] = "";
        bool red = false;
        EXPECT_EQ(FormatTimeLimit(c.seconds, text, sizeof(text), &red), c.shown) << c.seconds;
        if (!c.shown) continue;
        EXPECT_STREQ(text, c.text);
        EXPECT_EQ(red, c.red) << c.seconds;
    }
}
