// Submarines: sonar, hiding, shells, nuke launches and the computer
// player's launch routine. Simulation, except the drawing: scans walk the
// objects in slot order and random numbers come from SyncRandom, in an
// order every peer shares.

#include "world/sub.h"
#include "world/profile_section.h"

#include <cstring>

#include "app/game.h"
#include "math/random_number.h"
#include "misc/debug_utils.h"
#include "misc/profiler.h"
#include "world/fleet.h"
#include "world/nuke.h"
#include "world/object_drawing.h"
#include "world/team.h"
#include "world/world.h"
#include "world/world_phrases.h"
#include "world_seams/app_seam.h"
#include "world_seams/draw_seam.h"
#include "world_seams/map_seam.h"
#include "world/world_access.h"

namespace {

const int STATE_PASSIVE_SONAR = 0;
const int STATE_ACTIVE_SONAR = 1;
const int STATE_NUKE = 2;

// The computer player weighs enemy structures and territories within this
// many degrees, and strikes no farther.
const int AI_SIGHT = 40;
const int AI_SIGHT_SQUARED = AI_SIGHT * AI_SIGHT;

// Its own search for ships to shell looks no farther.
const int SHIP_SEARCH_RANGE = 5;

template <size_t N>
void CopyBitmapName(char (&to)[sizeof(WorldObject::m_bitmapName)], const char (&name)[N])
{
    static_assert(N <= sizeof(WorldObject::m_bitmapName), "the name must fit");
    memcpy(to, name, N);
}

bool IsStructureTarget(int type)
{
    return type == TypeCity || type == TypeSilo || type == TypeRadarStation || type == TypeAirBase;
}

}  // namespace

Sub::Sub()
    : m_isHidden(true)
{
    SetType(TypeSub);
    strcpy(m_bitmapName, "graphics/sub.bmp");
    m_speed = Fixed::Hundredths(2);
    m_turnRate = Fixed::Hundredths(1);
    m_maxHistorySize = 10;
    m_range = UnlimitedRange();
    m_movementType = MovementTypeSea;
    m_nukeSupply = 5;
    m_life = 1;
    m_ghostFadeTime = Fixed(150);
    AddState(WORLD_PHRASE("state_passivesonar"), Fixed(240), Fixed(20), Fixed(0), Fixed(5), true, -1, 3);
    AddState(WORLD_PHRASE("state_activesonar"), Fixed(240), Fixed(20), Fixed(0), Fixed(5), false, -1, 3);
    AddState(WORLD_PHRASE("state_subnuke"), Fixed(120), Fixed(120), Fixed(3), Fixed(45), true, 5, 1);
    InitialiseTimers();
}

Sub::~Sub()
{
}

Fleet *Sub::OwnFleet()
{
    Team *team = TheWorld()->GetTeam(m_teamId);
    return team ? team->GetFleet(m_fleetId) : nullptr;
}

int Sub::NukesLeft()
{
    return m_states.GetData(STATE_NUKE)->m_numTimesPermitted;
}

bool Sub::SeenByOwnTeam(const WorldObject *object) const
{
    return IsTeamSlot(m_teamId) && object->m_visible[m_teamId];
}

// --- hiding ------------------------------------------------------------------------

void Sub::UpdateHiddenFlag()
{
    if (m_currentState == STATE_NUKE) {
        m_isHidden = false;
    } else if (m_stateTimer <= Fixed(0)) {
        m_isHidden = true;
    }
}

bool Sub::IsHiddenFrom() const
{
    return m_isHidden;
}

void Sub::SetState(int state)
{
    WorldObject::SetState(state);
    UpdateHiddenFlag();
    if (m_currentState == STATE_NUKE) {
        if (Fleet *fleet = OwnFleet()) fleet->StopFleet();
    }
}

// --- orders ------------------------------------------------------------------------

void Sub::Action(int targetObjectId, Fixed longitude, Fixed latitude)
{
    if (!CanAction()) return;
    World *world = TheWorld();

    if (m_currentState == STATE_NUKE) {
        // Still surfacing or reloading: the order is lost, and no nuke is
        // spent.
        if (m_stateTimer > Fixed(0)) return;
        world->LaunchNuke(m_teamId, m_objectId, longitude, latitude);
    } else {
        WorldObject *target = world->GetWorldObject(targetObjectId);
        if (target && SeenByOwnTeam(target) && World::GetAttackOdds(TypeSub, target->m_type) > 0) {
            m_targetObjectId = targetObjectId;
        }
    }
    WorldObject::Action(targetObjectId, longitude, latitude);
}

void Sub::FleetAction(int targetObjectId)
{
    if (m_targetObjectId != -1) return;
    if (m_currentState != STATE_PASSIVE_SONAR && m_currentState != STATE_ACTIVE_SONAR) return;
    WorldObject *target = TheWorld()->GetWorldObject(targetObjectId);
    if (target && SeenByOwnTeam(target) && World::GetAttackOdds(TypeSub, target->m_type) > 0) {
        m_targetObjectId = targetObjectId;
    }
}

void Sub::RequestAction(ActionOrder *order)
{
    if (!order) return;
    if (m_currentState == STATE_NUKE) {
        World *world = TheWorld();
        Fixed distanceSqd = world->GetDistanceSqd(m_longitude, m_latitude, order->m_longitude,
                                                  order->m_latitude);
        if (!(GetActionRangeSqd() > distanceSqd)) {
            delete order;
            return;
        }
    }
    WorldObject::RequestAction(order);
}

bool Sub::IsActionQueueable() { return m_currentState == STATE_NUKE; }
bool Sub::UsingNukes() { return m_currentState == STATE_NUKE; }
bool Sub::IsPinging() { return m_currentState == STATE_ACTIVE_SONAR; }
int Sub::GetAttackState() { return STATE_PASSIVE_SONAR; }

bool Sub::UsingGuns()
{
    return m_currentState == STATE_PASSIVE_SONAR || m_currentState == STATE_ACTIVE_SONAR;
}

int Sub::GetAttackOdds(int defenderType)
{
    if (m_currentState != STATE_NUKE) return World::GetAttackOdds(TypeSub, defenderType);
    if (NukesLeft() != 0 && IsStructureTarget(defenderType)) {
        return World::GetAttackOdds(TypeNuke, defenderType);
    }
    return 0;
}

int Sub::IsValidCombatTarget(int objectId)
{
    World *world = TheWorld();
    WorldObject *target = world->GetWorldObject(objectId);
    if (!target) return TargetNone;

    int answer = WorldObject::IsValidCombatTarget(objectId);
    if (answer < 0) return answer;
    if (world->IsFriend(m_teamId, target->m_teamId)) return TargetNone;

    if (m_currentState == STATE_NUKE) {
        if (IsMovingObject(target->m_type)) return TargetNone;
        Fixed reach = m_states.GetData(STATE_NUKE)->m_actionRange;
        Fixed distanceSqd = world->GetDistanceSqd(m_longitude, m_latitude, target->m_longitude,
                                                  target->m_latitude);
        return reach * reach > distanceSqd ? TargetLaunchNuke : TargetOutOfRange;
    }

    MovingObject *mover = IsMovingObject(target->m_type) ? dynamic_cast<MovingObject *>(target) : nullptr;
    return mover && mover->m_movementType == MovementTypeSea ? TargetAttack : TargetNone;
}

int Sub::IsValidMovementTarget(Fixed longitude, Fixed latitude)
{
    // A surfaced submarine stays where it launches.
    if (m_currentState == STATE_NUKE) return TargetNone;
    return MovingObject::IsValidMovementTarget(longitude, latitude);
}

// --- the tick ----------------------------------------------------------------------

// The order of these steps is shared by every peer and must not change.
bool Sub::Update()
{
    World *world = TheWorld();
    // Copied by their known lengths: a strcpy call a tick was a tenth of the
    // submarine's own work.
    if (m_currentState == STATE_NUKE) {
        CopyBitmapName(m_bitmapName, "graphics/sub_surfaced.bmp");
    } else {
        CopyBitmapName(m_bitmapName, "graphics/sub.bmp");
    }

    // Outside a fleet a submarine neither pings nor fights. Nor does it while
    // its retarget timer runs and either its state timer runs too or, out of
    // active sonar, it holds no target: then no step below would change
    // anything, so its fleet, its target and the reach are not looked up.
    bool idle = m_retargetTimer > Fixed(0) &&
                (m_stateTimer > Fixed(0) || (m_currentState != STATE_ACTIVE_SONAR && m_targetObjectId == -1));
    if (Fleet *fleet = idle ? nullptr : OwnFleet()) {
        bool pinged = false;
        if (m_stateTimer <= Fixed(0) && m_currentState == STATE_ACTIVE_SONAR) {
            Ping();
            m_stateTimer = m_states.GetData(STATE_ACTIVE_SONAR)->m_timeToReload;
            pinged = true;
        }

        WorldObject *target = world->GetWorldObject(m_targetObjectId);
        bool targetInReach = target && IsTeamSlot(m_teamId) &&
                             (target->m_visible[m_teamId] || target->m_seen[m_teamId]) &&
                             GetActionRangeSqd() >= world->GetDistanceSqd(m_longitude, m_latitude,
                                                                          target->m_longitude,
                                                                          target->m_latitude);
        if (targetInReach) {
            // In active sonar at most once per ping; in passive once per
            // reload.
            if (pinged || m_stateTimer <= Fixed(0)) {
                FireGun(GetActionRange());
                fleet->FleetAction(m_targetObjectId);
                if (m_currentState == STATE_PASSIVE_SONAR) {
                    m_stateTimer = m_states.GetData(STATE_PASSIVE_SONAR)->m_timeToReload;
                }
            }
        } else if (m_retargetTimer <= Fixed(0)) {
            ProfileSection section("FindTarget");
            m_targetObjectId = -1;
            if (world->GetAlertLevel() <= 3) {
                m_retargetTimer = SyncRandomFloat(Fixed(10)) + Fixed(5);
                if (WorldObject *found = FindTarget()) m_targetObjectId = found->m_objectId;
            }
        }
    }

    if (m_currentState == STATE_NUKE) {
        if (NukesLeft() == 0) SetState(STATE_PASSIVE_SONAR);
    } else {
        MoveToWaypoint();
    }

    bool finished = MovingObject::Update();
    UpdateHiddenFlag();
    return finished;
}

WorldObject *Sub::FindTarget()
{
    World *world = TheWorld();
    if (!IsTeamSlot(m_teamId)) return nullptr;
    Fleet *ownFleet = OwnFleet();
    bool pursuing = ownFleet && ownFleet->m_pursueTarget;
    // Without a quarry only active sonar picks a target; no test below
    // changes anything, so nothing needs to be looked at (nor the team, the
    // nukes and the reach the tests would need).
    if (!pursuing && m_currentState != STATE_ACTIVE_SONAR) return nullptr;
    Team *team = world->GetTeam(m_teamId);
    bool armed = NukesLeft() != 0;
    // Searched within 5 degrees, and never beyond the reach of its shells
    // (the sonar states' action range, which the world scale shrinks): a
    // ship beyond them could never be fired at, yet would keep a nearer one
    // from being chosen.
    Fixed reach = Fixed::Min(Fixed(SHIP_SEARCH_RANGE), m_states.GetData(STATE_PASSIVE_SONAR)->m_actionRange);
    Fixed reachSqd = reach * reach;

    for (WorldObject *object : world->ObjectsInSlotOrder()) {
        // The cheap tests first; none of them changes anything.
        if (!object->m_visible[m_teamId]) continue;
        if (pursuing &&
            (object->m_teamId != ownFleet->m_targetTeam || object->m_fleetId != ownFleet->m_targetFleet)) {
            continue;
        }
        // Beyond reach for certain: the reach test below would refuse it.
        if (World::IsSurelyFartherSqd(m_longitude, m_latitude, object->m_longitude, object->m_latitude,
                                      reachSqd)) {
            continue;
        }
        if (World::GetAttackOdds(TypeSub, object->m_type) <= 0) continue;
        if (team && IsTeamSlot(object->m_teamId) && team->m_ceaseFire[object->m_teamId]) continue;
        Team *owner = world->GetTeam(object->m_teamId);
        Fleet *fleet = owner ? owner->GetFleet(object->m_fleetId) : nullptr;
        if (!fleet) continue;
        if (world->IsFriend(object->m_teamId, m_teamId)) continue;
        // A submarine that still has nukes keeps away from fleets whose
        // carriers it can see.
        if (armed && !IsSafeToAttack(fleet)) continue;
        if (world->GetDistanceSqd(m_longitude, m_latitude, object->m_longitude, object->m_latitude) >
            reachSqd) {
            continue;
        }
        return object;
    }
    return nullptr;
}

bool Sub::IsSafeToAttack(Fleet *fleet)
{
    World *world = TheWorld();
    for (int i = 0; i < fleet->m_fleetMembers.Size(); ++i) {
        WorldObject *member = world->GetWorldObject(fleet->m_fleetMembers.GetData(i));
        if (member && member->m_type == TypeCarrier && SeenByOwnTeam(member)) return false;
    }
    return true;
}

namespace {

// Tries before a random sea waypoint is given up: other teams' waters
// cover a good part of the map, so this is reached only when there are
// none (a lone team, or no territory map), where the search would never end.
const int RANDOM_SEA_WAYPOINT_TRIES = 100000;

bool InSomeTeamsWaters(World *world, const Fixed &longitude, const Fixed &latitude)
{
    for (int i = 0; i < world->m_teams.Size(); ++i) {
        int teamId = world->m_teams.GetData(i)->m_teamId;
        if (GetMapSeam().IsValidTerritory(teamId, longitude, latitude, true)) return true;
    }
    return false;
}

}  // namespace

// Two draws per try, longitude first: every peer takes the same number.
void Sub::SetRandomSeaWaypoint()
{
    World *world = TheWorld();
    for (int tries = 0; tries < RANDOM_SEA_WAYPOINT_TRIES; ++tries) {
        Fixed longitude = SyncRandomSignedFloat(Fixed(360));
        Fixed latitude = SyncRandomSignedFloat(Fixed(180));
        if (GetMapSeam().IsValidTerritory(m_teamId, longitude, latitude, true)) continue;
        if (!GetMapSeam().IsValidTerritory(-1, longitude, latitude, false)) continue;
        if (!InSomeTeamsWaters(world, longitude, latitude)) continue;
        SetWaypoint(longitude, latitude);
        return;
    }
    LogWrite("Sub %d found no other team's waters to sail to\n", m_objectId);
}

// --- computer player ---------------------------------------------------------------

// The order of these steps (and of the target search's draw) is shared by
// every peer and must not change.
void Sub::RunAI()
{
    ProfileSection section("SubAI");
    World *world = TheWorld();
    if (m_aiTimer > Fixed(0)) return;
    m_aiTimer = m_aiSleepTimer;

    // Orders at units that have gone since are dropped.
    for (int i = 0; i < m_actionQueue.Size();) {
        ActionOrder *order = m_actionQueue.GetData(i);
        if (order->m_targetObjectId != -1 && !world->GetWorldObject(order->m_targetObjectId)) {
            m_actionQueue.RemoveData(i);
            delete order;
        } else {
            ++i;
        }
    }

    if (world->GetAlertLevel() != 1) return;
    Fleet *fleet = OwnFleet();
    if (!fleet || !fleet->IsInNukeRange()) {
        if (m_actionQueue.Size() == 0 && m_currentState != STATE_PASSIVE_SONAR) SetState(STATE_PASSIVE_SONAR);
        return;
    }

    Team *team = world->GetTeam(m_teamId);
    if (!team || !IsTeamSlot(m_teamId)) return;
    bool readyToStrike = team->m_maxEnemyStructuresSeen > 3 ||
                         (team->m_aiState >= 2 && m_stateTimer == Fixed(0));
    if (!readyToStrike) return;
    if (m_actionQueue.Size() >= NukesLeft()) return;

    int structuresInSight = 0;
    for (WorldObject *object : world->ObjectsInSlotOrder()) {
        if (IsMovingObject(object->m_type) || object->m_teamId == m_teamId) continue;
        if (world->IsFriend(object->m_teamId, m_teamId) || !object->m_seen[m_teamId]) continue;
        if (world->GetDistanceSqd(m_longitude, m_latitude, object->m_longitude, object->m_latitude) <
            Fixed(AI_SIGHT_SQUARED)) {
            ++structuresInSight;
        }
    }

    int targetTeam = team->m_targetTeam;
    Game *game = GetAppSeam().GetGame();
    if (game && game->m_victoryTimer > Fixed(0)) {
        for (int j = 0; j < WORLD_NUM_TERRITORIES; ++j) {
            int owner = world->GetTerritoryOwner(j);
            if (!world->GetTeam(owner) || world->IsFriend(owner, m_teamId)) continue;
            const Vector3<Fixed> &centre = world->m_territoryCentres[j];
            if (world->GetDistanceSqd(m_longitude, m_latitude, centre.x, centre.y) < Fixed(AI_SIGHT_SQUARED)) {
                targetTeam = owner;
                break;
            }
        }
    }

    // Searched within 40 degrees, and never beyond the nukes' reach as the
    // world scale sets it: a point beyond would be refused when ordered,
    // leaving the submarine surfaced and its fleet stopped for good.
    Fixed longitude(0), latitude(0);
    int targetId = -1;
    Fixed strikeRange = Fixed::Min(Fixed(AI_SIGHT), m_states.GetData(STATE_NUKE)->m_actionRange);
    Nuke::FindTarget(m_teamId, targetTeam, m_objectId, strikeRange, longitude, latitude, targetId);

    bool found = longitude != Fixed(0) && latitude != Fixed(0);
    if (found && (structuresInSight > 3 || team->m_aiState >= 2)) {
        if (m_actionQueue.Size() < NukesLeft()) {
            if (m_currentState != STATE_NUKE) SetState(STATE_NUKE);
            ActionOrder *order = new ActionOrder();
            order->m_targetObjectId = targetId;
            order->m_longitude = longitude;
            order->m_latitude = latitude;
            order->m_pursueTarget = false;
            RequestAction(order);
        }
    } else if (m_actionQueue.Size() == 0) {
        SetState(STATE_PASSIVE_SONAR);
    }
}

// --- drawing -----------------------------------------------------------------------

void Sub::Render()
{
    MovingObject::Render();

    World *world = GetAppSeam().GetWorld();
    if (!world) return;
    // The nukes left are shown to the owner, to watchers and after the game.
    if (m_teamId != world->m_myTeamId && world->m_myTeamId != -1 && CurrentWinner() == -1) return;

    Fixed ahead = PredictionSeconds(world);
    float x = (m_longitude + m_vel.x * ahead).FloatValue();
    float y = (m_latitude + m_vel.y * ahead).FloatValue();

    int nukes = NukesLeft();
    int promised = m_actionQueue.Size();
    Colour colour = ObjectTeamColour(world, m_teamId);
    colour.m_a = 150;
    float size = WorldObject::GetSize().FloatValue();
    float width = size * 0.35f;
    float step = width * 0.5f;
    if (IsMirroredTeam(world, m_teamId)) step = -step;

    DrawSeam &draw = GetDrawSeam();
    for (int i = 0; i < nukes; ++i) {
        // Nukes already promised to queued orders are grey.
        if (i >= nukes - promised) colour = Colour(128, 128, 128, 100);
        draw.Blit("graphics/smallnuke.bmp", x - size * 0.2f - i * step, y, width, -width, colour);
    }
}
