// Carriers: launches, the submarine hunt and the computer player's carrier.
// Simulation, except the drawing: scans walk the objects in slot order and
// random numbers come from SyncRandom, in an order every peer shares.

#include "world/carrier.h"

#include <cstring>
#include <optional>
#include <vector>

#include "math/random_number.h"
#include "misc/debug_utils.h"
#include "world/air_base.h"
#include "world/depth_charge.h"
#include "world/fleet.h"
#include "world/nuke.h"
#include "world/object_drawing.h"
#include "world/profile_section.h"
#include "world/team.h"
#include "world/world.h"
#include "world/world_phrases.h"
#include "world_seams/app_seam.h"
#include "world/world_access.h"

namespace {

const int CARRIER_LIFE = 3;
const int CARRIER_NUKES = 6;
const int CARRIER_FIGHTERS = 5;
const int CARRIER_BOMBERS = 2;
const int CARRIER_GHOST_SECONDS = 150;

// The computer player defends itself against what comes this close.
const int AI_DEFENCE_DISTANCE = 15;
const int AI_MAX_UNITS_TARGETING = 2;
const int AI_MAX_STRUCTURES_FOR_DEFENCE = 3;
const int AI_STATE_WAITING = 1;
const int AI_STATE_STRIKE_READY = 2;
const int AI_SCOUTING_FIGHTERS = 3;
const int AI_STRIKE_RANGE = 90;

// Scouts go to enemy territories whose centre lies within this many
// degrees (divided by the unit scale), to a point within half the spread.
const int AI_SCOUT_DISTANCE = 45;
const int AI_SCOUT_SPREAD = 60;

// Outside a fleet a carrier does not hunt submarines.
bool InAFleet(World *world, int teamId, int fleetId)
{
    Team *team = world->GetTeam(teamId);
    return team && team->GetFleet(fleetId);
}

}  // namespace

Carrier::Carrier()
{
    SetType(TypeCarrier);
    strcpy(m_bitmapName, "graphics/carrier.bmp");
    m_speed = Fixed::Hundredths(3);
    m_turnRate = Fixed::Hundredths(1);
    m_movementType = MovementTypeSea;
    m_range = UnlimitedRange();
    m_life = CARRIER_LIFE;
    m_nukeSupply = CARRIER_NUKES;
    m_maxFighters = CARRIER_FIGHTERS;
    m_maxBombers = CARRIER_BOMBERS;
    m_ghostFadeTime = Fixed(CARRIER_GHOST_SECONDS);
    // The order fixes the state numbers of CarrierState.
    AddState(WORLD_PHRASE("state_fighterlaunch"), Fixed(120), Fixed(120), Fixed(15), Fixed(45), true,
             CARRIER_FIGHTERS, 3);
    AddState(WORLD_PHRASE("state_bomberlaunch"), Fixed(120), Fixed(120), Fixed(15), Fixed(140), true,
             CARRIER_BOMBERS, 3);
    AddState(WORLD_PHRASE("state_antisub"), Fixed(240), Fixed(60), Fixed(15), Fixed(5), false, -1, 3);
    InitialiseTimers();
}

Carrier::~Carrier()
{
}

int Carrier::Stock(int state) const
{
    return m_states.GetData(state)->m_numTimesPermitted;
}

void Carrier::Order(int targetObjectId, Fixed longitude, Fixed latitude)
{
    ActionOrder *order = new ActionOrder();
    order->m_targetObjectId = targetObjectId;
    order->m_longitude = longitude;
    order->m_latitude = latitude;
    order->m_pursueTarget = false;
    RequestAction(order);
}

void Carrier::Action(int targetObjectId, Fixed longitude, Fixed latitude)
{
    if (m_currentState == CarrierStateAntiSub) {
        WorldObject::Action(targetObjectId, longitude, latitude);
        return;
    }
    AircraftLauncher::Launch(this, targetObjectId, longitude, latitude);
}

void Carrier::FleetAction(int targetObjectId)
{
    if (m_targetObjectId != -1) return;
    WorldObject *target = TheWorld()->GetWorldObject(targetObjectId);
    if (!target) return;

    if (Stock(m_currentState) != 0) {
        if (target->m_type == TypeSub) {
            SetState(CarrierStateAntiSub);
        } else if (m_stateTimer <= Fixed(0)) {
            if (m_currentState == CarrierStateBomberLaunch && World::GetAttackOdds(TypeBomber, target->m_type) > 0) {
                Action(targetObjectId, target->m_longitude, target->m_latitude);
                Order(targetObjectId, target->m_longitude, target->m_latitude);
            } else if (m_currentState == CarrierStateFighterLaunch &&
                       World::GetAttackOdds(TypeFighter, target->m_type) > 0) {
                Order(target->m_objectId, target->m_longitude, target->m_latitude);
            }
        }
    }
    MovingObject::Retaliate(targetObjectId);
}

// The order of these steps is shared by every peer and must not change.
bool Carrier::Update()
{
    World *world = TheWorld();
    MoveToWaypoint();

    // The fleet is looked up only once the sonar is due: the lookups change
    // nothing, and most ticks the timer alone answers.
    if (m_stateTimer <= Fixed(0) && m_currentState == CarrierStateAntiSub && InAFleet(world, m_teamId, m_fleetId)) {
        Ping();
        m_stateTimer = m_states.GetData(CarrierStateAntiSub)->m_timeToReload;
        if (m_targetObjectId != -1) {
            WorldObject *target = world->GetWorldObject(m_targetObjectId);
            if (!target) {
                m_targetObjectId = -1;
            } else if (IsTeamSlot(m_teamId) && (target->m_visible[m_teamId] || target->m_seen[m_teamId]) &&
                       world->GetDistanceSqd(m_longitude, m_latitude, target->m_longitude, target->m_latitude) <=
                           GetActionRangeSqd()) {
                FireGun(GetActionRange());
            }
        }
    }

    if (m_currentState != CarrierStateAntiSub) {
        // The two launch states are the current one and the other, and a
        // change of state leaves the stocks alone: while the current stock
        // lasts nothing changes, and once it is gone the other's stock alone
        // decides between switching over and falling back to the sonar.
        int other = m_currentState == CarrierStateFighterLaunch ? CarrierStateBomberLaunch : CarrierStateFighterLaunch;
        if (Stock(m_currentState) == 0) {
            SetState(Stock(other) > 0 ? other : CarrierStateAntiSub);
        }
    }

    return MovingObject::Update();
}

void Carrier::Render()
{
    MovingObject::Render();
    World *world = GetAppSeam().GetWorld();
    if (!world) return;
    Fixed ahead = PredictionSeconds(world);
    Fixed size = GetSize();
    Fixed x = m_longitude + m_vel.x * ahead;
    Fixed y = m_latitude + m_vel.y * ahead;
    AircraftLauncher::RenderStock(this, (x - size * Fixed::Hundredths(85)).FloatValue(),
                                  (y - size * Fixed::Hundredths(25)).FloatValue(),
                                  (size * Fixed::Hundredths(140)).FloatValue());
}

void Carrier::RequestAction(ActionOrder *order)
{
    if (!order) return;
    if (m_currentState != CarrierStateAntiSub &&
        !AircraftLauncher::PointInReach(this, order->m_longitude, order->m_latitude)) {
        delete order;
        return;
    }
    WorldObject::RequestAction(order);
}

bool Carrier::IsActionQueueable()
{
    return m_currentState != CarrierStateAntiSub;
}

void Carrier::FireGun(Fixed range)
{
    World *world = TheWorld();
    // Without a target there is nothing to drop a charge on; every peer
    // takes the same way, so the game goes on.
    WorldObject *target = world->GetWorldObject(m_targetObjectId);
    if (!target) return;

    DepthCharge *charge = new DepthCharge(range);
    charge->SetPosition(m_longitude, m_latitude);
    charge->SetTeamId(m_teamId);
    charge->m_originId = m_objectId;
    charge->m_attackOdds = Fixed(World::GetAttackOdds(TypeCarrier, target->m_type));
    world->m_gunfire.PutData(charge);
}

bool Carrier::UsingNukes()
{
    return m_currentState == CarrierStateBomberLaunch;
}

void Carrier::Retaliate(int attackerObjectId)
{
    World *world = TheWorld();
    Team *team = world->GetTeam(m_teamId);
    Fleet *fleet = team ? team->GetFleet(m_fleetId) : nullptr;
    WorldObject *attacker = world->GetWorldObject(attackerObjectId);
    if (!fleet || !attacker || !IsTeamSlot(m_teamId) || !attacker->m_visible[m_teamId]) return;
    if (IsTeamSlot(attacker->m_teamId) && team->m_ceaseFire[attacker->m_teamId]) return;

    if (Stock(m_currentState) < 1) return;
    int weapon = m_currentState == CarrierStateFighterLaunch ? TypeFighter : TypeBomber;
    if (World::GetAttackOdds(weapon, attacker->m_type) < 1) return;

    Action(attackerObjectId, Fixed(-1), Fixed(-1));
    fleet->FleetAction(m_targetObjectId);
}

int Carrier::GetAttackOdds(int defenderType)
{
    return AircraftLauncher::GetAttackOdds(this, defenderType);
}

int Carrier::IsValidCombatTarget(int objectId)
{
    return AircraftLauncher::IsValidCombatTarget(this, objectId);
}

int Carrier::IsValidMovementTarget(Fixed longitude, Fixed latitude)
{
    World *world = TheWorld();
    Team *team = world->GetTeam(m_teamId);
    Fleet *fleet = team ? team->GetFleet(m_fleetId) : nullptr;
    bool inReach = AircraftLauncher::PointInReach(this, longitude, latitude);

    if (m_currentState == CarrierStateAntiSub) {
        return fleet && fleet->IsValidFleetPosition(longitude, latitude) ? TargetAttack : TargetNone;
    }
    if (inReach) return m_currentState == CarrierStateFighterLaunch ? TargetLaunchFighter : TargetLaunchBomber;
    if (AircraftLauncher::QueueFull(this)) return TargetStockUsedUp;
    if (m_states.GetData(m_currentState)->m_alertLevelPermitted < world->GetAlertLevel()) {
        return TargetLevelNotReached;
    }
    return TargetNone;
}

bool Carrier::CanLaunchFighter()
{
    return m_currentState == CarrierStateFighterLaunch && Stock(CarrierStateFighterLaunch) >= 1;
}

bool Carrier::CanLaunchBomber()
{
    return m_currentState == CarrierStateBomberLaunch && Stock(CarrierStateBomberLaunch) >= 1;
}

int Carrier::CountIncomingFighters()
{
    int count = 0;
    for (WorldObject *object : TheWorld()->ObjectsInSlotOrder()) {
        if (object->m_type != TypeFighter || object->m_teamId != m_teamId) continue;
        MovingObject *fighter = dynamic_cast<MovingObject *>(object);
        if (fighter && fighter->m_landingBaseId == m_objectId) ++count;
    }
    return count;
}

int Carrier::GetAttackState()
{
    return -1;
}

// --- computer player ---------------------------------------------------------------

// The order of these steps (and of their SyncRandom draws) is shared by
// every peer and must not change.
void Carrier::RunAI()
{
    ProfileSection profile("CarrierAI");
    World *world = TheWorld();
    if (m_aiTimer > Fixed(0) || world->GetAlertLevel() > 3) return;
    m_aiTimer = m_aiSleepTimer;

    Team *team = world->GetTeam(m_teamId);
    if (!team || !IsTeamSlot(m_teamId)) return;
    Fleet *fleet = team->GetFleet(m_fleetId);
    if (m_currentState != CarrierStateAntiSub && AircraftLauncher::QueueFull(this)) return;

    // One carrier of a fleet keeps the sonar watch.
    if (m_currentState == CarrierStateAntiSub && m_targetObjectId == -1 && fleet) {
        for (int i = 0; i < fleet->m_fleetMembers.Size(); ++i) {
            int memberId = fleet->m_fleetMembers.GetData(i);
            WorldObject *member = world->GetWorldObject(memberId);
            if (!member || memberId == m_objectId || member->m_type != TypeCarrier) continue;
            if (member->m_currentState != CarrierStateAntiSub) continue;
            if (Stock(CarrierStateFighterLaunch) >= 1) SetState(CarrierStateFighterLaunch);
            else if (Stock(CarrierStateBomberLaunch) >= 1) SetState(CarrierStateBomberLaunch);
            break;
        }
    }

    bool ready = m_stateTimer <= Fixed(0);
    if (team->m_enemyStructuresSeen <= AI_MAX_STRUCTURES_FOR_DEFENCE && team->m_aiState <= AI_STATE_WAITING) {
        std::vector<WorldObject *> candidates;
        FriendMemo friends(world, m_teamId);
        for (WorldObject *object : world->ObjectsInSlotOrder()) {
            // The cheap tests before the friend test; none changes anything.
            bool seen = object->m_visible[m_teamId] ||
                        (object->m_type == TypeSub && m_currentState == CarrierStateBomberLaunch);
            if (!seen || !IsMovingObject(object->m_type)) continue;
            if (friends.IsFriend(object->m_teamId)) continue;
            // The distance before the count: both only read, and the count
            // walks every object.
            if (!(world->GetDistance(m_longitude, m_latitude, object->m_longitude, object->m_latitude) <
                  Fixed(AI_DEFENCE_DISTANCE))) {
                continue;
            }
            if (team->CountUnitsTargeting(object->m_objectId) > AI_MAX_UNITS_TARGETING) continue;
            candidates.push_back(object);
        }

        if (!candidates.empty()) {
            uint32_t draw = SyncRandom();
            WorldObject *chosen = candidates[draw % static_cast<uint32_t>(candidates.size())];
            if (chosen->m_type == TypeFighter || chosen->m_type == TypeBomber) {
                if (ready) SetState(CarrierStateFighterLaunch);
                Order(chosen->m_objectId, chosen->m_longitude, chosen->m_latitude);
            } else if (chosen->m_type == TypeSub) {
                if (ready) {
                    // A surfaced submarine is about to launch: bomb it.
                    if (chosen->m_currentState == 2) {
                        SetState(CarrierStateBomberLaunch);
                        Order(chosen->m_objectId, chosen->m_longitude, chosen->m_latitude);
                    } else {
                        SetState(CarrierStateAntiSub);
                        if (fleet) fleet->SetFormationWaypoints(chosen->m_longitude, chosen->m_latitude, true);
                    }
                }
            } else {
                if (ready) SetState(CarrierStateBomberLaunch);
                Order(chosen->m_objectId, chosen->m_longitude, chosen->m_latitude);
            }
            return;
        }

        // Spare nukes at an own base without bombers to carry them get ours.
        bool ferry = false;
        if (m_nukeSupply == 0 && Stock(CarrierStateBomberLaunch) > 0) {
            for (WorldObject *base : world->ObjectsInSlotOrder()) {
                if (base->m_teamId != m_teamId) continue;
                if (base->m_type != TypeCarrier && base->m_type != TypeAirBase) continue;
                int bombers = base->m_states.GetData(1)->m_numTimesPermitted;
                if (base->m_nukeSupply <= bombers) continue;
                if (m_currentState != CarrierStateBomberLaunch) SetState(CarrierStateBomberLaunch);
                ferry = true;
                for (int k = 1; k <= base->m_nukeSupply - bombers; ++k) {
                    if (m_actionQueue.Size() >= Stock(CarrierStateBomberLaunch)) break;
                    Order(base->m_objectId, base->m_longitude, base->m_latitude);
                }
            }
        }
        if (!ferry && Stock(CarrierStateFighterLaunch) >= AI_SCOUTING_FIGHTERS) LaunchFightersAtEnemyTerritory();
        return;
    }

    if (world->GetAlertLevel() == 1 && Stock(CarrierStateBomberLaunch) > 0) {
        if (m_currentState != CarrierStateBomberLaunch) SetState(CarrierStateBomberLaunch);
        Fixed longitude(0), latitude(0);
        int objectId = -1;
        Nuke::FindTarget(m_teamId, team->m_targetTeam, m_objectId, Fixed(AI_STRIKE_RANGE), longitude, latitude,
                         objectId);
        if (longitude != Fixed(0) && latitude != Fixed(0) &&
            (objectId != -1 || team->m_aiState >= AI_STATE_STRIKE_READY)) {
            Order(objectId, longitude, latitude);
        }
        return;
    }
    LaunchFightersAtEnemyTerritory();
}

void Carrier::LaunchFightersAtEnemyTerritory()
{
    if (Stock(CarrierStateFighterLaunch) <= 0) return;
    World *world = TheWorld();
    if (m_currentState != CarrierStateFighterLaunch) SetState(CarrierStateFighterLaunch);

    Fixed reach = Fixed(AI_SCOUT_DISTANCE) / world->GetUnitScaleFactor();
    // A centre whose squared distance surely exceeds a hundredth more than
    // the reach squared lies beyond the reach however the square root
    // rounds (its error is far below that), and is passed over before its
    // owner or its distance is asked: most centres lie beyond.
    Fixed farSqd = (reach * reach) * Fixed(1.01);
    // The owners and friends are read, once, before the one order that ends
    // the search.
    int owners[WORLD_NUM_TERRITORIES];
    std::optional<FriendMemo> friends;
    for (int i = 0; i < WORLD_NUM_TERRITORIES; ++i) {
        const Vector3<Fixed> &centre = world->m_territoryCentres[i];
        if (World::IsSurelyFartherSqd(m_longitude, m_latitude, centre.x, centre.y, farSqd)) continue;
        if (!friends) {
            world->GetTerritoryOwners(owners);
            friends.emplace(world, m_teamId);
        }
        int owner = owners[i];
        if (owner == -1 || friends->IsFriend(owner)) continue;
        if (!(world->GetDistance(m_longitude, m_latitude, centre.x, centre.y) < reach)) continue;
        Fixed longitude = centre.x + SyncRandomSignedFloat(Fixed(AI_SCOUT_SPREAD));
        Fixed latitude = centre.y + SyncRandomSignedFloat(Fixed(AI_SCOUT_SPREAD));
        Order(-1, longitude, latitude);
        return;
    }
}
