/*
 * Unit tests for Fleet, each set in a small harness world of open sea with optional land and teams
 * 0 to 2, checking formation offsets, the composition table, the sync-log line, move orders, speed
 * near other fleets, loss of members, the carriers' answer to a submarine, stopping, target
 * clearing, pursuit and route checks. Most tests build fleets through FleetWorld, which creates
 * the fleet on its team, registers each test ship with the world and keeps only the returned ids
 * in the fleet's member list; Member and State turn those ids back into objects. Tests that care
 * about the shared random stream seed it first, so every outcome is repeatable.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "math/random_number.h"
#include "world/fleet.h"
#include "world/node.h"
#include "world/world_message.h"
#include "world_harness.h"
#include "world_units.h"

namespace {

// A world of open sea (with the given land), teams 0 to 2, and fleets of
// test ships placed in formation.
class FleetWorld
{
public:
    // The harness is declared before sea, so it is built first and the SeaMap initialiser can take
    // it; the three teams are added only after the sea exists.
    explicit FleetWorld(const std::vector<SeaMap::Land> &land = {}) : sea(h, land)
    {
        for (int t = 0; t < 3; ++t) h.AddTeam(t, 10 + t);
    }

    // The new fleet is read back as the last entry of the team's fleet list just after
    // CreateFleet. The fleet's own centre is then set to the given point, apart from the ships'
    // slots: two ships at (170, 10) sit at 168.5 and 171.5 at the default scale, matching the
    // 188.5 and 191.5 slot targets in the date-line test.
    Fleet *AddFleet(int teamId, double longitude, double latitude, const std::vector<int> &types)
    {
        Team *team = h.m_world->GetTeam(teamId);
        team->CreateFleet();
        Fleet *fleet = team->m_fleets.GetData(team->m_fleets.Size() - 1);
        int count = static_cast<int>(types.size());
        // Each ship starts at the centre, and GetFormationPosition shifts x and y in place to slot
        // i of count.
        for (int i = 0; i < count; ++i) {
            TestShip *ship = new TestShip(teamId, types[static_cast<size_t>(i)]);
            Fixed x(longitude), y(latitude);
            Fleet::GetFormationPosition(count, i, x, y);
            ship->SetPosition(x, y);
            ship->m_fleetId = fleet->m_fleetId;
            // The fleet stores the id returned by AddWorldObject, not the pointer, so later
            // lookups go through the world.
            fleet->m_fleetMembers.PutDataAtEnd(h.m_world->AddWorldObject(ship));
        }
        fleet->m_longitude = Fixed(longitude);
        fleet->m_latitude = Fixed(latitude);
        return fleet;
    }

    // Casts without checking the class, so it suits only fleets whose members were made as
    // TestShip, as AddFleet makes them.
    TestShip *Member(Fleet *fleet, int index)
    {
        return static_cast<TestShip *>(h.m_world->GetWorldObject(fleet->m_fleetMembers.GetData(index)));
    }

    // Every line the sync log would get for the fleet and its ships.
    std::string State(Fleet *fleet)
    {
        // Joins the fleet's log line and one line per member id, writing "gone" for an id that no
        // longer resolves to an object, so two runs can be compared as one string.
        std::string text = fleet->LogState();
        for (int i = 0; i < fleet->m_fleetMembers.Size(); ++i) {
            WorldObject *member = h.m_world->GetWorldObject(fleet->m_fleetMembers.GetData(i));
            text += "\n";
            text += member ? member->LogState() : "gone";
        }
        return text;
    }

    WorldHarness h;
    SeaMap sea;
};

}  // namespace

// Each row lists the slots for one fleet size. At scale 200, u is 0.25, so slot 0 of three ships,
// offset (-3, -3), lands at (19.25, -30.75); a seven-ship fleet puts every slot on the centre.
TEST(Fleet, FormationSlotsForOneToSevenShipsScaleWithTheWorld)
{
    // Offsets in units of u = 0.5 / unit scale.
    const std::vector<std::vector<std::pair<int, int>>> offsets = {
        { { 0, 0 } },
        { { -3, 0 }, { 3, 0 } },
        { { -3, -3 }, { 0, 1 }, { 3, -3 } },
        { { -4, 0 }, { 0, 3 }, { 4, 0 }, { 0, -3 } },
        { { 0, 6 }, { -4, -3 }, { 4, -3 }, { -6, 3 }, { 6, 3 } },
        { { 0, 6 }, { 0, -6 }, { 6, -3 }, { -6, -3 }, { 6, 3 }, { -6, 3 } },
        { { 0, 0 }, { 0, 0 }, { 0, 0 }, { 0, 0 }, { 0, 0 }, { 0, 0 }, { 0, 0 } },
    };
    const int scales[] = { 100, 200 };
    for (int worldScale : scales) {
        WorldHarness h;
        h.m_game->SetOptionValue("WorldScale", worldScale);
        // Scale 100 gives 0.5 degrees per offset step and scale 200 gives 0.25.
        double unit = 0.5 * 100 / worldScale;
        for (size_t n = 1; n <= offsets.size(); ++n) {
            for (size_t slot = 0; slot < n; ++slot) {
                Fixed x(20), y(-30);
                Fleet::GetFormationPosition(static_cast<int>(n), static_cast<int>(slot), x, y);
                EXPECT_NEAR(x.DoubleValue(), 20 + offsets[n - 1][slot].first * unit, 1e-9)
                    << n << " ships, slot " << slot << ", scale " << worldScale;
                EXPECT_NEAR(y.DoubleValue(), -30 + offsets[n - 1][slot].second * unit, 1e-9)
                    << n << " ships, slot " << slot << ", scale " << worldScale;
            }
        }
    }
}

TEST(Fleet, CompositionTableByFleetType)
{
    // Rows hold battleships, subs and carriers for each known fleet type; the last type's row is
    // all zero.
    const int expected[FLEET_NUM_TYPES][3] = {
        { 6, 0, 0 }, { 3, 0, 3 }, { 0, 3, 3 }, { 0, 6, 0 }, { 2, 2, 2 },
        { 2, 0, 4 }, { 5, 0, 1 }, { 0, 2, 4 }, { 0, 0, 0 },
    };
    // The loop runs one past each end, so type -1 and FLEET_NUM_TYPES check that an unknown type
    // yields zero of each kind.
    for (int type = -1; type <= FLEET_NUM_TYPES; ++type) {
        // Seeded with -1 so that a zero result proves the call wrote each output.
        int battleships = -1, subs = -1, carriers = -1;
        Fleet::GetFleetComposition(type, battleships, subs, carriers);
        bool known = type >= 0 && type < FLEET_NUM_TYPES;
        EXPECT_EQ(battleships, known ? expected[type][0] : 0) << type;
        EXPECT_EQ(subs, known ? expected[type][1] : 0) << type;
        EXPECT_EQ(carriers, known ? expected[type][2] : 0) << type;
    }
}

// A fleet built on its own has id -1 and AI state -1; the second fleet made on a team gets id 1
// and that team's id, and target values print padded with eight decimals.
TEST(Fleet, ANewFleetLogsTheGoldenLine)
{
    WorldHarness h;
    Fleet fleet;
    EXPECT_STREQ(fleet.LogState(),
                 "id[-1] FLEET targetlong[  0.00000000] targetLat[  0.00000000] pathcheck[0.00] "
                 "speedupdate[0.00] state[0] aistate[-1] targetObj[-1] targetFleet[-1]");

    Team *team = h.AddTeam(3, 0);
    team->CreateFleet();
    team->CreateFleet();
    Fleet *second = team->GetFleet(1);
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(second->m_teamId, 3);
    second->m_targetLongitude = Fixed(-170.25);
    second->m_targetLatitude = Fixed(12.5);
    EXPECT_STREQ(second->LogState(),
                 "id[1] FLEET targetlong[-170.25000000] targetLat[ 12.50000000] pathcheck[0.00] "
                 "speedupdate[0.00] state[0] aistate[-1] targetObj[-1] targetFleet[-1]");
}

// From 170 to -170 the short way is 20 degrees east, so the order is expected to be rewritten as
// 190 rather than sent 340 degrees west.
TEST(Fleet, AFleetAt170SentToMinus170SteersEastAcrossTheDateLine)
{
    FleetWorld w;
    w.h.m_game->SetOptionValue("GameSpeed", 3);
    LoadNodesAt(*w.h.m_world, { { 162, 9 }, { -162, 9 }, { 0, 9 } });
    Fleet *fleet = w.AddFleet(0, 170, 10, { TypeBattleShip, TypeBattleShip });

    Fixed longitude(-170), latitude(10);
    fleet->MoveFleet(longitude, latitude, true);
    // The target is stored as 190, beyond 180, and the two members' slot targets follow it at 190
    // minus and plus 1.5.
    EXPECT_EQ(fleet->m_targetLongitude, Fixed(190));
    EXPECT_EQ(longitude, Fixed(190)) << "the caller's point is moved too";
    EXPECT_EQ(w.Member(fleet, 0)->m_targetLongitude, Fixed(188.5));
    EXPECT_EQ(w.Member(fleet, 1)->m_targetLongitude, Fixed(191.5));

    bool crossed = false;
    // Runs until the fleet clears its target on arrival, with 3000 ticks as a bound.
    for (int tick = 0; tick < 3000 && fleet->m_targetLongitude != Fixed(0); ++tick) {
        std::vector<double> before;
        for (int i = 0; i < 2; ++i) before.push_back(w.Member(fleet, i)->m_longitude.DoubleValue());
        w.h.m_world->Update();
        for (int i = 0; i < 2; ++i) {
            double now = w.Member(fleet, i)->m_longitude.DoubleValue();
            // Positions stay wrapped within 180 degrees even while the target is held as 190.
            ASSERT_LE(std::abs(now), 180.0);
            // A jump from a positive to a negative longitude is the wrap at the date line.
            if (before[static_cast<size_t>(i)] > 0 && now < 0) crossed = true;
            // East all the way: the longitude only grows, apart from the wrap.
            if (before[static_cast<size_t>(i)] > 0 && now > 0) {
                EXPECT_GE(now, before[static_cast<size_t>(i)]) << "ship " << i << " tick " << tick;
            }
        }
    }
    EXPECT_TRUE(crossed);
    EXPECT_EQ(fleet->m_targetLongitude, Fixed(0)) << "arrived and forgot the target";
    EXPECT_NEAR(fleet->m_longitude.DoubleValue(), -170, 1.0);
    EXPECT_NEAR(fleet->m_latitude.DoubleValue(), 10, 1.0);
}

// Three ships at scale 100 take slots at (-1.5, -1.5), (0, 0.5) and (1.5, -1.5) from the centre;
// sent to 18.5, the right-hand slot is at (20, 9), inside the land box whose west edge is 20.
TEST(Fleet, AnOrderWithASlotOnLandIsRefusedAndOnlyTheLocalPlayerIsTold)
{
    // Land over [20, 30) x [0, 20). A fleet of three at (10.5, 10.5) told
    // to (21.5, 10.5) would put every slot ashore; to (18.5, 10.5) only its
    // right-hand slot (20, 9).
    const double points[] = { 21.5, 18.5 };
    for (double point : points) {
        std::string states[2];
        // Each point is tried twice, once with the fleet's team as the local one and once with
        // another, so the only expected difference is the message.
        for (int local = 0; local < 2; ++local) {
            FleetWorld w({ { 20, 30, 0, 20 } });
            LoadNodesAt(*w.h.m_world, { { 9, 45 }, { 9, -45 } });
            Fleet *fleet = w.AddFleet(1, 10.5, 10.5, { TypeBattleShip, TypeBattleShip, TypeCarrier });
            // The local team id decides whether this peer is the fleet's owner and so gets the
            // refusal message.
            w.h.m_world->m_myTeamId = local ? 1 : 2;

            Fixed longitude(point), latitude(10.5);
            fleet->MoveFleet(longitude, latitude, true);

            // A refused order leaves the fleet with no target and its first member idle.
            EXPECT_EQ(fleet->m_targetLongitude, Fixed(0)) << point;
            EXPECT_TRUE(w.Member(fleet, 0)->IsIdle()) << point;
            ASSERT_EQ(w.h.m_world->m_messages.Size(), local ? 1 : 0) << point;
            ASSERT_EQ(w.h.m_interface.m_messages.size(), local ? 1u : 0u) << point;
            if (local) {
                WorldMessage *message = w.h.m_world->m_messages.GetData(0);
                EXPECT_EQ(message->m_teamId, 1);
                EXPECT_EQ(message->m_messageType, 5);
                EXPECT_EQ(message->m_longitude, Fixed(point));
                EXPECT_EQ(w.h.m_interface.m_messages[0].text, "Fleet cannot move there");
            }
            states[local] = w.State(fleet);
        }
        EXPECT_EQ(states[0], states[1]) << "every peer refuses the same order alike";
    }
}

TEST(Fleet, AnOrderAcrossOpenSeaSetsEveryMembersFormationSlot)
{
    FleetWorld w({ { 20, 30, 0, 20 } });
    LoadNodesAt(*w.h.m_world, { { 9, 45 }, { 9, -45 } });
    Fleet *fleet = w.AddFleet(1, 10.5, 10.5, { TypeBattleShip, TypeBattleShip, TypeCarrier });
    Fixed longitude(10.5), latitude(30.5);
    fleet->MoveFleet(longitude, latitude, true);
    EXPECT_EQ(fleet->m_targetLongitude, Fixed(10.5));
    EXPECT_EQ(fleet->m_targetLatitude, Fixed(30.5));
    const double slots[3][2] = { { 9, 29 }, { 10.5, 31 }, { 12, 29 } };
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(w.Member(fleet, i)->m_targetLongitude, Fixed(slots[i][0])) << i;
        EXPECT_EQ(w.Member(fleet, i)->m_targetLatitude, Fixed(slots[i][1])) << i;
    }
}

// Four members at scale 100 take offsets (-4, 0), (0, 3), (4, 0) and (0, -3) in half-degree steps,
// so from (12, 30) they are sent to (10, 30), (12, 31.5), (14, 30) and (12, 28.5).
TEST(Fleet, AnOrderReachesMembersOfTheGameShipClassesAndOfOtherMoverClasses)
{
    // The game's own ship classes and a mover of another class with a
    // ship's type: each is found as a mover and gets its formation slot.
    FleetWorld w;
    LoadNodesAt(*w.h.m_world, { { 9, 45 }, { 9, -45 } });
    Team *team = w.h.m_world->GetTeam(1);
    team->CreateFleet();
    Fleet *fleet = team->m_fleets.GetData(team->m_fleets.Size() - 1);
    // Members are added by hand rather than through AddFleet, since three of them come from
    // CreateObject and are not TestShip.
    std::vector<WorldObject *> members = {
        WorldObject::CreateObject(TypeBattleShip), new TestShip(1, TypeSub),
        WorldObject::CreateObject(TypeCarrier), WorldObject::CreateObject(TypeSub),
    };
    for (size_t i = 0; i < members.size(); ++i) {
        ASSERT_NE(members[i], nullptr) << i;
        members[i]->SetTeamId(1);
        members[i]->SetPosition(Fixed(10) + Fixed(static_cast<int>(i)), Fixed(10));
        members[i]->m_fleetId = fleet->m_fleetId;
        fleet->m_fleetMembers.PutDataAtEnd(w.h.m_world->AddWorldObject(members[i]));
    }
    fleet->m_longitude = Fixed(12);
    fleet->m_latitude = Fixed(10);

    Fixed longitude(12), latitude(30);
    fleet->MoveFleet(longitude, latitude, true);
    const int count = static_cast<int>(members.size());
    ASSERT_EQ(fleet->m_fleetMembers.Size(), count);
    for (int slot = 0; slot < count; ++slot) {
        // The member is read as a MovingObject, the base the order is expected to reach for every
        // class used here.
        const MovingObject *member = static_cast<MovingObject *>(members[static_cast<size_t>(slot)]);
        Fixed x(12), y(30);
        Fleet::GetFormationPosition(count, slot, x, y);
        EXPECT_EQ(member->m_targetLongitude, x) << slot;
        EXPECT_EQ(member->m_targetLatitude, y) << slot;
    }
}

TEST(Fleet, AMemberDroppedDuringTheTickNoLongerHoldsTheFleetAtTheDateLine)
{
    // Only the middle object, which is no mover, lies across the date line
    // from its neighbours. The tick's speed step drops it, and the route
    // check that follows must see the fleet as it is then; with it still in
    // the list the check would wait for a crossing.
    FleetWorld w;
    Fleet *fleet = w.AddFleet(0, 179, 10, { TypeBattleShip });
    // The station is added to the member list by id only, without the fleet id set on it, and it
    // sits at -179.5 while the ships sit at 179.
    WorldObject *station = WorldObject::CreateObject(TypeRadarStation);
    ASSERT_NE(station, nullptr);
    station->SetTeamId(0);
    station->SetPosition(Fixed(-179.5), Fixed(10));
    const int stationId = w.h.m_world->AddWorldObject(station);
    fleet->m_fleetMembers.PutDataAtEnd(stationId);
    WorldObject *last = new TestShip(0, TypeBattleShip);
    last->SetPosition(Fixed(179), Fixed(11));
    last->m_fleetId = fleet->m_fleetId;
    fleet->m_fleetMembers.PutDataAtEnd(w.h.m_world->AddWorldObject(last));
    fleet->m_targetLongitude = Fixed(170);
    fleet->m_targetLatitude = Fixed(30);

    w.h.m_world->Update();
    ASSERT_EQ(fleet->m_fleetMembers.Size(), 2);
    // The crossing flag staying false shows the route check saw only the two ships on the same
    // side.
    EXPECT_FALSE(fleet->m_crossSeamPending);
}

// Base speed is 0.03; a surface fleet 3 degrees away cuts it to a fifth and one 8 degrees away to
// 0.64 of it, while one 12 degrees away or a fleet of subs alone leaves it at 0.03. A fleet with a
// sub moves at 0.02 instead.
TEST(Fleet, SurfaceFleetsSlowDownNearAnotherTeamsSurfaceFleet)
{
    struct Case
    {
        const char *what;
        std::vector<int> ownShips;
        int otherTeam;               // -1: no other fleet
        std::vector<int> otherShips;
        double distance;
        double speed;
    };
    const int B = TypeBattleShip, S = TypeSub, C = TypeCarrier;
    const Case cases[] = {
        { "alone", { B, C }, -1, {}, 0, 0.03 },
        { "enemy 3 degrees away", { B, C }, 2, { B }, 3, 0.03 * 0.2 },
        { "ally 3 degrees away", { B, C }, 1, { B }, 3, 0.03 * 0.2 },
        { "enemy 8 degrees away", { B, C }, 2, { B }, 8, 0.03 * 0.64 },
        { "enemy 12 degrees away", { B, C }, 2, { B }, 12, 0.03 },
        { "enemy submarines only", { B, C }, 2, { S, S }, 3, 0.03 },
        { "own fleet of submarines", { S, S }, 2, { B }, 3, 0.02 },
        { "a submarine slows the fleet", { B, S }, -1, {}, 0, 0.02 },
    };
    for (const Case &c : cases) {
        FleetWorld w;
        // Team 1 joins team 0's alliance, so its row shows that an allied surface fleet slows the
        // fleet just as an enemy one does.
        w.h.m_world->GetTeam(1)->m_allianceId = w.h.m_world->GetTeam(0)->m_allianceId;
        Fleet *fleet = w.AddFleet(0, 100.5, 40.5, c.ownShips);
        if (c.otherTeam != -1) w.AddFleet(c.otherTeam, 100.5 + c.distance, 40.5, c.otherShips);
        fleet->Update();
        for (int i = 0; i < fleet->m_fleetMembers.Size(); ++i) {
            EXPECT_NEAR(w.Member(fleet, i)->m_speed.DoubleValue(), c.speed, 1e-9) << c.what;
        }
        // After one Update the speed timer lies strictly between 5 and 15.
        EXPECT_GT(fleet->m_speedUpdater, Fixed(5)) << c.what;
        EXPECT_LT(fleet->m_speedUpdater, Fixed(15)) << c.what;
    }
}

// The middle ship has no life left, so one world tick removes it and the fleet's list keeps the
// survivors in their old order.
TEST(Fleet, ASunkMemberIsDroppedAndTheFormationCloses)
{
    FleetWorld w;
    w.h.m_game->SetOptionValue("GameSpeed", 1);
    LoadNodesAt(*w.h.m_world, { { 9, 45 }, { 9, -45 } });
    Fleet *fleet = w.AddFleet(0, 10.5, 10.5, { TypeBattleShip, TypeCarrier, TypeBattleShip });
    int first = fleet->m_fleetMembers.GetData(0);
    int third = fleet->m_fleetMembers.GetData(2);
    w.Member(fleet, 1)->m_life = 0;

    w.h.m_world->Update();   // the ship goes; the fleet's speed step drops it
    ASSERT_EQ(fleet->m_fleetMembers.Size(), 2);
    EXPECT_EQ(fleet->m_fleetMembers.GetData(0), first);
    EXPECT_EQ(fleet->m_fleetMembers.GetData(1), third);
    EXPECT_FALSE(fleet->HasMemberOfType(TypeCarrier));

    Fixed longitude(10.5), latitude(40.5);
    fleet->MoveFleet(longitude, latitude, true);
    // With two members left, the new order gives the two-ship slots 1.5 either side of 10.5, that
    // is 9 and 12.
    EXPECT_EQ(w.Member(fleet, 0)->m_targetLongitude, Fixed(9));
    EXPECT_EQ(w.Member(fleet, 1)->m_targetLongitude, Fixed(12));
}

// State 2 marks a member hunting submarines. When a member is attacked by a sub, the last carrier
// in the list is expected to switch, no second one switches if a carrier already hunts, and
// nothing switches in a fleet with no carrier.
TEST(Fleet, TheLastCarrierTurnsToHuntSubmarinesUnlessOneAlreadyDoes)
{
    const int B = TypeBattleShip, C = TypeCarrier;
    struct Case
    {
        const char *what;
        std::vector<int> ships;
        int alreadyHunting;       // member index in the anti-sub state, -1 none
        int sunk;                 // member index removed, -1 none
        int expectedHunter;       // member index, -1 none
    };
    const Case cases[] = {
        { "two carriers", { C, B, C }, -1, -1, 2 },
        { "one already hunts", { C, B, C }, 0, -1, 0 },
        { "the last carrier is gone", { C, B, C }, -1, 2, 0 },
        { "no carrier", { B, B }, -1, -1, -1 },
    };
    for (const Case &c : cases) {
        FleetWorld w;
        Fleet *fleet = w.AddFleet(0, 10.5, 10.5, c.ships);
        std::vector<TestShip *> members;
        for (int i = 0; i < fleet->m_fleetMembers.Size(); ++i) members.push_back(w.Member(fleet, i));
        if (c.alreadyHunting != -1) members[static_cast<size_t>(c.alreadyHunting)]->m_currentState = 2;
        if (c.sunk != -1) {
            members[static_cast<size_t>(c.sunk)]->m_life = 0;
            w.h.m_world->Update();
            // The sunk member's pointer is cleared after the tick so the check below skips it.
            members[static_cast<size_t>(c.sunk)] = nullptr;
        }

        // A submarine's attack sets it off.
        TestShip *sub = new TestShip(2, TypeSub);
        int subId = w.h.m_world->AddWorldObject(sub);
        // The battleship in the middle of the fleet is the one attacked, so the carrier's change
        // comes through the fleet rather than from its own attack.
        members[1]->Retaliate(subId);

        for (size_t i = 0; i < members.size(); ++i) {
            if (!members[i]) continue;
            bool hunting = members[i]->m_currentState == 2;
            EXPECT_EQ(hunting, static_cast<int>(i) == c.expectedHunter) << c.what << ", member " << i;
        }
    }
}

TEST(Fleet, StopFleetClearsTargetPursuitAndEveryMembersCourse)
{
    FleetWorld w;
    LoadNodesAt(*w.h.m_world, { { 9, 45 }, { 9, -45 } });
    Fleet *fleet = w.AddFleet(0, 10.5, 10.5, { TypeBattleShip, TypeBattleShip });
    Fixed longitude(10.5), latitude(40.5);
    fleet->MoveFleet(longitude, latitude, true);
    fleet->m_pursueTarget = true;
    fleet->m_targetTeam = 2;
    fleet->m_targetFleet = 0;
    // A non-zero velocity on one member is enough for the fleet to count as in motion.
    w.Member(fleet, 0)->m_vel = Vector3<Fixed>(Fixed(0.03), Fixed(0), Fixed(0));
    ASSERT_TRUE(fleet->IsInMotion());

    // Stopping must clear pursuit, the target team and fleet (to -1), the target point, and each
    // member's velocity.
    fleet->StopFleet();
    EXPECT_FALSE(fleet->IsInMotion());
    EXPECT_TRUE(fleet->IsIdle());
    EXPECT_FALSE(fleet->m_pursueTarget);
    EXPECT_EQ(fleet->m_targetTeam, -1);
    EXPECT_EQ(fleet->m_targetFleet, -1);
    EXPECT_EQ(fleet->m_targetLongitude, Fixed(0));
    EXPECT_EQ(w.Member(fleet, 0)->m_vel, Vector3<Fixed>(Fixed(0), Fixed(0), Fixed(0)));
}

TEST(Fleet, ATargetNearByOrOnAZeroCoordinateIsNoTarget)
{
    // A target within 1 degree of the fleet counts as reached, and one with a zero longitude or
    // latitude is treated as no target at all.
    struct Case { double longitude, latitude; bool kept; };
    const Case cases[] = {
        { 11.0, 10.5, false },   // within 1 degree: reached
        { 0, 40.5, false },      // on the prime meridian: never routed
        { 10.5, 0, false },
        { 10.5, 40.5, true },
    };
    for (const Case &c : cases) {
        FleetWorld w;
        Fleet *fleet = w.AddFleet(0, 10.5, 10.5, { TypeBattleShip, TypeBattleShip });
        // A non-zero speed timer; with it set, the test expects the stream to move only when a
        // route check runs.
        fleet->m_speedUpdater = Fixed(10);
        fleet->m_targetLongitude = Fixed(c.longitude);
        fleet->m_targetLatitude = Fixed(c.latitude);
        SyncRandomSeed(5);
        // The stream position before and after Update shows whether the fleet drew from the shared
        // stream.
        uint64_t before = SyncStreamPosition();
        fleet->Update();
        bool routed = SyncStreamPosition() != before;
        // Zero in either coordinate marks the target as cleared.
        bool kept = fleet->m_targetLongitude != Fixed(0) && fleet->m_targetLatitude != Fixed(0);
        EXPECT_EQ(kept, c.kept) << c.longitude << ", " << c.latitude;
        EXPECT_EQ(routed, c.kept) << c.longitude << ", " << c.latitude << ": a route check draws";
    }
}

TEST(Fleet, PursuitKeepsFiveDegreesOffAVisibleQuarry)
{
    // Pursuit holds only while the quarry is seen by team 0 and more than 5 degrees off; otherwise
    // it is dropped and the target team reset to -1.
    struct Case { const char *what; double quarryLongitude; bool visible; bool pursuing; };
    const Case cases[] = {
        { "far and seen", 40.5, true, true },
        { "far and unseen", 40.5, false, false },
        { "within 5 degrees", 14.5, true, false },
    };
    for (const Case &c : cases) {
        FleetWorld w;
        LoadNodesAt(*w.h.m_world, { { 9, 45 }, { 9, -45 } });
        Fleet *hunter = w.AddFleet(0, 10.5, 10.5, { TypeBattleShip, TypeBattleShip });
        Fleet *quarry = w.AddFleet(2, c.quarryLongitude, 10.5, { TypeBattleShip });
        // Index 0 is team 0's view of the quarry's ship.
        w.Member(quarry, 0)->m_visible[0] = c.visible;
        hunter->m_pursueTarget = true;
        hunter->m_targetTeam = 2;
        hunter->m_targetFleet = quarry->m_fleetId;

        hunter->Update();
        EXPECT_EQ(hunter->m_pursueTarget, c.pursuing) << c.what;
        EXPECT_EQ(hunter->m_targetTeam, c.pursuing ? 2 : -1) << c.what;
        if (c.pursuing) {
            // The quarry's fleet id 0 puts the spot due north of it (the
            // table cosine of 0 is a little under 1).
            EXPECT_NEAR(hunter->m_targetLongitude.DoubleValue(), c.quarryLongitude, 1e-4) << c.what;
            // The pursuit spot is 5 degrees north of the quarry, 10.5 plus 5, within the cosine
            // table's error.
            EXPECT_NEAR(hunter->m_targetLatitude.DoubleValue(), 15.5, 1e-4) << c.what;
        }
    }
}

TEST(Fleet, ARouteCheckFromTheSameSpotFollowsANewTargetNodeOrANewSpot)
{
    // A wall of land over [20, 30) x [-40, 40) with sea nodes at its four
    // corners. A fleet on one side of the wall, sent to a point beyond it,
    // heads for the corner node on its own side whose route leads to the
    // target node. Each row asks again from where the fleet stands then, so
    // an answer kept from an earlier check must not outlive its question.
    FleetWorld w({ { 20, 30, -40, 40 } });
    w.h.m_world->m_timeScaleFactor = 10;
    LoadNodesAt(*w.h.m_world, { { 10, 45 }, { 10, -45 }, { 40, 45 }, { 40, -45 } });
    // Returns the index of the node within 1 degree of the point in both coordinates, or -1 when
    // there is none.
    auto nodeAt = [&](double longitude, double latitude) {
        for (int i = 0; i < w.h.m_world->m_nodes.Size(); ++i) {
            Node *node = w.h.m_world->m_nodes.GetData(i);
            if (std::abs(node->m_longitude.DoubleValue() - longitude) < 1 &&
                std::abs(node->m_latitude.DoubleValue() - latitude) < 1) {
                return i;
            }
        }
        return -1;
    };
    // The same fleet and ship are reused across every row, so anything left over from one check
    // would reach the next.
    Fleet *fleet = w.AddFleet(0, 10.5, 0.5, { TypeBattleShip });

    struct Case
    {
        double fleetLongitude;        // the one ship's place; the fleet's latitude is 0.5
        double targetLongitude;       // the target lies beyond the wall at latitude 0.5
        double targetNodeLongitude;   // the target node, a corner
        double targetNodeLatitude;
        double wantedLongitude;       // the corner the ship is sent to
        double wantedLatitude;
    };
    const Case cases[] = {
        { 10.5, 40.5, 40, 45, 10, 45 },
        { 10.5, 40.5, 40, -45, 10, -45 },   // same spot, another target node
        { 10.5, 40.5, 40, 45, 10, 45 },
        { 40.5, 10.5, 10, 45, 40, 45 },     // another spot
        { 40.5, 10.5, 10, -45, 40, -45 },
    };
    for (const Case &c : cases) {
        TestShip *ship = w.Member(fleet, 0);
        ship->SetPosition(Fixed(c.fleetLongitude), Fixed(0.5));
        // The ship's waypoint from the previous row is cleared before the new question.
        ship->ClearWaypoint();
        fleet->m_targetLongitude = Fixed(c.targetLongitude);
        fleet->m_targetLatitude = Fixed(0.5);
        fleet->m_targetNodeId = nodeAt(c.targetNodeLongitude, c.targetNodeLatitude);
        ASSERT_NE(fleet->m_targetNodeId, -1);
        // The path check timer is zeroed before each Update, and each row then expects the ship's
        // target to be set to a corner node.
        fleet->m_pathCheckTimer = Fixed(0);

        fleet->Update();

        const int wanted = nodeAt(c.wantedLongitude, c.wantedLatitude);
        ASSERT_NE(wanted, -1);
        const Node *corner = w.h.m_world->m_nodes.GetData(wanted);
        // The ship is expected to head for the corner on its own side of the wall, on the same
        // northern or southern side as the target node.
        EXPECT_EQ(ship->m_targetLongitude, corner->m_longitude)
            << c.fleetLongitude << " towards node " << c.targetNodeLongitude << "," << c.targetNodeLatitude;
        EXPECT_EQ(ship->m_targetLatitude, corner->m_latitude)
            << c.fleetLongitude << " towards node " << c.targetNodeLongitude << "," << c.targetNodeLatitude;
    }
}
