/*
 * Checks a computer team's decisions on StrikeWorld fixtures: the aggression range, what a pause
 * stops, the switch to all-out states, counting seen enemy structures, how many silos it wants,
 * how fleets are built from what is left, when placing gives up, strike phases, which teams a tick
 * runs, and how the target team follows the people left. Random choices are pinned with
 * ForceSyncDraws and measured with SyncStreamPosition. ClearBudget zeroes a team's stock so each
 * case sets exactly what it may place.
 */
#include <gtest/gtest.h>

#include "math/random_number.h"
#include "strike_world.h"
#include "world/fleet.h"
#include "world/team.h"
#include "world/world.h"
#include "world/world_object.h"
#include "world_units.h"

namespace {

// A computer team with nothing left to place except what the case gives it.
void ClearBudget(Team *team)
{
    // Zeroes both counts for every object type, and the credits, so placement sees only what a
    // case adds.
    for (int type = 0; type < NumObjectTypes; ++type) {
        team->m_unitsAvailable[type] = 0;
        team->m_unitsInPlay[type] = 0;
    }
    team->m_unitCredits = 0;
}

}  // namespace

TEST(TeamAITest, AggressionStaysWithinOneToTen)
{
    struct Case { int asked; int kept; };
    // Values below 1 become 1 and above 10 become 10; 1 to 10 are kept.
    const Case cases[] = { { -3, 1 }, { 0, 1 }, { 1, 1 }, { 6, 6 }, { 10, 10 }, { 11, 10 }, { 1000, 10 } };
    Team team;
    for (const Case &c : cases) {
        team.SetAggression(c.asked);
        EXPECT_EQ(team.m_aggression, c.kept) << c.asked;
    }
}

TEST(TeamAITest, PausedGameDrawsNothingAndKeepsTimers)
{
    StrikeWorld w;
    Team *ai = w.team(2);
    ai->m_targetTeam = -1;
    ai->m_aiActionTimer = Fixed(0);
    Fixed assault = ai->m_aiAssaultTimer;
    w.world().m_timeScaleFactor = 0;
    // Position in the synchronised random stream; an unchanged position means no draws were taken.
    uint64_t before = SyncStreamPosition();

    // With time scale 0 RunAI draws no target and leaves the action and assault timers as they
    // were.
    ai->RunAI();

    EXPECT_EQ(SyncStreamPosition(), before);
    EXPECT_EQ(ai->m_targetTeam, -1);
    EXPECT_EQ(ai->m_aiActionTimer, Fixed(0));
    EXPECT_EQ(ai->m_aiAssaultTimer, assault);

    // Running again, it draws its enemy and its clocks move.
    w.world().m_timeScaleFactor = 1;
    ai->RunAI();
    EXPECT_NE(SyncStreamPosition(), before);
    EXPECT_LT(ai->m_aiAssaultTimer, assault);
}

TEST(TeamAITest, LosingTeamGoesAllOut)
{
    struct Case
    {
        const char *name;
        bool korvexOne;
        int state;
        double deathShare;  // of the territories' fixed 100 million people each
        int silos;
        int expected;
    };
    const Case cases[] = {
        { "71 % dead", true, 1, 0.71, 10, 4 },
        { "69 % dead", true, 1, 0.69, 10, 1 },
        { "two silos left", true, 2, 0.0, 2, 4 },
        { "three silos left", true, 0, 0.0, 3, 0 },
        { "before Korvex 1", false, 1, 0.9, 0, 1 },
        { "already striking", true, 3, 0.9, 0, 3 },
        { "after the strike", true, 5, 0.9, 0, 5 },
    };
    for (const Case &c : cases) {
        StrikeWorld w;
        if (c.korvexOne) w.ReachKorvexOne();
        ASSERT_EQ(w.world().GetAlertLevel() == 1, c.korvexOne) << c.name;
        Team *ai = w.team(2);
        int territories = CurrentOptionValue("TerritoriesPerTeam");
        ASSERT_GT(territories, 0);
        ai->m_aiState = c.state;
        // Deaths as a share of territories × 100,000,000 people: with T territories, 0.71 gives
        // 71,000,000 × T.
        ai->m_friendlyDeaths = static_cast<long long>(c.deathShare * territories * 100000000.0);
        ai->m_unitsInPlay[TypeSilo] = c.silos;
        // At Korvex 1, 71 % dead or only two silos left moves state 1 or 2 to 4. With 69 % dead,
        // three silos or no Korvex 1, and in states 3 and 5, the team keeps its state.
        ai->CheckAIState();
        EXPECT_EQ(ai->m_aiState, c.expected) << c.name;
    }
}

TEST(TeamAITest, CountsEnemyStructuresItHasSeen)
{
    // Team 2 looks; team 1 is its enemy, or its ally where the case says so.
    struct Case { const char *what; int type; int owner; bool visible; bool seen; bool ally; int counted; };
    const Case cases[] = {
        { "enemy silo remembered", TypeSilo, 1, false, true, false, 1 },
        { "enemy radar in sight", TypeRadarStation, 1, true, false, false, 1 },
        { "enemy air base never seen", TypeAirBase, 1, false, false, false, 0 },
        { "enemy carrier is no structure", TypeCarrier, 1, true, true, false, 0 },
        { "own silo", TypeSilo, 2, true, true, false, 0 },
        { "allied air base", TypeAirBase, 1, true, true, true, 0 },
        { "a third team's silo", TypeSilo, 0, false, true, false, 1 },
    };
    // One world at a time: a harness takes over the process's seams.
    {
        StrikeWorld together;
        int total = 0;
        for (const Case &c : cases) {
            if (c.ally) continue;
            // All non-allied cases in one world: the remembered silo, the radar in sight and the
            // third team's silo count, 3 in all.
            WorldObject *object = together.Add(new TestBase(c.owner, c.type, 0, 0, 0, 0), c.owner, 10.5, 10.5);
            object->m_visible[2] = c.visible;
            object->m_seen[2] = c.seen;
            total += c.counted;
        }
        EXPECT_EQ(together.team(2)->CountEnemyStructuresSeen(), total);
    }

    for (const Case &c : cases) {
        StrikeWorld w;
        // The alliance makes team 1's air base friendly, so it is not counted.
        if (c.ally) w.team(1)->m_allianceId = w.team(2)->m_allianceId;
        WorldObject *object = w.Add(new TestBase(c.owner, c.type, 0, 0, 0, 0), c.owner, 10.5, 10.5);
        object->m_visible[2] = c.visible;
        object->m_seen[2] = c.seen;
        EXPECT_EQ(w.team(2)->CountEnemyStructuresSeen(), c.counted) << c.what;
    }
}

TEST(TeamAITest, AggressionScalesSiloTarget)
{
    struct Case { int aggression; int variable; int silosPerTerritory; };
    const Case cases[] = { { 10, 1, 12 }, { 6, 1, 7 }, { 5, 1, 6 }, { 10, 0, 6 } };
    for (const Case &c : cases) {
        StrikeWorld w;
        w.h.m_game->SetOptionValue("VariableUnitCounts", c.variable);
        // Unit scale 1 keeps silo counts unscaled.
        ASSERT_EQ(w.world().GetUnitScaleFactor(), Fixed(1));
        int territories = CurrentOptionValue("TerritoriesPerTeam");
        Team *ai = w.team(2);
        ClearBudget(ai);
        ai->SetAggression(c.aggression);
        ai->m_unitsAvailable[TypeSilo] = 100;

        // With T territories and aggression 10, 12 × T − 1 silos still wants a silo and 12 × T
        // wants nothing (-1); without variable unit counts the share is 6 at aggression 10.
        ai->m_unitsInPlay[TypeSilo] = territories * c.silosPerTerritory - 1;
        EXPECT_EQ(ai->GetNextUnitTypeToPlace(), TypeSilo) << c.aggression;
        ai->m_unitsInPlay[TypeSilo] = territories * c.silosPerTerritory;
        EXPECT_EQ(ai->GetNextUnitTypeToPlace(), -1) << c.aggression;
    }
}

TEST(TeamAITest, FleetComposition)
{
    struct Case
    {
        const char *name;
        int battleships, subs, carriers;
        std::vector<uint32_t> draws;
        std::vector<int> members;
        int battleshipsLeft;
    };
    const Case cases[] = {
        // Six or fewer left: one last fleet takes them all.
        { "six mixed", 2, 2, 2, {}, { TypeBattleShip, TypeBattleShip, TypeSub, TypeSub, TypeCarrier, TypeCarrier }, 0 },
        { "three", 1, 2, 0, {}, { TypeBattleShip, TypeSub, TypeSub }, 0 },
        // Seven battleships fit none of the set fleets: a random mix of at
        // most six, here every draw asking for a battleship.
        { "seven battleships", 7, 0, 0, { 0, 0, 0, 0, 0, 0 }, std::vector<int>(6, TypeBattleShip), 1 },
        // A draw for a carrier, with none to have, ends the mix.
        { "mix stops", 7, 0, 0, { 0, 0x7FFFFFFFu }, { TypeBattleShip }, 6 },
    };
    for (const Case &c : cases) {
        StrikeWorld w;
        w.h.m_game->SetOptionValue("VariableUnitCounts", 0);
        Team *ai = w.team(2);
        ClearBudget(ai);
        ai->m_unitsAvailable[TypeBattleShip] = c.battleships;
        ai->m_unitsAvailable[TypeSub] = c.subs;
        ai->m_unitsAvailable[TypeCarrier] = c.carriers;
        int fleetsBefore = ai->m_fleets.Size();
        // Pinned draws make the random mix repeatable.
        if (!c.draws.empty()) ForceSyncDraws(c.draws);

        ai->PlaceUnits();

        // Each case forms exactly one new fleet, the last in the list.
        ASSERT_EQ(ai->m_fleets.Size(), fleetsBefore + 1) << c.name;
        Fleet *fleet = ai->m_fleets.GetData(ai->m_fleets.Size() - 1);
        std::vector<int> members;
        for (int i = 0; i < fleet->m_memberType.Size(); ++i) members.push_back(fleet->m_memberType.GetData(i));
        EXPECT_EQ(members, c.members) << c.name;
        EXPECT_EQ(ai->m_unitsAvailable[TypeBattleShip], c.battleshipsLeft) << c.name;
        EXPECT_EQ(fleet->m_aiState, 0) << c.name;
    }
}

// A computer team that holds all the fleets it may places no more ships,
// and its ships stay to place.
TEST(TeamAITest, AFullFleetListPlacesNoShips)
{
    StrikeWorld w;
    w.h.m_game->SetOptionValue("VariableUnitCounts", 0);
    Team *ai = w.team(2);
    ClearBudget(ai);
    // Enough subs for a fleet, yet TEAM_MAX_FLEETS fleets exist already.
    ai->m_unitsAvailable[TypeSub] = 8;
    while (ai->m_fleets.Size() < TEAM_MAX_FLEETS) ai->CreateFleet();

    ai->PlaceUnits();

    EXPECT_EQ(ai->m_fleets.Size(), TEAM_MAX_FLEETS);
    EXPECT_EQ(ai->m_unitsAvailable[TypeSub], 8);
}

TEST(TeamAITest, SetFleetTypeChosenAmongAffordable)
{
    StrikeWorld w;
    w.h.m_game->SetOptionValue("VariableUnitCounts", 0);
    Team *ai = w.team(2);
    ClearBudget(ai);
    // Only fleet type 3 (six subs) fits.
    ai->m_unitsAvailable[TypeSub] = 8;
    ForceSyncDraws({ 5 });
    ai->PlaceUnits();
    ASSERT_EQ(ai->m_fleets.Size(), 1);
    Fleet *fleet = ai->m_fleets.GetData(0);
    EXPECT_EQ(fleet->m_memberType.Size(), 6);
    EXPECT_EQ(fleet->m_aiState, 3);
    // Six of the eight subs went into the fleet, leaving 2, and exactly one draw was taken.
    EXPECT_EQ(ai->m_unitsAvailable[TypeSub], 2);
    EXPECT_EQ(SyncStreamPosition(), 1u);
}

TEST(TeamAITest, PlacementGivesUpWithoutRoom)
{
    StrikeWorld w;
    // A SeaMap over an empty list, under which placement finds no room, as the unchanged object
    // count shows.
    SeaMap sea(w.h, {});
    Team *ai = w.team(2);
    ClearBudget(ai);
    ai->m_unitsAvailable[TypeSilo] = 3;
    int objects = 0;
    for (WorldObject *object : w.world().ObjectsInSlotOrder()) { (void)object; ++objects; }

    for (int step = 0; step < 3; ++step) ai->PlaceUnits();
    // Three calls use up the three silos though none enters the world; only the fourth call, with
    // nothing left, moves the team from state 0 to 1.
    EXPECT_EQ(ai->m_unitsAvailable[TypeSilo], 0);
    EXPECT_EQ(ai->m_aiState, 0);

    ai->PlaceUnits();
    EXPECT_EQ(ai->m_aiState, 1);
    int after = 0;
    for (WorldObject *object : w.world().ObjectsInSlotOrder()) { (void)object; ++after; }
    EXPECT_EQ(after, objects);
}

TEST(TeamAITest, StrikePhasesFollowTimer)
{
    StrikeWorld w;
    Team *ai = w.team(2);
    ai->m_aiState = 3;
    ai->m_aiStrikePhase = 0;
    // Zeroing the timer before each call makes each call due: phase 0 goes to 3, then 4, and the
    // third call ends in AI state 5.
    ai->m_aiStrikeTimer = Fixed(0);
    ai->RunStrikeAI();
    EXPECT_EQ(ai->m_aiStrikePhase, 3);
    ai->m_aiStrikeTimer = Fixed(0);
    ai->RunStrikeAI();
    EXPECT_EQ(ai->m_aiStrikePhase, 4);
    EXPECT_EQ(ai->m_aiState, 3);
    ai->m_aiStrikeTimer = Fixed(0);
    ai->RunStrikeAI();
    EXPECT_EQ(ai->m_aiState, 5);
}

TEST(TeamAITest, TickRunsComputerTeamsOnly)
{
    StrikeWorld w;
    for (int id = 0; id < 3; ++id) {
        Team *team = w.team(id);
        ClearBudget(team);
        team->m_aiActionTimer = Fixed(0);
        team->m_aiState = 0;
    }
    // Teams 0 and 1 keep state 0; only team 2 advances to 1 and sets its action timer above 4.
    w.Tick();
    EXPECT_EQ(w.team(0)->m_aiState, 0);
    EXPECT_EQ(w.team(1)->m_aiState, 0);
    EXPECT_EQ(w.team(2)->m_aiState, 1);
    EXPECT_GT(w.team(2)->m_aiActionTimer, Fixed(4));
}

// The tick sums the teams' people once for all computer players: the sums
// must be those of this tick, not of an earlier one, when the people move
// between ticks.
TEST(TeamAITest, TargetFollowsThePeopleLeftFromTickToTick)
{
    StrikeWorld w;
    Team *ai = w.team(2);
    ClearBudget(ai);
    // A whole team's people: people per territory × territories × 1,000,000.
    const int full = w.h.m_game->GetOptionValue("PopulationPerTerritory") *
                     w.h.m_game->GetOptionValue("TerritoriesPerTeam") * 1000000;
    City *first = w.AddCity("First", full, 0, 10, 10);
    City *second = w.AddCity("Second", full / 2, 1, 20, 10);
    ai->m_targetTeam = 0;

    struct Step { int first; int second; int target; };
    const Step steps[] = {
        { full, full / 2, 0 },   // enough left: the target is kept
        { 0, full / 2, 1 },      // too few: the most populous enemy instead
        { full, full / 2, 1 },   // the new target still has enough
        { full, 0, 0 },
        { full / 3, full / 2, 0 },
    };
    for (const Step &s : steps) {
        first->m_population = s.first;
        second->m_population = s.second;
        // City First is team 0's and Second team 1's. Team 0 at 0 people turns the target to team
        // 1, which keeps it while it has full / 2. When team 1 reaches 0 the target returns to
        // team 0, which keeps it even at full / 3.
        w.Tick();
        EXPECT_EQ(ai->m_targetTeam, s.target) << s.first << " and " << s.second;
    }
}
