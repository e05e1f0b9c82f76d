// The computer player's fleets: sending fleets at sightings, choosing spots
// to strike or fight from, and hunting submarines. Simulation: every peer
// walks the same lists in the same order and makes the same SyncRandom
// draws, so nothing here may be reordered.

#include "world/fleet.h"

#include <vector>

#include "app/game.h"
#include "math/random_number.h"
#include "world/nuke.h"
#include "world/profile_section.h"
#include "world/team.h"
#include "world/world.h"
#include "world/world_object.h"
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
        WorldObject *object = world->GetWorldObject(event->m_objectId);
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
        WorldObject *member = world->GetWorldObject(m_fleetMembers.GetData(i));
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
        WorldObject *member = world->GetWorldObject(m_fleetMembers.GetData(i));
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
            if (!world->GetWorldObject(m_fleetMembers.GetData(i))) m_fleetMembers.RemoveData(i);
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
    WorldObject *sub = world->GetWorldObject(m_targetObjectId);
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
        WorldObject *member = world->GetWorldObject(m_fleetMembers.GetData(i));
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
    std::vector<AttackCandidate> candidates;
    for (int k = 0; k < world->m_aiTargetPoints.Size(); ++k) {
        if (HasVisitedMarker(k)) continue;
        const Vector3<Fixed> *point = world->m_aiTargetPoints.GetData(k);
        if (!point) continue;
        for (int j = 0; j < WORLD_NUM_TERRITORIES; ++j) {
            if (!hostile[j]) continue;
            const Vector3<Fixed> &centre = world->m_territoryCentres[j];
            if (!(world->GetDistanceSqd(point->x, point->y, centre.x, centre.y) < rangeSqd)) continue;
            Fixed distance = world->GetRouteDistance(m_longitude, m_latitude, point->x, point->y, &legs);
            if (distance < Fixed(5)) {
                m_visitedMarkers.PutDataAtEnd(k);
            } else {
                AttackCandidate candidate = {point->x, point->y, distance};
                size_t at = 0;
                while (at < candidates.size() && !(candidates[at].distance > distance)) ++at;
                candidates.insert(candidates.begin() + static_cast<std::ptrdiff_t>(at), candidate);
            }
            break;
        }
    }

    // Each pass removes a candidate, so the search ends.
    while (!candidates.empty()) {
        int n = static_cast<int>(candidates.size());
        int m = (Fixed(n) * Fixed::Hundredths(20)).IntValue();
        if (m < 1) m = 1;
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
        if (world->GetWorldObject(m_fleetMembers.GetData(i))) launcherId = m_fleetMembers.GetData(i);
    }
    if (launcherId == -1) return false;

    Fixed targetLongitude(0), targetLatitude(0);
    Nuke::FindTarget(m_teamId, targetTeam, launcherId, Fixed(40), targetLongitude, targetLatitude);
    return targetLongitude != Fixed(0) && targetLatitude != Fixed(0);
}
