// The computer player's fleets: sending fleets at sightings, choosing spots
// to strike or fight from, and hunting submarines. Simulation: every peer
// walks the same lists in the same order and makes the same SyncRandom
// draws, so nothing here may be reordered.

#include "world/fleet.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "app/game.h"
#include "math/random_number.h"
#include "world/nuke.h"
#include "world/profile_section.h"
#include "world/team.h"
#include "world/world.h"
#include "world/world_object.h"
#include "world/world_object_lookup.h"
#include "world_seams/app_seam.h"

namespace {

const int CARRIER_STATE_BOMBERS = 1;
const int CARRIER_STATE_ANTI_SUB = 2;
const int SUB_STATE_NUKES = 2;

// Fleets act on their own only from this alert level down.
const int FLEET_AI_ALERT_LEVEL = 4;

int RemainingUses(WorldObject *object, int state)
{
    if (!object->m_states.ValidIndex(state)) return 0;
    int uses = object->m_states.GetData(state)->m_numTimesPermitted;
    // An unlimited state (-1) would subtract from the stock.
    return uses > 0 ? uses : 0;
}

bool WithinLongitudes(const Fixed &longitude)
{
    return longitude >= Fixed(-180) && longitude <= Fixed(180);
}

}  // namespace

// --- sightings ---------------------------------------------------------------------

namespace {

// The nearest fleet that may answer a sighting; a later one wins only when
// strictly nearer. withCarrier: sub hunts need a carrier and a fleet in the
// patrol state.
Fleet *NearestFreeFleet(World *world, Team *team, const Fixed &longitude, const Fixed &latitude,
                        bool forSubHunt)
{
    Fleet *chosen = nullptr;
    Fixed best;
    for (int i = 0; i < team->m_fleets.Size(); ++i) {
        Fleet *fleet = team->m_fleets.GetData(i);
        if (!fleet || fleet->IsEngaged() || fleet->m_crossSeamPending) continue;
        if (forSubHunt) {
            if (!fleet->HasMemberOfType(TypeCarrier) || fleet->m_aiState != 0) continue;
        } else if (fleet->m_state != 0) {
            continue;
        }
        Fixed distanceSqd = world->GetDistanceSqd(fleet->m_longitude, fleet->m_latitude, longitude, latitude);
        if (!chosen || distanceSqd < best) {
            chosen = fleet;
            best = distanceSqd;
        }
    }
    return chosen;
}

}  // namespace

void Team::RunFleetAI()
{
    World *world = GetAppSeam().GetWorld();
    if (!world) return;
    int index = 0;
    while (index < m_aiEvents.Size()) {
        AIEvent *event = m_aiEvents.GetData(index);
        if (!event) {
            DeleteEvent(index);
            continue;
        }
        if (event->m_type == 3) {
            DeleteEvent(index);
            continue;
        }
        if (event->m_type != 0 && event->m_type != 1) {
            ++index;
            continue;
        }
        WorldObject *object = world->FindWorldObject(event->m_objectId);
        if (!object) {
            DeleteEvent(index);
            continue;
        }
        if (event->m_type == 0) {
            Fleet *fleet = NearestFreeFleet(world, this, event->m_longitude, event->m_latitude, false);
            if (!fleet) {
                ++index;
                continue;
            }
            Fixed longitude = object->m_lastKnownPosition[m_teamId].x;
            Fixed latitude = object->m_lastKnownPosition[m_teamId].y;
            fleet->MoveFleet(longitude, latitude, true);
            if (event->m_dispatchCount++ >= 1) DeleteEvent(index);
            else ++index;
            continue;
        }
        if (m_fleets.Size() == 0 || !object->m_seen[m_teamId]) {
            ++index;
            continue;
        }
        Fleet *fleet = NearestFreeFleet(world, this, event->m_longitude, event->m_latitude, true);
        if (!fleet) {
            ++index;
            continue;
        }
        fleet->m_aiState = 6;
        fleet->m_targetObjectId = object->m_objectId;
        Fixed longitude = object->m_lastKnownPosition[m_teamId].x;
        Fixed latitude = object->m_lastKnownPosition[m_teamId].y;
        fleet->MoveFleet(longitude, latitude, true);
        DeleteEvent(index);
    }
}

// --- one fleet's step ----------------------------------------------------------------

int Fleet::CountNukes()
{
    World *world = GetAppSeam().GetWorld();
    if (!world) return 0;
    int count = 0;
    for (int i = 0; i < m_fleetMembers.Size(); ++i) {
        WorldObject *member = world->FindWorldObject(m_fleetMembers.GetData(i));
        if (!member) continue;
        if (member->m_type == TypeCarrier) count += RemainingUses(member, CARRIER_STATE_BOMBERS);
        else if (member->m_type == TypeSub) count += RemainingUses(member, SUB_STATE_NUKES);
    }
    return count;
}

bool Fleet::IsEngaged()
{
    World *world = GetAppSeam().GetWorld();
    if (!world) return false;
    for (int i = 0; i < m_fleetMembers.Size(); ++i) {
        WorldObject *member = world->FindWorldObject(m_fleetMembers.GetData(i));
        if (member && (member->m_targetObjectId != -1 || member->m_isRetaliating)) return true;
    }
    return false;
}

bool Fleet::HasVisitedMarker(int index)
{
    for (int i = 0; i < m_visitedMarkers.Size(); ++i) {
        if (m_visitedMarkers.GetData(i) == index) return true;
    }
    return false;
}

void Fleet::RunAI()
{
    if (m_fleetMembers.Size() == 0) return;
    World *world = GetAppSeam().GetWorld();
    if (!world) return;
    Team *team = world->GetTeam(m_teamId);

    // The stock is counted once: nothing between the count and the nuke
    // step below launches, lands or removes a member.
    int nukes = -1;
    bool hunting = false;
    if (team && team->m_aiState == 4) {
        nukes = CountNukes();
        if (nukes > 0) m_aiState = 3;
        else if (m_aiState == 6) hunting = true;
        else m_aiState = 0;
    } else {
        hunting = m_aiState == 6;
    }

    if (!hunting && nukes < 0) nukes = CountNukes();
    if (hunting) {
        RunSubHuntAI();
    } else if (nukes > 0) {
        m_aiState = 3;
        RunNukeAI();
    } else {
        m_aiState = 0;
        RunAttackAI();
    }

    if (m_fleetMembers.Size() > 0) {
        for (int i = m_fleetMembers.Size() - 1; i >= 0; --i) {
            if (!world->FindWorldObject(m_fleetMembers.GetData(i))) m_fleetMembers.RemoveData(i);
        }
    }
}

void Fleet::RunAttackAI()
{
    World *world = GetAppSeam().GetWorld();
    if (!world || world->GetAlertLevel() > FLEET_AI_ALERT_LEVEL) return;
    if (m_targetLongitude != Fixed(0) || m_targetLatitude != Fixed(0)) return;
    Fixed longitude, latitude;
    if (FindAttackSpot(longitude, latitude)) MoveFleet(longitude, latitude, true);
}

void Fleet::RunNukeAI()
{
    World *world = GetAppSeam().GetWorld();
    if (!world || world->GetAlertLevel() > FLEET_AI_ALERT_LEVEL) return;
    // RunAI comes here only with nukes counted in the fleet, and nothing has
    // spent one since.
    bool hasTarget = m_targetLongitude != Fixed(0) && m_targetLatitude != Fixed(0);
    if (IsIdle() && !IsInNukeRange() && hasTarget) {
        Fixed longitude = m_targetLongitude;
        Fixed latitude = m_targetLatitude;
        MoveFleet(longitude, latitude, true);
    }
    bool noTarget = m_targetLongitude == Fixed(0) && m_targetLatitude == Fixed(0);
    if (noTarget && !IsInNukeRange()) {
        Fixed longitude, latitude;
        if (FindAttackSpot(longitude, latitude)) MoveFleet(longitude, latitude, true);
    }
}

void Fleet::RunSubHuntAI()
{
    World *world = GetAppSeam().GetWorld();
    if (!world) return;
    WorldObject *sub = world->FindWorldObject(m_targetObjectId);
    if (!sub) {
        m_aiState = CountNukes() > 0 ? 3 : 0;
        return;
    }
    Fixed targetLongitude = m_targetLongitude;
    Fixed targetLatitude = m_targetLatitude;
    if (m_targetLongitude == Fixed(0) && m_targetLatitude == Fixed(0)) {
        Fixed longitude = sub->m_lastKnownPosition[m_teamId].x;
        Fixed latitude = sub->m_lastKnownPosition[m_teamId].y;
        // Where the formation does not fit, the step below measures against
        // the empty target instead.
        if (IsValidFleetPosition(longitude, latitude)) {
            MoveFleet(longitude, latitude, true);
            m_aiState = CountNukes() > 0 ? 3 : 0;
            return;
        }
    }
    if (world->GetDistanceSqd(m_longitude, m_latitude, targetLongitude, targetLatitude) >= Fixed(100)) return;
    if (sub->m_visible[m_teamId]) {
        if (world->GetDistanceSqd(m_longitude, m_latitude, sub->m_longitude, sub->m_latitude) > Fixed(100)) {
            Fixed longitude = sub->m_longitude;
            Fixed latitude = sub->m_latitude;
            MoveFleet(longitude, latitude, true);
        }
        return;
    }
    for (int i = 0; i < m_fleetMembers.Size(); ++i) {
        WorldObject *member = world->FindWorldObject(m_fleetMembers.GetData(i));
        if (member && member->m_type == TypeCarrier) member->SetState(CARRIER_STATE_ANTI_SUB);
    }
}

// --- spots -----------------------------------------------------------------------------

namespace {

struct AttackCandidate
{
    Fixed longitude;
    Fixed latitude;
    Fixed distance;
};

// A spot whose route length is not yet known: bound is at most that length.
struct UnmeasuredSpot
{
    Fixed longitude;
    Fixed latitude;
    double bound;
    int order;
};

struct MeasuredSpot
{
    AttackCandidate candidate;
    int order;
};

// A route beats every later one by this much before a later one may stay
// unmeasured: a hundred times the comparisons' tolerance.
const double SETTLED_GAP = 1e-6;

// At most GetRouteDistance between two points on the map, or -1 where no
// bound is known. A route is a chain of legs (the straight way, the legs to
// and from the nodes and between them), each the square root (at most 5e-6
// short) of the shorter of its straight way squared and its way across the
// date line, which counts the sum of its legs' squares: at least half the
// square of its east-west extent, 360 less the longitudes' difference, no
// less than both points' distances from the date line. A chain without such
// a leg is no shorter than the straight way; a chain with one covers both
// ends' distances from the date line, each step at 1/sqrt(2) or more (a
// straight leg covers the change in its east-west distance in full), and
// so does the straight way moved a turn round the globe.
double RouteLowerBound(const Fixed &fromLongitude, const Fixed &fromLatitude, const Fixed &toLongitude,
                       const Fixed &toLatitude)
{
    const double a = fromLongitude.DoubleValue();
    const double b = toLongitude.DoubleValue();
    if (!(std::fabs(a) <= 180.0 && std::fabs(b) <= 180.0)) return -1.0;
    const double dx = a - b;
    const double dy = fromLatitude.DoubleValue() - toLatitude.DoubleValue();
    const double straight = std::sqrt(dx * dx + dy * dy) * 0.99999;
    const double acrossDateLine = ((180.0 - std::fabs(a)) + (180.0 - std::fabs(b))) * 0.7;
    const double bound = std::min(straight, acrossDateLine) - SETTLED_GAP;
    return bound < 1e6 ? bound : -1.0;
}

// Inserted after every candidate whose distance is not greater: among
// near-equal distances the earlier spot stays first.
void InsertCandidate(std::vector<AttackCandidate> &candidates, const AttackCandidate &candidate)
{
    size_t at = 0;
    while (at < candidates.size() && !(candidates[at].distance > candidate.distance)) ++at;
    candidates.insert(candidates.begin() + static_cast<std::ptrdiff_t>(at), candidate);
}

}  // namespace

bool Fleet::FindAttackSpot(Fixed &longitude, Fixed &latitude)
{
    ProfileSection section("FindAttackSpot");
    World *world = GetAppSeam().GetWorld();
    if (!world) return false;

    Fixed range(60);
    if (HasMemberOfType(TypeSub) && CountNukes() > 0) range = Fixed(45);
    Fixed rangeSqd = range * range;

    // Every route below starts here, and nothing moves during the search.
    RouteLegs legs(world, m_longitude, m_latitude);
    // Nor does any territory change hands: its owner is asked once, not once
    // per target point.
    bool hostile[WORLD_NUM_TERRITORIES];
    for (int j = 0; j < WORLD_NUM_TERRITORIES; ++j) {
        int owner = world->GetTerritoryOwner(j);
        hostile[j] = owner != -1 && world->GetTeam(owner) && !world->IsFriend(owner, m_teamId);
    }

    // The candidates form a list sorted by route length, each inserted in
    // turn after those not longer, and the draws below pick among its first
    // fifth. Only the spots that can reach the front of the list need their
    // routes measured (the routes cost the most here): a spot surely longer
    // than every spot ahead of it by more than the tolerance ends up behind
    // all of them and never changes their order, so the front of the list
    // is the front of the measured spots alone.
    std::vector<MeasuredSpot> measured;
    std::vector<UnmeasuredSpot> unmeasured;
    int order = 0;
    for (int k = 0; k < world->m_aiTargetPoints.Size(); ++k) {
        if (HasVisitedMarker(k)) continue;
        const Vector3<Fixed> *point = world->m_aiTargetPoints.GetData(k);
        if (!point) continue;
        for (int j = 0; j < WORLD_NUM_TERRITORIES; ++j) {
            if (!hostile[j]) continue;
            const Vector3<Fixed> &centre = world->m_territoryCentres[j];
            if (!(world->GetDistanceSqd(point->x, point->y, centre.x, centre.y) < rangeSqd)) continue;
            // A spot surely 5 or more away is a candidate whatever its
            // route measures.
            double bound = RouteLowerBound(m_longitude, m_latitude, point->x, point->y);
            if (bound > 5.0 + SETTLED_GAP) {
                unmeasured.push_back({point->x, point->y, bound, order++});
                break;
            }
            Fixed distance = world->GetRouteDistance(m_longitude, m_latitude, point->x, point->y, &legs);
            if (distance < Fixed(5)) {
                m_visitedMarkers.PutDataAtEnd(k);
            } else {
                measured.push_back({{point->x, point->y, distance}, order++});
            }
            break;
        }
    }

    auto pickCount = [](size_t n) {
        int m = (Fixed(static_cast<int>(n)) * Fixed::Hundredths(20)).IntValue();
        return m < 1 ? 1 : m;
    };
    // A length that is no number orders with nothing: then every spot is
    // measured and the list is made as a whole.
    bool unordered = false;
    for (const MeasuredSpot &spot : measured) {
        if (std::isnan(spot.candidate.distance.DoubleValue())) unordered = true;
    }
    auto measure = [&](const UnmeasuredSpot &spot) {
        Fixed distance = world->GetRouteDistance(m_longitude, m_latitude, spot.longitude, spot.latitude, &legs);
        if (std::isnan(distance.DoubleValue())) unordered = true;
        measured.push_back({{spot.longitude, spot.latitude, distance}, spot.order});
    };
    auto byOrder = [](const MeasuredSpot &a, const MeasuredSpot &b) { return a.order < b.order; };

    // The closest unmeasured spots are measured until the first draw's
    // choices are settled: a front of the measured spots, at least as long
    // as the draw needs, which every other measured spot and every bound
    // exceeds by more than SETTLED_GAP.
    std::sort(unmeasured.begin(), unmeasured.end(),
              [](const UnmeasuredSpot &a, const UnmeasuredSpot &b) { return a.bound < b.bound; });
    const size_t total = measured.size() + unmeasured.size();
    const size_t need = static_cast<size_t>(pickCount(total));
    size_t nextUnmeasured = 0;
    size_t front = 0;
    std::vector<double> lengths;
    if (!unordered) {
        for (const MeasuredSpot &spot : measured) lengths.push_back(spot.candidate.distance.DoubleValue());
        std::sort(lengths.begin(), lengths.end());
    }
    while (!unordered && nextUnmeasured < unmeasured.size()) {
        size_t size = need;
        while (size < lengths.size() && !(lengths[size] > lengths[size - 1] + SETTLED_GAP)) ++size;
        if (size <= lengths.size() && unmeasured[nextUnmeasured].bound > lengths[size - 1] + SETTLED_GAP) {
            front = size;
            break;
        }
        measure(unmeasured[nextUnmeasured++]);
        const double length = measured.back().candidate.distance.DoubleValue();
        lengths.insert(std::upper_bound(lengths.begin(), lengths.end(), length), length);
    }
    if (unordered) {
        while (nextUnmeasured < unmeasured.size()) measure(unmeasured[nextUnmeasured++]);
    }

    // The settled front, in the list's order; the rest follow it only when
    // a draw reaches beyond it.
    std::vector<AttackCandidate> candidates;
    std::vector<MeasuredSpot> behind;
    std::sort(measured.begin(), measured.end(), byOrder);
    if (nextUnmeasured == unmeasured.size()) {
        for (const MeasuredSpot &spot : measured) InsertCandidate(candidates, spot.candidate);
    } else {
        const double limit = lengths[front - 1];
        for (const MeasuredSpot &spot : measured) {
            if (spot.candidate.distance.DoubleValue() <= limit) InsertCandidate(candidates, spot.candidate);
            else behind.push_back(spot);
        }
    }
    size_t pending = behind.size() + (unmeasured.size() - nextUnmeasured);

    // Each pass removes a candidate, so the search ends.
    while (!candidates.empty() || pending > 0) {
        size_t n = candidates.size() + pending;
        int m = pickCount(n);
        if (static_cast<size_t>(m) > candidates.size() && pending > 0) {
            // The draw reaches beyond the settled front: the rest are
            // measured and follow it in their own list order.
            for (size_t u = nextUnmeasured; u < unmeasured.size(); ++u) {
                Fixed distance = world->GetRouteDistance(m_longitude, m_latitude, unmeasured[u].longitude,
                                                         unmeasured[u].latitude, &legs);
                behind.push_back({{unmeasured[u].longitude, unmeasured[u].latitude, distance}, unmeasured[u].order});
            }
            nextUnmeasured = unmeasured.size();
            std::sort(behind.begin(), behind.end(), byOrder);
            std::vector<AttackCandidate> rest;
            for (const MeasuredSpot &spot : behind) InsertCandidate(rest, spot.candidate);
            candidates.insert(candidates.end(), rest.begin(), rest.end());
            behind.clear();
            pending = 0;
        }
        size_t i = SyncRandom() % static_cast<uint32_t>(m);
        AttackCandidate candidate = candidates[i];
        candidates.erase(candidates.begin() + static_cast<std::ptrdiff_t>(i));
        Fixed x = candidate.longitude + SyncRandomSignedFloat(Fixed(10));
        Fixed y = candidate.latitude + SyncRandomSignedFloat(Fixed(10));
        if (!WithinLongitudes(x) || m_fleetMembers.Size() == 0 || IsValidFleetPosition(x, y)) {
            longitude = x;
            latitude = y;
            return true;
        }
    }
    return false;
}

bool Fleet::IsInNukeRange()
{
    World *world = GetAppSeam().GetWorld();
    if (!world) return false;
    Game *game = GetAppSeam().GetGame();
    bool victoryTimerRunning = game && game->m_victoryTimer > Fixed(0);

    if (!victoryTimerRunning) {
        // The distance first: most territories lie beyond it, and their
        // owners need not be asked. All three tests only read.
        for (int j = 0; j < WORLD_NUM_TERRITORIES; ++j) {
            const Vector3<Fixed> &centre = world->m_territoryCentres[j];
            if (!(world->GetDistanceSqd(m_longitude, m_latitude, centre.x, centre.y) < Fixed(1600))) continue;
            int owner = world->GetTerritoryOwner(j);
            if (owner != -1 && !world->IsFriend(m_teamId, owner)) return true;
        }
        return false;
    }

    // Nothing below changes a team, a territory or an alliance before the
    // target search, which the owners and friends are not asked after.
    int owners[WORLD_NUM_TERRITORIES];
    world->GetTerritoryOwners(owners);
    FriendMemo friends(world, m_teamId);

    Fixed best(1600);
    Team *team = world->GetTeam(m_teamId);
    int targetTeam = team ? team->m_targetTeam : -1;
    for (int j = 0; j < WORLD_NUM_TERRITORIES; ++j) {
        int owner = owners[j];
        if (owner == -1 || friends.IsFriend(owner)) continue;
        const Vector3<Fixed> &centre = world->m_territoryCentres[j];
        Fixed distanceSqd = world->GetDistanceSqd(m_longitude, m_latitude, centre.x, centre.y);
        if (distanceSqd < best) {
            best = distanceSqd;
            targetTeam = owner;
        }
    }

    // The first member may be gone since the last clean-up: the first one
    // that exists launches.
    int launcherId = -1;
    for (int i = 0; i < m_fleetMembers.Size() && launcherId == -1; ++i) {
        if (world->FindWorldObject(m_fleetMembers.GetData(i))) launcherId = m_fleetMembers.GetData(i);
    }
    if (launcherId == -1) return false;

    Fixed targetLongitude(0), targetLatitude(0);
    Nuke::FindTarget(m_teamId, targetTeam, launcherId, Fixed(40), targetLongitude, targetLatitude);
    return targetLongitude != Fixed(0) && targetLatitude != Fixed(0);
}
