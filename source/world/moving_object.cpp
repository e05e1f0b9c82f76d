// Movement of world objects: steering, fuel, the date line, trails,
// landing, the sonar ping and the common target choice. All of it runs in
// lock step on every peer: Fixed arithmetic, walks of the world's objects
// in slot order and SyncRandom draws, in an order that must not change.

#include "world/moving_object.h"

#include <algorithm>
#include <utility>
#include <vector>

#include "math/random_number.h"
#include "misc/debug_utils.h"
#include "world/fleet.h"
#include "world/log_text.h"
#include "world/sea_test.h"
#include "world/team.h"
#include "world/world.h"
#include "world/world_object_index.h"
#include "world_seams/app_seam.h"
#include "world_seams/map_seam.h"
#include "world_seams/sound_seam.h"
#include "world/world_access.h"

namespace {

// Game seconds that one tick advances; 0 once the game is over.
// Per-team tables have one slot per team id; world events (team 255) and
// unowned objects have none.
// Whether team has declared a cease fire towards other. A unit without a
// team is at cease fire with nobody, and nobody can declare one towards it.
bool HasCeasefire(Team *team, int otherTeamId)
{
    return team && IsTeamSlot(otherTeamId) && team->m_ceaseFire[otherTeamId];
}

// Divides by the length; a vector too short to have a direction becomes
// the unit z vector. Inline: every moving unit's step runs it.
inline void NormaliseByDivision(Vector3<Fixed> &v)
{
    Fixed squared = v.MagSquared();
    if (squared > Fixed(0)) {
        Fixed length = Fixed::Sqrt(squared);
        v.x = v.x / length;
        v.y = v.y / length;
        v.z = v.z / length;
    } else {
        v = Vector3<Fixed>(Fixed(0), Fixed(0), Fixed(1));
    }
}

// The launch state an aircraft of that type takes up on its base: fighters
// the first, everything else the second.
int LaunchStateFor(int aircraftType)
{
    return aircraftType == TypeFighter ? 0 : 1;
}

int LaunchStock(WorldObject *base, int state)
{
    if (!base->m_states.ValidIndex(state)) return 0;
    return base->m_states.GetData(state)->m_numTimesPermitted;
}

}  // namespace

Fixed UnlimitedRange()
{
    return World::MaxDistance();
}

MovingObject::MovingObject()
    : m_speed(0),
      m_turnRate(0),
      m_positionHistory(&m_positionRing),
      m_historyTimer(0),
      m_maxHistorySize(10),
      m_movementType(MovementTypeNone),
      m_targetLongitude(0),
      m_targetLatitude(0),
      m_range(0),
      m_targetNodeId(-1),
      m_landingBaseId(-1),
      m_turning(false),
      m_turnProgress(0)
{
}

MovingObject::~MovingObject()
{
}

void MovingObject::InitialiseTimers()
{
    WorldObject::InitialiseTimers();
    World *world = GetAppSeam().GetWorld();
    Fixed scale = world ? world->GetUnitScaleFactor() : Fixed(1);
    m_speed = m_speed / scale;
}

// --- the tick ----------------------------------------------------------------------

void MovingObject::AddTrailSample()
{
    if (m_maxHistorySize > 0 && m_positionHistory.Size() >= m_maxHistorySize) {
        m_positionHistory.PutNewestDroppingOldest(m_longitude, m_latitude);
        return;
    }
    m_positionHistory.PutNewest(m_longitude, m_latitude);
}

bool MovingObject::Update()
{
    World *world = TheWorld();
    Fixed tick = TickLength(world);

    // A trail sample every 20 s of game time, the first on the first tick.
    m_historyTimer = m_historyTimer - tick / Fixed(10);
    if (m_historyTimer <= Fixed(0)) {
        AddTrailSample();
        m_historyTimer = Fixed(2);
    }
    if (m_maxHistorySize >= 0) m_positionHistory.Trim(m_maxHistorySize);

    // The sightings fade in one walk over the teams: nothing between here
    // and the end of the step reads or writes this object's sightings.
    // Both arrays hold the team slots (the constructor), so a slot id is
    // indexed without their checks; any other id meets them.
    Fixed *lastSeenTimes = m_lastSeenTime.m_elements;
    bool *seen = m_seen.m_elements;
    // Each team fades only its own slot, so the slots may go in slot order.
    if (const unsigned teamSlots = world->m_objectStepTeamSlots) {
        for (int t = 0; t < WORLD_OBJECT_TEAM_SLOTS; ++t) {
            if (!((teamSlots >> t) & 1u)) continue;
            Fixed &lastSeen = lastSeenTimes[t];
            lastSeen = lastSeen - tick;
            if (lastSeen < Fixed(0)) lastSeen = Fixed(0);
            if (lastSeen <= Fixed(0)) seen[t] = false;
        }
    } else {
        for (LListNode<Team *> *node = world->m_teams.m_head; node; node = node->m_next) {
            int t = node->m_data->m_teamId;
            bool slot = IsTeamSlot(t);
            Fixed &lastSeen = slot ? lastSeenTimes[t] : m_lastSeenTime[t];
            lastSeen = lastSeen - tick;
            if (lastSeen < Fixed(0)) lastSeen = Fixed(0);
            if (lastSeen <= Fixed(0)) (slot ? seen[t] : m_seen[t]) = false;
        }
    }

    if (m_landingBaseId != -1) {
        WorldObject *base = world->GetWorldObject(m_landingBaseId);
        if (!base) {
            m_landingBaseId = -1;
        } else {
            int launchState = LaunchStateFor(m_type);
            int room = m_type == TypeFighter ? base->m_maxFighters : base->m_maxBombers;
            bool hasRoom = base->m_states.ValidIndex(launchState) &&
                           LaunchStock(base, launchState) < room;
            if (!hasRoom) {
                Land(GetClosestLandingBase());
            } else if (world->GetDistanceSqd(m_longitude, m_latitude, base->m_longitude,
                                             base->m_latitude) < Fixed(4)) {
                // Touch-down only on the unit's own team's base; the
                // aircraft goes back into the base's stock.
                if (base->m_teamId == m_teamId) {
                    base->m_states.GetData(launchState)->m_numTimesPermitted += 1;
                    if (m_type != TypeFighter) {
                        // The nukes a bomber still carries; an unlimited
                        // (negative) count carries none back.
                        int carried = m_states.ValidIndex(1) ? m_states.GetData(1)->m_numTimesPermitted : 0;
                        if (carried > 0) base->m_nukeSupply += carried;
                    }
                    m_life = 0;
                }
            } else if (IsMovingObject(base->m_type) && base->m_vel.MagSquared() > Fixed(0)) {
                // A carrier under way: aim again at where it is now.
                Land(m_landingBaseId);
            }
        }
    }

    return WorldObject::Update();
}

bool MovingObject::MoveToWaypoint()
{
    World *world = TheWorld();
    Fixed tick = TickLength(world);

    // Fuel is spent by the velocity, waypoint or not. A unit without a
    // limit keeps its range bit for bit, so its step is not measured.
    Fixed stepX = m_vel.x * tick;
    Fixed stepY = m_vel.y * tick;
    Fixed stepSqd = stepX * stepX + stepY * stepY;
    if (!IsStepLostInRange(m_range, stepSqd)) m_range = m_range - Fixed::Sqrt(stepSqd);

    if (m_targetLongitude == Fixed(0) || m_targetLatitude == Fixed(0)) return true;

    // Where the step starts: the distance from there only decides the
    // arrival of a unit already close, so it is measured only then.
    const Fixed fromLongitude = m_longitude;
    const Fixed fromLatitude = m_latitude;
    const Fixed fromTargetLongitude = m_targetLongitude;
    const Fixed fromTargetLatitude = m_targetLatitude;
    Fixed newLongitude, newLatitude, distanceSqd;
    CalculateNewPosition(world, tick, newLongitude, newLatitude, distanceSqd);

    if (newLongitude <= Fixed(-180) || newLongitude >= Fixed(180)) {
        m_longitude = newLongitude;
        CrossSeam();
        newLongitude = m_longitude;
        distanceSqd = world->GetDistanceSqd(newLongitude, newLatitude, m_targetLongitude, m_targetLatitude);
    }

    // Both arrival tests ask whether the distance lies below a bound: a
    // unit surely beyond the larger one passes neither, and the distance
    // itself is only taken for a unit that may pass one.
    const Fixed arriveWithin = (m_speed * tick) * Fixed::Hundredths(50);
    const bool closeByTest = m_movementType == MovementTypeSea || m_movementType == MovementTypeAir;
    const Fixed closeBy = m_movementType == MovementTypeSea ? Fixed(1) : Fixed(3);
    const double widest = closeByTest ? std::max(arriveWithin.DoubleValue(), closeBy.DoubleValue())
                                      : arriveWithin.DoubleValue();
    bool arrived = false;
    if (!IsRootSurelyAbove(distanceSqd, widest)) {
        const Fixed distance = Fixed::Sqrt(distanceSqd);
        arrived = distance < arriveWithin;
        if (!arrived && closeByTest && distance < closeBy) {
            arrived = distance > world->GetDistance(fromLongitude, fromLatitude, fromTargetLongitude,
                                                    fromTargetLatitude);
        }
    }
    if (arrived) {
        m_targetLongitude = Fixed(0);
        m_targetLatitude = Fixed(0);
        m_targetNodeId = -1;
        m_landingBaseId = -1;
        // Ships stop; aircraft keep their heading.
        if (m_movementType == MovementTypeSea) m_vel = Vector3<Fixed>(Fixed(0), Fixed(0), Fixed(0));
        return true;
    }

    if (m_range <= Fixed(0)) {
        m_life = 0;
        world->ObjectOutOfFuel(m_objectId);
    }
    m_longitude = newLongitude;
    m_latitude = newLatitude;
    return false;
}

void MovingObject::TurnHeadingInSpace(Vector3<Fixed> &heading, const Vector3<Fixed> &direction,
                                      const Fixed &share)
{
    const Fixed keep = Fixed(1) - share;
    heading.x = keep * heading.x + share * direction.x;
    heading.y = keep * heading.y + share * direction.y;
    heading.z = keep * heading.z + share * direction.z;
    NormaliseByDivision(heading);
}

void MovingObject::CalculateNewPosition(World *world, Fixed tick, Fixed &newLongitude, Fixed &newLatitude,
                                        Fixed &newDistanceSqd)
{
    // Aim at the waypoint on this unit's side of the date line.
    if (m_longitude > Fixed(-180) && m_longitude < Fixed(0) && m_targetLongitude > Fixed(180)) {
        m_targetLongitude -= Fixed(360);
    } else if (m_longitude > Fixed(0) && m_longitude < Fixed(180) && m_targetLongitude < Fixed(-180)) {
        m_targetLongitude += Fixed(360);
    }

    Vector3<Fixed> wanted(m_targetLongitude - m_longitude, m_targetLatitude - m_latitude, Fixed(0));
    Vector3<Fixed> direction(Fixed(0), Fixed(0), Fixed(1));
    Fixed squared = wanted.MagSquared();
    if (squared > Fixed(0)) direction = wanted * (Fixed(1) / Fixed::Sqrt(squared));

    // The heading turns towards the wanted direction by a share that does
    // not depend on the speed.
    Fixed share = (m_turnRate * tick) / Fixed(10);
    TurnHeading(m_vel, direction, share);

    // A waypoint almost straight behind: blending would never turn the
    // unit round, so it swings about (counter-clockwise) instead.
    Fixed cosine = direction * m_vel;
    if (cosine < -Fixed::Hundredths(98)) m_turning = true;
    if (m_turning) {
        Fixed angle = (Fixed::Acos(cosine) / Fixed(50)) * tick;
        m_vel.RotateAround(Vector3<Fixed>(Fixed(0), Fixed(0), Fixed(1)), angle);
        NormaliseByDivision(m_vel);
        m_turnProgress += angle;
        if (m_turnProgress > Fixed::Hundredths(12)) {
            m_turning = false;
            m_turnProgress = Fixed(0);
        }
    }

    m_vel = m_vel * m_speed;
    newLongitude = m_longitude + m_vel.x * tick;
    newLatitude = m_latitude + m_vel.y * tick;
    newDistanceSqd = world->GetDistanceSqd(newLongitude, newLatitude, m_targetLongitude, m_targetLatitude);
}

void MovingObject::CrossSeam()
{
    World *world = TheWorld();
    if (m_longitude >= Fixed(180)) {
        m_longitude = (m_longitude - Fixed(180)) - Fixed(180);
    } else if (m_longitude <= Fixed(-180)) {
        m_longitude = (m_longitude + Fixed(180)) + Fixed(180);
    }

    if (m_targetLongitude > Fixed(180)) m_targetLongitude -= Fixed(360);
    else if (m_targetLongitude < Fixed(-180)) m_targetLongitude += Fixed(360);

    // Aimed again the short way. A nuke needs it too: its path bows, so it
    // may cross the date line although its target lies on the same side.
    if (world->GetDistanceSqd(m_longitude, m_latitude, m_targetLongitude, m_targetLatitude, true) >
        world->GetSeamDistanceSqd(m_longitude, m_latitude, m_targetLongitude, m_targetLatitude)) {
        if (m_targetLongitude >= Fixed(0)) m_targetLongitude -= Fixed(360);
        else m_targetLongitude += Fixed(360);
    }
}

// --- orders and movement ---------------------------------------------------------------

void MovingObject::SetWaypoint(Fixed &longitude, Fixed &latitude)
{
    if (latitude < Fixed(-100) || latitude > Fixed(100)) return;
    ClearWaypoint();

    if (m_movementType == MovementTypeAir) {
        World *world = TheWorld();
        // The way across the date line is only worked out when it may be
        // the shorter.
        Fixed direct = world->GetDistanceSqd(m_longitude, m_latitude, longitude, latitude, true);
        if (!World::IsSeamSurelyLongerSqd(m_longitude - longitude, m_latitude - latitude, direct) &&
            direct > world->GetSeamDistanceSqd(m_longitude, m_latitude, longitude, latitude)) {
            Vector3<Fixed> target(longitude, latitude, Fixed(0));
            Vector3<Fixed> start(m_longitude, m_latitude, Fixed(0));
            Fixed crossLongitude, crossLatitude;
            world->GetSeamCrossing(target, start, crossLongitude, crossLatitude);
            if (crossLongitude >= Fixed(0)) longitude += Fixed(360);
            else longitude -= Fixed(360);
        }
    }

    m_targetLongitude = longitude;
    m_targetLatitude = latitude;
}

void MovingObject::ClearWaypoint()
{
    m_targetLongitude = Fixed(0);
    m_targetLatitude = Fixed(0);
    m_targetNodeId = -1;
    m_landingBaseId = -1;
}

void MovingObject::SetSpeed(Fixed speed)
{
    m_speed = speed;
}

int MovingObject::GetAttackState()
{
    return -1;
}

bool MovingObject::IsIdle()
{
    return m_targetLongitude == Fixed(0) && m_targetLatitude == Fixed(0) && m_targetObjectId == -1;
}

void MovingObject::Land(int baseObjectId)
{
    (void)baseObjectId;
}

bool MovingObject::IsValidPosition(Fixed longitude, Fixed latitude)
{
    switch (m_movementType) {
    case MovementTypeNone: return !IsSeaOnMap(longitude, latitude);
    case MovementTypeSea: return IsSeaOnMap(longitude, latitude);
    default: return true;
    }
}

int MovingObject::IsValidMovementTarget(Fixed longitude, Fixed latitude)
{
    if (latitude < Fixed(-100) || latitude > Fixed(100)) return TargetNone;
    World *world = TheWorld();

    Team *team = world->GetTeam(m_teamId);
    Fleet *fleet = team ? team->GetFleet(m_fleetId) : nullptr;
    if (fleet) return fleet->IsValidFleetPosition(longitude, latitude) ? TargetAttack : TargetNone;

    if (world->GetDistanceSqd(m_longitude, m_latitude, longitude, latitude) > m_range * m_range) {
        return TargetOutOfRange;
    }
    return IsValidPosition(longitude, latitude) ? TargetAttack : TargetNone;
}

int MovingObject::GetClosestLandingBase()
{
    if (m_type != TypeFighter && m_type != TypeBomber) return -1;
    World *world = TheWorld();
    int launchState = LaunchStateFor(m_type);

    // The nearest base with room, but a bomber prefers one holding nukes.
    Fixed nearest = World::MaxDistance();
    Fixed nearestWithNukes = World::MaxDistance();
    int answer = -1;
    for (WorldObject *base : world->ObjectsInSlotOrder()) {
        if (base->m_teamId != m_teamId) continue;
        if (base->m_type != TypeCarrier && base->m_type != TypeAirBase) continue;
        int room = (m_type == TypeFighter ? base->m_maxFighters : base->m_maxBombers) -
                   LaunchStock(base, launchState);
        if (!base->m_states.ValidIndex(launchState) || room <= 0) continue;

        Fixed distance = world->GetDistanceSqd(m_longitude, m_latitude, base->m_longitude, base->m_latitude);
        if (distance < nearest) {
            nearest = distance;
            answer = base->m_objectId;
        }
        if (m_type == TypeBomber && base->m_nukeSupply > 0 && distance < nearestWithNukes) {
            nearestWithNukes = distance;
            answer = base->m_objectId;
        }
    }
    return answer;
}

void MovingObject::AutoLand()
{
    if (m_landingBaseId != -1) return;
    World *world = TheWorld();
    WorldObject *base = world->GetWorldObject(GetClosestLandingBase());
    if (!base) return;
    Fixed distance = world->GetDistance(m_longitude, m_latitude, base->m_longitude, base->m_latitude);
    if (distance > m_range - Fixed(15)) Land(base->m_objectId);
}

// --- combat ------------------------------------------------------------------------

void MovingObject::Retaliate(int attackerObjectId)
{
    World *world = TheWorld();
    WorldObject *attacker = world->GetWorldObject(attackerObjectId);
    if (!attacker) return;
    if (world->IsFriend(m_teamId, attacker->m_teamId)) return;
    Team *team = world->GetTeam(m_teamId);
    if (HasCeasefire(team, attacker->m_teamId)) return;

    Fleet *fleet = team ? team->GetFleet(m_fleetId) : nullptr;
    if (UsingGuns() && m_targetObjectId == -1) {
        if (World::GetAttackOdds(m_type, attacker->m_type) > 0) {
            m_targetObjectId = attackerObjectId;
            m_isRetaliating = true;
        }
        if (fleet) fleet->FleetAction(m_targetObjectId);
    }
    if (attacker->m_type == TypeSub && fleet) fleet->SwitchCarrierToAntiSub();
}

int MovingObject::GetTarget(Fixed range)
{
    World *world = TheWorld();
    Team *team = world->GetTeam(m_teamId);
    // A unit without a team sees nothing through a team's eyes.
    bool hasTeamSlot = IsTeamSlot(m_teamId);
    Fixed actionRangeSqd = GetActionRangeSqd();
    Fixed rangeSqd = range * range;

    // Only the types it can attack (the others fail the odds test), type
    // by type; what is taken is put back into slot order below.
    const unsigned typeSet = AttackableTypeBits(m_type);
    std::vector<std::pair<int, int>> inActionRangeBySlot;
    std::vector<std::pair<int, int>> inReachBySlot;
    // The search changes no team: IsFriend once per owner.
    FriendMemo friends(world, m_teamId);
    const ReachBox reach(m_longitude, m_latitude, actionRangeSqd, rangeSqd);
    for (int bit = 0; bit < World::OBJECT_TYPE_BITS; ++bit) {
        if (!(typeSet & (1u << bit))) continue;
        ForEachObjectOfTypeBit(*world, bit, [&](int slot, WorldObject *candidate) {
            // The cheap tests first; none of them changes anything. The box
            // about the unit settles most objects.
            if (reach.Beyond(candidate->m_longitude, candidate->m_latitude)) return;
            if (candidate->m_teamId == WORLD_EVENT_TEAM_ID) return;
            // The type set answered the odds for every type of the table;
            // the last list mixes the types outside it, asked one by one.
            if (bit == World::OBJECT_TYPE_BITS - 1 && World::GetAttackOdds(m_type, candidate->m_type) <= 0) return;
            if (!hasTeamSlot) return;
            // Beyond both ranges for certain: neither list would take it.
            // Asked before the visibility, which lies apart from the object.
            if (World::IsSurelyFartherSqd(m_longitude, m_latitude, candidate->m_longitude,
                                          candidate->m_latitude, actionRangeSqd) &&
                World::IsSurelyFartherSqd(m_longitude, m_latitude, candidate->m_longitude,
                                          candidate->m_latitude, rangeSqd)) {
                return;
            }
            if (!candidate->m_visible[m_teamId]) return;
            if (HasCeasefire(team, candidate->m_teamId)) return;
            if (friends.IsFriend(candidate->m_teamId)) return;

            Fixed distance = world->GetDistanceSqd(m_longitude, m_latitude, candidate->m_longitude,
                                                   candidate->m_latitude);
            if (actionRangeSqd > distance) inActionRangeBySlot.emplace_back(slot, candidate->m_objectId);
            else if (rangeSqd > distance) inReachBySlot.emplace_back(slot, candidate->m_objectId);
        });
    }
    // One draw when a list is used, none otherwise: every peer draws alike.
    std::vector<std::pair<int, int>> &chosen = inActionRangeBySlot.empty() ? inReachBySlot : inActionRangeBySlot;
    if (chosen.empty()) return -1;
    // Slot order, as one walk over every object would have listed them.
    std::sort(chosen.begin(), chosen.end());
    uint32_t draw = SyncRandom();
    return chosen[draw % static_cast<uint32_t>(chosen.size())].second;
}

void MovingObject::Ping()
{
    World *world = TheWorld();
    MapSeam &map = GetMapSeam();

    int icon = map.CreateAnimatedIcon(ANIMATED_ICON_SONAR_PING, m_objectId, m_longitude, m_latitude);
    if (icon != -1) map.SetAnimatedIconTeam(icon, m_teamId);

    // Heard by its own side, by those who can see the spot, by everybody
    // once the game is over and by watchers without a team.
    int myTeamId = world->m_myTeamId;
    if (myTeamId == -1 || myTeamId == m_teamId || map.GetRevealAll() ||
        world->IsRadarVisible(m_longitude, m_latitude, myTeamId)) {
        GetSoundSeam().TriggerEvent(m_objectId, "SonarPing");
    }

    Team *team = world->GetTeam(m_teamId);
    Fixed reachSqd = GetActionRangeSqd();
    for (WorldObject *found : world->ObjectsInSlotOrder()) {
        if (!IsMovingObject(found->m_type) || found == this) continue;
        // The tests on what every object has come before the costly cast;
        // none of them changes anything, so their order decides nothing.
        if (IsTeamSlot(m_teamId) && found->m_visible[m_teamId]) continue;
        if (found->m_teamId == m_teamId) continue;
        if (reachSqd < world->GetDistanceSqd(m_longitude, m_latitude, found->m_longitude, found->m_latitude)) {
            continue;
        }
        MovingObject *ship = dynamic_cast<MovingObject *>(found);
        if (!ship || ship->m_movementType != MovementTypeSea) continue;

        for (int i = 0; i < world->m_teams.Size(); ++i) {
            int x = world->m_teams.GetData(i)->m_teamId;
            if (!world->IsFriend(x, m_teamId)) continue;
            ship->m_lastSeenTime[x] = ship->m_ghostFadeTime;
            ship->m_lastKnownPosition[x] = Vector3<Fixed>(ship->m_longitude, ship->m_latitude, Fixed(0));
            ship->m_seen[x] = true;
            ship->m_lastKnownVelocity[x] = Vector3<Fixed>(Fixed(0), Fixed(0), Fixed(0));
        }

        // An active sonar gives a submarine away to every radar over it.
        if (m_type == TypeSub) {
            for (int i = 0; i < world->m_teams.Size(); ++i) {
                int x = world->m_teams.GetData(i)->m_teamId;
                if (!world->IsRadarVisible(m_longitude, m_latitude, x)) continue;
                m_seen[x] = true;
                m_lastSeenTime[x] = m_ghostFadeTime;
                m_lastKnownPosition[x] = Vector3<Fixed>(m_longitude, m_latitude, Fixed(0));
                m_lastKnownVelocity[x] = Vector3<Fixed>(Fixed(0), Fixed(0), Fixed(0));
            }
        }

        if (HasCeasefire(team, ship->m_teamId)) continue;
        if (m_targetObjectId == -1) m_targetObjectId = ship->m_objectId;
        if (team && team->m_type == TypeAI) {
            int eventType = ship->m_type == TypeSub ? 1 : 0;
            team->AddEvent(eventType, ship->m_objectId, ship->m_teamId, ship->m_fleetId,
                           ship->m_longitude, ship->m_latitude);
        }
    }
}

// --- sync log ----------------------------------------------------------------------

const char *MovingObject::LogState()
{
    char extra[128];
    LogText text(extra, sizeof(extra));
    text.Text(" speed[").Hex(m_speed).Text("] targetNode[").Int(m_targetNodeId);
    text.Text("] targetLong[").Hex(m_targetLongitude).Text("] targetLat[").Hex(m_targetLatitude).Text("]");
    return FormatLogState(extra);
}
