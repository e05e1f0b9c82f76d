/*
 * Tests the nuke: its defaults when created, the shape and end of its flights (bowing side, date
 * line, poles, recovery from far off its path), detonation at its own launch point, cease-fire
 * disarming, the disarm timer and its message, the count of nukes aimed at one point, and target
 * finding. Fly launches from a radar station, records the nuke's position after each tick it
 * survives, then reads the detonation from the explosions left behind. Bow and Distance measure
 * those tracks in flat degrees. Each case builds its own StrikeWorld; only the sync random stream
 * is shared, so the tests that draw from it seed it first.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "world/explosion.h"
#include "world/nuke.h"
#include "world/silo.h"
#include "world/world_message.h"
#include "world_units.h"
#include "strike_world.h"

namespace {

// Position in degrees, longitude first; nothing here wraps it at the date line.
struct Point
{
    double longitude, latitude;
};

// What Fly gathers from one launch.
struct Flight
{
    std::vector<Point> track;      // the nuke after each tick it survived
    // Set only when an explosion of intensity 99 or more remains after the flight; blast then
    // holds the last such explosion in slot order.
    bool detonated = false;
    Point blast = { 0, 0 };
};

// Launches a nuke of team 0 from a radar station at the first point and
// ticks the world until it has gone (at most maxTicks).
Flight Fly(StrikeWorld &w, Point from, Point to, int maxTicks = 2000)
{
    // The launcher belongs to team 0 and is placed at the launch point, so the nuke starts there.
    WorldObject *launcher = w.AddStructure(TypeRadarStation, 0, from.longitude, from.latitude);
    // The nuke is kept by id and looked up again each tick, because it leaves the world when it
    // detonates.
    int nukeId = w.world().LaunchNuke(0, launcher->m_objectId, Fixed(to.longitude), Fixed(to.latitude));
    Flight flight;
    for (int tick = 0; tick < maxTicks; ++tick) {
        w.Tick();
        WorldObject *nuke = w.world().GetWorldObject(nukeId);
        // Once the nuke is gone the flight is over, so the track never includes the detonation
        // point itself.
        if (!nuke) break;
        flight.track.push_back({ nuke->m_longitude.DoubleValue(), nuke->m_latitude.DoubleValue() });
    }
    // Empty slots are skipped with ValidIndex, since slots can be unused between valid ones.
    for (int slot = 0; slot < w.world().m_explosions.Size(); ++slot) {
        if (!w.world().m_explosions.ValidIndex(slot)) continue;
        Explosion *explosion = static_cast<Explosion *>(w.world().m_explosions.GetData(slot));
        // Only explosions of intensity 99 or more count as the detonation.
        if (explosion->m_intensity < Fixed(99)) continue;
        flight.detonated = true;
        flight.blast = { explosion->m_longitude.DoubleValue(), explosion->m_latitude.DoubleValue() };
    }
    return flight;
}

// Straight distance in degrees, with no wrap at the date line; callers compare points that lie on
// the same side of it.
double Distance(Point a, Point b)
{
    return std::hypot(a.longitude - b.longitude, a.latitude - b.latitude);
}

// The farthest the path strays from the straight line, signed: positive on
// the left of the direction of flight.
double Bow(const Flight &flight, Point from, Point to)
{
    // from and to must differ, since length divides the side distance below.
    double dx = to.longitude - from.longitude, dy = to.latitude - from.latitude;
    double length = std::hypot(dx, dy);
    double most = 0;
    for (const Point &p : flight.track) {
        // Cross product of the flight direction with the offset from the start, over the length.
        // For example, from (0, 10) to (40, 10) gives dx 40, dy 0, length 40; the point (20, 13)
        // gives (40 * 3 - 0) / 40 = 3, three degrees to the left (north) of an eastward flight.
        double side = (dx * (p.latitude - from.latitude) - dy * (p.longitude - from.longitude)) / length;
        // Keeps the value with the largest magnitude and its sign; an empty track leaves 0.
        if (std::fabs(side) > std::fabs(most)) most = side;
    }
    return most;
}

}  // namespace

TEST(Nuke, ANewNukeIsAFastUnlimitedFlyerThatTakesNoOrders)
{
    StrikeWorld w;
    // Created outside the world and owned by the unique_ptr, so it is freed at the end of the
    // test.
    std::unique_ptr<WorldObject> object(WorldObject::CreateObject(TypeNuke));
    Nuke *nuke = dynamic_cast<Nuke *>(object.get());
    ASSERT_NE(nuke, nullptr);
    EXPECT_EQ(nuke->m_speed, Fixed::Hundredths(20));
    EXPECT_EQ(nuke->m_movementType, MovementTypeAir);
    EXPECT_EQ(nuke->m_maxHistorySize, -1);
    ASSERT_EQ(nuke->m_states.Size(), 2);
    EXPECT_FALSE(nuke->IsActionable());
    EXPECT_EQ(nuke->IsValidMovementTarget(Fixed(10), Fixed(10)), TargetNone);

    // After LockTarget, a second SetWaypoint must leave the first target in place.
    Fixed longitude(30), latitude(10);
    nuke->SetWaypoint(longitude, latitude);
    nuke->LockTarget();
    Fixed elsewhere(-50), south(-20);
    nuke->SetWaypoint(elsewhere, south);
    EXPECT_EQ(nuke->m_targetLongitude, Fixed(30));
    // The expected total is the straight distance from (0, 0) to the first waypoint (30, 10),
    // sqrt(1000), about 31.62, so the later waypoint changed nothing.
    EXPECT_EQ(nuke->m_totalDistance, Fixed::Sqrt(Fixed(30 * 30 + 10 * 10)));
}

TEST(Nuke, PathsBowToTheLeftOfTheFlightEastwardAndToTheRightWestward)
{
    // side is +1 where the bow must lie left of the flight, -1 where it must lie right.
    struct Case { const char *what; Point from, to; int side; };
    // Left of a northward flight is west and left of a southward one is east: from (0, 10) to (0,
    // 50) gives dx 0, dy 40, so a point at longitude -3 has side (0 - 40 * -3) / 40 = +3.
    const Case cases[] = {
        { "east", { 0, 10 }, { 40, 10 }, +1 },
        { "west", { 0, 10 }, { -40, 10 }, -1 },
        { "due north counts as east", { 0, 10 }, { 0, 50 }, +1 },
        { "due south counts as east", { 0, 50 }, { 0, 10 }, +1 },
    };
    std::vector<double> bows;
    for (const Case &c : cases) {
        StrikeWorld w;
        Flight flight = Fly(w, c.from, c.to);
        ASSERT_TRUE(flight.detonated) << c.what;
        // The blast must land within 2 degrees of the target.
        EXPECT_LT(Distance(flight.blast, c.to), 2.0) << c.what;
        double bow = Bow(flight, c.from, c.to);
        // The net turn at launch is 60 degrees: the path strays far.
        EXPECT_GT(bow * c.side, 3.0) << c.what << " bows " << bow;
        for (const Point &p : flight.track) {
            ASSERT_TRUE(std::isfinite(p.longitude) && std::isfinite(p.latitude)) << c.what;
        }
        // bows[0] is the eastward case and bows[1] the westward one, compared as mirror images
        // below.
        bows.push_back(bow);
    }
    // East and west are mirror images of each other, as far as the shared
    // sine table turns both ways alike.
    EXPECT_NEAR(bows[0], -bows[1], 0.05 * bows[0]);
}

TEST(Nuke, CrossesTheDateLineAndLandsOnTheFarSide)
{
    StrikeWorld w;
    // From 170 to -170 the short way is 20 degrees east across 180, not 340 degrees west.
    Flight flight = Fly(w, { 170, 10 }, { -170, 10 });
    ASSERT_TRUE(flight.detonated);
    EXPECT_LT(Distance(flight.blast, { -170, 10 }), 2.0);
    bool wentEast = false, wrapped = false;
    for (const Point &p : flight.track) {
        // Every position stays within ±180, so the crossing appears as a jump of sign.
        EXPECT_LE(std::fabs(p.longitude), 180.0);
        if (p.longitude > 175) wentEast = true;
        // wrapped is set only once the track has gone east of 175 and later shows a point west of
        // -175.
        if (wentEast && p.longitude < -175) wrapped = true;
    }
    EXPECT_TRUE(wrapped) << "the nuke went the short way, across the date line";
}

// Launches whose curved path crosses the date line, or that fly near a
// pole: each nuke detonates at its target within its flight time, however
// its path bows, wraps or flattens towards the pole.
TEST(Nuke, NukesNearTheDateLineOrThePolesDetonateAtTheirTargets)
{
    struct Case { const char *what; Point from, to; };
    const Case cases[] = {
        { "north-west, bowing east across the line", { 178, 55 }, { 177, 64.7 } },
        { "north-east, bowing west across the line", { -178, 55 }, { -177, 64.5 } },
        { "due north beside the line", { -179.5, 20.5 }, { -179.5, 70 } },
        { "due south beside the line", { 179.5, 10 }, { 179.5, -30 } },
        { "south-east across the line", { 175, -20 }, { -172, -40 } },
        { "west across the line in the far north", { -170, 78 }, { 172, 80 } },
        { "east across the line in the far south", { 172, -78 }, { -170, -82 } },
        { "along the north pole", { -30, 86 }, { 30, 86 } },
        { "along the south pole", { 30, -86 }, { -30, -86 } },
        { "at a point beyond the pole", { 10, 80 }, { 12, 95 } },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        // Longitude difference taken the short way round: from 175 to -172 the raw -347 becomes
        // 13.
        double east = c.to.longitude - c.from.longitude;
        if (east > 180) east -= 360;
        if (east < -180) east += 360;
        // Flat distance in degrees, used only to bound the flight time.
        const double distance = std::hypot(east, c.to.latitude - c.from.latitude);
        // At 0.1 degrees a second at least, on a path no longer than twice
        // the straight line: ticks of a second each.
        const int flightTime = static_cast<int>(2 * distance / 0.1) + 10;
        StrikeWorld w;
        // For "due south beside the line", 40 degrees gives 2 * 40 / 0.1 + 10 = 810 ticks at most.
        Flight flight = Fly(w, c.from, c.to, flightTime);
        // Position for the failure message; the launch point if the nuke vanished on its first
        // tick.
        const Point last = flight.track.empty() ? c.from : flight.track.back();
        ASSERT_TRUE(flight.detonated) << "still flying after " << flightTime << " s at " << last.longitude << ", "
                                      << last.latitude;
        double missEast = std::fabs(flight.blast.longitude - c.to.longitude);
        // The miss is measured the short way too: a blast at 179.8 against a target at -179.9
        // gives 359.7, taken as 0.3.
        if (missEast > 180) missEast = 360 - missEast;
        EXPECT_LT(std::hypot(missEast, flight.blast.latitude - c.to.latitude), 2.0);
        for (const Point &p : flight.track) {
            // Checked on each recorded point, including the case whose target lies beyond latitude
            // 90.
            ASSERT_LE(std::fabs(p.longitude), 180.0);
            // Inside the map, short of its top and bottom rows.
            ASSERT_LT(std::fabs(p.latitude), 100.0);
        }
    }
}

// A nuke far from its short flight (set down by hand near the map's top
// edge, as a bowed path across the date line once sent nukes astray) flies
// back at no more than its full speed, inside the map, and detonates at its
// target.
TEST(Nuke, ANukeFarFromItsPathKeepsItsSpeedAndTheMapAndStillArrives)
{
    StrikeWorld w;
    // A short flight near the top of the map: from (39, 89) to (40, 90).
    WorldObject *launcher = w.AddStructure(TypeRadarStation, 0, 39, 89);
    int nukeId = w.world().LaunchNuke(0, launcher->m_objectId, Fixed(40), Fixed(90));
    WorldObject *nuke = w.world().GetWorldObject(nukeId);
    ASSERT_NE(nuke, nullptr);
    // Moved by hand far from that flight, close to the map's top edge.
    nuke->SetPosition(Fixed(0), Fixed(99.5));
    // Read before the first tick, so it is the speed set at launch.
    const double fullSpeed = static_cast<MovingObject *>(nuke)->m_speed.DoubleValue();

    bool gone = false;
    // Stops when the nuke is gone or after 2000 ticks.
    for (int tick = 0; tick < 2000 && !gone; ++tick) {
        w.Tick();
        // Looked up again each tick, since the nuke may have detonated.
        nuke = w.world().GetWorldObject(nukeId);
        gone = nuke == nullptr;
        if (gone) continue;
        const MovingObject *moving = static_cast<MovingObject *>(nuke);
        // Speed taken from the squared velocity; 1e-6 allows for rounding when converting to
        // double.
        ASSERT_LE(std::sqrt(moving->m_vel.MagSquared().DoubleValue()), fullSpeed + 1e-6) << tick;
        ASSERT_LT(nuke->m_latitude.DoubleValue(), 100.0) << tick;
    }
    ASSERT_TRUE(gone) << "still flying";
    // Exactly one explosion, so slot 0 holds it.
    ASSERT_EQ(w.world().m_explosions.NumUsed(), 1);
    Explosion *explosion = static_cast<Explosion *>(w.world().m_explosions.GetData(0));
    EXPECT_LT(Distance({ explosion->m_longitude.DoubleValue(), explosion->m_latitude.DoubleValue() }, { 40, 90 }),
              2.0);
}

TEST(Nuke, ANukeAimedAtItsLaunchPointDetonatesAtOnce)
{
    StrikeWorld w;
    WorldObject *launcher = w.AddStructure(TypeRadarStation, 1, 20, 30);
    int nukeId = w.world().LaunchNuke(1, launcher->m_objectId, Fixed(20), Fixed(30));
    Nuke *nuke = static_cast<Nuke *>(w.world().GetWorldObject(nukeId));
    ASSERT_NE(nuke, nullptr);
    // Launch point and target coincide, so the whole flight is zero long.
    EXPECT_EQ(nuke->m_totalDistance, Fixed(0));

    // One tick is enough to detonate.
    w.Tick();
    EXPECT_EQ(w.world().GetWorldObject(nukeId), nullptr);
    ASSERT_EQ(w.world().m_explosions.NumUsed(), 1);
    Explosion *explosion = static_cast<Explosion *>(w.world().m_explosions.GetData(0));
    EXPECT_EQ(explosion->m_longitude, Fixed(20));
    EXPECT_EQ(explosion->m_latitude, Fixed(30));
    // The explosion belongs to the launching team.
    EXPECT_EQ(explosion->m_teamId, 1);
    // The launcher stands at the blast point and loses all its life.
    EXPECT_EQ(launcher->m_life, 0) << "the blast hit the launcher";
    // The only sound event is the detonation, keyed by the nuke's id.
    ASSERT_EQ(w.h.m_sound.m_objectEvents.size(), 1u);
    EXPECT_EQ(w.h.m_sound.m_objectEvents[0], std::make_pair(nukeId, std::string("Detonate")));
}

TEST(Nuke, ACeaseFireDisarmsOnlyANukeAimedAtThatTeamsLand)
{
    // ceaseFireWith is the team the cease-fire is made with; disarmed says whether the nuke must
    // disarm.
    struct Case { const char *what; Point from, to; int ceaseFireWith; bool disarmed; };
    const Case cases[] = {
        { "aimed at the team's land", { -20, 10 }, { 20, 10 }, 1, true },
        { "aimed at its sea", { -20, 10 }, { 45, 10 }, 1, false },
        { "another team's cease fire", { -20, 10 }, { 20, 10 }, 2, false },
        { "land beyond the date line", { 170, 10 }, { -170, 10 }, 1, true },
    };
    for (const Case &c : cases) {
        StrikeWorld w;
        // Team 1's land: two blocks either side of the Pacific and Africa.
        w.h.m_map.m_territory = [](int teamId, double longitude, double latitude, bool sea) {
            bool block = (longitude >= 10 && longitude <= 30) || (longitude >= -175 && longitude <= -165);
            bool inside = block && latitude >= 0 && latitude <= 20;
            return teamId == 1 && inside != sea;
        };
        WorldObject *launcher = w.AddStructure(TypeRadarStation, 0, c.from.longitude, c.from.latitude);
        int nukeId = w.world().LaunchNuke(0, launcher->m_objectId, Fixed(c.to.longitude), Fixed(c.to.latitude));
        WorldObject *nuke = w.world().GetWorldObject(nukeId);
        // Applied right after launch, before any tick.
        nuke->Ceasefire(c.ceaseFireWith);
        // A disarmed nuke goes to NukeStateDisarm with a timer of 100; any other stays in
        // NukeStateOnTarget with its timer at 0.
        EXPECT_EQ(nuke->m_currentState, c.disarmed ? NukeStateDisarm : NukeStateOnTarget) << c.what;
        EXPECT_EQ(nuke->m_stateTimer, c.disarmed ? Fixed(100) : Fixed(0)) << c.what;
    }
}

TEST(Nuke, ADisarmedNukeVanishesAfterAHundredSecondsAndOnlyItsOwnerIsTold)
{
    struct Case { int owner; size_t ownerMessages; };
    // Owner 0 must get one disarm message and owner 1 none.
    const Case cases[] = { { 0, 1 }, { 1, 0 } };
    for (const Case &c : cases) {
        StrikeWorld w;
        WorldObject *launcher = w.AddStructure(TypeRadarStation, c.owner, -60, 0);
        int nukeId = w.world().LaunchNuke(c.owner, launcher->m_objectId, Fixed(20), Fixed(0));
        // Disarmed directly, then the messages are cleared so only those sent during the ticks are
        // counted.
        w.world().GetWorldObject(nukeId)->SetState(NukeStateDisarm);
        w.world().m_messages.EmptyAndDelete();

        // Still present after 95 ticks.
        w.Tick(95);
        ASSERT_NE(w.world().GetWorldObject(nukeId), nullptr) << c.owner;
        // Gone after 105 ticks in all, without leaving an explosion.
        w.Tick(10);
        EXPECT_EQ(w.world().GetWorldObject(nukeId), nullptr) << c.owner;
        EXPECT_EQ(w.world().m_explosions.NumUsed(), 0) << c.owner;

        size_t disarmMessages = 0;
        // Each disarm message must carry the text "NUKE DISARMED".
        for (int i = 0; i < w.world().m_messages.Size(); ++i) {
            WorldMessage *message = w.world().m_messages.GetData(i);
            if (message->m_messageType == MessageTypeNukeDisarmed) {
                EXPECT_STREQ(message->m_message, "NUKE DISARMED");
                ++disarmMessages;
            }
        }
        EXPECT_EQ(disarmMessages, c.ownerMessages) << c.owner;
    }
}

TEST(Nuke, CountsTheTeamsNukesAndQueuedLaunchesAtExactlyThatPoint)
{
    StrikeWorld w;
    // Both radars and silos below are placed after this step.
    w.ReachKorvexOne();
    WorldObject *radar = w.AddStructure(TypeRadarStation, 0, -40, 0);
    // In flight, one of them by way of the date line (its waypoint lies
    // beyond 180).
    w.world().LaunchNuke(0, radar->m_objectId, Fixed(30), Fixed(10));
    // The second radar launches from 170 to -170, so its waypoint lies beyond 180.
    WorldObject *farRadar = w.AddStructure(TypeRadarStation, 0, 170, 10);
    w.world().LaunchNuke(0, farRadar->m_objectId, Fixed(-170), Fixed(10));
    // Another team's nuke at the same point is not counted.
    w.world().LaunchNuke(1, radar->m_objectId, Fixed(30), Fixed(10));

    // Queues an order that names only a point; no target object is set.
    auto queue = [](WorldObject *object, double longitude, double latitude) {
        ActionOrder *order = new ActionOrder();
        order->m_longitude = Fixed(longitude);
        order->m_latitude = Fixed(latitude);
        object->m_actionQueue.PutDataAtEnd(order);
    };
    // In SiloStateNuke this silo's queued orders count: two at (30, 10) and one at (30, 11).
    WorldObject *launching = w.AddStructure(TypeSilo, 0, -30, 0);
    launching->SetState(SiloStateNuke);
    queue(launching, 30, 10);
    queue(launching, 30, 10);
    queue(launching, 30, 11);
    // This silo keeps its first state, so its queued order at (30, 10) is not counted.
    WorldObject *defending = w.AddStructure(TypeSilo, 0, -30, 5);
    queue(defending, 30, 10);
    // Submarines count in their launch state (2) only.
    TestShip *launchingSub = w.Add(new TestShip(0, TypeSub), 0, -35, -10);
    // State 2 is the launch state, so this submarine's order counts.
    launchingSub->m_currentState = 2;
    queue(launchingSub, 30, 10);
    // Left in its first state, so its order does not count.
    TestShip *sonarSub = w.Add(new TestShip(0, TypeSub), 0, -35, -12);
    queue(sonarSub, 30, 10);

    struct Case { int team; double longitude, latitude; int count; };
    const Case cases[] = {
        { 0, 30, 10, 4 },          // one in flight, two at the silo, one at the sub
        { 0, -170, 10, 1 },
        { 0, 30, 11, 1 },
        { 0, 30, 10.5, 0 },
        { 1, 30, 10, 1 },
        { 2, 30, 10, 0 },
    };
    // Counts match the exact point only: (30, 10.5) gets none, and each team counts only its own
    // nukes and orders.
    for (const Case &c : cases) {
        EXPECT_EQ(Nuke::CountTargettedNukes(c.team, Fixed(c.longitude), Fixed(c.latitude)), c.count)
            << "team " << c.team << " at " << c.longitude << ", " << c.latitude;
    }
}

TEST(Nuke, FindTargetPrefersKnownStructuresNotYetCoveredThenTheFullestEnemyCity)
{
    // aimed is how many queued launches point at the structure; seen is whether team 0 has seen
    // it.
    struct Structure { int type; double longitude; int aimed; bool seen; };
    struct City_ { int population; int team; double longitude; int aimed; };
    struct Case
    {
        const char *what;
        std::vector<Structure> structures;
        std::vector<City_> cities;
        // range 0 stands for unlimited.
        double range;                  // 0: unlimited
        std::vector<double> choices;   // longitudes that may be chosen; empty: nothing
        bool draws;                    // a structure is chosen, by one draw
    };
    // Radar stations with two nukes aimed and other structures with four are passed over, and
    // unseen ones never qualify. For cities, 1,200,000 people with one aimed lose to 700,000 with
    // none, 1,600,000 with one aimed tie 800,000 with none, team 0's own city is never picked, and
    // none is picked where the expectations leave none above half a million.
    const Case cases[] = {
        { "a radar station takes two nukes",
          { { TypeRadarStation, 10, 2, true }, { TypeRadarStation, 12, 1, true } }, {}, 0, { 12 }, true },
        { "any other structure four",
          { { TypeSilo, 10, 4, true }, { TypeSilo, 12, 3, true }, { TypeSilo, 14, 0, false } }, {}, 0,
          { 12 }, true },
        { "every candidate may be drawn",
          { { TypeSilo, 10, 0, true }, { TypeRadarStation, 12, 0, true } }, {}, 0, { 10, 12 }, true },
        { "structures out of range",
          { { TypeSilo, 10, 0, true } }, { { 600000, 1, 4, 0 } }, 5, { 4 }, false },
        { "the city with most people left",
          {}, { { 1200000, 1, 20, 1 }, { 700000, 1, 22, 0 }, { 9000000, 0, 24, 0 } }, 0, { 22 }, false },
        { "a tie keeps the earlier city",
          {}, { { 800000, 1, 20, 0 }, { 1600000, 1, 22, 1 } }, 0, { 20 }, false },
        { "nobody above half a million",
          { { TypeSilo, 10, 4, true } }, { { 500000, 1, 20, 0 }, { 2000000, 1, 22, 2 } }, 0, {}, false },
        { "a city without a team is fair game",
          {}, { { 600000, -1, 20, 0 } }, 0, { 20 }, false },
    };
    for (const Case &c : cases) {
        StrikeWorld w;
        w.ReachKorvexOne();
        // The launcher: a silo of team 0 at (0, 0). Aimed nukes are queued
        // launches of a second silo of team 0.
        WorldObject *launcher = w.AddStructure(TypeSilo, 0, 0, 0);
        // Only this silo's queued launches count as aimed nukes, since it is in SiloStateNuke.
        WorldObject *aiming = w.AddStructure(TypeSilo, 0, 0, -30);
        aiming->SetState(SiloStateNuke);
        // Queues count orders at (longitude, 1), the latitude at which every target below stands.
        auto aim = [&](double longitude, int count) {
            for (int i = 0; i < count; ++i) {
                ActionOrder *order = new ActionOrder();
                order->m_longitude = Fixed(longitude);
                order->m_latitude = Fixed(1);
                aiming->m_actionQueue.PutDataAtEnd(order);
            }
        };
        for (const Structure &s : c.structures) {
            WorldObject *object = w.AddStructure(s.type, 1, s.longitude, 1);
            // Only team 0's view is set, as team 0 is the one searching.
            object->m_seen[0] = s.seen;
            aim(s.longitude, s.aimed);
        }
        for (const City_ &city : c.cities) {
            w.AddCity("TOWN", city.population, city.team, city.longitude, 1);
            aim(city.longitude, city.aimed);
        }

        // With range 5 from the launcher at (0, 0), the silo at 10 is out of reach and the city at
        // 4 is in.
        Fixed range = c.range == 0 ? UnlimitedActionRange() : Fixed(c.range);
        Fixed longitude(0), latitude(0);
        // Outputs start at values FindTarget would never choose, so unchanged outputs show that
        // nothing was chosen.
        int objectId = -7;
        SyncRandomSeed(5);
        Nuke::FindTarget(0, 1, launcher->m_objectId, range, longitude, latitude, objectId);
        // Reseeding and drawing once when structures qualify must reach the same stream position,
        // so FindTarget draws exactly once then, and never otherwise.
        uint64_t after = SyncStreamPosition();
        SyncRandomSeed(5);
        if (c.draws) SyncRandom();
        EXPECT_EQ(SyncStreamPosition(), after) << c.what << ": one draw when structures qualify, else none";

        // With no choice expected, all three outputs must be left as they were.
        if (c.choices.empty()) {
            EXPECT_EQ(longitude, Fixed(0)) << c.what;
            EXPECT_EQ(latitude, Fixed(0)) << c.what;
            EXPECT_EQ(objectId, -7) << c.what;
            continue;
        }
        bool allowed = false;
        for (double choice : c.choices) allowed = allowed || longitude == Fixed(choice);
        EXPECT_TRUE(allowed) << c.what << ": chose " << longitude.DoubleValue();
        EXPECT_EQ(latitude, Fixed(1)) << c.what;
        // A city is returned by its point, with objectId -1.
        if (!c.draws) {
            EXPECT_EQ(objectId, -1) << c.what << ": cities are chosen by their point";
            continue;
        }
        // A structure is returned by id too, and that object stands at the chosen longitude.
        WorldObject *chosen = w.world().GetWorldObject(objectId);
        ASSERT_NE(chosen, nullptr) << c.what;
        EXPECT_EQ(chosen->m_longitude, longitude) << c.what;
    }
}

// Every candidate may be drawn, with the shared stream, in slot order
// across types: a search that gathered the structures type by type would
// hand the same draw another structure.
TEST(Nuke, FindTargetDrawsEveryCandidateWithTheSharedStreamInSlotOrder)
{
    // The second case mixes types so that slot order differs from an order grouped by type.
    const std::vector<std::vector<int>> cases = {
        { TypeRadarStation, TypeRadarStation, TypeRadarStation },
        { TypeAirBase, TypeRadarStation, TypeSilo, TypeRadarStation, TypeAirBase, TypeSilo },
    };
    for (const std::vector<int> &types : cases) {
        StrikeWorld w;
        WorldObject *launcher = w.AddStructure(TypeSilo, 0, 0, 0);
        const uint32_t count = static_cast<uint32_t>(types.size());
        for (uint32_t i = 0; i < count; ++i) {
            // Structures stand at longitudes 10, 11, ... in the order they are added, all seen by
            // team 0.
            w.AddStructure(types[i], 1, 10 + static_cast<int>(i), 1)->m_seen[0] = true;
        }
        for (int seed = 0; seed < 12; ++seed) {
            SyncRandomSeed(static_cast<uint32_t>(seed));
            // One draw is taken to learn its value, then the seed is reset so FindTarget gets the
            // same draw.
            uint32_t draw = SyncRandom();
            SyncRandomSeed(static_cast<uint32_t>(seed));
            Fixed longitude(0), latitude(0);
            Nuke::FindTarget(0, 1, launcher->m_objectId, UnlimitedActionRange(), longitude, latitude);
            // If the draw were 23 with six structures, 23 % 6 = 5 would pick longitude 15, the
            // sixth one added.
            EXPECT_EQ(longitude, Fixed(10 + static_cast<int>(draw % count))) << count << " structures, seed " << seed;
        }
    }
}
