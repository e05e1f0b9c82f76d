/*
 * Moves a game toward its end, one update of a tenth of a second at a time. Each update counts
 * down the real-time limit, ends unit placement when the alert level reaches 3 and runs the
 * victory timer. Every 30 updates it recounts nukes and scores. CountNukes and CalculateScores
 * keep their results per team id in m_nukeCount and m_score. EndPlacement fixes m_totalNukes from
 * the count at that moment, and the victory trigger compares the two. EndGame picks the winner
 * from the scores, announces it and stops play.
 */
#include <cstring>

#include "app/game.h"
#include "world/team.h"
#include "world/world.h"
#include "world/world_object.h"
#include "world/world_phrases.h"
#include "world_seams/app_seam.h"
#include "world_seams/client_seam.h"
#include "world_seams/interface_seam.h"
#include "world_seams/map_seam.h"
#include "world_seams/sound_seam.h"
#include "world_seams/tutorial_seam.h"

// One update is a tenth of a second; the real-time limit, the score counts
// and the votes step by it whatever the game speed.
static const Fixed s_tick(0.1);

// Fixed values are compared through doubles with a 1e-8 margin, so the rounding left over by a
// subtraction counts as zero.
static bool IsPositive(const Fixed &value)
{
    return value.DoubleValue() >= 1e-8;
}

static bool IsZero(const Fixed &value)
{
    return value.DoubleValue() > -1e-8 && value.DoubleValue() < 1e-8;
}

static void ShowCentreMessage(const char *phrase)
{
    GetInterfaceSeam().ShowMessage(0.0f, 0.0f, -1, WORLD_PHRASE(phrase), true);
}

// The status icon and caption change only while the app seam reports dock attention.
static void FlashStatusIcon(const char *subIcon, const char *captionPhrase)
{
    if (!GetAppSeam().HasDockAttention()) return;
    GetAppSeam().SetStatusSubIcon(subIcon);
    GetAppSeam().SetStatusCaption(WORLD_PHRASE(captionPhrase));
}

void Game::Update()
{
    World *world = GetAppSeam().GetWorld();
    if (!world) return;

    // The limit runs only while nobody has won and time is left; Max holds it at 0, and the IsZero
    // check at the end reads that as time up.
    if (m_winner == -1 && IsPositive(m_remainingTime)) {
        m_remainingTime = Fixed::Max(m_remainingTime - s_tick, Fixed(0));
        // The warning fires once, when 600 or fewer remain, and only if MaxGameRealTime is at
        // least 10.
        if (!m_tenMinuteWarned && (Fixed(600) - m_remainingTime).DoubleValue() > -1e-8 &&
            GetOptionValue("MaxGameRealTime") >= 10) {
            ShowCentreMessage("message_ten_minute_warning");
            m_tenMinuteWarned = true;
            FlashStatusIcon("StatusIconTimer", "tray_icon_ten_minute_warning");
        }
    }

    // Each change of alert level is handled once. Reaching 3 ends placement, but in a running
    // tutorial only in mission 7.
    int level = world->GetAlertLevel();
    if (level != m_lastAlertLevel) {
        TutorialSeam &tutorial = GetTutorialSeam();
        if (level == 3 && (!tutorial.IsRunning() || tutorial.GetCurrentMission() == 7)) EndPlacement();
        m_lastAlertLevel = level;
    }

    if (m_winner != -1) return;

    if (IsPositive(m_victoryTimer)) {
        // Game time: the victory timer stands still while the game is paused.
        m_victoryTimer = Fixed::Max(m_victoryTimer - world->GetTimeScaleFactor() * s_tick, Fixed(0));
    }

    m_recalcTimer = m_recalcTimer - s_tick;
    // The rest runs only once the recalc timer is at 0 or below: from 3, that takes 30 updates.
    if ((Fixed(0) - m_recalcTimer).DoubleValue() <= -1e-8) return;

    m_recalcTimer = Fixed(3);
    CountNukes();
    CalculateScores();

    // The trigger is tested only while the victory timer is below zero. A started countdown stops
    // at 0 through Max, so the timer is never restarted.
    if (!m_victoryTimerLocked && m_victoryTimer.DoubleValue() <= -1e-8) {
        int numTeams = world->m_teams.Size();
        int nukesLeft = 0;
        int nukesGiven = 0;
        for (int i = 0; i < numTeams; ++i) {
            int id = world->m_teams.GetData(i)->m_teamId;
            nukesLeft += m_nukeCount[id];
            nukesGiven += m_totalNukes[id];
        }
        if (numTeams > 0) {
            float trigger = static_cast<float>(GetOptionValue("VictoryTrigger"));
            // With VictoryTrigger 20 and 6 teams given 60 nukes in all, the threshold is 20 × 10 /
            // 100 = 2, so the timer starts once the teams average 2 nukes left or fewer.
            float threshold = trigger * (static_cast<float>(nukesGiven) / numTeams) / 100.0f;
            if (threshold >= static_cast<float>(nukesLeft) / numTeams) {
                // A VictoryTimer of 0 gives no message, and the IsZero check below ends the game
                // in this same update.
                m_victoryTimer = Fixed(GetOptionValue("VictoryTimer") * 60);
                if (IsPositive(m_victoryTimer)) {
                    ShowCentreMessage("message_victory_timer");
                    GetSoundSeam().TriggerEvent("Interface", "KorvexChange");
                    FlashStatusIcon("StatusIconTimer", "tray_icon_victory_timer");
                }
            }
        }
    }

    if (IsZero(m_victoryTimer) || IsZero(m_remainingTime)) EndGame();
}

// Takes away every team's unplaced units and credits, then records each team's nuke count at that
// moment as its total, the base the victory trigger divides by.
void Game::EndPlacement()
{
    World *world = GetAppSeam().GetWorld();
    for (int i = 0; i < world->m_teams.Size(); ++i) {
        Team *team = world->m_teams.GetData(i);
        team->m_unitCredits = 0;
        for (int type = 0; type < NumObjectTypes; ++type) team->m_unitsAvailable[type] = 0;
    }
    // Counted after the unplaced units are cleared, so the total holds only the nukes of placed
    // objects.
    CountNukes();
    for (int i = 0; i < world->m_teams.Size(); ++i) {
        int id = world->m_teams.GetData(i)->m_teamId;
        m_totalNukes[id] = m_nukeCount[id];
    }
    GetInterfaceSeam().RemoveWindow("Side Panel");
    GetInterfaceSeam().RemoveWindow("Placement");
}

void Game::EndGame()
{
    World *world = GetAppSeam().GetWorld();
    CalculateScores();

    // Of equal best scores the team earlier in the list wins; a winner needs
    // a score above 0.
    int best = 0;
    for (int i = 0; i < world->m_teams.Size(); ++i) {
        Team *team = world->m_teams.GetData(i);
        int score = m_score[team->m_teamId];
        GetClientSeam().SendTeamScore(team->m_teamId, score);
        // A score is sent for every team, winner or not.
        if (score > best) {
            m_winner = team->m_teamId;
            best = score;
        }
    }

    char text[128];
    if (m_winner != -1) {
        // The phrase is cut to 127 characters and terminated. Its 'T' flag then becomes the
        // winner's team name.
        strncpy(text, WORLD_PHRASE("message_victory"), sizeof(text) - 1);
        text[sizeof(text) - 1] = '\0';
        Team *winner = world->GetTeam(m_winner);
        ReplaceWorldFlagString(__FILE__, __LINE__, 'T', winner->GetTeamName(), text, sizeof(text));
    } else {
        strncpy(text, WORLD_PHRASE("message_stalemate"), sizeof(text) - 1);
        text[sizeof(text) - 1] = '\0';
        m_winner = GAME_STALEMATE;
    }
    MakeUpperCase(text);
    GetInterfaceSeam().ShowMessage(0.0f, 0.0f, m_winner, text, true);

    GetMapSeam().SetRevealAll(true);
    // Every team's desired speed is set to 0.
    for (int i = 0; i < world->m_teams.Size(); ++i) world->m_teams.GetData(i)->SetDesiredGameSpeed(0);
    GetInterfaceSeam().OpenStatsWindow();
    GetSoundSeam().StopAllSounds(-1, "Music StartMusic");
    GetSoundSeam().TriggerEvent("Interface", "GameOver");

    if (GetOptionValue("SpectatorChatChannel") == 0 && world->m_spectators.Size() > 0) {
        world->AddChatMessage(-1, 100, WORLD_PHRASE("message_spectators_chat_players"), -1, false);
    }
}

static int StateUses(WorldObject *object, int stateIndex)
{
    // Gives 0 when the object has no state at that index.
    WorldObjectState *state = object->m_states.GetData(stateIndex);
    return state ? state->m_numTimesPermitted : 0;
}

void Game::CountNukes()
{
    World *world = GetAppSeam().GetWorld();
    if (!world) return;

    for (int i = 0; i < world->m_teams.Size(); ++i) {
        Team *team = world->m_teams.GetData(i);
        // Each unplaced unit counts for the nukes it would bring: 2 silos and 1 sub unplaced give
        // 25. Placed objects add what their launching state still permits.
        m_nukeCount[team->m_teamId] = 10 * team->m_unitsAvailable[TypeSilo] +
                                      5 * team->m_unitsAvailable[TypeAirBase] +
                                      2 * team->m_unitsAvailable[TypeCarrier] +
                                      5 * team->m_unitsAvailable[TypeSub];
    }

    for (WorldObject *object : world->ObjectsInSlotOrder()) {
        // Team ids outside the score arrays are skipped.
        if (object->m_teamId < 0 || object->m_teamId >= GAME_MAX_TEAMS) continue;

        int count = 0;
        switch (object->m_type) {
        case TypeSilo: count = StateUses(object, 0); break;
        case TypeNuke: count = 1; break;
        case TypeSub: count = StateUses(object, 2); break;
        case TypeAirBase:
        case TypeCarrier: {
            int uses = StateUses(object, 1);
            // An air base or carrier counts the smaller of its state's uses and its supply: 3 uses
            // with 2 in supply count 2.
            count = uses < object->m_nukeSupply ? uses : object->m_nukeSupply;
            break;
        }
        case TypeBomber: count = StateUses(object, 1); break;
        default: break;
        }
        m_nukeCount[object->m_teamId] += count;
    }
}

static int TruncateScore(float value)
{
    if (value != value) return 0;
    if (value >= 2147483647.0f) return 2147483647;
    if (value <= -2147483648.0f) return -2147483647 - 1;
    return static_cast<int>(value);
}

// The same for the points before they become millions, in 64 bits.
static long long TruncatePoints(float value)
{
    if (value != value) return 0;
    if (value >= 9223372036854775807.0f) return 9223372036854775807LL;
    if (value <= -9223372036854775808.0f) return -9223372036854775807LL - 1;
    return static_cast<long long>(value);
}

void Game::CalculateScores()
{
    World *world = GetAppSeam().GetWorld();
    if (!world) return;

    // Other mode values keep the weights already held. Mode 0, for example, scores kills × 2 −
    // deaths − collateral × 2.
    switch (GetOptionValue("ScoreMode")) {
    case 0:
        m_survivorWeight = 0; m_deathWeight = -1; m_killWeight = 2; m_nukeWeight = 0; m_collateralWeight = -2;
        break;
    case 1:
        m_survivorWeight = 1; m_deathWeight = 0; m_killWeight = 0; m_nukeWeight = 0; m_collateralWeight = -1;
        break;
    case 2:
        m_survivorWeight = 0; m_deathWeight = 0; m_killWeight = 1; m_nukeWeight = 0; m_collateralWeight = -1;
        break;
    default:
        break;
    }

    float perTerritory = static_cast<float>(GetOptionValue("PopulationPerTerritory")) * 1000000.0f;
    // 64-bit sums: a team's kills can pass the 32-bit range (every team is
    // scaled to its full start population), and so can the points they
    // earn before they are counted in millions.
    long long start = static_cast<long long>(GetOptionValue("TerritoriesPerTeam")) *
                      TruncateScore(perTerritory);

    for (int i = 0; i < world->m_teams.Size(); ++i) {
        Team *team = world->m_teams.GetData(i);
        long long deaths = team->m_friendlyDeaths;
        long long kills = team->m_enemyKills;
        long long collateral = team->m_collateralDamage;

        // In mode 1, with start 12,000,000, deaths 3,000,000 and collateral 500,000: a =
        // 9,000,000, x = 8,500,000, points 8,500,000.
        long long a = (start - deaths) * m_survivorWeight + deaths * m_deathWeight + kills * m_killWeight;
        float x = static_cast<float>(a) +
                  static_cast<float>(static_cast<long long>(m_nukeWeight) * m_nukeCount[team->m_teamId]) *
                      1000000.0f;
        x = x + static_cast<float>(collateral * m_collateralWeight);

        long long points = TruncatePoints(x);
        // Dividing by a million and truncating toward zero turns 8,500,000 points into a score of
        // 8.
        m_score[team->m_teamId] = TruncateScore(static_cast<float>(points) / 1000000.0f);
    }
}

int Game::GetScore(int teamId)
{
    // The id indexes m_score directly, so it must lie inside the array.
    return m_score[teamId];
}
