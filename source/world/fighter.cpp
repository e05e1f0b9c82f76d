// The fighter's flight and fire. Simulation, except the drawing: Fixed
// arithmetic in an order shared by every peer, which must not change.

#include "world/fighter.h"

#include <cstring>

#include "misc/debug_utils.h"
#include "world/world.h"
#include "world/world_phrases.h"
#include "world_seams/app_seam.h"
#include "world_seams/map_seam.h"
#include "world/world_access.h"

namespace {

bool IsLandingBase(int type)
{
    return type == TypeCarrier || type == TypeAirBase;
}

const int FIGHTER_STATE_ATTACK = 0;

// Without a target it looks for one no farther than this, or than its fuel.
const int FIGHTER_SEARCH_RANGE = 40;

}  // namespace

Fighter::Fighter()
{
    SetType(TypeFighter);
    strcpy(m_bitmapName, "graphics/fighter.bmp");
    m_speed = Fixed::Hundredths(10);
    m_turnRate = Fixed::Hundredths(4);
    m_movementType = MovementTypeAir;
    // Fuel is not scaled: a fighter reaches less of a bigger world.
    m_range = Fixed(45);
    AddState(WORLD_PHRASE("state_attack"), Fixed(60), Fixed(20), Fixed(5), Fixed(10), true, -1, 5);
    InitialiseTimers();
}

Fighter::~Fighter()
{
}

void Fighter::Action(int targetObjectId, Fixed longitude, Fixed latitude)
{
    World *world = TheWorld();
    m_targetObjectId = -1;
    if (m_currentState == FIGHTER_STATE_ATTACK) {
        WorldObject *target = world->GetWorldObject(targetObjectId);
        if (target && IsTeamSlot(m_teamId) && target->m_visible[m_teamId] &&
            World::GetAttackOdds(TypeFighter, target->m_type) > 0) {
            m_targetObjectId = targetObjectId;
        }
    }
    // Presentation: the local player sees where a bare point order sends it.
    if (targetObjectId == -1 && world->m_myTeamId != -1 && m_teamId == world->m_myTeamId) {
        GetMapSeam().CreateAnimatedIcon(ANIMATED_ICON_ACTION_MARKER, m_objectId, longitude, latitude);
    }
    WorldObject::Action(targetObjectId, longitude, latitude);
}

void Fighter::FlyOn()
{
    World *world = TheWorld();
    Fixed tick = TickLength(world);
    m_longitude = m_longitude + m_vel.x * tick;
    m_latitude = m_latitude + m_vel.y * tick;
    if (m_range <= Fixed(0)) {
        m_life = 0;
        world->ObjectOutOfFuel(m_objectId);
    }
}

// The order of these steps is shared by every peer and must not change.
bool Fighter::Update()
{
    World *world = TheWorld();
    Fixed tick = TickLength(world);

    bool arrived = MoveToWaypoint();
    bool circle = false;

    if (m_targetObjectId != -1) {
        WorldObject *target = world->GetWorldObject(m_targetObjectId);
        if (!target) {
            m_targetObjectId = -1;
        } else if (target->m_teamId == m_teamId) {
            // A target order on an own base or carrier is a landing order.
            int baseId = target->m_objectId;
            m_targetObjectId = -1;
            if (IsLandingBase(target->m_type)) Land(baseId);
        } else if (IsTeamSlot(m_teamId)) {
            if (!m_isRetaliating) {
                Fixed longitude = target->m_lastKnownPosition[m_teamId].x;
                Fixed latitude = target->m_lastKnownPosition[m_teamId].y;
                SetWaypoint(longitude, latitude);
            }
            bool visible = target->m_visible[m_teamId];
            if (arrived) {
                circle = true;
                if (!visible) m_targetObjectId = -1;
            }
            if (m_targetObjectId != -1 && m_stateTimer <= Fixed(0)) {
                if (!visible) {
                    m_targetObjectId = -1;
                } else if (world->GetDistanceSqd(m_longitude, m_latitude, target->m_longitude,
                                                 target->m_latitude) <= GetActionRangeSqd()) {
                    FireGun(GetActionRange());
                    m_stateTimer = m_states.GetData(FIGHTER_STATE_ATTACK)->m_timeToReload;
                }
            }
        } else {
            m_targetObjectId = -1;
        }
    }

    if (m_targetLongitude == Fixed(0) && m_targetLatitude == Fixed(0)) {
        // A fighter that arrived and lost its target circles below; flying
        // on as well would move it twice in the tick.
        if (m_targetObjectId != -1) circle = true;
        else if (!circle) FlyOn();
    }

    if (IsIdle()) {
        Fixed reach = m_range < Fixed(FIGHTER_SEARCH_RANGE) ? m_range : Fixed(FIGHTER_SEARCH_RANGE);
        WorldObject *found = world->GetWorldObject(GetTarget(reach));
        if (found) {
            Fixed longitude = found->m_longitude;
            Fixed latitude = found->m_latitude;
            SetWaypoint(longitude, latitude);
            m_targetObjectId = found->m_objectId;
        } else {
            Land(GetClosestLandingBase());
        }
    }

    if (circle) {
        m_vel.RotateAround(Vector3<Fixed>(Fixed(0), Fixed(0), Fixed(1)), Fixed::Hundredths(2) * tick);
        m_longitude = m_longitude + m_vel.x * tick;
        m_latitude = m_latitude + m_vel.y * tick;
        if (m_longitude <= Fixed(-180) || m_longitude >= Fixed(180)) CrossSeam();
        if (m_range <= Fixed(0)) {
            m_life = 0;
            world->ObjectOutOfFuel(m_objectId);
        }
    }

    return MovingObject::Update();
}

void Fighter::Render()
{
    MovingObject::Render();
}

void Fighter::RunAI()
{
    if (IsIdle()) Land(GetClosestLandingBase());
}

bool Fighter::UsingGuns()
{
    return true;
}

int Fighter::IsValidCombatTarget(int objectId)
{
    WorldObject *target = TheWorld()->GetWorldObject(objectId);
    if (!target) return TargetNone;
    if (target->m_teamId == m_teamId && IsLandingBase(target->m_type)) return TargetLand;
    return WorldObject::IsValidCombatTarget(objectId);
}

bool Fighter::IsAircraft()
{
    return true;
}

int Fighter::GetAttackState()
{
    return FIGHTER_STATE_ATTACK;
}

void Fighter::Land(int baseObjectId)
{
    WorldObject *base = TheWorld()->GetWorldObject(baseObjectId);
    if (!base) return;
    // The waypoint first: setting it clears any landing.
    Fixed longitude = base->m_longitude;
    Fixed latitude = base->m_latitude;
    SetWaypoint(longitude, latitude);
    m_landingBaseId = baseObjectId;
}
