/*
 * Drives Game::Update, CalculateScores and CountNukes through a WorldHarness and checks the
 * end-of-game rules: when the victory timer starts, how the time limit ends the game at a later
 * score count, who wins or whether it is a stalemate, the points of each score mode, the
 * ten-minute warning, the end of placement at alert level three and the nuke count. Each test sets
 * options and team fields directly, calls Update one or more times, then reads the game's public
 * fields and the harness's recorded interface, sound, map and client calls. Tests that loop over
 * cases build a fresh harness per case, so no state carries from one case to the next.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "app/game.h"
#include "world/chat_message.h"
#include "world/team.h"
#include "world/world_object.h"
#include "source/world/world_harness.h"

namespace {

// Calls Update the given number of times; zero or a negative count runs nothing. The tests below
// treat one call as a tenth of a second, so ten calls are one second and ten minutes are 6000
// calls.
void RunTicks(Game &game, int ticks)
{
    for (int i = 0; i < ticks; ++i) game.Update();
}

int CountMessages(const WorldHarness &h, const std::string &text)
{
    int count = 0;
    // Counts only exact matches, so a message that merely contains the text is not counted; the
    // tests use it to prove a message came once, not just at all.
    for (const ShownMessage &m : h.m_interface.m_messages) count += m.text == text ? 1 : 0;
    return count;
}

TEST(GameProgress, VictoryTimerStartsWhenTheStockFallsToTheTrigger)
{
    struct Case { int silosLeft; bool starts; };
    const Case cases[] = {
        { 1, true },      // 10 left of 160: 20 x 40 / 100 = 8 >= 2.5
        { 4, false },     // 40 left: 10 per team is above 8
    };
    for (const Case &c : cases) {
        WorldHarness h;
        Game &game = *h.m_game;
        game.SetOptionValue("VictoryTrigger", 20);
        game.SetOptionValue("VictoryTimer", 45);
        for (int id = 0; id < 4; ++id) {
            h.AddTeam(id, id);
            // Sets the reference stock the trigger percentage is measured against; four teams of
            // 40 give the 160 of the case notes.
            game.m_totalNukes[id] = 40;
        }
        // Only team 2's silo stock differs between the cases, so only that team can bring the
        // stock down to the trigger.
        h.m_world->GetTeam(2)->m_unitsAvailable[TypeSilo] = c.silosLeft;

        game.Update();

        if (c.starts) {
            // The timer option is in minutes and the timer in seconds: 45 x 60 = 2700.
            EXPECT_EQ(game.m_victoryTimer, Fixed(45 * 60));
            EXPECT_EQ(CountMessages(h, "Victory timer started"), 1);
            // Exactly one sound event is expected, so starting the timer plays nothing else in
            // that pass.
            EXPECT_EQ(h.m_sound.m_events, std::vector<std::string>{ "Interface KorvexChange" });
        } else {
            // -1 is the not-started value, the same one the locked and teamless games keep.
            EXPECT_EQ(game.m_victoryTimer, Fixed(-1));
            EXPECT_TRUE(h.m_interface.m_messages.empty());
        }
        // Starting the timer does not decide the game; m_winner stays at -1, the no-winner-yet
        // value.
        EXPECT_EQ(game.m_winner, -1);
    }
}

TEST(GameProgress, LockedOrTeamlessGamesNeverStartTheTimer)
{
    {
        WorldHarness locked;
        locked.AddTeam(0, 0);
        // A locked timer must stay unstarted even though a team exists and the harness stock would
        // otherwise be checked.
        locked.m_game->m_victoryTimerLocked = true;
        locked.m_game->Update();
        EXPECT_EQ(locked.m_game->m_victoryTimer, Fixed(-1));
    }
    {
        WorldHarness empty;
        // With no teams at all there is no stock to fall, so the timer stays at -1.
        empty.m_game->Update();
        EXPECT_EQ(empty.m_game->m_victoryTimer, Fixed(-1));
    }
}

TEST(GameProgress, ZeroLengthTimerEndsTheGameInTheSamePass)
{
    WorldHarness h;
    // A zero-length timer would start and run out in the same Update, so the test expects a
    // stalemate and no start message.
    h.m_game->SetOptionValue("VictoryTimer", 0);
    h.AddTeam(0, 0);
    h.m_game->Update();
    EXPECT_EQ(h.m_game->m_winner, GAME_STALEMATE);
    EXPECT_EQ(CountMessages(h, "Victory timer started"), 0);
}

// Ends the game at the first score count: the time limit has run out.
void EndNow(WorldHarness &h)
{
    // Zero, not -1: the ten-minute test uses -1 for a game with no time limit, and such a game
    // never ends on time.
    h.m_game->m_remainingTime = Fixed(0);
    h.m_game->Update();
}

TEST(GameProgress, EqualBestScoresGoToTheTeamEarlierInTheList)
{
    WorldHarness h;
    h.m_game->SetOptionValue("ScoreMode", 2);
    // Team 5 is added first; with 4000000 kills each, it and team 1 tie, and the earlier one in
    // the team list must win.
    h.AddTeam(5, 5)->m_enemyKills = 4000000;
    h.AddTeam(1, 1)->m_enemyKills = 4000000;
    h.AddTeam(3, 3)->m_enemyKills = 1000000;

    EndNow(h);

    EXPECT_EQ(h.m_game->m_winner, 5);
    // Scores reach the client as (team id, score) pairs in team order; in mode 2 whole millions
    // count, so 4000000 kills are 4 points and 1000000 are 1.
    const std::vector<std::pair<int, int>> sent = { { 5, 4 }, { 1, 4 }, { 3, 1 } };
    EXPECT_EQ(h.m_client.m_scores, sent);
    ASSERT_FALSE(h.m_interface.m_messages.empty());
    EXPECT_EQ(h.m_interface.m_messages.back().text, "PLAYER 5 WINS");
    EXPECT_EQ(h.m_interface.m_messages.back().teamId, 5);
}

TEST(GameProgress, NoPositiveScoreIsAStalemate)
{
    WorldHarness h;
    h.m_game->SetOptionValue("ScoreMode", 2);
    // In mode 2 collateral damage costs points: 3000000 gives -3, and team 1 stays at 0, so no
    // score is positive.
    h.AddTeam(0, 0)->m_collateralDamage = 3000000;
    h.AddTeam(1, 1);
    // A spectator and chat channel 0 are set up so the message to spectators can be read back from
    // channel 0 of the world's chat.
    h.m_world->AddSpectator(9);
    h.m_game->SetOptionValue("SpectatorChatChannel", 0);
    // Clears the sounds recorded while setting up, so the search below finds the game-over sound
    // from the end itself.
    h.m_sound.m_events.clear();

    EndNow(h);

    Game &game = *h.m_game;
    EXPECT_EQ(game.m_winner, GAME_STALEMATE);
    EXPECT_EQ(game.GetScore(0), -3);
    EXPECT_EQ(h.m_interface.m_messages.back().text, "STALEMATE");
    EXPECT_TRUE(h.m_map.m_revealAll);
    EXPECT_EQ(h.m_interface.m_statsOpened, 1);
    EXPECT_EQ(h.m_sound.m_stopped, std::vector<std::string>{ "Music StartMusic" });
    EXPECT_NE(std::find(h.m_sound.m_events.begin(), h.m_sound.m_events.end(), "Interface GameOver"),
              h.m_sound.m_events.end());
    // Each team's desired game speed is set back to 0 when the game ends.
    for (int id = 0; id < 2; ++id) EXPECT_EQ(h.m_world->GetTeam(id)->m_desiredGameSpeed, 0);
    EXPECT_STREQ(h.m_world->m_chat.GetData(0)->m_text, "Spectators may talk to the players now");

    // Over is over: further ticks change nothing.
    RunTicks(game, 40);
    EXPECT_EQ(h.m_interface.m_statsOpened, 1);
    EXPECT_EQ(game.m_winner, GAME_STALEMATE);
}

TEST(GameProgress, ScoresOfTheScoringModes)
{
    struct Case { int mode; long long kills; long long deaths; long long collateral; int score; };
    const Case cases[] = {
        { 1, 0, 10000000, 5000000, 85 },          // 100 million start, less 10 lost, less 5 friends
        { 0, 3000000, 1000000, 1000000, 3 },      // 2 x 3 - 1 - 2 x 1
        { 2, 7000000, 9000000, 2000000, 5 },
        { 2, 2500000, 0, 0, 2 },                  // whole millions, truncated
        // Six teams of 600 million: counts and points beyond 32 bits.
        { 2, 3000000000LL, 0, 0, 3000 },
        { 0, 3000000000LL, 600000000, 0, 5400 },  // 2 x 3000 - 600
        { 2, 0, 0, 2500000000LL, -2500 },
    };
    for (const Case &c : cases) {
        WorldHarness h;
        h.m_game->SetOptionValue("ScoreMode", c.mode);
        // Mode 1 starts from territories times population per territory: 1 x 100 gives the 100
        // million of the first case.
        h.m_game->SetOptionValue("TerritoriesPerTeam", 1);
        h.m_game->SetOptionValue("PopulationPerTerritory", 100);
        Team *team = h.AddTeam(0, 0);
        // The fields take long long values; 3000000000 is above the 2147483647 a 32-bit int can
        // hold, so the large cases check that no step of the sum narrows to int.
        team->m_enemyKills = c.kills;
        team->m_friendlyDeaths = c.deaths;
        team->m_collateralDamage = c.collateral;
        // CalculateScores is called directly, without Update, so the game never ends and only the
        // score is checked.
        h.m_game->CalculateScores();
        // The third mode 2 case is 7 - 2 = 5: friendly deaths do not count in that mode.
        EXPECT_EQ(h.m_game->GetScore(0), c.score) << "mode " << c.mode;
    }
}

TEST(GameProgress, TenMinuteWarningComesOnce)
{
    struct Case { int limitMinutes; int warnings; };
    const Case cases[] = { { 20, 1 }, { 5, 0 }, { 0, 0 } };
    for (const Case &c : cases) {
        WorldHarness h;
        Game &game = *h.m_game;
        // With dock attention on, the warning must also reach the app's status icon and caption,
        // checked below.
        h.m_app.m_dockAttention = true;
        game.SetOptionValue("MaxGameRealTime", c.limitMinutes);
        // No limit is given as -1 remaining, so the 0-minute case has no deadline to warn about.
        game.m_remainingTime = c.limitMinutes ? Fixed(c.limitMinutes * 60) : Fixed(-1);

        // For 20 minutes this is (1200 - 600) x 10 = 6000 ticks; for 5 minutes it is -3000, so the
        // early check is skipped and only the 1000 ticks run.
        int ticksToTen = (c.limitMinutes * 60 - 600) * 10;
        if (ticksToTen > 0) {
            // Stops five ticks short of the ten-minute mark, so a warning at this point would have
            // come too early.
            RunTicks(game, ticksToTen - 5);
            EXPECT_EQ(CountMessages(h, "Ten minutes left"), 0);
        }
        // 1000 ticks are 100 seconds, enough to cross the mark and later counts; one warning, not
        // several, is expected.
        RunTicks(game, 1000);
        EXPECT_EQ(CountMessages(h, "Ten minutes left"), c.warnings) << c.limitMinutes << " minutes";
        if (c.warnings) {
            const std::vector<std::string> status = { "icon:StatusIconTimer", "caption:Ten minutes left" };
            EXPECT_EQ(h.m_app.m_statusCalls, status);
        }
    }
}

TEST(GameProgress, TimeLimitEndsTheGameAtTheNextCount)
{
    WorldHarness h;
    Game &game = *h.m_game;
    // 0.3 seconds left; remaining time is taken off by the counts, not by every tick.
    game.m_remainingTime = Fixed(0.3);
    RunTicks(game, 30);                 // the count of the first tick came too early
    // After 30 ticks the remaining time is 0, not below it, yet the game has not ended: the ending
    // waits for a count that sees the zero.
    EXPECT_EQ(game.m_remainingTime, Fixed(0));
    EXPECT_EQ(game.m_winner, -1);
    game.Update();                      // tick 31: the next count
    EXPECT_NE(game.m_winner, -1);
}

TEST(GameProgress, PauseStopsTheVictoryTimerButNotTheCounts)
{
    WorldHarness h;
    Game &game = *h.m_game;
    h.AddTeam(0, 0);
    // The victory timer is running and 50 seconds of the time limit are left.
    game.m_victoryTimer = Fixed(100);
    game.m_remainingTime = Fixed(50);
    // A time scale of 0 pauses the game clock that the victory timer follows.
    h.m_world->m_timeScaleFactor = 0;
    RunTicks(game, 10);
    EXPECT_EQ(game.m_victoryTimer, Fixed(100));
    // The limit keeps running while paused: 10 ticks of 0.1 second take 50 to 49.
    EXPECT_EQ(game.m_remainingTime, Fixed(49));
    // 2.1 is three seconds less nine ticks of 0.1, consistent with a count on the first tick that
    // resets the recalculation timer to three seconds.
    EXPECT_EQ(game.m_recalcTimer, Fixed(2.1));

    h.m_world->m_timeScaleFactor = 5;
    game.Update();
    // With a scale of 5, one tick takes 0.1 x 5 = 0.5 off the victory timer.
    EXPECT_EQ(game.m_victoryTimer, Fixed(99.5));
}

TEST(GameProgress, PlacementEndsAtLevelThreeOutsideEarlyTutorialMissions)
{
    struct Case { int mission; bool ends; };
    // Mission -1 is no tutorial; mission 3 keeps placement going, mission 7 does not.
    const Case cases[] = { { -1, true }, { 3, false }, { 7, true } };
    for (const Case &c : cases) {
        WorldHarness h;
        h.m_tutorial.m_mission = c.mission;
        Team *team = h.AddTeam(0, 0);
        team->m_unitsAvailable[TypeSilo] = 2;
        team->m_unitsAvailable[TypeRadarStation] = 3;
        team->m_unitCredits = 40;
        WorldObject *silo = new WorldObject();
        silo->SetType(TypeSilo);
        silo->SetTeamId(0);
        // The placed silo carries a launch state with 6 uses, the nukes it holds in play.
        silo->AddState("launch", Fixed(0), Fixed(0), Fixed(0), Fixed(0), true, 6, 1);
        h.m_world->AddWorldObject(silo);

        // At 11 minutes the alert level has not reached three, so nothing placed or unplaced is
        // taken away.
        h.m_world->m_theDate.m_seconds = Fixed(11 * 60);
        h.m_game->Update();
        EXPECT_EQ(team->m_unitCredits, 40);

        h.m_world->m_theDate.m_seconds = Fixed(12 * 60);
        h.m_game->Update();
        EXPECT_EQ(h.m_game->m_lastAlertLevel, 3);
        if (c.ends) {
            EXPECT_EQ(team->m_unitCredits, 0);
            EXPECT_EQ(team->m_unitsAvailable[TypeSilo], 0);
            EXPECT_EQ(team->m_unitsAvailable[TypeRadarStation], 0);
            // Taken after the stock to place is gone: what is in play.
            EXPECT_EQ(h.m_game->m_totalNukes[0], 6);
            const std::vector<std::string> removed = { "Side Panel", "Placement" };
            // Ending placement closes the side panel and then the placement window, in that order.
            EXPECT_EQ(h.m_interface.m_removedWindows, removed);
        } else {
            EXPECT_EQ(team->m_unitCredits, 40);
            EXPECT_TRUE(h.m_interface.m_removedWindows.empty());
        }
    }
}

// Builds a heap object of the given type and team with three states whose use counts are given and
// whose other count is 5, plus a nuke supply. The tests hand it to AddWorldObject and do not free
// it.
WorldObject *Launcher(int type, int teamId, int statesUses0, int statesUses1, int statesUses2, int supply)
{
    WorldObject *object = new WorldObject();
    object->SetType(type);
    object->SetTeamId(teamId);
    const int uses[3] = { statesUses0, statesUses1, statesUses2 };
    for (int u : uses) object->AddState("state", Fixed(0), Fixed(0), Fixed(0), Fixed(0), true, u, 5);
    object->m_nukeSupply = supply;
    return object;
}

TEST(GameProgress, NukeCountAddsStockInPlayAndStillToPlace)
{
    WorldHarness h;
    Team *team = h.AddTeam(0, 0);
    h.AddTeam(1, 1);
    // These stock counts add 10 + 5 + 2 + 5 = 22 for team 0, as the notes on each line give.
    team->m_unitsAvailable[TypeSilo] = 1;       // 10
    team->m_unitsAvailable[TypeAirBase] = 1;    // 5
    team->m_unitsAvailable[TypeCarrier] = 1;    // 2
    team->m_unitsAvailable[TypeSub] = 1;        // 5
    World &world = *h.m_world;
    // Per object the expected total takes the silo 6 from state 0, the sub 4 from state 2, the air
    // base 3, the carrier 2, the bomber 1 and the nuke itself 1.
    world.AddWorldObject(Launcher(TypeSilo, 0, 6, 0, 0, -1));
    world.AddWorldObject(Launcher(TypeSub, 0, 0, 0, 4, -1));
    world.AddWorldObject(Launcher(TypeAirBase, 0, 0, 5, 0, 3));
    world.AddWorldObject(Launcher(TypeCarrier, 0, 0, 2, 0, 9));
    world.AddWorldObject(Launcher(TypeBomber, 0, 0, 1, 0, -1));
    world.AddWorldObject(Launcher(TypeNuke, 0, 0, 0, 0, -1));
    // The battleship adds nothing to the count, whatever its states and supply.
    world.AddWorldObject(Launcher(TypeBattleShip, 0, 9, 9, 9, 9));
    // Team 1's silo counts only for team 1, and the world event team's saucer counts for no team.
    world.AddWorldObject(Launcher(TypeSilo, 1, 3, 0, 0, -1));
    world.AddWorldObject(Launcher(TypeSaucer, WORLD_EVENT_TEAM_ID, 9, 9, 9, 9));

    h.m_game->CountNukes();
    EXPECT_EQ(h.m_game->m_nukeCount[0], 22 + 6 + 4 + 3 + 2 + 1 + 1);
    EXPECT_EQ(h.m_game->m_nukeCount[1], 3);
}

TEST(GameProgressDeathTest, ScoreOfATeamOutsideTheSlotsIsFatal)
{
    WorldHarness h;
    // Team 7 lies past the game's score slots; the call must stop the program with the array's
    // bounds assertion rather than read past the end.
    EXPECT_DEATH(h.m_game->GetScore(7), "_index < m_numElements");
}

}  // namespace
