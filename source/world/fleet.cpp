// Fleets: formations, orders, speed, pursuit and routing by the travel
// nodes. Simulation: every peer walks the members in list order with the
// same Fixed steps and SyncRandom draws, in an order that must not change.

#include "world/fleet.h"

#include <cstdio>
#include <typeinfo>

#include "math/random_number.h"
#include "misc/debug_utils.h"
#include "world/battle_ship.h"
#include "world/blip.h"
#include "world/carrier.h"
#include "world/moving_object.h"
#include "world/node.h"
#include "world/nuke.h"
#include "app/game.h"
#include "world/profile_section.h"
#include "world/sea_test.h"
#include "world/sub.h"
#include "world/team.h"
#include "world/world.h"
#include "world/world_object.h"
#include "world/world_object_lookup.h"
#include "world/world_phrases.h"
#include "world_seams/app_seam.h"
#include "world/world_access.h"

namespace {

// The carrier's state that hunts submarines, and the submarine's state that
// launches nukes.
const int CARRIER_STATE_ANTI_SUB = 2;
const int SUB_STATE_NUKE = 2;

// A refused fleet order: a notice at the point, shown on the interface.
const int FLEET_NOTICE_MESSAGE_TYPE = 5;

// Ships per fleet type: battleships, subs, carriers.
const int FLEET_COMPOSITION[FLEET_NUM_TYPES][3] = {
    { 6, 0, 0 }, { 3, 0, 3 }, { 0, 3, 3 }, { 0, 6, 0 }, { 2, 2, 2 },
    { 2, 0, 4 }, { 5, 0, 1 }, { 0, 2, 4 }, { 0, 0, 0 },
};

// Slot offsets in units of half a degree at the default world scale, by
// fleet size (2 to 6) and slot. The second slot of a fleet of three stands
// one unit ahead, not three.
const int FORMATION_OFFSETS[5][6][2] = {
    { { -3, 0 }, { 3, 0 } },
    { { -3, -3 }, { 0, 1 }, { 3, -3 } },
    { { -4, 0 }, { 0, 3 }, { 4, 0 }, { 0, -3 } },
    { { 0, 6 }, { -4, -3 }, { 4, -3 }, { -6, 3 }, { 6, 3 } },
    { { 0, 6 }, { 0, -6 }, { 6, -3 }, { -6, -3 }, { 6, 3 }, { -6, 3 } },
};

bool WithinMapLongitudes(const Fixed &longitude)
{
    return longitude >= Fixed(-180) && longitude <= Fixed(180);
}

// The same point expressed on the far side of the date line.
void ShiftAcrossSeam(Fixed &longitude)
{
    if (longitude > Fixed(0)) longitude -= Fixed(360);
    else longitude += Fixed(360);
}

// The way across the date line is the shorter one (by the tolerance).
bool ShorterAcrossSeam(World *world, const Fixed &fromLong, const Fixed &fromLat,
                       const Fixed &toLong, const Fixed &toLat)
{
    return world->GetDistanceSqd(fromLong, fromLat, toLong, toLat, true) >
           world->GetSeamDistanceSqd(fromLong, fromLat, toLong, toLat);
}

// The place of node id; false when there is no such node. Taken from the
// node index when it holds the world's nodes: the node list is reached only
// by walking it, entry by cold entry.
bool NodePlace(const World *world, int id, Fixed &longitude, Fixed &latitude)
{
    const int count = world->m_nodes.Size();
    if (id < 0 || id >= count) return false;
    if (world->m_nodeIndex.Covers(count)) {
        const NodeIndex::Place &place = world->m_nodeIndex.Places()[id];
        longitude = place.longitude;
        latitude = place.latitude;
        return true;
    }
    const Node *node = world->m_nodes.GetData(id);
    if (!node) return false;
    longitude = node->m_longitude;
    latitude = node->m_latitude;
    return true;
}

MovingObject *AsMover(WorldObject *object)
{
    if (!object || !WorldObject::IsMovingObject(object->m_type)) return nullptr;
    // Fleets hold ships and are asked for them every tick: an object of
    // exactly a ship's class needs no search of the class tree. Anything
    // else (a class derived from one, say) is still left to dynamic_cast.
    const std::type_info &type = typeid(*object);
    if (type == typeid(BattleShip)) return static_cast<BattleShip *>(object);
    if (type == typeid(Carrier)) return static_cast<Carrier *>(object);
    if (type == typeid(Sub)) return static_cast<Sub *>(object);
    return dynamic_cast<MovingObject *>(object);
}

}  // namespace

Fleet::Fleet()
    : m_fleetId(-1),
      m_teamId(-1),
      m_active(false),
      m_targetNodeId(-1),
      m_crossSeamPending(false),
      m_state(0),
      m_aiState(-1),
      m_targetObjectId(-1),
      m_pursueTarget(false),
      m_targetTeam(-1),
      m_targetFleet(-1)
{
}

Fleet::~Fleet()
{
    m_movementBlips.EmptyAndDelete();
}

// --- composition and formation -------------------------------------------------------

void Fleet::GetFleetComposition(int fleetType, int &battleships, int &subs, int &carriers)
{
    battleships = subs = carriers = 0;
    if (fleetType < 0 || fleetType >= FLEET_NUM_TYPES) return;
    battleships = FLEET_COMPOSITION[fleetType][0];
    subs = FLEET_COMPOSITION[fleetType][1];
    carriers = FLEET_COMPOSITION[fleetType][2];
}

void Fleet::GetFormationPosition(int numShips, int slot, Fixed &longitude, Fixed &latitude)
{
    if (numShips < 2 || numShips > 6 || slot < 0 || slot >= numShips) return;
    World *world = GetAppSeam().GetWorld();
    Fixed scale = world ? world->GetUnitScaleFactor() : Fixed(1);
    Fixed unit = Fixed::Hundredths(50) / scale;
    const int *offset = FORMATION_OFFSETS[numShips - 2][slot];
    longitude += Fixed(offset[0]) * unit;
    latitude += Fixed(offset[1]) * unit;
}

// Every slot of a formation of the current member count around the point
// is sea. Tested on copies: the sea test clamps what it is given.
bool Fleet::FormationFitsAt(const Fixed &longitude, const Fixed &latitude)
{
    int count = m_fleetMembers.Size();
    for (int slot = 0; slot < count; ++slot) {
        Fixed x = longitude;
        Fixed y = latitude;
        GetFormationPosition(count, slot, x, y);
        if (!IsSeaOnMap(x, y)) return false;
    }
    return true;
}

bool Fleet::IsValidFleetPosition(Fixed longitude, Fixed latitude)
{
    if (!WithinMapLongitudes(longitude)) return true;
    return FormationFitsAt(longitude, latitude);
}

// --- members ----------------------------------------------------------------------

MovingObject *Fleet::GetMover(int index)
{
    return AsMover(TheWorld()->FindWorldObject(m_fleetMembers.GetData(index)));
}

bool Fleet::HasMemberOfType(int type)
{
    World *world = TheWorld();
    // Walked node by node: these run for every fleet every tick.
    for (const LListNode<int> *node = m_fleetMembers.m_head; node; node = node->m_next) {
        WorldObject *member = world->FindWorldObject(node->m_data);
        if (member && member->m_type == type) return true;
    }
    return false;
}

bool Fleet::IsAllSubs()
{
    World *world = TheWorld();
    for (const LListNode<int> *node = m_fleetMembers.m_head; node; node = node->m_next) {
        WorldObject *member = world->FindWorldObject(node->m_data);
        if (member && member->m_type != TypeSub) return false;
    }
    return true;
}

bool Fleet::IsIdle()
{
    for (int i = 0; i < m_fleetMembers.Size(); ++i) {
        MovingObject *member = GetMover(i);
        if (member && !member->IsIdle()) return false;
    }
    return true;
}

bool Fleet::IsInMotion()
{
    for (int i = 0; i < m_fleetMembers.Size(); ++i) {
        MovingObject *member = GetMover(i);
        if (member && member->m_targetLongitude != Fixed(0) && member->m_targetLatitude != Fixed(0)) {
            return true;
        }
    }
    return false;
}

void Fleet::FleetAction(int targetObjectId)
{
    World *world = TheWorld();
    for (int i = 0; i < m_fleetMembers.Size(); ++i) {
        WorldObject *member = world->FindWorldObject(m_fleetMembers.GetData(i));
        if (member) member->FleetAction(targetObjectId);
    }
}

bool Fleet::IsClearOfSeam()
{
    World *world = TheWorld();
    WorldObject *previous = nullptr;
    for (const LListNode<int> *node = m_fleetMembers.m_head; node; node = node->m_next) {
        WorldObject *member = world->FindWorldObject(node->m_data);
        if (!member) continue;
        if (previous && previous->m_longitude != Fixed(0)) {
            bool westThenEast = previous->m_longitude < Fixed(-160) && member->m_longitude > Fixed(160);
            bool eastThenWest = previous->m_longitude > Fixed(160) && member->m_longitude < Fixed(-160);
            if (westThenEast || eastThenWest) return false;
        }
        previous = member;
    }
    return true;
}

void Fleet::SwitchCarrierToAntiSub()
{
    World *world = TheWorld();
    WorldObject *lastCarrier = nullptr;
    for (int i = 0; i < m_fleetMembers.Size(); ++i) {
        WorldObject *member = world->FindWorldObject(m_fleetMembers.GetData(i));
        if (!member || member->m_type != TypeCarrier) continue;
        if (member->m_currentState == CARRIER_STATE_ANTI_SUB) return;
        lastCarrier = member;
    }
    if (lastCarrier) lastCarrier->SetState(CARRIER_STATE_ANTI_SUB);
}

// --- movement -----------------------------------------------------------------------

void Fleet::MoveFleet(Fixed &longitude, Fixed &latitude, bool cancelPursuit)
{
    ProfileSection section("MoveFleet");
    World *world = TheWorld();

    if (cancelPursuit) {
        m_pursueTarget = false;
        m_targetTeam = -1;
        m_targetFleet = -1;
    }

    // Submarines on the move stop launching.
    if (HasMemberOfType(TypeSub)) {
        for (int i = 0; i < m_fleetMembers.Size(); ++i) {
            WorldObject *member = world->FindWorldObject(m_fleetMembers.GetData(i));
            if (!member || member->m_type != TypeSub || member->m_currentState != SUB_STATE_NUKE) continue;
            member->ClearActionQueue();
            member->SetState(0);
        }
    }

    // Every peer refuses the same orders; only the local player is told.
    if (WithinMapLongitudes(longitude) && m_fleetMembers.Size() > 0 &&
        !FormationFitsAt(longitude, latitude)) {
        if (m_teamId == world->m_myTeamId) {
            world->AddWorldMessage(longitude, latitude, m_teamId, WORLD_PHRASE("message_fleet_move"),
                                   FLEET_NOTICE_MESSAGE_TYPE, true);
        }
        return;
    }

    if (IsClearOfSeam()) {
        if (ShorterAcrossSeam(world, m_longitude, m_latitude, longitude, latitude)) {
            ShiftAcrossSeam(longitude);
        }
        m_targetNodeId = world->GetClosestNode(longitude, latitude);
        m_targetLongitude = longitude;
        m_targetLatitude = latitude;

        // Without a node in reach the target waits for the next route check.
        int nearest = world->GetClosestNode(m_longitude, m_latitude);
        if (nearest == -1) return;

        Fixed goalLongitude = m_targetLongitude;
        Fixed goalLatitude = m_targetLatitude;
        if (!world->IsSailable(m_longitude, m_latitude, m_targetLongitude, m_targetLatitude)) {
            Node *node = world->m_nodes.GetData(nearest);
            if (!world->IsSailable(m_longitude, m_latitude, node->m_longitude, node->m_latitude)) return;
            goalLongitude = node->m_longitude;
            goalLatitude = node->m_latitude;
        }

        for (int i = 0; i < m_fleetMembers.Size();) {
            MovingObject *member = GetMover(i);
            if (!member) {
                m_fleetMembers.RemoveData(i);
                continue;
            }
            Fixed x = goalLongitude;
            Fixed y = goalLatitude;
            GetFormationPosition(m_fleetMembers.Size(), i, x, y);
            member->SetWaypoint(x, y);
            ++i;
        }
        return;
    }

    // The fleet lies across the date line: each member finds its own way.
    m_targetLongitude = longitude;
    m_targetLatitude = latitude;
    if (ShorterAcrossSeam(world, m_longitude, m_latitude, m_targetLongitude, m_targetLatitude)) {
        if (m_longitude.DoubleValue() > -Fixed::TOLERANCE) {
            m_targetLongitude += Fixed(360);
        } else {
            m_targetLongitude -= Fixed(360);
        }
    }

    Fixed workLongitude = longitude;
    Fixed workLatitude = latitude;
    for (int i = 0; i < m_fleetMembers.Size();) {
        MovingObject *member = GetMover(i);
        if (!member) {
            m_fleetMembers.RemoveData(i);
            continue;
        }
        if (ShorterAcrossSeam(world, member->m_longitude, member->m_latitude, workLongitude, workLatitude)) {
            ShiftAcrossSeam(workLongitude);
        }
        int nearest = world->GetClosestNode(member->m_longitude, member->m_latitude);
        if (nearest == -1) break;
        Fixed x = workLongitude;
        Fixed y = workLatitude;
        if (!world->IsSailable(member->m_longitude, member->m_latitude, workLongitude, workLatitude)) {
            Node *node = world->m_nodes.GetData(nearest);
            x = node->m_longitude;
            y = node->m_latitude;
        }
        GetFormationPosition(m_fleetMembers.Size(), i, x, y);
        member->SetWaypoint(x, y);
        ++i;
    }
}

void Fleet::SetFormationWaypoints(Fixed longitude, Fixed latitude, bool check)
{
    World *world = TheWorld();
    if (check) {
        if (WithinMapLongitudes(longitude) && m_fleetMembers.Size() > 0 &&
            !FormationFitsAt(longitude, latitude)) {
            return;
        }
        if (!world->IsSailable(m_longitude, m_latitude, longitude, latitude)) return;
    }

    int count = m_fleetMembers.Size();
    for (int i = 0; i < count; ++i) {
        MovingObject *member = GetMover(i);
        if (!member) continue;
        Fixed x = longitude;
        Fixed y = latitude;
        GetFormationPosition(count, i, x, y);
        member->SetWaypoint(x, y);
    }
}

void Fleet::StopFleet()
{
    m_pursueTarget = false;
    m_targetLongitude = Fixed(0);
    m_targetLatitude = Fixed(0);
    m_targetTeam = -1;
    m_targetFleet = -1;
    for (int i = 0; i < m_fleetMembers.Size(); ++i) {
        MovingObject *member = GetMover(i);
        if (!member) continue;
        member->ClearWaypoint();
        member->m_vel = Vector3<Fixed>(Fixed(0), Fixed(0), Fixed(0));
    }
}

bool Fleet::IsAtTarget()
{
    Fixed distance = TheWorld()->GetDistanceSqd(m_longitude, m_latitude, m_targetLongitude, m_targetLatitude);
    return distance <= Fixed(1);
}

// --- the tick ---------------------------------------------------------------------------

// The mean of the members' positions. A fleet across the date line sums
// its longitudes on one side of it, so the mean may lie beyond +-180.
void Fleet::UpdatePosition(bool clearOfSeam)
{
    World *world = TheWorld();
    const bool clear = clearOfSeam;
    Fixed sumLongitude(0);
    Fixed sumLatitude(0);
    int count = 0;
    for (const LListNode<int> *node = m_fleetMembers.m_head; node; node = node->m_next) {
        WorldObject *member = world->FindWorldObject(node->m_data);
        if (!member) continue;
        Fixed before = sumLongitude;
        sumLongitude += member->m_longitude;
        sumLatitude += member->m_latitude;
        ++count;
        if (clear || before == Fixed(0) || sumLongitude == before) continue;
        if (before < Fixed(0) && sumLongitude > before) sumLongitude -= Fixed(360);
        else if (before > Fixed(0) && sumLongitude < before) sumLongitude += Fixed(360);
    }
    if (count == 0) return;
    m_longitude = sumLongitude / Fixed(count);
    m_latitude = sumLatitude / Fixed(count);
}

// A fleet straddling the date line gathers at its centre when a member has
// strayed more than 10 degrees; at most once a tick.
void Fleet::CheckRegroup(bool clearOfSeam)
{
    if (clearOfSeam || !WithinMapLongitudes(m_longitude) || m_fleetMembers.Size() == 0) return;
    World *world = TheWorld();
    for (int i = 0; i < m_fleetMembers.Size(); ++i) {
        WorldObject *member = world->FindWorldObject(m_fleetMembers.GetData(i));
        if (!member) continue;
        if (world->GetDistanceSqd(m_longitude, m_latitude, member->m_longitude, member->m_latitude) >
            Fixed(100)) {
            Fixed targetLongitude = m_targetLongitude;
            Fixed targetLatitude = m_targetLatitude;
            StopFleet();
            m_targetLongitude = targetLongitude;
            m_targetLatitude = targetLatitude;
            SetFormationWaypoints(m_longitude, m_latitude, false);
            return;
        }
    }
}

// Surface fleets slow down near another team's surface fleet: to a fifth of
// their speed at about 4.5 degrees. Submarines are never slowed.
Fixed Fleet::GetSpeedFactor()
{
    if (IsAllSubs()) return Fixed(1);
    World *world = TheWorld();
    Fixed nearest(100);
    // Walked node by node, in list order: this runs for every fleet often.
    for (const LListNode<Team *> *teamNode = world->m_teams.m_head; teamNode; teamNode = teamNode->m_next) {
        Team *team = teamNode->m_data;
        if (team->m_teamId == m_teamId) continue;
        for (const LListNode<Fleet *> *fleetNode = team->m_fleets.m_head; fleetNode; fleetNode = fleetNode->m_next) {
            Fleet *other = fleetNode->m_data;
            if (other->m_fleetMembers.Size() == 0) continue;
            // A fleet surely beyond the nearest one cannot be nearer.
            if (World::IsSurelyFartherSqd(m_longitude, m_latitude, other->m_longitude, other->m_latitude,
                                          nearest)) {
                continue;
            }
            // Only a nearer fleet needs its members looked at.
            Fixed distance = world->GetDistanceSqd(m_longitude, m_latitude, other->m_longitude, other->m_latitude);
            if (distance < nearest && !other->IsAllSubs()) nearest = distance;
        }
    }
    Fixed factor = nearest / Fixed(100);
    if (factor < Fixed::Hundredths(20)) factor = Fixed::Hundredths(20);
    return factor;
}

// Keeps five degrees off the quarry, on a bearing fixed by the quarry's
// fleet id. True when it ordered a move.
bool Fleet::PursueFleet(Fleet *quarry)
{
    World *world = TheWorld();
    bool visible = false;
    for (int i = 0; i < quarry->m_fleetMembers.Size() && !visible; ++i) {
        WorldObject *member = world->FindWorldObject(quarry->m_fleetMembers.GetData(i));
        visible = member && m_teamId >= 0 && m_teamId < WORLD_OBJECT_TEAM_SLOTS && member->m_visible[m_teamId];
    }
    if (!visible) return false;

    Vector3<Fixed> offset(Fixed(0), Fixed(5), Fixed(0));
    offset.RotateAround(Vector3<Fixed>(Fixed(0), Fixed(0), Fixed(1)),
                        Fixed(quarry->m_fleetId) * Fixed::Hundredths(30));
    Fixed quarryLongitude = quarry->m_longitude;
    Fixed quarryLatitude = quarry->m_latitude;
    Fixed besideLongitude = quarryLongitude + offset.x;
    Fixed besideLatitude = quarryLatitude + offset.y;

    Fixed dx = m_longitude - quarryLongitude;
    Fixed dy = m_latitude - quarryLatitude;
    Fixed distanceSqd = dx * dx + dy * dy;
    if (!(distanceSqd > Fixed(25))) return false;

    if (!WithinMapLongitudes(besideLongitude) || FormationFitsAt(besideLongitude, besideLatitude)) {
        MoveFleet(besideLongitude, besideLatitude, false);
        return true;
    }
    if (!WithinMapLongitudes(quarryLongitude) || FormationFitsAt(quarryLongitude, quarryLatitude)) {
        MoveFleet(quarryLongitude, quarryLatitude, false);
        return true;
    }
    return false;
}

// The order of these steps and of their SyncRandom draws is shared by every
// peer and must not change.
void Fleet::Update()
{
    if (m_fleetMembers.Size() == 0) return;
    World *world = TheWorld();
    const bool clearOfSeam = IsClearOfSeam();
    const int membersAtStart = m_fleetMembers.Size();
    UpdatePosition(clearOfSeam);
    CheckRegroup(clearOfSeam);

    Fixed tick = TickLength(world);
    m_speedUpdater -= tick;
    if (m_speedUpdater.DoubleValue() < Fixed::TOLERANCE) {
        m_speedUpdater = SyncRandomFloat(Fixed(10)) + Fixed(5);

        Fixed speed = HasMemberOfType(TypeSub) ? Fixed::Hundredths(2) : Fixed::Hundredths(3);
        speed = speed * GetSpeedFactor();
        speed = speed / world->GetUnitScaleFactor();
        for (int i = 0; i < m_fleetMembers.Size();) {
            MovingObject *member = GetMover(i);
            if (!member) {
                m_fleetMembers.RemoveData(i);
                continue;
            }
            member->SetSpeed(speed);
            ++i;
        }

        bool moved = false;
        if (m_pursueTarget) {
            Team *team = world->GetTeam(m_targetTeam);
            Fleet *quarry = team ? team->GetFleet(m_targetFleet) : nullptr;
            if (quarry) {
                ProfileSection section("Persue");
                moved = PursueFleet(quarry);
            }
        }
        if (!moved) {
            m_pursueTarget = false;
            m_targetTeam = -1;
            m_targetFleet = -1;
        }
    }

    // A target on the equator or the prime meridian counts as none.
    if (m_targetLongitude == Fixed(0) || m_targetLatitude == Fixed(0)) return;
    if (world->GetDistanceSqd(m_longitude, m_latitude, m_targetLongitude, m_targetLatitude) <= Fixed(1)) {
        m_targetLongitude = Fixed(0);
        m_targetLatitude = Fixed(0);
        return;
    }
    // Nothing above moves a member, so the answer from the start of the tick
    // stands unless a member has left the list since.
    const bool stillClear = m_fleetMembers.Size() == membersAtStart ? clearOfSeam : IsClearOfSeam();
    if (!stillClear) {
        m_crossSeamPending = true;
        return;
    }
    m_pathCheckTimer -= tick;
    if (m_pathCheckTimer > Fixed(0)) return;

    ProfileSection section("Path Check");
    CheckRoute();
}

// Heads for the reachable node with the shortest remaining way, or straight
// for the target once open sea lies between.
void Fleet::CheckRoute()
{
    World *world = TheWorld();
    m_pathCheckTimer = SyncRandomFloat(Fixed(10)) + Fixed(5);
    m_visitedMarkers.Empty();

    if (m_crossSeamPending) {
        m_targetNodeId = -1;
        m_crossSeamPending = false;
        if (m_targetLongitude < Fixed(-180)) m_targetLongitude += Fixed(360);
        else if (m_targetLongitude > Fixed(180)) m_targetLongitude -= Fixed(360);
        if (!world->IsSailable(m_longitude, m_latitude, m_targetLongitude, m_targetLatitude)) {
            int nearest = world->GetClosestNode(m_longitude, m_latitude);
            if (nearest != -1) {
                Node *node = world->m_nodes.GetData(nearest);
                SetFormationWaypoints(node->m_longitude, node->m_latitude, false);
            }
            int targetNode = world->GetClosestNode(m_targetLongitude, m_targetLatitude);
            if (targetNode != -1) m_targetNodeId = targetNode;
        }
    }

    if (m_targetNodeId != -1 &&
        !world->IsSailable(m_longitude, m_latitude, m_targetLongitude, m_targetLatitude)) {
        Fixed chosenLongitude;
        Fixed chosenLatitude;
        if (NodePlace(world, FindRouteNode(world), chosenLongitude, chosenLatitude) &&
            chosenLongitude != Fixed(0) && chosenLatitude != Fixed(0)) {
            SetFormationWaypoints(chosenLongitude, chosenLatitude, false);
        }
        return;
    }

    SetFormationWaypoints(m_targetLongitude, m_targetLatitude, false);
    m_targetNodeId = -1;
}

int Fleet::FindRouteNode(World *world)
{
    const int timeScale = CurrentWinner() != -1 ? -1 : world->m_timeScaleFactor;
    if (m_routeMemoTargetNode != -1 && m_routeMemoTargetNode == m_targetNodeId &&
        m_routeMemoNodeCount == world->m_nodes.Size() && m_routeMemoTimeScale == timeScale &&
        m_routeMemoLongitude == m_longitude.Bits() &&
        m_routeMemoLatitude == m_latitude.Bits()) {
        return m_routeMemoNode;
    }

    Fixed best;
    const int chosen =
        world->ChooseRouteStart(m_longitude, m_latitude, m_targetNodeId, nullptr, best, &m_routeLandGuesses,
                                m_routeMemoTargetNode == m_targetNodeId ? m_routeMemoNode : -1);

    m_routeMemoLongitude = m_longitude.Bits();
    m_routeMemoLatitude = m_latitude.Bits();
    m_routeMemoTargetNode = m_targetNodeId;
    m_routeMemoNodeCount = world->m_nodes.Size();
    m_routeMemoTimeScale = timeScale;
    m_routeMemoNode = chosen;
    return chosen;
}

// --- route previews ------------------------------------------------------------------
// Made for the local map only: nothing here may change the simulation. A
// preview is no world object (no id, no team count) and draws nothing from
// SyncRandom.

bool Fleet::HasBlipOfKind(int kind)
{
    for (int i = 0; i < m_movementBlips.Size(); ++i) {
        if (m_movementBlips.GetData(i)->m_kind == kind) return true;
    }
    return false;
}

void Fleet::CreateBlips()
{
    if (HasBlipOfKind(1)) return;
    if (m_targetLongitude != Fixed(0)) CreateBlip(m_targetLongitude, m_targetLatitude, 0);
}

void Fleet::CreateBlip(Fixed longitude, Fixed latitude, int kind)
{
    if (HasBlipOfKind(kind)) return;
    if (m_blipTimer > Fixed(0)) {
        m_blipTimer -= Fixed(0.1);
        return;
    }
    World *world = TheWorld();
    if (world->GetDistanceSqd(longitude, latitude, m_longitude, m_latitude) <= Fixed(36)) return;
    if (ShorterAcrossSeam(world, m_longitude, m_latitude, longitude, latitude)) ShiftAcrossSeam(longitude);

    m_blipTimer = Fixed(5);
    Blip *blip = new Blip();
    blip->SetTeamId(m_teamId);
    blip->SetPosition(m_longitude, m_latitude);
    blip->m_destinationNodeId = world->GetClosestNode(longitude, latitude);
    blip->m_destinationLongitude = longitude;
    blip->m_destinationLatitude = latitude;
    blip->m_previewFleetId = m_fleetId;
    blip->m_kind = kind;
    blip->Update();
    m_movementBlips.PutDataAtEnd(blip);
}

// --- sync log ----------------------------------------------------------------------

const char *Fleet::LogState()
{
    static char s_text[1024];
    snprintf(s_text, sizeof(s_text),
             "id[%d] FLEET targetlong[%12.8f] targetLat[%12.8f] pathcheck[%2.2f] speedupdate[%2.2f] "
             "state[%d] aistate[%d] targetObj[%d] targetFleet[%d]",
             m_fleetId, m_targetLongitude.DoubleValue(), m_targetLatitude.DoubleValue(),
             m_pathCheckTimer.DoubleValue(), m_speedUpdater.DoubleValue(), m_state, m_aiState,
             m_targetObjectId, m_targetFleet);
    return s_text;
}

// Placing a whole planned fleet at once: the computer player's way, with no
// command on the wire, so every peer makes the same objects in the same
// order.

namespace placement {

// A slot past the date line is brought back onto the map.
void WrapLongitude(Fixed &longitude)
{
    if (longitude.DoubleValue() + 180.0 <= -Fixed::TOLERANCE) longitude += Fixed(360);
    else if (longitude.DoubleValue() - 180.0 >= Fixed::TOLERANCE) longitude -= Fixed(360);
}

}  // namespace placement

bool Fleet::IsValidFleetPlacement(Fixed &longitude, Fixed &latitude)
{
    World *world = TheWorld();
    if (!world) return false;
    int count = m_memberType.Size();
    for (int i = 0; i < count; ++i) {
        Fixed slotLongitude = longitude;
        Fixed slotLatitude = latitude;
        GetFormationPosition(count, i, slotLongitude, slotLatitude);
        if (!world->IsValidPlacement(m_teamId, slotLongitude, slotLatitude, m_memberType.GetData(i))) {
            return false;
        }
    }
    return true;
}

void Fleet::PlaceFleet(Fixed &longitude, Fixed &latitude)
{
    World *world = TheWorld();
    if (!world) return;
    Team *team = world->GetTeam(m_teamId);
    int count = m_memberType.Size();
    for (int i = 0; i < count; ++i) {
        Fixed slotLongitude = longitude;
        Fixed slotLatitude = latitude;
        GetFormationPosition(count, i, slotLongitude, slotLatitude);
        placement::WrapLongitude(slotLongitude);

        int type = m_memberType.GetData(i);
        WorldObject *ship = WorldObject::CreateObject(type);
        if (!ship) continue;
        ship->SetTeamId(m_teamId);
        int id = world->AddWorldObject(ship);
        ship->SetPosition(slotLongitude, slotLatitude);
        ship->m_fleetId = m_fleetId;
        m_fleetMembers.PutDataAtEnd(id);
        if (team) team->m_unitCredits -= world->GetUnitValue(type);
    }
    m_longitude = longitude;
    m_latitude = latitude;
    m_active = true;
}
