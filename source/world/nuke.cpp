// The nuke's flight and the computer players' nuclear target choice. Both
// run in lock step on every peer: Fixed arithmetic in an order that must not
// change, walks of the world's objects in slot order and of its cities in
// list order, and at most one SyncRandom draw per target search.

#include "world/nuke.h"

#include <algorithm>
#include <cstring>
#include <utility>
#include <vector>

#include "math/random_number.h"
#include "misc/debug_utils.h"
#include "world/bomber.h"
#include "world/city.h"
#include "world/profile_section.h"
#include "world/team.h"
#include "world/world.h"
#include "world/world_message.h"
#include "world/world_object_index.h"
#include "world/world_phrases.h"
#include "world_seams/app_seam.h"
#include "world_seams/map_seam.h"
#include "world_seams/sound_seam.h"
#include "world/world_access.h"

namespace {

// The constant the curve is computed with, shared by every peer.
Fixed CurvePi()
{
    return Fixed(3.14159);
}

// A nuke detonates once it is this close and the next step would take it
// no closer.
Fixed DetonationDistance()
{
    return Fixed(2);
}

const int NUKE_INTENSITY = 100;

// Above this latitude the path is flattened towards the pole.
const int POLAR_LATITUDE = 85;
const int POLAR_BAND = 15;

// The map's top and bottom rows. At the top the polar band stops all
// north-south motion, so a nuke keeps a degree inside the edge.
const int MAP_EDGE_LATITUDE = 100;
const int FARTHEST_LATITUDE = MAP_EDGE_LATITUDE - 1;

// A radar station is worth two nukes at most, any other structure four:
// more aimed at it than this and it is no longer a candidate.
const int MAX_AIMED_AT_RADAR = 1;
const int MAX_AIMED_AT_STRUCTURE = 3;

// Cities whose estimated population does not exceed this are not worth a
// nuke.
const int CITY_TARGET_THRESHOLD = 500000;

// The states in which each launcher's queued orders are nuclear launches.
const int SILO_LAUNCH_STATE = 0;
const int SUB_LAUNCH_STATE = 2;
const int AIRCRAFT_BOMBER_LAUNCH_STATE = 1;

Fixed Abs(const Fixed &value)
{
    return value < Fixed(0) ? -value : value;
}

// A longitude moved by whole turns into -180..180: a target beyond the date
// line names the same point on the map.
Fixed OnTheMap(Fixed longitude)
{
    if (longitude > Fixed(180)) return longitude - Fixed(360);
    if (longitude < Fixed(-180)) return longitude + Fixed(360);
    return longitude;
}

bool SamePoint(const Fixed &longitudeA, const Fixed &latitudeA, const Fixed &longitudeB,
               const Fixed &latitudeB)
{
    return longitudeA == longitudeB && latitudeA == latitudeB;
}

bool IsUnlimited(const Fixed &range)
{
    return range.DoubleValue() >= UnlimitedActionRange().DoubleValue();
}

// Whether the point lies within range of the launcher. An unlimited range
// is not squared: the square of the largest value is no number at all.
// The launcher's reach, worked out once per search: whether a point lies
// within range of the launcher. An unlimited range is not squared: the
// square of the largest value is no number at all.
class LaunchReach
{
public:
    LaunchReach(World *world, WorldObject *launcher, const Fixed &range)
        : m_world(world),
          m_launcher(launcher),
          m_unlimited(IsUnlimited(range)),
          m_rangeSqd(m_unlimited ? Fixed(0) : range * range)
    {
    }

    bool Covers(const Fixed &longitude, const Fixed &latitude) const
    {
        if (m_unlimited) return true;
        if (World::IsSurelyFartherSqd(m_launcher->m_longitude, m_launcher->m_latitude, longitude, latitude,
                                      m_rangeSqd)) {
            return false;
        }
        Fixed distanceSqd =
            m_world->GetDistanceSqd(m_launcher->m_longitude, m_launcher->m_latitude, longitude, latitude);
        return distanceSqd <= m_rangeSqd;
    }

private:
    World *m_world;
    WorldObject *m_launcher;
    bool m_unlimited;
    Fixed m_rangeSqd;
};

}  // namespace

Nuke::Nuke()
    : m_totalDistance(0),
      m_curveDirection(0),
      m_targetLocked(false)
{
    SetType(TypeNuke);
    strcpy(m_bitmapName, "graphics/nuke.bmp");
    // Neither is divided by the unit scale: a nuke crosses a big world as
    // fast as a small one.
    m_speed = Fixed::Hundredths(20);
    m_turnRate = Fixed::Hundredths(1);
    m_movementType = MovementTypeAir;
    m_range = UnlimitedRange();
    m_maxHistorySize = -1;

    AddState(WORLD_PHRASE("state_ontarget"), Fixed(0), Fixed(0), Fixed(0), UnlimitedActionRange(),
             false, -1, 5);
    AddState(WORLD_PHRASE("state_disarm"), Fixed(100), Fixed(0), Fixed(0), Fixed(0), false, -1, 5);
}

void Nuke::Action(int targetObjectId, Fixed longitude, Fixed latitude)
{
    (void)targetObjectId;
    (void)longitude;
    (void)latitude;
}

int Nuke::IsValidMovementTarget(Fixed longitude, Fixed latitude)
{
    (void)longitude;
    (void)latitude;
    return TargetNone;
}

void Nuke::Ceasefire(int teamId)
{
    // The waypoint of a nuke crossing the date line lies beyond +-180; the
    // land it is aimed at lies on the map.
    Fixed longitude = OnTheMap(m_targetLongitude);
    if (GetMapSeam().IsValidTerritory(teamId, longitude, m_targetLatitude, false)) {
        SetState(NukeStateDisarm);
    }
}

void Nuke::SetWaypoint(Fixed &longitude, Fixed &latitude)
{
    if (m_targetLocked) return;
    MovingObject::SetWaypoint(longitude, latitude);

    Vector3<Fixed> toTarget(m_targetLongitude - m_longitude, m_targetLatitude - m_latitude, Fixed(0));
    m_totalDistance = Fixed::Sqrt(toTarget.MagSquared());
    m_curveDirection = m_targetLongitude >= m_longitude ? Fixed(1) : Fixed(-1);
}

void Nuke::LockTarget()
{
    m_targetLocked = true;
}

// The order of these steps is shared by every peer and must not change.
bool Nuke::Update()
{
    World *world = TheWorld();

    if (m_currentState == NukeStateDisarm && m_stateTimer == Fixed(0)) {
        if (world->m_myTeamId != -1 && m_teamId == world->m_myTeamId) {
            world->AddWorldMessage(m_longitude, m_latitude, m_teamId, WORLD_PHRASE("message_disarmed"),
                                   MessageTypeNukeDisarmed, true);
        }
        return true;
    }

    Fixed tick = world->GetTimeScaleFactor() * Fixed(0.1);

    Vector3<Fixed> direction(m_targetLongitude - m_longitude, m_targetLatitude - m_latitude, Fixed(0));
    Fixed distance = Fixed::Sqrt(direction.MagSquared());
    // A nuke aimed at its own launch point has no way to go: it counts as
    // arrived rather than dividing by a zero length.
    Fixed progress = m_totalDistance > Fixed(0) ? Fixed(1) - distance / m_totalDistance : Fixed(1);
    // A nuke that has strayed farther from its target than its launch point
    // flies as at launch, not at a speed that grows with the distance.
    if (progress < Fixed(0)) progress = Fixed(0);
    if (progress > Fixed(1)) progress = Fixed(1);
    direction.Normalise();

    // The path bows to one side at launch and straightens as the nuke
    // closes in: the net turn is pi / c x (1 - progress).
    // A nuke never given a waypoint has no side yet; it bows as to the east
    // rather than turning by an infinite angle.
    Fixed side = m_curveDirection < Fixed(0) ? Fixed(-1) : Fixed(1);
    Fixed c = Fixed::Max((Abs(m_latitude) * Fixed(5)) / Fixed(100), Fixed(3));
    Vector3<Fixed> up(Fixed(0), Fixed(0), Fixed(1));
    direction.RotateAround(up, CurvePi() / (c * side));
    direction.RotateAround(up, (-(side * CurvePi()) / c) * progress);

    if (m_latitude > Fixed(POLAR_LATITUDE)) {
        Fixed flatten = (m_latitude - Fixed(POLAR_LATITUDE)) / Fixed(POLAR_BAND);
        flatten = Fixed::Min(Fixed::Max(flatten, Fixed(0)), Fixed(1));
        direction.y = direction.y * (Fixed(1) - flatten);
        direction.Normalise();
    }

    // Half speed at launch, full speed at the target.
    Fixed half = m_speed * Fixed::Hundredths(50);
    Fixed speed = ((progress * half) * progress) + half;
    m_vel = direction * speed;

    Fixed newLongitude = m_longitude + m_vel.x * tick;
    Fixed newLatitude = m_latitude + m_vel.y * tick;
    // The nuke stays on the map, short of the edge unless its target lies
    // there: at the top edge it could never turn back south.
    Fixed farthestLatitude = Fixed::Max(Fixed(FARTHEST_LATITUDE), Abs(m_targetLatitude));
    if (newLatitude > farthestLatitude) newLatitude = farthestLatitude;
    if (newLatitude < -farthestLatitude) newLatitude = -farthestLatitude;
    Fixed newDistance = world->GetDistance(newLongitude, newLatitude, m_targetLongitude, m_targetLatitude);

    Fixed oldLongitude = m_longitude;
    Fixed oldLatitude = m_latitude;
    if (newLongitude <= Fixed(-180) || newLongitude >= Fixed(180)) {
        m_longitude = newLongitude;
        CrossSeam();
        newLongitude = m_longitude;
        newDistance = world->GetDistance(newLongitude, newLatitude, m_targetLongitude, m_targetLatitude);
    }

    if (newDistance < DetonationDistance() && !(newDistance < distance)) {
        m_vel = Vector3<Fixed>(Fixed(0), Fixed(0), Fixed(0));
        m_targetLongitude = Fixed(0);
        m_targetLatitude = Fixed(0);
        world->CreateExplosion(m_teamId, oldLongitude, oldLatitude, Fixed(NUKE_INTENSITY), -1);
        GetSoundSeam().TriggerEvent(m_objectId, "Detonate");
        return true;
    }

    Fixed step = Fixed::Sqrt(m_vel.MagSquared()) * tick;
    m_range = m_range - step;
    if (m_range <= Fixed(0)) {
        m_life = 0;
        world->ObjectOutOfFuel(m_objectId);
    }

    m_longitude = newLongitude;
    m_latitude = newLatitude;
    return MovingObject::Update();
}

// --- the computer players' target choice -----------------------------------------

void Nuke::FindTarget(int teamId, int targetTeamId, int launcherObjectId, Fixed maxRange,
                      Fixed &longitude, Fixed &latitude)
{
    int objectId = -1;
    FindTarget(teamId, targetTeamId, launcherObjectId, maxRange, longitude, latitude, objectId);
}

void Nuke::FindTarget(int teamId, int targetTeamId, int launcherObjectId, Fixed maxRange,
                      Fixed &longitude, Fixed &latitude, int &objectId)
{
    ProfileSection profile("Nuke::FindTarget");
    World *world = TheWorld();
    WorldObject *launcher = world->GetWorldObject(launcherObjectId);
    if (!launcher) return;
    // The team's own memory of what it has seen picks the structures.
    bool hasTeamSlot = teamId >= 0 && teamId < WORLD_OBJECT_TEAM_SLOTS;
    const LaunchReach reach(world, launcher, maxRange);

    // Where the team's nukes are aimed, gathered once and only when a point
    // within reach needs counting: nothing changes while the search looks
    // (CountTargettedNukes), and most searches find nothing within reach.
    std::vector<Vector3<Fixed>> aimPoints;
    bool gathered = false;
    auto countAimed = [&](const Fixed &longitude, const Fixed &latitude) {
        if (!gathered) {
            GatherAimPoints(teamId, aimPoints);
            gathered = true;
        }
        return CountAimPointsAt(aimPoints, longitude, latitude);
    };

    // The structures in slot order, the order the draw picks from. Only the
    // lists of types that can be structures are walked (the moving types
    // hold most of the objects), then put back into slot order.
    std::vector<std::pair<int, WorldObject *>> candidates;
    // Without a team slot no structure is remembered as seen.
    if (hasTeamSlot) {
        for (int bit = 0; bit < World::OBJECT_TYPE_BITS; ++bit) {
            if (bit < World::OBJECT_TYPE_BITS - 1 && IsMovingObject(bit)) continue;
            ForEachObjectOfTypeBit(*world, bit, [&](int slot, WorldObject *object) {
                if (object->m_teamId != targetTeamId) return;
                if (!object->m_seen[teamId]) return;
                if (IsMovingObject(object->m_type)) return;
                if (!reach.Covers(object->m_longitude, object->m_latitude)) return;

                int aimed = countAimed(object->m_longitude, object->m_latitude);
                int limit = object->m_type == TypeRadarStation ? MAX_AIMED_AT_RADAR : MAX_AIMED_AT_STRUCTURE;
                if (aimed <= limit) candidates.emplace_back(slot, object);
            });
        }
        std::sort(candidates.begin(), candidates.end(),
                  [](const std::pair<int, WorldObject *> &a, const std::pair<int, WorldObject *> &b) {
                      return a.first < b.first;
                  });
    }

    if (!candidates.empty()) {
        // One draw, made only when there is a choice to make.
        uint32_t draw = SyncRandom();
        WorldObject *chosen = candidates[draw % static_cast<uint32_t>(candidates.size())].second;
        longitude = chosen->m_longitude;
        latitude = chosen->m_latitude;
        objectId = chosen->m_objectId;
        return;
    }

    // IsFriend once per city owner: the search changes no team.
    FriendMemo friends(world, teamId);

    // Of equal estimates the earlier city in the list stays chosen. The
    // cities are walked by their nodes, in list order.
    int best = CITY_TARGET_THRESHOLD;
    for (LListNode<City *> *node = world->m_cities.m_head; node; node = node->m_next) {
        City *city = node->m_data;
        if (friends.IsFriend(city->m_teamId)) continue;
        if (!reach.Covers(city->m_longitude, city->m_latitude)) continue;

        int aimed = countAimed(city->m_longitude, city->m_latitude);
        int estimate = City::EstimatePopulation(city->m_population, aimed);
        if (estimate > best) {
            longitude = city->m_longitude;
            latitude = city->m_latitude;
            objectId = -1;
            best = estimate;
        }
    }
}

int Nuke::CountTargettedNukes(int teamId, Fixed longitude, Fixed latitude)
{
    std::vector<Vector3<Fixed>> aimPoints;
    GatherAimPoints(teamId, aimPoints);
    return CountAimPointsAt(aimPoints, longitude, latitude);
}

void Nuke::GatherAimPoints(int teamId, std::vector<Vector3<Fixed>> &points)
{
    World *world = TheWorld();
    auto queuedOrders = [&points](WorldObject *object) {
        for (int i = 0; i < object->m_actionQueue.Size(); ++i) {
            ActionOrder *order = object->m_actionQueue.GetData(i);
            points.push_back(Vector3<Fixed>(order->m_longitude, order->m_latitude, Fixed(0)));
        }
    };
    // Only the types that aim: the points are only counted, so their order
    // does not matter.
    ForEachAimingObject(*world, [&](int, WorldObject *object) {
        if (object->m_teamId != teamId) return;
        switch (object->m_type) {
        case TypeNuke: {
            MovingObject *nuke = dynamic_cast<MovingObject *>(object);
            if (nuke) {
                points.push_back(Vector3<Fixed>(OnTheMap(nuke->m_targetLongitude), nuke->m_targetLatitude,
                                                Fixed(0)));
            }
            break;
        }
        case TypeSilo:
            if (object->m_currentState == SILO_LAUNCH_STATE) queuedOrders(object);
            break;
        case TypeSub:
            if (object->m_currentState == SUB_LAUNCH_STATE) queuedOrders(object);
            break;
        case TypeBomber: {
            Bomber *bomber = dynamic_cast<Bomber *>(object);
            if (bomber) {
                points.push_back(
                    Vector3<Fixed>(bomber->m_nukeTargetLongitude, bomber->m_nukeTargetLatitude, Fixed(0)));
            }
            break;
        }
        case TypeAirBase:
        case TypeCarrier:
            if (object->m_currentState == AIRCRAFT_BOMBER_LAUNCH_STATE) queuedOrders(object);
            break;
        default:
            break;
        }
    });
}

int Nuke::CountAimPointsAt(const std::vector<Vector3<Fixed>> &points, Fixed longitude, Fixed latitude)
{
    int count = 0;
    for (const Vector3<Fixed> &point : points) {
        if (SamePoint(point.x, point.y, longitude, latitude)) ++count;
    }
    return count;
}
