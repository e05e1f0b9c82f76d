#include "world/world_object.h"

#include <cstring>

#include "math/random_number.h"
#include "misc/hi_res_time.h"
#include "misc/string_utils.h"
#include "world/city.h"
#include "world/team.h"
#include "world/world.h"
#include "world/world_phrases.h"
#include "world_seams/app_seam.h"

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
      m_lastHitByTeamId(-1)
{
    m_bitmapName[0] = '\0';

    m_visible.Initialise(WORLD_OBJECT_TEAM_SLOTS);
    m_seen.Initialise(WORLD_OBJECT_TEAM_SLOTS);
    m_lastKnownPosition.Initialise(WORLD_OBJECT_TEAM_SLOTS);
    m_lastKnownVelocity.Initialise(WORLD_OBJECT_TEAM_SLOTS);
    m_lastSeenTime.Initialise(WORLD_OBJECT_TEAM_SLOTS);
    m_lastSeenState.Initialise(WORLD_OBJECT_TEAM_SLOTS);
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
    // objects come and go without touching them.
    if (GetAppSeam().IsGameRunning() && m_type >= 0 && m_type < NumObjectTypes) {
        World *world = GetAppSeam().GetWorld();
        Team *team = world ? world->GetTeam(m_teamId) : nullptr;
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

int WorldObject::GetAttackOdds(int defenderType)
{
    return World::GetAttackOdds(m_type, defenderType);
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
    // The unit classes join this dispatch as they come; until then their
    // types create nothing, like any unknown type.
    switch (type) {
    case TypeCity: return new City("City");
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

bool WorldObject::IsMovingObject(int type)
{
    switch (type) {
    case TypeNuke:
    case TypeSub:
    case TypeBattleShip:
    case TypeFighter:
    case TypeBomber:
    case TypeCarrier:
        return true;
    default:
        return false;
    }
}
