// Air bases: launches, stocks, fighter regrowth, the damage of a nuke and
// the computer player's launches. Simulation, except the drawing: scans
// walk the objects in slot order and random numbers come from SyncRandom,
// in an order every peer shares.

#include "world/air_base.h"

#include <cstring>
#include <vector>

#include "math/random_number.h"
#include "misc/debug_utils.h"
#include "world/nuke.h"
#include "world/object_drawing.h"
#include "world/profile_section.h"
#include "world/team.h"
#include "world/world.h"
#include "world/world_phrases.h"
#include "world_seams/app_seam.h"
#include "world_seams/draw_seam.h"
#include "world/world_access.h"

namespace {

// Used by GetAttackOdds, so that a launcher able to send bombers is scored as a nuke against these
// four structure types and as a bomber against all other types.
bool IsNukeTarget(int type)
{
    return type == TypeCity || type == TypeSilo || type == TypeRadarStation || type == TypeAirBase;
}

// Starting life, nuke supply and room for fighters and for bombers; AIR_BASE_STOCK is passed to
// both AddState calls in the constructor.
const int AIR_BASE_LIFE = 15;
const int AIR_BASE_NUKES = 10;
const int AIR_BASE_ROOM = 10;
const int AIR_BASE_STOCK = 5;

// One fighter regrows every this many seconds while fewer than five remain.
const int FIGHTER_REGEN_SECONDS = 1024;
// Update regrows fighters only while the stock is at or below this; above it the timer is reset
// instead, so regrowth stops once the stock reaches five.
const int FIGHTER_REGEN_LIMIT = 4;

// The computer player's reach: 5 degrees per point of aggression over 20,
// at most 45; a plain distance, not scaled.
const int AI_REACH_BASE = 20;
// Worked example: aggression 3 gives 3*5+20 = 35; aggression 6 gives 50, which RunAI caps at 45.
const int AI_REACH_PER_AGGRESSION = 5;
const int AI_REACH_MAX = 45;
// Scouts fly to enemy territories whose centre lies within 50 degrees.
const int AI_SCOUT_DISTANCE_SQUARED = 2500;
// Passed to SyncRandomSignedFloat once for each axis of a scout's destination.
const int AI_SCOUT_SPREAD = 40;
// Range handed to Nuke::FindTarget when the computer player strikes.
const int AI_STRIKE_RANGE = 180;
// An object already targeted by more of the team's units than this is left
// to them.
const int AI_MAX_UNITS_TARGETING = 2;

// Compared against the team's m_aiState: waiting enables scouting, all-out enables strikes.
const int AI_STATE_WAITING = 1;
const int AI_STATE_ALL_OUT = 4;

// Returns 0 for a state index that m_states does not hold, so QueueFull and RenderStock accept any
// m_currentState; AirBase::Stock has no such check.
int StockOf(WorldObject *launcher, int state)
{
    if (!launcher->m_states.ValidIndex(state)) return 0;
    return launcher->m_states.GetData(state)->m_numTimesPermitted;
}

}  // namespace

// --- what air bases and carriers share --------------------------------------------------

namespace AircraftLauncher {

// When the id names an object, its current position replaces the given coordinates. Nothing
// launches while CanAction is false or the state timer is still running. State 0 sends a fighter
// and state 1 a bomber, and the base Action runs only after a launch has succeeded.
bool Launch(WorldObject *launcher, int targetObjectId, Fixed longitude, Fixed latitude)
{
    if (!launcher->CanAction()) return false;
    WorldObject *target = TheWorld()->GetWorldObject(targetObjectId);
    if (target) {
        longitude = target->m_longitude;
        latitude = target->m_latitude;
    }
    if (launcher->m_stateTimer > Fixed(0)) return false;

    bool launched = false;
    if (launcher->m_currentState == 0) launched = launcher->LaunchFighter(targetObjectId, longitude, latitude);
    else if (launcher->m_currentState == 1) launched = launcher->LaunchBomber(targetObjectId, longitude, latitude);
    if (!launched) return false;
    launcher->WorldObject::Action(targetObjectId, longitude, latitude);
    return true;
}

// Squared distances are compared, so no square root is taken; the test is strict, so a point
// exactly at the action range is out of reach.
bool PointInReach(WorldObject *launcher, const Fixed &longitude, const Fixed &latitude)
{
    Fixed distanceSqd = TheWorld()->GetDistanceSqd(launcher->m_longitude, launcher->m_latitude, longitude, latitude);
    return distanceSqd < launcher->GetActionRangeSqd();
}

// Fighter ability is checked before bomber ability; a launcher that can launch neither is scored
// as its own type.
int GetAttackOdds(WorldObject *launcher, int defenderType)
{
    if (launcher->CanLaunchFighter()) return World::GetAttackOdds(TypeFighter, defenderType);
    if (launcher->CanLaunchBomber()) {
        return World::GetAttackOdds(IsNukeTarget(defenderType) ? TypeNuke : TypeBomber, defenderType);
    }
    return World::GetAttackOdds(launcher->m_type, defenderType);
}

// A negative answer from the base check is returned unchanged, then friends and points out of
// reach are rejected. In state 1 a target is accepted when bombers have positive odds against it
// or when it is not a moving object; in state 0 only fighter odds count.
int IsValidCombatTarget(WorldObject *launcher, int objectId)
{
    World *world = TheWorld();
    WorldObject *target = world->GetWorldObject(objectId);
    if (!target) return TargetNone;
    int answer = launcher->WorldObject::IsValidCombatTarget(objectId);
    if (answer < 0) return answer;
    if (world->IsFriend(launcher->m_teamId, target->m_teamId)) return TargetNone;
    if (!PointInReach(launcher, target->m_longitude, target->m_latitude)) return TargetOutOfRange;

    if (launcher->m_currentState == 0) {
        return World::GetAttackOdds(TypeFighter, target->m_type) > 0 ? TargetLaunchFighter : TargetNone;
    }
    if (launcher->m_currentState == 1) {
        bool hits = World::GetAttackOdds(TypeBomber, target->m_type) > 0 ||
                    !WorldObject::IsMovingObject(target->m_type);
        return hits ? TargetLaunchBomber : TargetNone;
    }
    return TargetNone;
}

// The queue counts orders waiting to launch; with 3 bombers in stock and 3 orders queued it is
// full. A state index without data has stock 0, so the queue is always full.
bool QueueFull(WorldObject *launcher)
{
    return launcher->m_actionQueue.Size() >= StockOf(launcher, launcher->m_currentState);
}

void RenderStock(WorldObject *launcher, float x, float y, float mirroredOffset)
{
    World *world = GetAppSeam().GetWorld();
    if (!world) return;
    // Shown to the owner, to watchers without a team and after the game.
    bool mine = world->m_myTeamId != -1 && launcher->m_teamId == world->m_myTeamId;
    // Other players see nothing until CurrentWinner reports a winner; a watcher without a team
    // (m_myTeamId -1) always sees the icons.
    if (!mine && world->m_myTeamId != -1 && CurrentWinner() == -1) return;

    int stock = StockOf(launcher, launcher->m_currentState);
    int queued = launcher->m_actionQueue.Size();
    Colour colour = ObjectTeamColour(world, launcher->m_teamId);
    colour.m_a = 150;
    const Colour promised(128, 128, 128, 100);
    const char *picture = launcher->m_currentState == 0 ? "graphics/smallfighter.bmp" : "graphics/smallbomber.bmp";

    float size = launcher->GetSize().FloatValue();
    float width = size * 0.35f * 0.9f;
    float height = -size * 0.35f;
    float step = width;
    // Mirrored teams start at x plus the offset and step leftwards, so the row grows towards the
    // base from the other side.
    if (IsMirroredTeam(world, launcher->m_teamId)) {
        x += mirroredOffset;
        step = -width;
    }
    // The last ones drawn are already promised to queued orders.
    for (int i = 0; i < stock; ++i) {
        // With a stock of 5 and 2 queued, icons 3 and 4 are drawn in the grey promised colour.
        GetDrawSeam().Blit(picture, x + i * step, y, width, height, i >= stock - queued ? promised : colour);
    }
}

}  // namespace AircraftLauncher

// --- the air base ------------------------------------------------------------------------

AirBase::AirBase()
    : m_fighterRegenTimer(FIGHTER_REGEN_SECONDS)
{
    SetType(TypeAirBase);
    strcpy(m_bitmapName, "graphics/airbase.bmp");
    m_life = AIR_BASE_LIFE;
    m_nukeSupply = AIR_BASE_NUKES;
    m_maxFighters = AIR_BASE_ROOM;
    m_maxBombers = AIR_BASE_ROOM;
    // The order fixes the state numbers of AirBaseState.
    AddState(WORLD_PHRASE("state_fighterlaunch"), Fixed(120), Fixed(120), Fixed(10), Fixed(45), true,
             AIR_BASE_STOCK, 3);
    AddState(WORLD_PHRASE("state_bomberlaunch"), Fixed(120), Fixed(120), Fixed(10), Fixed(140), true,
             AIR_BASE_STOCK, 3);
    InitialiseTimers();
}

AirBase::~AirBase()
{
}

// No range check: state must be a valid index into m_states.
int AirBase::Stock(int state) const
{
    return m_states.GetData(state)->m_numTimesPermitted;
}

// The result of Launch is dropped, so a refused launch fails without any signal.
void AirBase::Action(int targetObjectId, Fixed longitude, Fixed latitude)
{
    AircraftLauncher::Launch(this, targetObjectId, longitude, latitude);
}

// Takes ownership of the order: one aimed beyond reach is deleted here and never reaches the
// queue, so callers must not use it after this call.
void AirBase::RequestAction(ActionOrder *order)
{
    if (!order) return;
    if (!AircraftLauncher::PointInReach(this, order->m_longitude, order->m_latitude)) {
        delete order;
        return;
    }
    WorldObject::RequestAction(order);
}

// The order of these steps is shared by every peer and must not change.
bool AirBase::Update()
{
    int current = m_currentState;
    int other = current == AirBaseStateFighterLaunch ? AirBaseStateBomberLaunch : AirBaseStateFighterLaunch;
    // An empty current state gives way to the other one, e.g. 0 fighters and 2 bombers switches to
    // bomber launch; if both are empty the state stays.
    if (Stock(current) == 0 && Stock(other) > 0) SetState(other);

    WorldObjectState *fighters = m_states.GetData(AirBaseStateFighterLaunch);
    // At 5 or more fighters the timer is held full. At 4 or fewer it counts down by one tick each
    // update and, on reaching zero, adds one fighter and restarts, so going from 4 to 5 takes 1024
    // seconds of game time.
    if (fighters->m_numTimesPermitted > FIGHTER_REGEN_LIMIT) {
        m_fighterRegenTimer = Fixed(FIGHTER_REGEN_SECONDS);
    } else {
        m_fighterRegenTimer = m_fighterRegenTimer - TickLength(TheWorld());
        if (m_fighterRegenTimer <= Fixed(0)) {
            fighters->m_numTimesPermitted += 1;
            m_fighterRegenTimer = Fixed(FIGHTER_REGEN_SECONDS);
        }
    }

    return WorldObject::Update();
}

void AirBase::Render()
{
    WorldObject::Render();
    Fixed size = GetSize();
    // The icon row starts half a size left of and 0.3 of a size below the base centre; mirrored
    // teams shift it by 0.65 of a size.
    AircraftLauncher::RenderStock(this, (m_longitude - size * Fixed::Hundredths(50)).FloatValue(),
                                  (m_latitude - size * Fixed::Hundredths(30)).FloatValue(),
                                  (size * Fixed::Hundredths(65)).FloatValue());
}

bool AirBase::IsActionQueueable()
{
    return true;
}

bool AirBase::UsingNukes()
{
    return m_currentState == AirBaseStateBomberLaunch;
}

void AirBase::NukeStrike()
{
    for (int state = AirBaseStateFighterLaunch; state <= AirBaseStateBomberLaunch; ++state) {
        WorldObjectState *launch = m_states.GetData(state);
        // Float scaling then truncation halves each stock, rounding down: 5 becomes 2 and 1
        // becomes 0. The nuke supply is halved the same way.
        launch->m_numTimesPermitted = static_cast<int>(static_cast<float>(launch->m_numTimesPermitted) * 0.5f);
    }
    m_nukeSupply = static_cast<int>(static_cast<float>(m_nukeSupply) * 0.5f);
}

int AirBase::GetAttackOdds(int defenderType)
{
    return AircraftLauncher::GetAttackOdds(this, defenderType);
}

int AirBase::IsValidCombatTarget(int objectId)
{
    return AircraftLauncher::IsValidCombatTarget(this, objectId);
}

int AirBase::IsValidMovementTarget(Fixed longitude, Fixed latitude)
{
    World *world = TheWorld();
    // Here a point exactly at the range passes, because the comparison is a strict greater-than.
    if (world->GetDistanceSqd(m_longitude, m_latitude, longitude, latitude) > GetActionRangeSqd()) {
        return TargetOutOfRange;
    }
    if (AircraftLauncher::QueueFull(this)) return TargetStockUsedUp;
    // Refused when the state's permitted alert level is below the world's current level.
    if (m_states.GetData(m_currentState)->m_alertLevelPermitted < world->GetAlertLevel()) {
        return TargetLevelNotReached;
    }
    if (m_currentState == AirBaseStateFighterLaunch) return TargetLaunchFighter;
    if (m_currentState == AirBaseStateBomberLaunch) return TargetLaunchBomber;
    return TargetNone;
}

bool AirBase::CanLaunchFighter()
{
    return m_currentState == AirBaseStateFighterLaunch && Stock(AirBaseStateFighterLaunch) >= 1;
}

bool AirBase::CanLaunchBomber()
{
    return m_currentState == AirBaseStateBomberLaunch && Stock(AirBaseStateBomberLaunch) >= 1;
}

void AirBase::Order(int targetObjectId, Fixed longitude, Fixed latitude)
{
    // The order is built on the heap with pursuit off and handed to RequestAction, which either
    // queues it or deletes it.
    ActionOrder *order = new ActionOrder();
    order->m_targetObjectId = targetObjectId;
    order->m_longitude = longitude;
    order->m_latitude = latitude;
    order->m_pursueTarget = false;
    RequestAction(order);
}

// --- computer player ---------------------------------------------------------------

// The order of these steps (and of their SyncRandom draws) is shared by
// every peer and must not change.
void AirBase::RunAI()
{
    ProfileSection profile("AirBaseAI");
    World *world = TheWorld();
    // Throttled: nothing happens until m_aiTimer has run out, then the timer is rearmed from
    // m_aiSleepTimer before any other check.
    if (m_aiTimer > Fixed(0)) return;
    m_aiTimer = m_aiSleepTimer;

    if (AircraftLauncher::QueueFull(this)) return;
    int level = world->GetAlertLevel();
    // Air bases stay idle at alert levels above 2.
    if (level > 2) return;
    Team *team = world->GetTeam(m_teamId);
    if (!team || !IsTeamSlot(m_teamId)) return;

    Fixed reach = Fixed(team->m_aggression * AI_REACH_PER_AGGRESSION) + Fixed(AI_REACH_BASE);
    if (reach > Fixed(AI_REACH_MAX)) reach = Fixed(AI_REACH_MAX);

    // Scouting: at level 2, while the team waits and more than 2 fighters remain, one fighter goes
    // to a random point near the first hostile territory (in index order) whose centre is within
    // 50 degrees. Whether or not one is found, the call ends here.
    if (level == 2 && Stock(AirBaseStateFighterLaunch) > 2 && team->m_aiState == AI_STATE_WAITING) {
        if (m_currentState != AirBaseStateFighterLaunch) SetState(AirBaseStateFighterLaunch);
        for (int i = 0; i < WORLD_NUM_TERRITORIES; ++i) {
            // An unowned territory counts as hostile.
            if (world->IsFriend(m_teamId, world->GetTerritoryOwner(i))) continue;
            const Vector3<Fixed> &centre = world->m_territoryCentres[i];
            if (world->GetDistanceSqd(m_longitude, m_latitude, centre.x, centre.y) < Fixed(AI_SCOUT_DISTANCE_SQUARED)) {
                // Two draws, longitude first, then latitude; peers must make them in this order.
                Fixed longitude = centre.x + SyncRandomSignedFloat(Fixed(AI_SCOUT_SPREAD));
                Fixed latitude = centre.y + SyncRandomSignedFloat(Fixed(AI_SCOUT_SPREAD));
                Order(-1, longitude, latitude);
                return;
            }
        }
        return;
    }

    bool eventFound = false;
    for (int i = 0; i < team->m_aiEvents.Size(); ++i) {
        AIEvent *event = team->m_aiEvents.GetData(i);
        // Launch sightings are for others to answer.
        if (event->m_type < 0 || event->m_type > 2) continue;
        WorldObject *object = world->GetWorldObject(event->m_objectId);
        if (!object || world->IsFriend(m_teamId, object->m_teamId)) continue;
        // Objects already targeted by more than two of the team's units are skipped.
        if (team->CountUnitsTargeting(object->m_objectId) > AI_MAX_UNITS_TARGETING) continue;
        if (world->GetDistance(m_longitude, m_latitude, object->m_longitude, object->m_latitude) > reach) continue;

        // Aircraft are answered only when fighters remain. Subs switch to bombers only if bombers
        // remain, and otherwise are still ordered from the current state. All other object types
        // are ignored.
        if (object->m_type == TypeFighter || object->m_type == TypeBomber) {
            if (Stock(AirBaseStateFighterLaunch) < 1) continue;
            if (m_currentState != AirBaseStateFighterLaunch) SetState(AirBaseStateFighterLaunch);
        } else if (object->m_type == TypeSub) {
            if (Stock(AirBaseStateBomberLaunch) > 0) SetState(AirBaseStateBomberLaunch);
        } else {
            continue;
        }
        Order(object->m_objectId, object->m_longitude, object->m_latitude);

        // Each event is answered at most twice.
        bool answeredBefore = event->m_dispatchCount >= 1;
        event->m_dispatchCount += 1;
        // After DeleteEvent the loop breaks at once, so the shifted indices are never read.
        if (answeredBefore) team->DeleteEvent(i);
        eventFound = true;
        break;
    }

    // The fallback scan runs only when no event was answered this call.
    std::vector<WorldObject *> inSight;
    if (!eventFound) {
        Fixed reachSqd = reach * reach;
        FriendMemo friends(world, m_teamId);
        for (WorldObject *object : world->ObjectsInSlotOrder()) {
            // The cheap tests before the friend test; none changes anything.
            if (!IsMovingObject(object->m_type) || !object->m_visible[m_teamId]) continue;
            if (friends.IsFriend(object->m_teamId)) continue;
            if (world->GetDistanceSqd(m_longitude, m_latitude, object->m_longitude, object->m_latitude) > reachSqd) {
                continue;
            }
            inSight.push_back(object);
        }
    }

    if (!inSight.empty()) {
        uint32_t draw = SyncRandom();
        // Exactly one draw, and only when there are candidates; modulo picks the index, e.g. 3
        // candidates and a draw of 7 give index 1.
        WorldObject *chosen = inSight[draw % static_cast<uint32_t>(inSight.size())];
        Order(chosen->m_objectId, chosen->m_longitude, chosen->m_latitude);
        return;
    }

    // Strikes happen only at alert level 1, when the strike phase is past 1 or the team is
    // all-out.
    bool striking = team->m_aiStrikePhase > 1 || team->m_aiState == AI_STATE_ALL_OUT;
    if (level != 1 || !striking) return;
    if (m_currentState != AirBaseStateBomberLaunch) SetState(AirBaseStateBomberLaunch);
    // The state is read again after SetState, and nothing is ordered unless bomber launch is now
    // the current state.
    if (m_currentState != AirBaseStateBomberLaunch) return;

    Fixed longitude(0), latitude(0);
    int objectId = -1;
    // FindTarget fills longitude, latitude and objectId through its output arguments; both
    // coordinates start at zero, and no order is sent if either is still zero.
    Nuke::FindTarget(m_teamId, team->m_targetTeam, m_objectId, Fixed(AI_STRIKE_RANGE), longitude, latitude, objectId);
    // A point beyond the bombers' reach is dropped by RequestAction.
    if (longitude != Fixed(0) && latitude != Fixed(0)) Order(objectId, longitude, latitude);
}
