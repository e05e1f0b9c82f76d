// The bomber's missiles, nuke runs and homing, and the computer player's
// bomber. Simulation, except the drawing: Fixed arithmetic, walks of the
// objects in slot order, in an order shared by every peer.

#include "world/bomber.h"

#include <cmath>
#include <cstring>

#include "misc/debug_utils.h"
#include "world/object_drawing.h"
#include "world/team.h"
#include "world/world.h"
#include "world/world_phrases.h"
#include "world_seams/app_seam.h"
#include "world_seams/draw_seam.h"
#include "world_seams/map_seam.h"
#include "world/world_access.h"

namespace {

// A bomber lands only on a carrier or an air base; the callers also require the base to be on the
// bomber's own team.
bool IsLandingBase(int type)
{
    return type == TypeCarrier || type == TypeAirBase;
}

// A ship as the target of an order puts the bomber into its missile state.
bool IsShip(int type)
{
    return type == TypeSub || type == TypeBattleShip || type == TypeCarrier;
}

// What a nuke is carried to: cities and structures.
bool IsNukeTarget(int type)
{
    // With a nuke aboard, these four types take the odds from the table's nuke column, 99 each,
    // rather than the bomber's own, which is 0 against a city or silo.
    return type == TypeCity || type == TypeSilo || type == TypeRadarStation || type == TypeAirBase;
}

// A longitude moved by a whole turn into -180..180.
Fixed OnTheMap(Fixed longitude)
{
    // One turn only: 190 becomes -170 and -200 becomes 160.
    if (longitude > Fixed(180)) return longitude - Fixed(360);
    if (longitude < Fixed(-180)) return longitude + Fixed(360);
    return longitude;
}

// The computer's bomber searches again every 10 seconds, out to 25 degrees.
const int BOMBER_RETARGET_SECONDS = 10;
const int BOMBER_SEARCH_RANGE = 25;
// The computer's bomber attacks only what it can reach with this much fuel
// to spare.
const int BOMBER_FUEL_RESERVE = 15;

}  // namespace

// A stored strike point of (0, 0) means none is pending; a point with either coordinate 0 counts
// as none too, because the checks require both coordinates to be nonzero.
Bomber::Bomber()
    : m_nukeTargetLongitude(0),
      m_nukeTargetLatitude(0),
      m_bombingRun(false)
{
    SetType(TypeBomber);
    strcpy(m_bitmapName, "graphics/bomber.bmp");
    m_speed = Fixed::Hundredths(5);
    m_turnRate = Fixed::Hundredths(1);
    m_movementType = MovementTypeAir;
    m_range = Fixed(140);
    m_nukeSupply = 1;
    // The order fixes the state numbers of BomberState.
    AddState(WORLD_PHRASE("state_airtoseamissile"), Fixed(60), Fixed(30), Fixed(10), Fixed(20), true, -1, 3);
    AddState(WORLD_PHRASE("state_bombernuke"), Fixed(240), Fixed(120), Fixed(5), Fixed(25), true, 1, 1);
    InitialiseTimers();
}

Bomber::~Bomber()
{
}

// True while the nuke state still has uses left, so a spent nuke shows here as false.
bool Bomber::CarriesNuke()
{
    return m_states.GetData(BomberStateNuke)->m_numTimesPermitted > 0;
}

void Bomber::SetNukeTarget(Fixed longitude, Fixed latitude)
{
    m_nukeTargetLongitude = longitude;
    m_nukeTargetLatitude = latitude;
}

bool Bomber::InRange(const Fixed &longitude, const Fixed &latitude)
{
    // Squared distances avoid a root; a point exactly at the edge of range counts as in range.
    return TheWorld()->GetDistanceSqd(m_longitude, m_latitude, longitude, latitude) <= GetActionRangeSqd();
}

void Bomber::SetState(int state)
{
    // Any state other than nuke ends a bombing run, so a run never outlives the nuke state.
    WorldObject::SetState(state);
    if (m_currentState != BomberStateNuke) m_bombingRun = false;
}

Fixed Bomber::GetActionRange()
{
    return WorldObject::GetActionRange();
}

void Bomber::Action(int targetObjectId, Fixed longitude, Fixed latitude)
{
    // Ignored while reloading, so a pending strike waits for the timer.
    if (!CanAction() || m_stateTimer > Fixed(0)) return;
    World *world = TheWorld();

    // Each accepted order drops any earlier strike point.
    SetNukeTarget(Fixed(0), Fixed(0));
    WorldObject *target = world->GetWorldObject(targetObjectId);
    if (target) {
        // A ship switches the bomber to missiles. A city or structure only marks a run and stores
        // the point; Update takes up the nuke state later, at alert level 1.
        if (IsShip(target->m_type) && m_currentState != BomberStateMissile) {
            SetState(BomberStateMissile);
        } else if (IsNukeTarget(target->m_type) && m_currentState != BomberStateNuke && CarriesNuke()) {
            m_bombingRun = true;
            SetNukeTarget(longitude, latitude);
        }
    }

    // Already in the nuke state: the nuke launches at once when in range, else the point is stored
    // for Update.
    if (m_currentState == BomberStateNuke && CarriesNuke()) {
        if (!InRange(longitude, latitude)) {
            // Not a failure: the point is kept and the nuke goes once the
            // bomber is in range.
            m_bombingRun = true;
            SetNukeTarget(longitude, latitude);
            return;
        }
        world->LaunchNuke(m_teamId, m_objectId, longitude, latitude);
        SetNukeTarget(Fixed(0), Fixed(0));
        m_bombingRun = true;
    }

    if (m_currentState == BomberStateMissile) {
        target = world->GetWorldObject(targetObjectId);
        // Judged by the table for bombers, not by this bomber's own odds, so a structure is never
        // a missile target.
        if (target && IsTeamSlot(m_teamId) && target->m_visible[m_teamId] &&
            World::GetAttackOdds(TypeBomber, target->m_type) > 0) {
            m_targetObjectId = targetObjectId;
        }
    }

    WorldObject::Action(targetObjectId, longitude, latitude);
}

// The order of these steps is shared by every peer and must not change.
bool Bomber::Update()
{
    World *world = TheWorld();
    Fixed tick = TickLength(world);
    // The pace is divided by the unit scale: at a factor of 2 the speed is 0.025.
    Fixed scale = world->GetUnitScaleFactor();
    m_speed = Fixed::Hundredths(5) / scale;
    m_turnRate = Fixed::Hundredths(1) / scale;

    MoveToWaypoint();

    bool targetInSight = false;
    // Homing: a vanished target is dropped. An own target is given up, and the bomber lands on it
    // if it is a base. An enemy becomes the waypoint only when none is set, and is fired at once
    // visible, ready and in range.
    if (m_currentState == BomberStateMissile && m_targetObjectId != -1) {
        WorldObject *target = world->GetWorldObject(m_targetObjectId);
        if (!target) {
            m_targetObjectId = -1;
        } else if (target->m_teamId == m_teamId) {
            int baseId = target->m_objectId;
            m_targetObjectId = -1;
            if (IsLandingBase(target->m_type)) {
                Fixed longitude = target->m_longitude;
                Fixed latitude = target->m_latitude;
                SetWaypoint(longitude, latitude);
                Land(baseId);
            }
        } else {
            if (m_targetLongitude == Fixed(0) && m_targetLatitude == Fixed(0)) {
                Fixed longitude = target->m_longitude;
                Fixed latitude = target->m_latitude;
                SetWaypoint(longitude, latitude);
            }
            if (IsTeamSlot(m_teamId) && target->m_visible[m_teamId]) {
                targetInSight = true;
                if (m_stateTimer <= Fixed(0) && InRange(target->m_longitude, target->m_latitude)) {
                    FireGun(GetActionRange());
                    m_stateTimer = m_states.GetData(BomberStateMissile)->m_timeToReload;
                }
            }
        }
    }

    // No search while on a bombing run or landing, so neither is overridden by a new target.
    if (!targetInSight && m_currentState == BomberStateMissile && m_retargetTimer <= Fixed(0) &&
        !m_bombingRun && m_landingBaseId == -1) {
        m_retargetTimer = Fixed(BOMBER_RETARGET_SECONDS);
        m_targetObjectId = -1;
        WorldObject *found = world->GetWorldObject(GetTarget(Fixed(BOMBER_SEARCH_RANGE)));
        if (found) m_targetObjectId = found->m_objectId;
    }

    // With no waypoint the bomber drifts along its velocity; once its fuel is at or below zero it
    // dies out of fuel.
    if (m_targetLongitude == Fixed(0) && m_targetLatitude == Fixed(0)) {
        m_longitude = m_longitude + m_vel.x * tick;
        m_latitude = m_latitude + m_vel.y * tick;
        if (m_range <= Fixed(0)) {
            m_life = 0;
            world->ObjectOutOfFuel(m_objectId);
        }
    }

    bool strikePending = m_nukeTargetLongitude != Fixed(0) && m_nukeTargetLatitude != Fixed(0);
    // The timer must be exactly zero. Action with no object reaches the nuke branch and fires on
    // the stored point.
    if (m_currentState == BomberStateNuke && strikePending && m_stateTimer == Fixed(0) &&
        InRange(m_nukeTargetLongitude, m_nukeTargetLatitude)) {
        Action(-1, m_nukeTargetLongitude, m_nukeTargetLatitude);
        m_bombingRun = true;
    }

    // A run turns into the nuke state only at alert level 1. Once the nuke is spent, or the bomber
    // falls idle, it heads for the nearest base.
    if (m_bombingRun) {
        if (CarriesNuke() && world->GetAlertLevel() == 1 && m_currentState != BomberStateNuke) {
            SetState(BomberStateNuke);
        }
        if (!CarriesNuke()) Land(GetClosestLandingBase());
        else if (IsIdle()) Land(GetClosestLandingBase());
    } else if (IsIdle()) {
        Land(GetClosestLandingBase());
    }

    // A nuke state with no uses left falls back to missiles.
    if (m_currentState == BomberStateNuke && !CarriesNuke()) SetState(BomberStateMissile);

    return MovingObject::Update();
}

void Bomber::Render()
{
    MovingObject::Render();

    World *world = GetAppSeam().GetWorld();
    if (!world) return;
    bool mine = world->m_myTeamId != -1 && m_teamId == world->m_myTeamId;
    // Another team's nuke is hidden while a local team plays and no winner is decided.
    if (!mine && world->m_myTeamId != -1 && CurrentWinner() == -1) return;
    if (!CarriesNuke()) return;

    Fixed ahead = PredictionSeconds(world);
    float vx = m_vel.x.FloatValue();
    float vy = m_vel.y.FloatValue();
    float x = (m_longitude + m_vel.x * ahead).FloatValue();
    float y = (m_latitude + m_vel.y * ahead).FloatValue();

    // Due east or west the quotient is infinite: a quarter turn.
    float angle = vy != 0.0f ? std::atan(-vx / vy) : (vx > 0.0f ? -1.5707963f : 1.5707963f);
    if (vy < 0.0f) angle += 3.141592653589793f;

    Colour colour = ObjectTeamColour(world, m_teamId);
    colour.m_a = 150;
    float half = GetSize().FloatValue() * 0.4f * 0.5f;
    // The carried nuke rides ahead of the bomber's own icon.
    GetDrawSeam().BlitRotated("graphics/smallnuke.bmp", x + 4.0f * vx, y + 4.0f * vy, half, half,
                              colour, angle);
}

void Bomber::RunAI()
{
    // Busy bombers are left alone. Otherwise the first visible enemy in slot order that the bomber
    // can hit within its fuel reserve is attacked; with none, the bomber lands.
    if (!IsIdle()) return;
    World *world = TheWorld();
    for (WorldObject *object : world->ObjectsInSlotOrder()) {
        if (World::GetAttackOdds(TypeBomber, object->m_type) <= 0) continue;
        if (world->IsFriend(object->m_teamId, m_teamId)) continue;
        if (!IsTeamSlot(m_teamId) || !object->m_visible[m_teamId]) continue;
        Fixed distance = world->GetDistance(m_longitude, m_latitude, object->m_longitude, object->m_latitude);
        if (!(distance < m_range - Fixed(BOMBER_FUEL_RESERVE))) continue;
        SetState(BomberStateMissile);
        Action(object->m_objectId, object->m_longitude, object->m_latitude);
        return;
    }
    Land(GetClosestLandingBase());
}

bool Bomber::UsingNukes()
{
    return m_currentState == BomberStateNuke;
}

void Bomber::Retaliate(int attackerObjectId)
{
    // Only a computer team's bomber answers, and only when it is in the nuke state, loaded and
    // ready, against a silo its team has seen and that lies in range.
    World *world = TheWorld();
    Team *team = world->GetTeam(m_teamId);
    if (!team || team->m_type != TypeAI) return;
    if (m_currentState != BomberStateNuke || !CarriesNuke() || m_stateTimer != Fixed(0)) return;

    WorldObject *attacker = world->GetWorldObject(attackerObjectId);
    if (!attacker || attacker->m_type != TypeSilo || !IsTeamSlot(m_teamId)) return;
    if (!attacker->m_seen[m_teamId]) return;
    if (!InRange(attacker->m_longitude, attacker->m_latitude)) return;
    Action(-1, attacker->m_longitude, attacker->m_latitude);
    m_bombingRun = true;
}

int Bomber::GetAttackOdds(int defenderType)
{
    // This answer is what World::GetAttackOdds uses for a bomber that still exists, so carrying a
    // nuke changes the odds there as well.
    if (CarriesNuke() && IsNukeTarget(defenderType)) return World::GetAttackOdds(TypeNuke, defenderType);
    return WorldObject::GetAttackOdds(defenderType);
}

int Bomber::IsValidCombatTarget(int objectId)
{
    // The base class's negative codes pass through. An own base means land. An enemy structure
    // means a nuke launch while one is carried. An enemy sea mover means attack. Everything else,
    // aircraft included, means none.
    World *world = TheWorld();
    WorldObject *target = world->GetWorldObject(objectId);
    if (!target) return TargetNone;
    int answer = WorldObject::IsValidCombatTarget(objectId);
    if (answer < 0) return answer;

    if (target->m_teamId == m_teamId && IsLandingBase(target->m_type)) return TargetLand;
    if (!world->IsFriend(m_teamId, target->m_teamId)) {
        if (!IsMovingObject(target->m_type)) return CarriesNuke() ? TargetLaunchNuke : TargetNone;
        MovingObject *mover = dynamic_cast<MovingObject *>(target);
        if (mover && mover->m_movementType == MovementTypeSea) return TargetAttack;
    }
    return TargetNone;
}

bool Bomber::IsAircraft()
{
    return true;
}

void Bomber::Ceasefire(int teamId)
{
    // The stored strike point decides, not the waypoint: a bomber on its
    // way home still holds the point and would strike on the next pass.
    bool strikePending = m_nukeTargetLongitude != Fixed(0) && m_nukeTargetLatitude != Fixed(0);
    if (strikePending &&
        GetMapSeam().IsValidTerritory(teamId, OnTheMap(m_nukeTargetLongitude), m_nukeTargetLatitude, false)) {
        m_bombingRun = false;
        SetNukeTarget(Fixed(0), Fixed(0));
        Land(GetClosestLandingBase());
    }
    WorldObject::Ceasefire(teamId);
}

void Bomber::Land(int baseObjectId)
{
    // An id with no object leaves the bomber's course and landing unchanged.
    WorldObject *base = TheWorld()->GetWorldObject(baseObjectId);
    if (!base) return;
    // The waypoint first: setting it clears any landing.
    Fixed longitude = base->m_longitude;
    Fixed latitude = base->m_latitude;
    SetWaypoint(longitude, latitude);
    m_landingBaseId = baseObjectId;
}
