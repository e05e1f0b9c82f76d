// Battleships: target choice by type priority, firing and the call to the
// fleet. Simulation: the search walks the objects in slot order and draws
// no random number, so every peer picks the same target.

#include "world/battle_ship.h"

#include <cstring>

#include "misc/debug_utils.h"
#include "world/fleet.h"
#include "world/team.h"
#include "world/world.h"
#include "world/world_phrases.h"
#include "world_seams/app_seam.h"
#include "world/world_access.h"

namespace {

// Its guns are usable from Korvex 3 on.
const int ATTACK_ALERT_LEVEL = 3;

// Seconds between two searches for a target of its own.
const int RETARGET_SECONDS = 10;

}  // namespace

BattleShip::BattleShip()
{
    SetType(TypeBattleShip);
    strcpy(m_bitmapName, "graphics/battleship.bmp");
    m_speed = Fixed::Hundredths(3);
    m_turnRate = Fixed::Hundredths(1);
    m_maxHistorySize = 10;
    m_range = UnlimitedRange();
    m_movementType = MovementTypeSea;
    m_life = 3;
    m_ghostFadeTime = Fixed(150);
    AddState(WORLD_PHRASE("state_attack"), Fixed(60), Fixed(20), Fixed(10), Fixed(10), true, -1,
             ATTACK_ALERT_LEVEL);
    InitialiseTimers();
}

BattleShip::~BattleShip()
{
}

// The order of these steps is shared by every peer and must not change.
bool BattleShip::Update()
{
    World *world = TheWorld();
    MoveToWaypoint();

    Team *team = world->GetTeam(m_teamId);
    Fleet *fleet = team ? team->GetFleet(m_fleetId) : nullptr;
    if (fleet) {
        WorldObject *target = world->GetWorldObject(m_targetObjectId);
        bool canFire = target && IsTeamSlot(m_teamId) && target->m_visible[m_teamId] &&
                       GetActionRange() >= world->GetDistance(m_longitude, m_latitude,
                                                              target->m_longitude,
                                                              target->m_latitude);
        if (canFire) {
            if (m_stateTimer <= Fixed(0)) {
                FireGun(GetActionRange());
                m_stateTimer = m_states.GetData(m_currentState)->m_timeToReload;
                fleet->FleetAction(m_targetObjectId);
            }
        } else if (m_retargetTimer <= Fixed(0)) {
            m_targetObjectId = -1;
            if (world->GetAlertLevel() <= ATTACK_ALERT_LEVEL) {
                m_retargetTimer = Fixed(RETARGET_SECONDS);
                // Searched within the reach of its guns, which the world
                // scale shrinks: a target beyond them could never be fired
                // at, yet would keep a nearer one from being chosen.
                int found = GetTarget(GetActionRange());
                if (world->GetWorldObject(found)) m_targetObjectId = found;
            }
        }
    }

    return MovingObject::Update();
}

void BattleShip::Action(int targetObjectId, Fixed longitude, Fixed latitude)
{
    if (!CanAction()) return;
    World *world = TheWorld();

    m_targetObjectId = -1;
    WorldObject *target = world->GetWorldObject(targetObjectId);
    if (target && IsTeamSlot(m_teamId) && target->m_visible[m_teamId] &&
        world->GetAttackOdds(TypeBattleShip, target->m_type, m_objectId) > 0) {
        m_targetObjectId = targetObjectId;
    }
    WorldObject::Action(targetObjectId, longitude, latitude);
}

void BattleShip::FleetAction(int targetObjectId)
{
    if (m_targetObjectId != -1) return;
    WorldObject *target = TheWorld()->GetWorldObject(targetObjectId);
    if (target && IsTeamSlot(m_teamId) && target->m_visible[m_teamId] &&
        World::GetAttackOdds(TypeBattleShip, target->m_type) > 0) {
        m_targetObjectId = targetObjectId;
    }
}

int BattleShip::GetTargetPriority(int type)
{
    switch (type) {
    case TypeSub: return 1;
    case TypeCarrier: return 2;
    case TypeBomber: return 3;
    case TypeFighter: return 4;
    case TypeBattleShip: return 5;
    default: return 6;
    }
}

static bool IsShipOrAircraftType(int type)
{
    return type >= TypeSub && type <= TypeCarrier;
}

int BattleShip::GetTarget(Fixed range)
{
    World *world = TheWorld();
    if (!IsTeamSlot(m_teamId)) return -1;
    Team *team = world->GetTeam(m_teamId);
    Fixed rangeSqd = range * range;

    // Once a candidate is held, only a ship, aircraft or base of a strictly
    // better priority replaces it, so among equals the first in slot order
    // stays.
    int chosenId = -1;
    int chosenPriority = 0;
    // Only the types it can attack: the others fail the odds test below,
    // which nothing in the walk changes.
    unsigned typeSet = World::ObjectTypeBit(NumObjectTypes);
    for (int type = 0; type < NumObjectTypes; ++type) {
        if (world->GetAttackOdds(TypeBattleShip, type, m_objectId) > 0) typeSet |= World::ObjectTypeBit(type);
    }
    for (WorldObject *object : world->ObjectsOfTypes(typeSet)) {
        if (object->m_teamId == WORLD_EVENT_TEAM_ID) continue;
        int priority = GetTargetPriority(object->m_type);
        if (chosenId != -1 && (!IsShipOrAircraftType(object->m_type) || priority >= chosenPriority)) {
            continue;
        }
        if (!object->m_visible[m_teamId]) continue;
        // Out of range for certain: the range test below would refuse it.
        if (World::IsSurelyFartherSqd(m_longitude, m_latitude, object->m_longitude, object->m_latitude,
                                      rangeSqd)) {
            continue;
        }
        if (team && IsTeamSlot(object->m_teamId) && team->m_ceaseFire[object->m_teamId]) continue;
        if (world->IsFriend(object->m_teamId, m_teamId)) continue;
        if (world->GetAttackOdds(TypeBattleShip, object->m_type, m_objectId) <= 0) continue;
        Fixed distanceSqd = world->GetDistanceSqd(m_longitude, m_latitude, object->m_longitude,
                                                  object->m_latitude);
        if (!(rangeSqd > distanceSqd)) continue;
        chosenId = object->m_objectId;
        chosenPriority = priority;
    }
    return chosenId;
}

void BattleShip::Render()
{
    MovingObject::Render();
}

void BattleShip::RunAI()
{
}

bool BattleShip::UsingGuns()
{
    return true;
}

int BattleShip::GetAttackState()
{
    return 0;
}
