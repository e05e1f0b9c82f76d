/*
 * Exercises a team's plain bookkeeping: name checks and storage, the colour shown to the local
 * player, territories up to the option limit and random assignment, the AI event list and its
 * duplicate rules, fleet creation up to TEAM_MAX_FLEETS, and counts of targeting units and
 * remaining people. Cases that need a world build a WorldHarness and add teams to it; the rest use
 * a bare Team.
 */
#include <gtest/gtest.h>

#include <string>

#include "math/random_number.h"
#include "render/colour.h"
#include "world/city.h"
#include "world/fleet.h"
#include "world/team.h"
#include "world/world_object.h"
#include "world_harness.h"

namespace {

TEST(Team, NameCheckAndStoredLength)
{
    struct Case { std::string name; bool valid; };
    // Empty, whitespace-only and 49-character names fail; padding around a letter and 48
    // characters pass.
    const Case cases[] = {
        { "", false },
        { "   ", false },
        { "\t\n", false },
        { std::string(49, 'x'), false },
        { " a ", true },
        { std::string(48, 'x'), true },
    };
    for (const Case &c : cases) {
        EXPECT_EQ(Team::IsValidName(c.name.c_str()), c.valid) << "'" << c.name << "'";
    }
    EXPECT_FALSE(Team::IsValidName(nullptr));

    Team team;
    team.SetTeamName(std::string(48, 'x').c_str());
    // A 48-character name passes the check, yet 47 characters are kept.
    EXPECT_EQ(std::string(team.m_name), std::string(47, 'x'));
}

TEST(Team, UnnamedTeamShowsThePhrase)
{
    WorldHarness h;
    Team team;
    EXPECT_STREQ(team.GetTeamName(), "Unnamed");
    team.SetTeamName("Alpha");
    EXPECT_STREQ(team.GetTeamName(), "Alpha");
}

TEST(Team, AlliesAreDarkerThanTheLocalTeamOnlyDuringAGame)
{
    WorldHarness h;
    Team *me = h.AddTeam(0, 0, TypeLocalPlayer);
    Team *ally = h.AddTeam(1, 1);
    Team *loner = h.AddTeam(2, 2);
    me->m_allianceId = 2;
    ally->m_allianceId = 2;
    loner->m_allianceId = -1;

    // With no alliance the colour is grey 100. An ally shows the local team's blue in the lobby
    // and half of each channel once a game runs: 50 → 25, 255 → 127.
    EXPECT_EQ(loner->GetTeamColour(), Colour(100, 100, 100, 255));
    EXPECT_EQ(ally->GetTeamColour(), Colour(50, 50, 255, 255));    // lobby
    h.m_app.m_gameRunning = true;
    EXPECT_EQ(ally->GetTeamColour(), Colour(25, 25, 127, 255));
    EXPECT_EQ(me->GetTeamColour(), Colour(50, 50, 255, 255));
}

TEST(Team, TerritoriesStopAtTheOptionLimit)
{
    WorldHarness h;
    h.m_game->SetOptionValue("TerritoriesPerTeam", 2);
    Team *team = h.AddTeam(0, 0);
    team->AddTerritory(3);
    team->AddTerritory(3);          // duplicates are the caller's business
    team->AddTerritory(4);          // over the limit
    // The duplicate 3 takes the second slot, so 4 is refused and stays unowned.
    ASSERT_EQ(team->m_territories.Size(), 2);
    EXPECT_EQ(team->m_numTerritories, 2);
    EXPECT_TRUE(team->HasTerritory(3));
    EXPECT_FALSE(team->HasTerritory(4));
    EXPECT_EQ(h.m_world->GetTerritoryOwner(3), 0);
    EXPECT_EQ(h.m_world->GetTerritoryOwner(4), -1);

    team->RemoveTerritory(3);
    team->RemoveTerritory(5);       // not held: nothing
    // Removing 3 takes out one of its two copies.
    EXPECT_EQ(team->m_territories.Size(), 1);
    EXPECT_EQ(team->m_numTerritories, 1);
}

TEST(Team, RandomTerritoriesAreFreeOnesAndAFullTeamDrawsNothing)
{
    WorldHarness h;
    h.m_game->SetOptionValue("TerritoriesPerTeam", 2);
    Team *first = h.AddTeam(0, 0);
    Team *second = h.AddTeam(1, 1);
    first->AddTerritory(0);

    SyncRandomSeed(3);
    // first holds 0 and draws one more up to the limit of 2; second draws two, none of them
    // first's.
    first->AssignRandomTerritory();
    second->AssignRandomTerritory();
    EXPECT_EQ(first->m_territories.Size(), 2);
    EXPECT_EQ(second->m_territories.Size(), 2);
    for (int i = 0; i < second->m_territories.Size(); ++i) {
        EXPECT_FALSE(first->HasTerritory(second->m_territories.GetData(i)));
    }

    // A full team draws nothing, so the generator's state is unchanged.
    uint32_t state = SyncRandomGetState(624);
    first->AssignRandomTerritory();
    EXPECT_EQ(SyncRandomGetState(624), state);
}

TEST(Team, RandomTerritoriesEndWhenNoneIsLeft)
{
    WorldHarness h;
    h.m_game->SetOptionValue("TerritoriesPerTeam", 4);
    Team *first = h.AddTeam(0, 0);
    Team *second = h.AddTeam(1, 1);
    first->AssignRandomTerritory();
    second->AssignRandomTerritory();     // two free territories for four wanted
    EXPECT_EQ(first->m_territories.Size(), 4);
    EXPECT_EQ(second->m_territories.Size(), 2);
}

TEST(Team, EventsIgnoreOwnUnitsAndDuplicates)
{
    Team team;
    team.SetTeamId(0);
    // The third argument matches the team's own id 0, so the event is ignored.
    team.AddEvent(1, 50, 0, -1, Fixed(1), Fixed(1));     // own unit
    EXPECT_EQ(team.m_aiEvents.Size(), 0);

    team.AddEvent(1, 50, 2, 3, Fixed(1), Fixed(1));
    team.AddEvent(1, 50, 2, 4, Fixed(9), Fixed(9));      // same sub seen elsewhere
    team.AddEvent(1, 51, 2, 3, Fixed(9), Fixed(9));      // same fleet of the same team
    team.AddEvent(0, 50, 2, 3, Fixed(1), Fixed(1));      // another type is news
    team.AddEvent(2, 60, 3, -1, Fixed(1), Fixed(1));
    team.AddEvent(2, 60, 3, -1, Fixed(2), Fixed(2));     // same object, no fleet
    team.AddEvent(1, 52, 5, 3, Fixed(1), Fixed(1));      // fleet 3 of another team

    // Kept: type 1 for object 50 in fleet 3 of team 2, the type-0 event, object 60 and fleet 3 of
    // team 5; GetEvent past the end gives null.
    ASSERT_EQ(team.m_aiEvents.Size(), 4);
    EXPECT_EQ(team.GetEvent(0)->m_dispatchCount, 0);
    EXPECT_EQ(team.GetEvent(3)->m_teamId, 5);
    EXPECT_EQ(team.GetEvent(4), nullptr);

    // Deleting index 7, past the end, does nothing; deleting 0 moves the type-0 event to the
    // front.
    team.DeleteEvent(7);
    team.DeleteEvent(0);
    EXPECT_EQ(team.m_aiEvents.Size(), 3);
    EXPECT_EQ(team.GetEvent(0)->m_type, 0);
}

TEST(Team, FleetIdsFollowCreationOrder)
{
    Team team;
    team.SetTeamId(4);
    for (int i = 0; i < 3; ++i) team.CreateFleet();
    for (int i = 0; i < 3; ++i) {
        ASSERT_NE(team.GetFleet(i), nullptr);
        EXPECT_EQ(team.GetFleet(i)->m_fleetId, i);
        EXPECT_EQ(team.GetFleet(i)->m_teamId, 4);
    }
    // -1 and 3 lie outside ids 0 to 2 and give null.
    EXPECT_EQ(team.GetFleet(-1), nullptr);
    EXPECT_EQ(team.GetFleet(3), nullptr);
}

// A placement names its fleet in one byte, 255 meaning none: the fleets
// stop at ids 0 to 254, and a refused request makes nothing.
TEST(Team, FleetsStopAtTheLastIdAPlacementCanName)
{
    Team team;
    team.SetTeamId(2);
    for (int i = 0; i < TEAM_MAX_FLEETS; ++i) ASSERT_TRUE(team.CreateFleet()) << i;
    EXPECT_EQ(TEAM_MAX_FLEETS, 255);
    EXPECT_FALSE(team.CanCreateFleet());
    EXPECT_FALSE(team.CreateFleet());
    EXPECT_EQ(team.m_fleets.Size(), 255);
    EXPECT_EQ(team.GetFleet(254)->m_fleetId, 254);
    EXPECT_EQ(team.GetFleet(255), nullptr);
}

TEST(Team, TargetingCountsCurrentTargetsAndQueuedOrders)
{
    WorldHarness h;
    Team *team = h.AddTeam(0, 0);
    h.AddTeam(1, 1);

    WorldObject *both = new WorldObject();
    both->SetTeamId(0);
    both->SetTargetObjectId(500);
    ActionOrder *order = new ActionOrder();
    order->m_targetObjectId = 500;
    both->m_actionQueue.PutDataAtEnd(order);
    WorldObject *enemy = new WorldObject();
    enemy->SetTeamId(1);
    enemy->SetTargetObjectId(500);
    h.m_world->AddWorldObject(both);
    h.m_world->AddWorldObject(enemy);

    // The own unit counts once for its target and once for its queued order, giving 2; the other
    // team's unit aiming at 500 is not counted.
    EXPECT_EQ(team->CountUnitsTargeting(500), 2);
    EXPECT_EQ(team->CountUnitsTargeting(501), 0);
}

TEST(Team, RemainingPopulationSumsTheTeamsCities)
{
    WorldHarness h;
    Team *team = h.AddTeam(3, 0);
    City a("A"), b("B"), c("C");
    a.SetTeamId(3); a.m_population = 1000;
    b.SetTeamId(2); b.m_population = 500;
    c.SetTeamId(3); c.m_population = 250;
    h.m_world->m_cities.PutDataAtEnd(&a);
    h.m_world->m_cities.PutDataAtEnd(&b);
    h.m_world->m_cities.PutDataAtEnd(&c);
    // Only team 3's cities: 1000 + 250; city b of team 2 is left out.
    EXPECT_EQ(team->GetRemainingPopulation(), 1250);
    // Empties the world's list before the stack cities a, b and c go out of scope, so it keeps no
    // pointers to them.
    h.m_world->m_cities.Empty();
}

}  // namespace
