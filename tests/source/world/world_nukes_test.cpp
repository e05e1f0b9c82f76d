/*
 * Exercises the World's nuke launches, explosions and nearest-object searches through a
 * StrikeWorld harness that places units, structures and cities and records what the world shows.
 * Tests build fresh worlds, call one World method and then read back the world's own state
 * (objects, messages, strike positions, team flags) alongside the harness's recorded map icons,
 * interface messages, sound events and app status calls. Most expectations sit in tables of cases
 * so one loop checks each variation, with the case name streamed into every failure. The helpers
 * below filter world messages by type and count the large interface messages that mark a team's
 * first launch.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "world/explosion.h"
#include "world/fleet.h"
#include "world/nuke.h"
#include "world/radar_station.h"
#include "world/silo.h"
#include "world/world_message.h"
#include "world_units.h"
#include "strike_world.h"

namespace {

// Returns the world's messages of one type in the order of the world's list; the pointers stay
// owned by the world, the vector only borrows them.
std::vector<WorldMessage *> MessagesOfType(World &world, int type)
{
    std::vector<WorldMessage *> found;
    for (int i = 0; i < world.m_messages.Size(); ++i) {
        WorldMessage *message = world.m_messages.GetData(i);
        if (message->m_messageType == type) found.push_back(message);
    }
    return found;
}

// Large interface messages are the headline announcements, so this counts how many "fired first"
// banners were shown.
int CountLargeMessages(const RecordingInterface &interface)
{
    int count = 0;
    for (const ShownMessage &message : interface.m_messages) count += message.large ? 1 : 0;
    return count;
}

}  // namespace

// --- launches ----------------------------------------------------------------------

TEST(WorldLaunch, NearbyEnemyLaunchesShareOneMessageAndTheFirstIsAnnouncedOnce)
{
    // a and b stand five degrees apart and share one launch message; c, thirty degrees from a,
    // gets a message of its own.
    StrikeWorld w;
    WorldObject *a = w.AddStructure(TypeSilo, 1, 40, 50);
    WorldObject *b = w.AddStructure(TypeSilo, 1, 45, 50);
    WorldObject *c = w.AddStructure(TypeSilo, 1, 70, 50);

    w.world().LaunchNuke(1, a->m_objectId, Fixed(0), Fixed(50));
    w.world().LaunchNuke(1, b->m_objectId, Fixed(0), Fixed(50));
    // After two launches the second was folded into the first message, which turned plural and
    // doubled its timer from 3 to 6.
    std::vector<WorldMessage *> launches = MessagesOfType(w.world(), MessageTypeNukeLaunch);
    ASSERT_EQ(launches.size(), 1u);
    EXPECT_STREQ(launches[0]->m_message, "LAUNCHES DETECTED");
    EXPECT_EQ(launches[0]->m_timer, Fixed(6));
    EXPECT_TRUE(launches[0]->m_renderFull);
    // The merged message keeps the first launcher's position rather than moving to the second.
    EXPECT_EQ(launches[0]->m_longitude, Fixed(40));

    // A third launch far enough away starts a fresh message with the single-launch text and timer.
    w.world().LaunchNuke(1, c->m_objectId, Fixed(0), Fixed(50));
    launches = MessagesOfType(w.world(), MessageTypeNukeLaunch);
    ASSERT_EQ(launches.size(), 2u);
    EXPECT_STREQ(launches[1]->m_message, "LAUNCH DETECTED");
    EXPECT_EQ(launches[1]->m_timer, Fixed(3));
    EXPECT_EQ(launches[1]->m_teamId, 1);

    // A pointer for each new message, none for the merged launch.
    ASSERT_EQ(w.h.m_map.m_icons.size(), 2u);
    // The merged launch from b added no pointer, so the icons are a's and c's in launch order.
    EXPECT_EQ(w.h.m_map.m_icons[0].type, ANIMATED_ICON_NUKE_POINTER);
    EXPECT_EQ(w.h.m_map.m_icons[0].objectId, a->m_objectId);
    EXPECT_EQ(w.h.m_map.m_icons[1].objectId, c->m_objectId);

    // The first launch of the team, announced once.
    ASSERT_EQ(CountLargeMessages(w.h.m_interface), 1);
    for (const ShownMessage &message : w.h.m_interface.m_messages) {
        if (!message.large) continue;
        EXPECT_EQ(message.text, "PLAYER 1 FIRED FIRST");
        EXPECT_EQ(message.teamId, 1);
    }
    // Three launches make one first-launch sound: the announcement is tied to the team's first
    // launch only.
    EXPECT_EQ(w.h.m_sound.m_events, std::vector<std::string>{ "Interface FirstLaunch" });
    // This per-team flag is what keeps later launches of team 1 from being announced again.
    EXPECT_TRUE(w.world().m_firstLaunchDone[1]);
}

TEST(WorldLaunch, WhoHearsOfALaunch)
{
    // messages is the expected count of both launch messages and map pointers; firstLaunch counts
    // large banners; statusCalls counts app status calls; computerEvent says whether team 2
    // receives an AI event.
    struct Case
    {
        const char *what;
        int launcherTeam;
        bool bomber;
        bool dockAttention;
        int messages;
        int firstLaunch;
        int statusCalls;
        bool computerEvent;
    };
    // Team 0 is the local team and team 2 the computer team: only enemy silo launches raise status
    // calls, and only when the app window wants attention, while a bomber's launch reaches nobody.
    const Case cases[] = {
        { "an enemy silo", 1, false, false, 1, 1, 0, true },
        { "an enemy silo, window hidden", 1, false, true, 1, 1, 2, true },
        { "a silo of the local team", 0, false, true, 0, 0, 0, true },
        { "a bomber keeps its run secret", 1, true, true, 0, 0, 0, false },
        { "the computer team's own launch", 2, false, false, 1, 1, 0, false },
    };
    for (const Case &c : cases) {
        StrikeWorld w;
        w.h.m_app.m_dockAttention = c.dockAttention;
        // The cast gives both branches of the conditional one pointer type, as TestPlane and the
        // structure pointer differ.
        WorldObject *launcher = c.bomber ? static_cast<WorldObject *>(w.Add(new TestPlane(c.launcherTeam, TypeBomber), c.launcherTeam, 30, 40))
                                         : w.AddStructure(TypeSilo, c.launcherTeam, 30, 40);
        int nukeId = w.world().LaunchNuke(c.launcherTeam, launcher->m_objectId, Fixed(0), Fixed(40));

        WorldObject *nuke = w.world().GetWorldObject(nukeId);
        ASSERT_NE(nuke, nullptr) << c.what;
        EXPECT_EQ(nuke->m_type, TypeNuke) << c.what;
        EXPECT_EQ(nuke->m_teamId, c.launcherTeam) << c.what;
        // The nuke starts at its launcher's longitude 30, not at the target longitude 0, and is
        // locked onto its target from the outset.
        EXPECT_EQ(nuke->m_longitude, Fixed(30)) << c.what;
        EXPECT_TRUE(static_cast<Nuke *>(nuke)->m_targetLocked) << c.what;

        EXPECT_EQ(static_cast<int>(MessagesOfType(w.world(), MessageTypeNukeLaunch).size()), c.messages) << c.what;
        EXPECT_EQ(static_cast<int>(w.h.m_map.m_icons.size()), c.messages) << c.what;
        EXPECT_EQ(CountLargeMessages(w.h.m_interface), c.firstLaunch) << c.what;
        EXPECT_EQ(static_cast<int>(w.h.m_app.m_statusCalls.size()), c.statusCalls) << c.what;
        if (c.statusCalls) {
            EXPECT_EQ(w.h.m_app.m_statusCalls[0], "icon:StatusIconNuke") << c.what;
            EXPECT_EQ(w.h.m_app.m_statusCalls[1], "caption:Launches") << c.what;
        }

        Team *computer = w.team(2);
        // Every silo launch, whatever its team, gives team 2 exactly one event naming the
        // launcher; the bomber and team 2's own launch give none.
        ASSERT_EQ(computer->m_aiEvents.Size(), c.computerEvent ? 1 : 0) << c.what;
        if (c.computerEvent) {
            AIEvent *event = computer->m_aiEvents.GetData(0);
            EXPECT_EQ(event->m_type, 3) << c.what;
            EXPECT_EQ(event->m_objectId, launcher->m_objectId) << c.what;
            EXPECT_EQ(event->m_teamId, c.launcherTeam) << c.what;
            // A launcher outside any fleet is reported with fleet id -1.
            EXPECT_EQ(event->m_fleetId, -1) << c.what;
        }
    }
}

TEST(WorldLaunch, ALaunchFromAShipIsAnnouncedAtItsFleet)
{
    // longitude is where the launch message is expected: the fleet's 32 when the ship's fleet
    // exists, else the ship's own 30.
    struct Case { const char *what; int fleetId; double longitude; };
    const Case cases[] = {
        { "in a fleet", 0, 32 },
        { "its fleet is gone", 3, 30 },
        { "in no fleet", -1, 30 },
    };
    for (const Case &c : cases) {
        StrikeWorld w;
        w.team(1)->CreateFleet();
        Fleet *fleet = w.team(1)->GetFleet(0);
        TestShip *sub = w.Add(new TestShip(1, TypeSub), 1, 30, 40);
        TestShip *other = w.Add(new TestShip(1), 1, 34, 42);
        // Fleet 0 is the one just created, fleet 3 was never created, and -1 means no fleet, so
        // only the first case finds a fleet to report at.
        sub->m_fleetId = c.fleetId;
        fleet->m_fleetMembers.PutDataAtEnd(sub->m_objectId);
        fleet->m_fleetMembers.PutDataAtEnd(other->m_objectId);
        // The launch has to read past a member id that matches no object.
        fleet->m_fleetMembers.PutDataAtEnd(4711);     // sunk long ago
        fleet->m_longitude = Fixed(32);                // where the fleet's last tick put it
        fleet->m_latitude = Fixed(41);

        int nukeId = w.world().LaunchNuke(1, sub->m_objectId, Fixed(0), Fixed(40));
        std::vector<WorldMessage *> launches = MessagesOfType(w.world(), MessageTypeNukeLaunch);
        ASSERT_EQ(launches.size(), 1u) << c.what;
        EXPECT_EQ(launches[0]->m_longitude, Fixed(c.longitude)) << c.what;
        // The nuke itself and the map's pointer start at the ship.
        EXPECT_EQ(w.world().GetWorldObject(nukeId)->m_longitude, Fixed(30)) << c.what;
        ASSERT_EQ(w.h.m_map.m_icons.size(), 1u) << c.what;
        // Unlike the message, the map pointer follows the ship's 30 and ignores the fleet's
        // position.
        EXPECT_EQ(w.h.m_map.m_icons[0].longitude, 30.0) << c.what;
    }
}

// An unknown launcher id makes LaunchNuke return -1 and leaves objects and messages empty.
TEST(WorldLaunch, AMissingLauncherLaunchesNothing)
{
    StrikeWorld w;
    EXPECT_EQ(w.world().LaunchNuke(1, 4711, Fixed(0), Fixed(0)), -1);
    EXPECT_EQ(w.world().m_objects.NumUsed(), 0);
    EXPECT_EQ(w.world().m_messages.Size(), 0);
}

// --- explosions ------------------------------------------------------------------

TEST(WorldExplosion, AHarmlessFlashMakesOnlyTheExplosion)
{
    // The ship, silo and city lie within a tenth of a degree of the blast, yet intensity 10 harms
    // none of them.
    StrikeWorld w;
    TestShip *ship = w.Add(new TestShip(1), 1, 10, 10);
    WorldObject *silo = w.AddStructure(TypeSilo, 1, 10.1, 10);
    City *city = w.AddCity("RIGA", 6000000, 1, 10, 10.1);

    // Arguments are the exploding team, longitude, latitude, intensity and target team; the
    // returned id indexes m_explosions and equals the explosion's own object id.
    int id = w.world().CreateExplosion(0, Fixed(10), Fixed(10), Fixed(10), 1);
    ASSERT_TRUE(w.world().m_explosions.ValidIndex(id));
    Explosion *explosion = static_cast<Explosion *>(w.world().m_explosions.GetData(id));
    EXPECT_EQ(explosion->m_objectId, id);
    EXPECT_EQ(explosion->m_teamId, 0);
    EXPECT_EQ(explosion->m_intensity, Fixed(10));
    EXPECT_EQ(explosion->m_targetTeamId, 1);

    // Ship life 3 and silo life 25 are the untouched starting values, and -1 means never hit.
    EXPECT_EQ(ship->m_life, 3);
    EXPECT_EQ(silo->m_life, 25);
    EXPECT_EQ(silo->m_lastHitByTeamId, -1);
    EXPECT_EQ(city->m_numStrikes, 0);
    EXPECT_EQ(w.world().m_strikePositions.Size(), 0);
}

// At intensity 100, targets up to two degrees away are hit: the plane at exactly 2 goes down, the
// ship at 2.1 does not.
TEST(WorldExplosion, ANukeSinksShipsDownsAircraftAndWoundsStructuresWithinTwoDegrees)
{
    StrikeWorld w;
    TestShip *ship = w.Add(new TestShip(1), 1, 11.9, 10);
    TestPlane *plane = w.Add(new TestPlane(1), 1, 10, 8);
    TestShip *farShip = w.Add(new TestShip(1), 1, 12.1, 10);
    WorldObject *silo = w.AddStructure(TypeSilo, 1, 10, 11);
    WorldObject *radar = w.AddStructure(TypeRadarStation, 1, 9, 10);
    radar->m_life = 15;
    // The exploding team's own radar loses life like the enemy's, 15 down to 5.
    WorldObject *ownRadar = w.AddStructure(TypeRadarStation, 0, 10.5, 10);
    ownRadar->m_life = 15;
    WorldObject *otherNuke = w.AddStructure(TypeNuke, 1, 10, 10);
    struct Placed { const char *what; WorldObject *object; int life; bool hit; };
    const Placed placed[] = {
        { "ship", ship, 0, true },
        { "plane on the radius", plane, 0, true },
        { "ship outside", farShip, 3, false },
        { "silo", silo, 15, true },
        { "radar", radar, 5, true },
        { "own side too", ownRadar, 5, true },
        { "nukes are spared", otherNuke, 1, false },
    };

    // Target team -1 names no team, yet every side within range is harmed.
    w.world().CreateExplosion(0, Fixed(10), Fixed(10), Fixed(100), -1);
    for (const Placed &p : placed) {
        EXPECT_EQ(p.object->m_life, p.life) << p.what;
        EXPECT_EQ(p.object->m_lastHitByTeamId, p.hit ? 0 : -1) << p.what;
    }
    // The blast halves the silo's nukes.
    EXPECT_EQ(silo->m_states.GetData(SiloStateNuke)->m_numTimesPermitted, 5);
    EXPECT_EQ(silo->m_nukeSupply, 5);
    ASSERT_EQ(w.world().m_strikePositions.Size(), 1);
    EXPECT_EQ(w.world().m_strikePositions.GetData(0)->x, Fixed(10));
    // Units sunk here are removed by their own next update, announced nowhere.
    EXPECT_EQ(MessagesOfType(w.world(), MessageTypeObjectDestroyed).size(), 0u);
    // The id is read before the tick, since after it the ship is gone from the world.
    int shipId = ship->m_objectId;
    w.Tick();
    EXPECT_EQ(w.world().GetWorldObject(shipId), nullptr);
}

TEST(WorldExplosion, AStructureBroughtToNothingIsAnnounced)
{
    // life is the radar's life before the blast, distance its offset from the centre,
    // victimTeamGone removes team 1 first, and text is the expected destruction message or null
    // when it survives.
    struct Case { const char *what; int life; double distance; bool victimTeamGone; const char *text; };
    // The blast takes 10 life from a radar in range: life 10 reaches 0 and is announced, life 15
    // keeps 5 and stays silent.
    const Case cases[] = {
        { "on the radius", 10, 2.0, false, "PLAYER 0 EXPLOSION DESTROYED PLAYER 1 RADAR STATION" },
        { "a team that has left", 10, 1.0, true, "PLAYER 0 EXPLOSION DESTROYED UNKNOWN RADAR STATION" },
        { "enough life left", 15, 1.0, false, nullptr },
    };
    for (const Case &c : cases) {
        StrikeWorld w;
        WorldObject *radar = w.AddStructure(TypeRadarStation, 1, 10 + c.distance, 10);
        radar->m_life = c.life;
        // With team 1 removed before the blast, its name cannot be found and the message says
        // UNKNOWN.
        if (c.victimTeamGone) w.world().RemoveTeam(1);

        w.world().CreateExplosion(0, Fixed(10), Fixed(10), Fixed(100), -1);
        std::vector<WorldMessage *> destroyed = MessagesOfType(w.world(), MessageTypeObjectDestroyed);
        if (!c.text) {
            EXPECT_EQ(radar->m_life, 5) << c.what;
            EXPECT_TRUE(destroyed.empty()) << c.what;
            continue;
        }
        EXPECT_EQ(radar->m_life, 0) << c.what;
        ASSERT_EQ(destroyed.size(), 1u) << c.what;
        EXPECT_STREQ(destroyed[0]->m_message, c.text) << c.what;
        EXPECT_EQ(destroyed[0]->m_teamId, 0) << c.what;
        // The destruction message sits at the radar's position, not the blast's.
        EXPECT_EQ(destroyed[0]->m_longitude, radar->m_longitude) << c.what;
        int radarId = radar->m_objectId;
        w.Tick();
        EXPECT_EQ(w.world().GetWorldObject(radarId), nullptr) << c.what;
    }
}

// Two cities 0.2 degrees from the centre are both struck once; the city three degrees away is out
// of range.
TEST(WorldExplosion, OneBlastReportsOneDirectHitWhateverTheCitiesAroundIt)
{
    StrikeWorld w;
    City *first = w.AddCity("ALPHA", 6000000, 1, 10.2, 10);
    City *second = w.AddCity("BETA", 6000000, 1, 10, 10.2);
    City *far = w.AddCity("GAMMA", 6000000, 1, 13, 10);

    w.world().CreateExplosion(0, Fixed(10), Fixed(10), Fixed(100), -1);
    EXPECT_EQ(first->m_numStrikes, 1);
    EXPECT_EQ(second->m_numStrikes, 1);
    EXPECT_EQ(far->m_numStrikes, 0);
    // Both lost alike, but only the first in the list made the headline.
    EXPECT_EQ(first->m_dead, second->m_dead);
    std::vector<WorldMessage *> hits = MessagesOfType(w.world(), MessageTypeCityHit);
    ASSERT_EQ(hits.size(), 1u);
    // The one city-hit message sits at ALPHA's longitude 10.2, the first city in the list.
    EXPECT_EQ(hits[0]->m_longitude, Fixed(10.2));
    // The second city's loss shows as fall-out.
    int fallout = 0;
    for (const ShownMessage &message : w.h.m_interface.m_messages) {
        // Adding the bool counts each interface message whose text mentions fallout.
        fallout += message.text.find("fallout") != std::string::npos;
    }
    EXPECT_EQ(fallout, 1);
    // The blast's team is credited with every death in both cities.
    EXPECT_EQ(w.team(0)->m_enemyKills, first->m_dead + second->m_dead);
}

// --- nearest objects -------------------------------------------------------------

TEST(WorldNearestObject, SeveralTypesInOneWalkAnswerAsOneSearchPerType)
{
    // AddStructure places any type here, fighters and nukes included, and m_visible[0] decides
    // what team 0 may see.
    StrikeWorld w;
    struct Unit { int type; int team; double longitude; bool seenByZero; };
    // Each type's nearest lies behind a nearer object of another type, so a
    // search that let one type's nearest cut short another's would miss it.
    const Unit units[] = {
        { TypeFighter, 1, 1, true },  { TypeNuke, 1, 2, true },    { TypeBomber, 1, 3, true },
        { TypeNuke, 1, 0.5, false },  { TypeFighter, 1, 1, true }, { TypeBomber, 1, 2.5, true },
        { TypeFighter, 0, 0.2, true }, { TypeBomber, 1, 2.5, true },
    };
    for (const Unit &u : units) {
        WorldObject *object = w.AddStructure(u.type, u.team, u.longitude, 0);
        object->m_visible[0] = u.seenByZero;
    }

    struct Case { const char *what; int team; bool enemies; double longitude; std::vector<int> types; };
    const Case cases[] = {
        { "the silo's three", 0, true, 0, { TypeNuke, TypeBomber, TypeFighter } },
        { "from the far side", 0, true, 4, { TypeFighter, TypeBomber, TypeNuke } },
        { "one missing, one asked twice", 0, true, 0, { TypeSilo, TypeBomber, TypeBomber } },
        { "friends and itself", 0, false, 0, { TypeFighter, TypeNuke } },
        { "a team that does not exist", 5, true, 0, { TypeNuke, TypeFighter } },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        // Answers start at -2, a value the single search never returns, so a slot the batch call
        // leaves unwritten fails the comparison.
        std::vector<int> answers(c.types.size(), -2);
        // One call fills one answer per requested type; each must equal a separate single-type
        // search, repeated and absent types included.
        w.world().GetNearestObjects(c.team, Fixed(c.longitude), Fixed(0), c.types.data(),
                                    static_cast<int>(c.types.size()), c.enemies, answers.data());
        for (size_t i = 0; i < c.types.size(); ++i) {
            EXPECT_EQ(answers[i], w.world().GetNearestObject(c.team, Fixed(c.longitude), Fixed(0), c.types[i], c.enemies))
                << "type " << c.types[i];
        }
    }
}

TEST(WorldNearestObject, FindsOnlyWhatTheTeamMaySeeAndMayShootAt)
{
    StrikeWorld w;
    // Team 3 is added as a remote player in team 0's alliance, making it a friend.
    w.h.AddTeam(3, 3, TypeRemotePlayer);
    w.team(3)->m_allianceId = w.team(0)->m_allianceId;

    struct Unit { int team; double longitude; bool seenByZero; };
    const Unit units[] = {
        { 1, 1, false },   // 0: nearest enemy, unseen
        { 2, 2, true },    // 1: seen, but team 0 is at cease fire with team 2
        { 1, 3, true },    // 2: the nearest enemy team 0 may shoot at
        { 1, 3, true },    // 3: as near: the earlier slot stays
        { 3, 1.5, false }, // 4: a friend
        { 0, 4, false },   // 5: its own
        { WORLD_EVENT_TEAM_ID, 5, true },  // 6: a world event: never under a cease fire
    };
    std::vector<int> ids;
    for (const Unit &u : units) {
        TestShip *ship = w.Add(new TestShip(u.team), u.team, u.longitude, 0);
        ship->m_visible[0] = u.seenByZero;
        ids.push_back(ship->m_objectId);
    }
    // The cease fire is set after the ships are placed; it hides team 2's seen ship from team 0's
    // enemy searches.
    w.team(0)->m_ceaseFire[2] = true;

    struct Case { const char *what; int team; int type; bool enemies; double longitude; int expected; };
    // Type -1 asks for any type; with enemies false the search finds friends and the team's own
    // ships, even unseen, and an unknown or negative team finds nothing.
    const Case cases[] = {
        { "nearest enemy in sight", 0, TypeBattleShip, true, 0, ids[2] },
        { "of any type", 0, -1, true, 0, ids[2] },
        { "of a type nobody has", 0, TypeSilo, true, 0, -1 },
        { "a saucer once nearer", 0, -1, true, 5, ids[6] },
        { "friends and itself", 0, TypeBattleShip, false, 0, ids[4] },
        { "itself, nearer", 0, TypeBattleShip, false, 4, ids[5] },
        { "a team that does not exist", 5, -1, true, 0, -1 },
        { "no team", -1, -1, true, 0, -1 },
    };
    for (const Case &c : cases) {
        // From longitude 5 the world-event ship at 5 is nearest, and from 4 team 0's own ship at 4
        // beats the friend at 1.5.
        EXPECT_EQ(w.world().GetNearestObject(c.team, Fixed(c.longitude), Fixed(0), c.type, c.enemies), c.expected)
            << c.what;
    }
}
