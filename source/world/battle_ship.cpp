// Battleships: target choice by type priority, firing and the call to the
// fleet. Simulation: the search walks the objects in slot order and draws
// no random number, so every peer picks the same target.

#include "world/battle_ship.h"

#include <algorithm>
#include <cstring>
#include <optional>
#include <vector>

#include "misc/debug_utils.h"
#include "world/fleet.h"
#include "world/team.h"
#include "world/world.h"
#include "world/world_phrases.h"
#include "world_seams/app_seam.h"
#include "world/world_access.h"
#include "world/world_object_index.h"

namespace {

// Its guns are usable from Korvex 3 on.
const int ATTACK_ALERT_LEVEL = 3;

// Seconds between two searches for a target of its own.
const int RETARGET_SECONDS = 10;

// Its search for a target of its own looks no farther (degrees).
const int SEARCH_RANGE = 10;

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
                // Searched within 10 degrees, and never beyond the reach of
                // its guns, which the world scale shrinks: a target beyond
                // them could never be fired at, yet would keep a nearer one
                // from being chosen.
                int found = GetTarget(Fixed::Min(Fixed(SEARCH_RANGE), GetActionRange()));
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

    // Every object it may take, from the types it can attack (the others
    // fail the odds test, which nothing here changes), type by type.
    // World::GetAttackOdds asks the firing object itself when it exists.
    // Itself, as nearly always: a battleship takes its odds from the table
    // for its type, the same for every search.
    WorldObject *self = world->GetWorldObject(m_objectId);
    unsigned typeSet;
    if (self == this) {
        typeSet = AttackableTypeBits(m_type);
    } else if (!self) {
        typeSet = AttackableTypeBits(TypeBattleShip);
    } else {
        typeSet = World::ObjectTypeBit(NumObjectTypes);
        for (int type = 0; type < NumObjectTypes; ++type) {
            if (self->GetAttackOdds(type) > 0) typeSet |= World::ObjectTypeBit(type);
        }
    }
    struct Candidate
    {
        int slot;
        int objectId;
        int type;
        bool operator<(const Candidate &other) const { return slot < other.slot; }
    };
    // Only the first candidate of each type list can count: a later one of
    // the same list has the first one's type (the last list mixes types that
    // are no ship or aircraft), so it never beats what was held when the
    // first was met, and the choice below only ever improves. So the walk
    // of a list ends at its first candidate.
    Candidate candidates[World::OBJECT_TYPE_BITS];
    int numCandidates = 0;
    // The search changes no team: IsFriend once per owner. Gathered only
    // once some object gets that far, which most searches never see.
    std::optional<FriendMemo> friends;
    const ReachBox reach(m_longitude, m_latitude, rangeSqd);
    for (int bit = 0; bit < World::OBJECT_TYPE_BITS; ++bit) {
        if (!(typeSet & (1u << bit))) continue;
        ForEachObjectOfTypeBit(*world, bit, [&](int slot, WorldObject *object) {
            // Out of range for certain: the range test below would refuse it.
            // Asked before the visibility, which lies apart from the object
            // and would be fetched for nearly every ship and aircraft; the
            // box first, which settles most of them.
            if (reach.Beyond(object->m_longitude, object->m_latitude)) return false;
            if (object->m_teamId == WORLD_EVENT_TEAM_ID) return false;
            if (World::IsSurelyFartherSqd(m_longitude, m_latitude, object->m_longitude, object->m_latitude,
                                          rangeSqd)) {
                return false;
            }
            if (!object->m_visible[m_teamId]) return false;
            if (team && IsTeamSlot(object->m_teamId) && team->m_ceaseFire[object->m_teamId]) return false;
            if (!friends) friends.emplace(world, m_teamId);
            if (friends->IsFriend(object->m_teamId)) return false;
            // The type set answered the odds for every type of the table;
            // the last list mixes the types outside it, asked one by one.
            if (bit == World::OBJECT_TYPE_BITS - 1 &&
                world->GetAttackOdds(TypeBattleShip, object->m_type, m_objectId) <= 0) {
                return false;
            }
            Fixed distanceSqd = world->GetDistanceSqd(m_longitude, m_latitude, object->m_longitude,
                                                      object->m_latitude);
            if (!(rangeSqd > distanceSqd)) return false;
            candidates[numCandidates++] = Candidate{slot, object->m_objectId, object->m_type};
            return true;
        });
    }

    // Once a candidate is held, only a ship, aircraft or base of a strictly
    // better priority replaces it, so among equals the first in slot order
    // stays.
    // At most one candidate a list: put in slot order one by one.
    for (int i = 1; i < numCandidates; ++i) {
        for (int j = i; j > 0 && candidates[j] < candidates[j - 1]; --j) std::swap(candidates[j], candidates[j - 1]);
    }
    int chosenId = -1;
    int chosenPriority = 0;
    for (int i = 0; i < numCandidates; ++i) {
        const Candidate &candidate = candidates[i];
        int priority = GetTargetPriority(candidate.type);
        if (chosenId != -1 && (!IsShipOrAircraftType(candidate.type) || priority >= chosenPriority)) {
            continue;
        }
        chosenId = candidate.objectId;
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
