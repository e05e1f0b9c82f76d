/*
 * Tests the carrier's behaviour in a StrikeWorld. It covers turning from an empty aircraft
 * launcher to the other aircraft or to the sonar, sonar pings only inside a fleet, and the
 * computer player's choice of state and of bomber ferrying. It also covers depth charges dropped
 * only on a live target and fleet orders against a submarine. Most tests advance the world date,
 * build a carrier with AddCarrierFleet and set its launcher stocks through m_states. Then they
 * either tick the world or call SetState, RunAI, FireGun or FleetAction directly, and check the
 * state, the action queue or the gunfire list. A last test checks that the shipped English phrase
 * file names every state of air bases and carriers.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "world/air_base.h"
#include "world/carrier.h"
#include "world/fleet.h"
#include "world/gun_fire.h"
#include "misc/language_table.h"
#include "world/sub.h"
#include "world_units.h"
#include "strike_world.h"

namespace {

const int KORVEX_3_MINUTE = 13;

// Reads how many more times the given state may still be used, which is the launcher's remaining
// aircraft of that kind; the state number is the key into m_states.
int Stock(WorldObject *launcher, int state)
{
    return launcher->m_states.GetData(state)->m_numTimesPermitted;
}

// Carriers of one team in its first fleet, at the given longitudes.
std::vector<Carrier *> AddCarrierFleet(StrikeWorld &w, int teamId, const std::vector<double> &longitudes)
{
    Team *team = w.team(teamId);
    team->CreateFleet();
    // The code takes the fleet just created to be the last in m_fleets, and the same index becomes
    // each carrier's m_fleetId, so fleet and carrier point at each other.
    Fleet *fleet = team->GetFleet(team->m_fleets.Size() - 1);
    std::vector<Carrier *> carriers;
    for (double longitude : longitudes) {
        Carrier *carrier = new Carrier();
        carrier->m_fleetId = team->m_fleets.Size() - 1;
        // Every carrier sits at latitude 10; the fleet stores m_objectId, so the id is read only
        // after Add has placed the carrier in the world.
        w.Add(carrier, teamId, longitude, 10);
        fleet->m_fleetMembers.PutDataAtEnd(carrier->m_objectId);
        carriers.push_back(carrier);
    }
    return carriers;
}

// Ticks the world the given number of times and returns the 1-based numbers of the ticks in which
// a sonar-ping icon for this carrier appeared; only icons appended during that tick are examined,
// found by remembering the icon count before it.
std::vector<int> PingTicks(StrikeWorld &w, int carrierId, int ticks)
{
    std::vector<int> found;
    for (int t = 1; t <= ticks; ++t) {
        size_t before = w.h.m_map.m_icons.size();
        w.Tick();
        for (size_t i = before; i < w.h.m_map.m_icons.size(); ++i) {
            const RecordingMap::Icon &icon = w.h.m_map.m_icons[i];
            if (icon.type == ANIMATED_ICON_SONAR_PING && icon.objectId == carrierId) found.push_back(t);
        }
    }
    return found;
}

TEST(Carrier, WithEveryAircraftGoneItHuntsSubmarinesAndPingsEveryMinute)
{
    StrikeWorld w;
    w.world().m_theDate.AdvanceTime(Fixed(KORVEX_3_MINUTE * 60));
    Carrier *carrier = AddCarrierFleet(w, 0, { 10 })[0];
    // Both stocks emptied, so the first tick finds nothing to launch.
    carrier->m_states.GetData(CarrierStateFighterLaunch)->m_numTimesPermitted = 0;
    carrier->m_states.GetData(CarrierStateBomberLaunch)->m_numTimesPermitted = 0;

    // With the switch in tick 1, 240 ticks of preparation put the first ping at 241, then one
    // every 60 ticks gives 301 and 361; a fourth at 421 falls outside the 400 ticks.
    std::vector<int> pings = PingTicks(w, carrier->m_objectId, 400);
    EXPECT_EQ(carrier->m_currentState, CarrierStateAntiSub);
    // Switched in the first tick: 240 s of preparation, then one a minute.
    EXPECT_EQ(pings, (std::vector<int>{ 241, 301, 361 }));
}

TEST(Carrier, AnEmptyLauncherTurnsToTheOtherAircraftOrElseToTheSonar)
{
    // state is where the carrier starts, fighters and bombers the stocks it holds, expected the
    // state after one tick.
    struct Case
    {
        int state;
        int fighters;
        int bombers;
        int expected;
    };
    // The last two rows keep the state because its own stock is not empty, so only an empty
    // launcher makes the carrier turn.
    const Case cases[] = {
        { CarrierStateFighterLaunch, 0, 2, CarrierStateBomberLaunch },
        { CarrierStateBomberLaunch, 3, 0, CarrierStateFighterLaunch },
        { CarrierStateFighterLaunch, 0, 0, CarrierStateAntiSub },
        { CarrierStateBomberLaunch, 0, 0, CarrierStateAntiSub },
        { CarrierStateFighterLaunch, 1, 0, CarrierStateFighterLaunch },
        { CarrierStateBomberLaunch, 0, 1, CarrierStateBomberLaunch },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << "state " << c.state << ", fighters " << c.fighters << ", bombers "
                                        << c.bombers);
        StrikeWorld w;
        w.world().m_theDate.AdvanceTime(Fixed(KORVEX_3_MINUTE * 60));
        Carrier *carrier = AddCarrierFleet(w, 0, { 10 })[0];
        carrier->SetState(c.state);
        // Asserted so that any change seen after the tick comes from that tick and not from
        // SetState.
        ASSERT_EQ(carrier->m_currentState, c.state);
        carrier->m_states.GetData(CarrierStateFighterLaunch)->m_numTimesPermitted = c.fighters;
        carrier->m_states.GetData(CarrierStateBomberLaunch)->m_numTimesPermitted = c.bombers;
        w.Tick();
        EXPECT_EQ(carrier->m_currentState, c.expected);
        // Turning never spends or refills a stock.
        EXPECT_EQ(Stock(carrier, CarrierStateFighterLaunch), c.fighters);
        EXPECT_EQ(Stock(carrier, CarrierStateBomberLaunch), c.bombers);
    }
}

TEST(Carrier, ACarrierOutsideAFleetNeverPings)
{
    StrikeWorld w;
    w.world().m_theDate.AdvanceTime(Fixed(KORVEX_3_MINUTE * 60));
    // Added straight to the world rather than through AddCarrierFleet, so it belongs to no fleet;
    // even in the anti-sub state, 300 ticks pass without a ping, where a fleet carrier's first
    // came at tick 241.
    Carrier *carrier = w.Add(new Carrier(), 0, 10, 10);
    carrier->SetState(CarrierStateAntiSub);
    ASSERT_EQ(carrier->m_currentState, CarrierStateAntiSub);
    EXPECT_TRUE(PingTicks(w, carrier->m_objectId, 300).empty());
}

TEST(Carrier, OneCarrierOfAComputerFleetKeepsTheSonarWatch)
{
    StrikeWorld w;
    w.world().m_theDate.AdvanceTime(Fixed(KORVEX_3_MINUTE * 60));
    w.team(2)->m_aiState = 0;
    std::vector<Carrier *> carriers = AddCarrierFleet(w, 2, { 10, 12 });
    for (Carrier *carrier : carriers) {
        // Too few fighters to go scouting.
        carrier->m_states.GetData(CarrierStateFighterLaunch)->m_numTimesPermitted = 2;
        carrier->m_currentState = CarrierStateAntiSub;
    }
    for (Carrier *carrier : carriers) {
        // Each carrier's AI timer is cleared just before its own RunAI call, one carrier after the
        // other; the assertions expect the first to leave the sonar for fighters and the second to
        // stay on it.
        carrier->m_aiTimer = Fixed(0);
        carrier->RunAI();
    }
    EXPECT_EQ(carriers[0]->m_currentState, CarrierStateFighterLaunch);
    EXPECT_EQ(carriers[1]->m_currentState, CarrierStateAntiSub);
}

// A computer carrier without nukes sends its bombers to an own base whose
// nukes outnumber its bombers: one per spare nuke, as far as its own
// bombers go.
TEST(Carrier, ComputerCarrierFerriesBombersToSpareNukes)
{
    // orders counts the queued actions aimed at the base: spare nukes are baseNukes minus
    // baseBombers, capped by the carrier's own bombers, so 10 - 2 = 8 capped at 2 gives 2, 3 - 2 =
    // 1 gives 1, and 2 - 2 = 0 gives none.
    struct Case { const char *name; int baseNukes; int baseBombers; int ownBombers; int orders; };
    const Case cases[] = {
        { "eight spare nukes, two bombers", 10, 2, 2, 2 },
        { "one spare nuke", 3, 2, 2, 1 },
        { "no spare nukes", 2, 2, 2, 0 },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        StrikeWorld w;
        w.world().m_theDate.AdvanceTime(Fixed(KORVEX_3_MINUTE * 60));
        w.team(2)->m_aiState = 0;
        Carrier *carrier = AddCarrierFleet(w, 2, { 10 })[0];
        // No nukes on board and no fighters, so bombers are the only thing the carrier can send.
        carrier->m_nukeSupply = 0;
        carrier->m_states.GetData(CarrierStateFighterLaunch)->m_numTimesPermitted = 0;
        carrier->m_states.GetData(CarrierStateBomberLaunch)->m_numTimesPermitted = c.ownBombers;
        carrier->m_currentState = CarrierStateBomberLaunch;
        WorldObject *base = w.AddStructure(TypeAirBase, 2, 40, 20);
        base->m_nukeSupply = c.baseNukes;
        // The air base's bomber stock is set through index 1 of its m_states.
        base->m_states.GetData(1)->m_numTimesPermitted = c.baseBombers;

        carrier->m_aiTimer = Fixed(0);
        carrier->RunAI();
        // ASSERT rather than EXPECT, so the loop below never reads past the end of the queue.
        ASSERT_EQ(carrier->m_actionQueue.Size(), c.orders);
        for (int i = 0; i < c.orders; ++i) {
            EXPECT_EQ(carrier->m_actionQueue.GetData(i)->m_targetObjectId, base->m_objectId);
        }
    }
}

TEST(Carrier, DepthChargeOnlyWithATarget)
{
    StrikeWorld w;
    Carrier *carrier = w.Add(new Carrier(), 0, 10, 10);
    Sub *sub = w.Add(new Sub(), 1, 12, 10);

    // No target yet, so nothing is dropped.
    carrier->FireGun(Fixed(5));
    EXPECT_EQ(w.world().m_gunfire.NumUsed(), 0);

    carrier->SetTargetObjectId(sub->m_objectId);
    carrier->FireGun(Fixed(5));
    ASSERT_EQ(w.world().m_gunfire.NumUsed(), 1);
    GunFire *charge = w.world().m_gunfire.GetData(0);
    EXPECT_EQ(charge->m_originId, carrier->m_objectId);
    EXPECT_EQ(charge->m_teamId, 0);
    // The odds come from World::GetAttackOdds for carrier against sub, so this follows any change
    // to that table.
    EXPECT_EQ(charge->m_attackOdds, Fixed(World::GetAttackOdds(TypeCarrier, TypeSub)));

    // A target that has gone drops nothing either.
    carrier->SetTargetObjectId(99999);
    carrier->FireGun(Fixed(5));
    EXPECT_EQ(w.world().m_gunfire.NumUsed(), 1);
}

TEST(Carrier, FleetOrderAgainstASubmarineStartsTheHuntWithoutALaunch)
{
    StrikeWorld w;
    w.world().m_theDate.AdvanceTime(Fixed(KORVEX_3_MINUTE * 60));
    Carrier *carrier = AddCarrierFleet(w, 0, { 10 })[0];
    Sub *sub = w.Add(new Sub(), 1, 12, 10);
    // A fleet order aimed at a submarine turns the carrier straight to the hunt: the empty queue
    // and the fighter stock still at 5, the count a new carrier holds here, show that nothing was
    // launched.
    carrier->FleetAction(sub->m_objectId);
    EXPECT_EQ(carrier->m_currentState, CarrierStateAntiSub);
    EXPECT_EQ(carrier->m_actionQueue.Size(), 0);
    EXPECT_EQ(Stock(carrier, CarrierStateFighterLaunch), 5);
}

}  // namespace

namespace {

TEST(AircraftPhrases, ShippedEnglishNamesEveryStateOfAircraftBasesAndCarriers)
{
    // Loads the shipped English phrase file from the source tree into a harness, and the test then
    // reads g_languageTable; each id missing is named in the failure.
    WorldHarness h(ShippedGameOptions(),
                   ReadWholeFile(std::string(KORVEX_SOURCE_DIR) + "/data/language/english.txt"));
    const char *const ids[] = {
        "state_fighterlaunch", "state_bomberlaunch", "state_antisub", "state_attack",
        "state_airtoseamissile", "state_bombernuke", "message_invalid_action",
    };
    for (const char *id : ids) EXPECT_TRUE(g_languageTable->DoesPhraseExist(id)) << id;
}

}  // namespace
