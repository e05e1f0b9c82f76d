#include "world/world_object.h"

#include <cstdio>
#include <cstring>

#include "math/random_number.h"
#include "misc/debug_utils.h"
#include "misc/hi_res_time.h"
#include "misc/string_utils.h"
#include "world/air_base.h"
#include "world/battle_ship.h"
#include "world/bomber.h"
#include "world/carrier.h"
#include "world/city.h"
#include "world/explosion.h"
#include "world/fighter.h"
#include "world/fleet.h"
#include "world/gun_fire.h"
#include "world/log_text.h"
#include "world/nuke.h"
#include "world/radar_station.h"
#include "world/recount_clock.h"
#include "world/silo.h"
#include "world/sub.h"
#include "world/tornado.h"
#include "world/team.h"
#include "world/world.h"
#include "world/world_message.h"
#include "world/world_phrases.h"
#include "world_seams/app_seam.h"

// Objects only run inside a world; like the application's accessor, a
// missing one is a programming error.
static World *TheWorld()
{
    World *world = GetAppSeam().GetWorld();
    EngineAssert(world);
    return world;
}

// Game seconds that one tick advances: 0.1 s scaled by the game speed, 0
// once the game is over, which freezes every timer.
static Fixed TickLength(World *world)
{
    return world->GetTimeScaleFactor() * Fixed(0.1);
}

// --- WorldObjectState --------------------------------------------------------

WorldObjectState::WorldObjectState()
    : m_name(nullptr),
      m_isActionable(false),
      m_numTimesPermitted(-1),
      m_alertLevelPermitted(5)
{
}

WorldObjectState::~WorldObjectState()
{
    delete[] m_name;
}

static const char *CopyIntoStateBuffer(const char *name)
{
    static char s_stateName[256];
    s_stateName[0] = '\0';
    if (name) {
        strncpy(s_stateName, name, sizeof(s_stateName) - 1);
        s_stateName[sizeof(s_stateName) - 1] = '\0';
    }
    return s_stateName;
}

const char *WorldObjectState::GetReadyName() const
{
    return CopyIntoStateBuffer(m_name);
}

const char *WorldObjectState::GetStateName() const
{
    return CopyIntoStateBuffer(m_name);
}

const char *WorldObjectState::GetPreparingName() const
{
    return CopyIntoStateBuffer(m_name);
}

// --- ActionOrder -------------------------------------------------------------

ActionOrder::ActionOrder()
    : m_targetObjectId(-1), m_pursueTarget(false)
{
}

// --- WorldObject -------------------------------------------------------------

WorldObject::WorldObject()
    : m_type(TypeInvalid),
      m_teamId(-1),
      m_objectId(-1),
      m_life(1),
      m_vel(Fixed(0), Fixed(0), Fixed(0)),
      m_currentState(0),
      m_fleetId(-1),
      m_nukeSupply(-1),
      m_aiSleepTimer(5),
      m_ghostFadeTime(50),
      m_targetObjectId(-1),
      m_isRetaliating(false),
      m_numNukesInFlight(0),
      m_numNukesInQueue(0),
      m_nukeCountTimer(0.0),
      m_maxFighters(0),
      m_maxBombers(0),
      m_foundState(nullptr),
      m_foundStateNumber(-1),
      m_countedTeamId(-1),
      m_lastHitByTeamId(-1)
{
    m_bitmapName[0] = '\0';

    for (int t = 0; t < WORLD_OBJECT_TEAM_SLOTS; ++t) {
        m_visible[t] = false;
        m_seen[t] = false;
        m_lastKnownPosition[t] = Vector3<Fixed>(Fixed(0), Fixed(0), Fixed(0));
        m_lastKnownVelocity[t] = Vector3<Fixed>(Fixed(0), Fixed(0), Fixed(0));
        m_lastSeenTime[t] = Fixed(0);
        m_lastSeenState[t] = 0;
    }
}

WorldObject::~WorldObject()
{
    // The live counts only follow a running game; lobby and tutorial set-up
    // objects come and go without touching them. Only what AddWorldObject
    // counted is taken off: gunfire, route previews and cities never were.
    if (m_countedTeamId != -1 && GetAppSeam().IsGameRunning() &&
        m_type >= 0 && m_type < NumObjectTypes) {
        World *world = GetAppSeam().GetWorld();
        Team *team = world ? world->GetTeam(m_countedTeamId) : nullptr;
        if (team) team->m_unitsInPlay[m_type] -= 1;
    }
    ClearActionQueue();
    m_states.EmptyAndDelete();
}

void WorldObject::SetType(int type)
{
    m_type = type;
}

void WorldObject::SetTeamId(int teamId)
{
    m_teamId = teamId;
}

void WorldObject::SetPosition(Fixed longitude, Fixed latitude)
{
    m_longitude = longitude;
    m_latitude = latitude;
}

int WorldObject::GetTargetObjectId() const
{
    return m_targetObjectId;
}

void WorldObject::SetTargetObjectId(int objectId)
{
    m_targetObjectId = objectId;
}

void WorldObject::AddState(const char *name, Fixed timeToPrepare, Fixed timeToReload,
                           Fixed radarRange, Fixed actionRange, bool isActionable,
                           int numTimesPermitted, int alertLevelPermitted)
{
    World *world = GetAppSeam().GetWorld();
    Fixed scale = world ? world->GetUnitScaleFactor() : Fixed(1);

    WorldObjectState *state = new WorldObjectState();
    state->m_name = CopyString(name);
    state->m_timeToPrepare = timeToPrepare;
    state->m_timeToReload = timeToReload;
    state->m_radarRange = radarRange / scale;
    // Divided, the unlimited range would overflow to infinity below the
    // default scale (and every range test against it would fail) or turn
    // into a finite reach above it.
    bool unlimited = actionRange.DoubleValue() >= UnlimitedActionRange().DoubleValue();
    state->m_actionRange = unlimited ? actionRange : actionRange / scale;
    state->m_isActionable = isActionable;
    state->m_numTimesPermitted = numTimesPermitted;
    state->m_alertLevelPermitted = alertLevelPermitted;
    m_states.PutDataAtEnd(state);
}

void WorldObject::InitialiseTimers()
{
    if (m_type == TypeInvalid) return;
    m_aiTimer = SyncRandomFloat(m_aiSleepTimer);
    m_nukeCountTimer = FreeRandomFloat(5.0f) + HighResTime();
}

void WorldObject::ClearActionQueue()
{
    m_actionQueue.EmptyAndDelete();
}

void WorldObject::ClearLastAction()
{
    int last = m_actionQueue.Size() - 1;
    if (last < 0) return;
    ActionOrder *order = m_actionQueue.GetData(last);
    m_actionQueue.RemoveData(last);
    delete order;
}

WorldObject *WorldObject::CreateObject(int type)
{
    // Any type without a unit class makes nothing.
    switch (type) {
    case TypeCity: return new City("City");
    case TypeSilo: return new Silo();
    case TypeRadarStation: return new RadarStation();
    case TypeNuke: return new Nuke();
    case TypeExplosion: return new Explosion();
    case TypeSub: return new Sub();
    case TypeBattleShip: return new BattleShip();
    case TypeAirBase: return new AirBase();
    case TypeFighter: return new Fighter();
    case TypeBomber: return new Bomber();
    case TypeCarrier: return new Carrier();
    case TypeTornado: return new Tornado();
    // The saucer is the world event's alone: nothing may order one made.
    default: return nullptr;
    }
}

static const char *const s_namePhrases[NumObjectTypes] = {
    nullptr,
    "unit_city", "unit_silo", "unit_radar", "unit_nuke", "unit_explosion", "unit_sub",
    "unit_battleship", "unit_airbase", "unit_fighter", "unit_bomber", "unit_carrier",
    "unit_tornado", "unit_saucer"
};

static const char *const s_typeNames[NumObjectTypes] = {
    nullptr,
    "city", "silo", "radar", "nuke", "explosion", "sub",
    "battleship", "airbase", "fighter", "bomber", "carrier",
    "tornado", "saucer"
};

const char *WorldObject::GetName(int type)
{
    if (type <= TypeInvalid || type >= NumObjectTypes) return "?";
    return WORLD_PHRASE(s_namePhrases[type]);
}

const char *WorldObject::GetTypeName(int type)
{
    if (type <= TypeInvalid || type >= NumObjectTypes) return "?";
    return s_typeNames[type];
}

// --- states ----------------------------------------------------------------------

WorldObjectState *WorldObject::CurrentState() const
{
    if (m_foundStateNumber == m_currentState) return m_foundState;
    EngineAssert(m_states.ValidIndex(m_currentState));
    m_foundState = m_states.GetData(m_currentState);
    m_foundStateNumber = m_currentState;
    return m_foundState;
}

Fixed WorldObject::GetRadarRange()
{
    return CurrentState()->m_radarRange;
}

// A state change is allowed while the current state is still preparing or
// reloading; only the target state's stock and level count.
bool WorldObject::CanSetState(int state)
{
    if (!m_states.ValidIndex(state)) return false;
    if (state == m_currentState) return false;
    WorldObjectState *target = m_states.GetData(state);
    if (target->m_numTimesPermitted == 0) return false;
    return target->m_alertLevelPermitted >= TheWorld()->GetAlertLevel();
}

void WorldObject::SetState(int state)
{
    if (!CanSetState(state)) return;
    m_currentState = state;
    m_stateTimer = m_states.GetData(state)->m_timeToPrepare;
    // Orders were given for the old state's weapon.
    ClearActionQueue();
    m_targetObjectId = -1;
}

bool WorldObject::IsActionable()
{
    return CurrentState()->m_isActionable;
}

Fixed WorldObject::GetActionRange()
{
    return CurrentState()->m_actionRange;
}

Fixed WorldObject::GetActionRangeSqd()
{
    Fixed range = GetActionRange();
    return range * range;
}

void WorldObject::Action(int targetObjectId, Fixed longitude, Fixed latitude)
{
    (void)targetObjectId;
    (void)longitude;
    (void)latitude;
    WorldObjectState *state = CurrentState();
    m_stateTimer = state->m_timeToReload;
    if (state->m_numTimesPermitted > 0) --state->m_numTimesPermitted;
    if (UsingNukes() && m_nukeSupply > 0) --m_nukeSupply;
}

// Map notices about one object; never shown on the interface.
static const int OBJECT_NOTICE_MESSAGE_TYPE = 5;

bool WorldObject::CanAction()
{
    WorldObjectState *state = CurrentState();
    if (state->m_numTimesPermitted == 0) return false;

    World *world = TheWorld();
    if (state->m_alertLevelPermitted >= world->GetAlertLevel()) return true;

    if (world->m_myTeamId != -1 && m_teamId == world->m_myTeamId) {
        char text[WORLD_MESSAGE_SIZE];
        strncpy(text, WORLD_PHRASE("message_invalid_action"), sizeof(text) - 1);
        text[sizeof(text) - 1] = '\0';
        ReplaceWorldFlagNumber(__FILE__, __LINE__, 'D', state->m_alertLevelPermitted,
                               text, sizeof(text));
        world->AddObjectMessage(m_objectId, m_teamId, text, OBJECT_NOTICE_MESSAGE_TYPE, false);
    }
    return false;
}

// --- the tick ----------------------------------------------------------------------

// Ships sail; nukes and aircraft fly. Only a fleet can be pursued, so only
// a target that sails starts a pursuit.
static bool SailsBySea(int type)
{
    return type == TypeSub || type == TypeBattleShip || type == TypeCarrier;
}

// The order of these steps is shared by every peer and must not change.
bool WorldObject::Update()
{
    World *world = TheWorld();
    Fixed tick = TickLength(world);

    if (m_stateTimer > Fixed(0)) {
        m_stateTimer -= tick;
        if (m_stateTimer <= Fixed(0)) m_stateTimer = Fixed(0);
    }

    // At most one order a tick; the next waits for the reload its Action
    // starts.
    if (m_stateTimer == Fixed(0) && m_actionQueue.Size() > 0) {
        // Out of the queue before it is carried out: Action may change state
        // and empty the queue.
        ActionOrder *order = m_actionQueue.GetData(0);
        m_actionQueue.RemoveData(0);
        Action(order->m_targetObjectId, order->m_longitude, order->m_latitude);

        if (order->m_targetObjectId != -1 && order->m_pursueTarget) {
            Team *team = world->GetTeam(m_teamId);
            Fleet *fleet = team ? team->GetFleet(m_fleetId) : nullptr;
            WorldObject *target = world->GetWorldObject(order->m_targetObjectId);
            if (fleet && target && IsMovingObject(target->m_type) && SailsBySea(target->m_type)) {
                fleet->m_pursueTarget = true;
                fleet->m_targetFleet = target->m_fleetId;
                fleet->m_targetTeam = target->m_teamId;
            }
        }
        delete order;
    }

    // The per-team arrays all hold the team slots (the constructor), so a
    // slot id is indexed without their checks; any other id meets them.
    // Nothing in the walk moves the arrays or changes what is copied.
    const bool *visible = m_visible.m_elements;
    Vector3<Fixed> *lastKnownPositions = m_lastKnownPosition.m_elements;
    Vector3<Fixed> *lastKnownVelocities = m_lastKnownVelocity.m_elements;
    Fixed *lastSeenTimes = m_lastSeenTime.m_elements;
    int *lastSeenStates = m_lastSeenState.m_elements;
    const Vector3<Fixed> position(m_longitude, m_latitude, Fixed(0));
    const Vector3<Fixed> velocity = m_vel;
    const Fixed ghostFadeTime = m_ghostFadeTime;
    const int currentState = m_currentState;
    // Each team writes only its own slot, so the slots may go in slot order.
    if (const unsigned teamSlots = world->m_objectStepTeamSlots) {
        for (int teamId = 0; teamId < WORLD_OBJECT_TEAM_SLOTS; ++teamId) {
            if (!((teamSlots >> teamId) & 1u) || !visible[teamId]) continue;
            lastKnownPositions[teamId] = position;
            lastKnownVelocities[teamId] = velocity;
            lastSeenTimes[teamId] = ghostFadeTime;
            lastSeenStates[teamId] = currentState;
        }
    } else {
        for (LListNode<Team *> *node = world->m_teams.m_head; node; node = node->m_next) {
            int teamId = node->m_data->m_teamId;
            if (teamId >= 0 && teamId < WORLD_OBJECT_TEAM_SLOTS) {
                if (!visible[teamId]) continue;
                lastKnownPositions[teamId] = position;
                lastKnownVelocities[teamId] = velocity;
                lastSeenTimes[teamId] = ghostFadeTime;
                lastSeenStates[teamId] = currentState;
                continue;
            }
            if (!m_visible[teamId]) continue;
            m_lastKnownPosition[teamId] = Vector3<Fixed>(m_longitude, m_latitude, Fixed(0));
            m_lastKnownVelocity[teamId] = m_vel;
            m_lastSeenTime[teamId] = m_ghostFadeTime;
            m_lastSeenState[teamId] = m_currentState;
        }
    }

    if (!IsMovingObject(m_type)) RecountIncomingNukes();

    // May go below zero: the computer player restarts it.
    m_aiTimer -= tick;

    if (m_retargetTimer > Fixed(0)) {
        m_retargetTimer = Fixed::Max(m_retargetTimer - tick, Fixed(0));
    }

    return m_life <= 0;
}

namespace {
bool s_recountClockHeld = false;
double s_recountClock = 0.0;
}

void HoldRecountClock(double now)
{
    s_recountClock = now;
    s_recountClockHeld = true;
}

void ReleaseRecountClock()
{
    s_recountClockHeld = false;
}

double RecountClock()
{
    return s_recountClockHeld ? s_recountClock : HighResTime();
}

// Presentation only: the two counts feed the map display and never the
// rules, so the real-time clock may decide when they are refreshed.
void WorldObject::RecountIncomingNukes()
{
    float now = static_cast<float>(RecountClock());
    if (!(now > m_nukeCountTimer)) return;
    World *world = GetAppSeam().GetWorld();
    if (world) {
        world->CountNukesAimedAt(m_objectId, m_numNukesInFlight, m_numNukesInQueue);
    } else {
        m_numNukesInFlight = 0;
        m_numNukesInQueue = 0;
    }
    m_nukeCountTimer = now + 2.0;
}

// --- orders ------------------------------------------------------------------------

void WorldObject::RequestAction(ActionOrder *order)
{
    if (!order) return;
    // Every peer receives the same orders, so every peer refuses the same ones.
    if (m_actionQueue.Size() >= WORLD_OBJECT_MAX_QUEUED_ORDERS) {
        delete order;
        return;
    }
    m_actionQueue.PutDataAtEnd(order);
}

bool WorldObject::IsActionQueueable()
{
    return false;
}

void WorldObject::FleetAction(int targetObjectId)
{
    (void)targetObjectId;
}

void WorldObject::Ceasefire(int teamId)
{
    World *world = TheWorld();
    WorldObject *target = world->GetWorldObject(m_targetObjectId);
    if (target && target->m_teamId == teamId) m_targetObjectId = -1;

    // Orders at bare locations stay: they name no team.
    for (int i = 0; i < m_actionQueue.Size();) {
        ActionOrder *order = m_actionQueue.GetData(i);
        WorldObject *orderTarget = world->GetWorldObject(order->m_targetObjectId);
        if (orderTarget && orderTarget->m_teamId == teamId) {
            m_actionQueue.RemoveData(i);
            delete order;
        } else {
            ++i;
        }
    }
}

// --- combat ------------------------------------------------------------------------

int WorldObject::IsValidCombatTarget(int objectId)
{
    World *world = TheWorld();
    WorldObject *target = world->GetWorldObject(objectId);
    if (!target) return TargetNone;

    bool friendly = world->IsFriend(m_teamId, target->m_teamId);
    // The object's own odds: its current state decides which weapon fires.
    bool valid = GetAttackOdds(target->m_type) > 0 && !friendly;
    int answer = valid ? TargetAttack : TargetNone;

    WorldObjectState *state = CurrentState();
    if (valid && state->m_alertLevelPermitted < world->GetAlertLevel()) return TargetLevelNotReached;

    // Structures fire from where they stand; moving units travel to the
    // target, so range does not limit them here.
    if (!IsMovingObject(m_type)) {
        Fixed distance = world->GetDistance(m_longitude, m_latitude,
                                            target->m_longitude, target->m_latitude);
        if (distance > state->m_actionRange) return TargetOutOfRange;
    }

    if (state->m_numTimesPermitted < 0) return answer;
    if (state->m_numTimesPermitted <= m_actionQueue.Size()) return TargetStockUsedUp;
    return answer;
}

int WorldObject::IsValidMovementTarget(Fixed longitude, Fixed latitude)
{
    (void)longitude;
    (void)latitude;
    return TargetNone;
}

int WorldObject::GetAttackOdds(int defenderType)
{
    return World::GetAttackOdds(m_type, defenderType);
}

// The shell flies at most the range the firer passes (its action range);
// it goes straight into the gunfire array, where no team counts it.
void WorldObject::FireGun(Fixed range)
{
    World *world = TheWorld();
    WorldObject *target = world->GetWorldObject(m_targetObjectId);
    if (!target) return;

    GunFire *shell = new GunFire(range);
    // Placed before it is aimed: the way across the date line is chosen
    // from where it starts.
    shell->SetPosition(m_longitude, m_latitude);
    Fixed longitude = target->m_longitude;
    Fixed latitude = target->m_latitude;
    shell->SetWaypoint(longitude, latitude);
    shell->SetTargetObjectId(target->m_objectId);
    shell->SetTeamId(m_teamId);
    shell->m_originId = m_objectId;
    shell->m_attackOdds = Fixed(world->GetAttackOdds(m_type, target->m_type, m_objectId));
    world->m_gunfire.PutData(shell);
}

bool WorldObject::LaunchFighter(int targetObjectId, Fixed longitude, Fixed latitude)
{
    World *world = TheWorld();
    // Fighters chase units, never cities: a city order flies to the point.
    if (World::IsCityId(targetObjectId)) targetObjectId = -1;

    Fighter *fighter = new Fighter();
    if (!fighter->IsValidPosition(longitude, latitude)) {
        delete fighter;
        return false;
    }
    fighter->SetTeamId(m_teamId);
    fighter->SetPosition(m_longitude, m_latitude);

    WorldObject *target = world->GetWorldObject(targetObjectId);
    if (target && IsMovingObject(target->m_type)) {
        fighter->SetTargetObjectId(target->m_objectId);
        Fixed targetLongitude = target->m_longitude;
        Fixed targetLatitude = target->m_latitude;
        fighter->SetWaypoint(targetLongitude, targetLatitude);
    } else {
        fighter->SetWaypoint(longitude, latitude);
    }
    world->AddWorldObject(fighter);
    return true;
}

bool WorldObject::LaunchBomber(int targetObjectId, Fixed longitude, Fixed latitude)
{
    World *world = TheWorld();
    Bomber *bomber = new Bomber();
    bomber->SetTeamId(m_teamId);
    bomber->SetPosition(m_longitude, m_latitude);
    // The waypoint may move by 360 to take the short way across the date
    // line; the strike point stays the point on the map, where the city is.
    Fixed waypointLongitude = longitude;
    Fixed waypointLatitude = latitude;
    bomber->SetWaypoint(waypointLongitude, waypointLatitude);

    WorldObject *target = world->GetWorldObject(targetObjectId);
    if (target) {
        if (World::GetAttackOdds(TypeBomber, target->m_type) > 0) {
            bomber->SetState(BomberStateMissile);
            bomber->SetTargetObjectId(target->m_objectId);
        } else if (!IsMovingObject(target->m_type)) {
            // Refused before Korvex 1: the run then starts in the missile
            // state and the bomber switches on the way.
            bomber->SetState(BomberStateNuke);
            bomber->SetNukeTarget(longitude, latitude);
            bomber->m_bombingRun = true;
        }
    } else if (targetObjectId != -1) {
        bomber->SetState(BomberStateMissile);
    }

    if (bomber->m_currentState == BomberStateMissile) {
        for (int i = 0; i < world->m_cities.Size(); ++i) {
            City *city = world->m_cities.GetData(i);
            if (city->m_longitude == longitude && city->m_latitude == latitude) {
                bomber->SetState(BomberStateNuke);
                bomber->SetNukeTarget(longitude, latitude);
                bomber->m_bombingRun = true;
                break;
            }
        }
    }

    world->AddWorldObject(bomber);

    // A launcher without nukes sends a bomber that can never arm.
    if (m_nukeSupply < 1) {
        bomber->m_bombingRun = false;
        bomber->SetNukeTarget(Fixed(0), Fixed(0));
        bomber->m_states.GetData(BomberStateNuke)->m_numTimesPermitted = 0;
    }
    return true;
}

bool WorldObject::UsingNukes() { return false; }
bool WorldObject::UsingGuns() { return false; }
void WorldObject::NukeStrike() {}
void WorldObject::Retaliate(int attackerObjectId) { (void)attackerObjectId; }
bool WorldObject::IsPinging() { return false; }
bool WorldObject::IsHiddenFrom() const { return false; }
void WorldObject::RunAI() {}
bool WorldObject::CanLaunchFighter() { return false; }
bool WorldObject::CanLaunchBomber() { return false; }
bool WorldObject::IsAircraft() { return false; }
int WorldObject::CountIncomingFighters() { return 0; }

// --- sync log ----------------------------------------------------------------------

void FixedToHexString(char (&buffer)[FIXED_HEX_STRING_SIZE], const Fixed &value)
{
    // Two digits per byte from a table: every object's log line holds
    // dozens of these, written on every tick while a log or digest is kept.
    struct Pairs
    {
        char text[256][2];
        Pairs()
        {
            static const char s_digits[] = "0123456789abcdef";
            for (int b = 0; b < 256; ++b) {
                text[b][0] = s_digits[b & 0xF];
                text[b][1] = s_digits[b >> 4];
            }
        }
    };
    static const Pairs s_pairs;
    uint64_t bits = value.Bits();
    for (int i = 0; i < (FIXED_HEX_STRING_SIZE - 1) / 2; ++i) {
        memcpy(buffer + 2 * i, s_pairs.text[(bits >> (8 * i)) & 0xFF], 2);
    }
    buffer[FIXED_HEX_STRING_SIZE - 1] = '\0';
}

const char *WorldObject::LogState()
{
    return FormatLogState("");
}

// The type is written by its fixed English name: a translated one would make
// the logs of two peers with different languages differ.
const char *WorldObject::FormatLogState(const char *extraFields)
{
    static char s_text[WORLD_OBJECT_LOG_STATE_SIZE];
    LogText text(s_text, sizeof(s_text));

    text.Text("obj[").Int(m_objectId).Text("] [").Padded(GetTypeName(m_type), 10);
    text.Text("] team[").Int(m_teamId).Text("] fleet[").Int(m_fleetId);
    text.Text("] long[").Hex(m_longitude).Text("] lat[").Hex(m_latitude);
    text.Text("] velX[").Hex(m_vel.x).Text("] velY[").Hex(m_vel.y);
    text.Text("] state[").Int(m_currentState).Text("] target[").Int(m_targetObjectId);
    text.Text("] life[").Int(m_life).Text("] timer[").Hex(m_stateTimer);
    text.Text("] retarget[").Hex(m_retargetTimer).Text("] ai[").Hex(m_aiTimer).Text("]");
    text.Text(extraFields ? extraFields : "");

    World *world = GetAppSeam().GetWorld();
    for (int i = 0; world && i < world->m_teams.Size() && !text.Full(); ++i) {
        int t = world->m_teams.GetData(i)->m_teamId;
        text.Text("\n\tTeam ").Int(t).Text(" visible[").Int(m_visible[t] ? 1 : 0);
        text.Text("] seen[").Int(m_seen[t] ? 1 : 0);
        text.Text("] pos[").Hex(m_lastKnownPosition[t].x).Text(" ").Hex(m_lastKnownPosition[t].y);
        text.Text("] vel[").Hex(m_lastKnownVelocity[t].x).Text(" ").Hex(m_lastKnownVelocity[t].y);
        text.Text("] seen[").Hex(m_lastSeenTime[t]).Text("] state[").Int(m_lastSeenState[t]).Text("]");
    }
    return s_text;
}
