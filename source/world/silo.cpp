#include "world/silo.h"

#include <cstring>

#include "misc/debug_utils.h"
#include "world/nuke.h"
#include "world/object_drawing.h"
#include "world/profile_section.h"
#include "world/team.h"
#include "world/world.h"
#include "world/world_phrases.h"
#include "world_seams/app_seam.h"
#include "world_seams/draw_seam.h"
#include "world_seams/map_seam.h"
#include "world/world_access.h"
#include "world/world_object_index.h"

namespace {

const char *const NUKE_PICTURE = "graphics/silo.bmp";
const char *const AIR_DEFENCE_PICTURE = "graphics/sam.bmp";
const char *const STOCK_PICTURE = "graphics/smallnuke.bmp";

const int SILO_LIFE = 25;
const int SILO_NUKES = 10;

// Seconds between two automatic looks for an air target.
const int AIR_DEFENCE_RETARGET_SECONDS = 10;

// Air defence picks its own targets only from this Korvex level down.
const int AIR_DEFENCE_ALERT_LEVEL = 3;

// The computer player's silos switch to launching one at a time, this many
// seconds apart.
const int SILO_SWITCH_SECONDS = 30;

// Team AI states (the computer player's): the strike and the all-out war,
// and the stage of the strike from which silos take part.
const int AI_STATE_STRIKE = 3;
const int AI_STATE_ALL_OUT = 4;
const int AI_STRIKE_PHASE_SILOS = 3;

// World::GetNearestObjects(teamId, longitude, latitude, types, numTypes,
// true, answers) as far as the answers within reachSqd go, which is all air
// defence takes: it passes over what lies surely farther than a square
// degree beyond the reach, most objects by their gaps alone. Such an
// object may stand in a type's answer only while that answer is out of
// reach as well. The search takes an object while it is nearer than the
// one held by the comparisons' tolerance (1e-8), so the held distances of
// the two searches, once they part, stay within that tolerance of each
// other and sink by at most that much per object; it would take a hundred
// million objects before they came within reach. Until then the first
// object within reach is taken by both, and from there on they agree.
void NearestEnemiesAbout(World *world, int teamId, const Fixed &longitude, const Fixed &latitude,
                         const int *types, int numTypes, const Fixed &reachSqd, int *answers)
{
    for (int k = 0; k < numTypes; ++k) answers[k] = -1;
    Team *team = world->GetTeam(teamId);
    if (!team) return;
    FriendMemo friends(world, teamId);
    const Fixed beyondSqd = reachSqd + Fixed(1);
    const ReachBox reach(longitude, latitude, beyondSqd);
    Fixed nearest[3];
    for (int k = 0; k < numTypes; ++k) {
        nearest[k] = World::MaxDistance();
        int bit = World::ObjectTypeBitIndex(types[k]);
        ForEachObjectOfTypeBit(*world, bit, [&](int, WorldObject *object) {
            if (object->m_type != types[k]) return;
            if (reach.Beyond(object->m_longitude, object->m_latitude)) return;
            if (World::IsSurelyFartherSqd(longitude, latitude, object->m_longitude, object->m_latitude, beyondSqd)) {
                return;
            }
            if (World::IsSurelyFartherSqd(longitude, latitude, object->m_longitude, object->m_latitude, nearest[k])) {
                return;
            }
            int owner = object->m_teamId;
            if (!object->m_visible[teamId]) return;
            if (friends.IsFriend(owner)) return;
            if (owner != WORLD_EVENT_TEAM_ID && IsTeamSlot(owner) && team->m_ceaseFire[owner]) return;
            Fixed distance = world->GetDistanceSqd(longitude, latitude, object->m_longitude, object->m_latitude);
            if (distance < nearest[k]) {
                nearest[k] = distance;
                answers[k] = object->m_objectId;
            }
        });
    }
}

}  // namespace

Silo::Silo()
{
    SetType(TypeSilo);
    strcpy(m_bitmapName, AIR_DEFENCE_PICTURE);
    m_life = SILO_LIFE;
    m_nukeSupply = SILO_NUKES;

    // The order fixes the state numbers of SiloState.
    AddState(WORLD_PHRASE("state_silonuke"), Fixed(120), Fixed(120), Fixed(10), UnlimitedActionRange(),
             true, SILO_NUKES, 1);
    AddState(WORLD_PHRASE("state_airdefense"), Fixed(340), Fixed(20), Fixed(10), Fixed(30), true, -1, 5);

    m_currentState = SiloStateAirDefence;
    InitialiseTimers();
}

int Silo::LaunchesLeft() const
{
    return m_states.GetData(SiloStateNuke)->m_numTimesPermitted;
}

void Silo::SetState(int state)
{
    WorldObject::SetState(state);
    strcpy(m_bitmapName, m_currentState == SiloStateNuke ? NUKE_PICTURE : AIR_DEFENCE_PICTURE);
}

bool Silo::CanShootAt(WorldObject *target)
{
    if (!target) return false;
    if (!IsTeamSlot(m_teamId) || !target->m_visible[m_teamId]) return false;
    if (World::GetAttackOdds(TypeSilo, target->m_type) <= 0) return false;
    World *world = TheWorld();
    Fixed distance = world->GetDistance(m_longitude, m_latitude, target->m_longitude, target->m_latitude);
    return distance <= GetActionRange();
}

void Silo::Action(int targetObjectId, Fixed longitude, Fixed latitude)
{
    if (!CanAction() || m_stateTimer > Fixed(0)) return;
    World *world = TheWorld();

    if (m_currentState == SiloStateAirDefence) {
        // The shots follow from Update once the reload has run out.
        if (!CanShootAt(world->GetWorldObject(targetObjectId))) return;
        m_targetObjectId = targetObjectId;
    } else if (m_currentState == SiloStateNuke) {
        world->LaunchNuke(m_teamId, m_objectId, longitude, latitude);
        // A launch gives the silo away to everybody.
        for (int i = 0; i < world->m_teams.Size(); ++i) {
            int teamId = world->m_teams.GetData(i)->m_teamId;
            m_visible[teamId] = true;
            m_lastSeenTime[teamId] = m_ghostFadeTime;
            m_seen[teamId] = true;
        }
    }
    WorldObject::Action(targetObjectId, longitude, latitude);
}

bool Silo::Update()
{
    if (m_stateTimer == Fixed(0)) {
        if (m_retargetTimer == Fixed(0)) {
            m_retargetTimer = Fixed(AIR_DEFENCE_RETARGET_SECONDS);
            AirDefense();
        }
        if (m_targetObjectId != -1) {
            WorldObject *target = TheWorld()->GetWorldObject(m_targetObjectId);
            if (!CanShootAt(target)) {
                m_targetObjectId = -1;
            } else {
                FireGun(GetActionRange());
                m_stateTimer = m_states.GetData(SiloStateAirDefence)->m_timeToReload;
            }
        }
    }

    // Out of nukes, the silo goes back to air defence by itself.
    if (m_currentState == SiloStateNuke && LaunchesLeft() == 0) SetState(SiloStateAirDefence);

    return WorldObject::Update();
}

void Silo::AirDefense()
{
    World *world = TheWorld();
    if (world->GetAlertLevel() > AIR_DEFENCE_ALERT_LEVEL) return;
    if (m_currentState != SiloStateAirDefence) return;

    // Nukes first whatever is nearer, then bombers, then fighters.
    static const int s_priority[] = { TypeNuke, TypeBomber, TypeFighter };
    Fixed rangeSqd = GetActionRangeSqd();
    // All three searched in one walk over the objects: nothing changes
    // until a target is chosen.
    int nearest[3];
    NearestEnemiesAbout(world, m_teamId, m_longitude, m_latitude, s_priority, 3, rangeSqd, nearest);
    for (int i = 0; i < 3; ++i) {
        int id = nearest[i];
        WorldObject *target = world->GetWorldObject(id);
        if (!target) continue;
        Fixed distanceSqd = world->GetDistanceSqd(m_longitude, m_latitude, target->m_longitude, target->m_latitude);
        if (distanceSqd <= rangeSqd) {
            Action(id, Fixed(-1), Fixed(-1));
            return;
        }
    }
}

bool Silo::IsActionQueueable()
{
    return m_currentState == SiloStateNuke;
}

bool Silo::UsingNukes()
{
    return m_currentState == SiloStateNuke;
}

bool Silo::UsingGuns()
{
    return m_currentState == SiloStateAirDefence;
}

void Silo::NukeStrike()
{
    WorldObjectState *launch = m_states.GetData(SiloStateNuke);
    launch->m_numTimesPermitted = launch->m_numTimesPermitted / 2;
    m_nukeSupply = launch->m_numTimesPermitted;
}

int Silo::GetAttackOdds(int defenderType)
{
    if (m_currentState == SiloStateAirDefence) return WorldObject::GetAttackOdds(defenderType);
    if (m_currentState == SiloStateNuke) {
        return LaunchesLeft() > 0 ? World::GetAttackOdds(TypeNuke, defenderType) : 0;
    }
    return 0;
}

int Silo::IsValidCombatTarget(int objectId)
{
    World *world = TheWorld();
    WorldObject *target = world->GetWorldObject(objectId);
    if (!target) return TargetNone;

    int answer = WorldObject::IsValidCombatTarget(objectId);
    if (answer < 0) return answer;
    if (world->IsFriend(m_teamId, target->m_teamId)) return TargetNone;

    if (m_currentState == SiloStateNuke && World::GetAttackOdds(TypeNuke, target->m_type) > 0 &&
        LaunchesLeft() > 0) {
        return TargetLaunchNuke;
    }
    if (m_currentState == SiloStateAirDefence && World::GetAttackOdds(TypeSilo, target->m_type) > 0) {
        return TargetAttack;
    }
    return TargetNone;
}

void Silo::Ceasefire(int teamId)
{
    MapSeam &map = GetMapSeam();
    for (int i = 0; i < m_actionQueue.Size();) {
        ActionOrder *order = m_actionQueue.GetData(i);
        if (map.IsValidTerritory(teamId, order->m_longitude, order->m_latitude, false)) {
            m_actionQueue.RemoveData(i);
            delete order;
        } else {
            ++i;
        }
    }
    WorldObject::Ceasefire(teamId);
}

const char *Silo::GetBitmap(int state)
{
    return state == SiloStateNuke ? NUKE_PICTURE : AIR_DEFENCE_PICTURE;
}

void Silo::Render()
{
    WorldObject::Render();

    // The nukes left are shown to the silo's own player, to those watching
    // without a team, and to everybody once the game is over.
    World *world = GetAppSeam().GetWorld();
    if (!world) return;
    bool mine = world->m_myTeamId != -1 && m_teamId == world->m_myTeamId;
    if (!mine && world->m_myTeamId != -1 && CurrentWinner() == -1) return;

    int left = LaunchesLeft();
    if (left <= 0) return;
    int queued = m_actionQueue.Size();

    Colour colour = ObjectTeamColour(world, m_teamId);
    colour.m_a = 150;
    const Colour committed(128, 128, 128, 100);

    Fixed size = GetSize();
    Fixed width = size * Fixed::Hundredths(35);
    Fixed x0 = m_longitude - size * Fixed::Hundredths(95);
    Fixed y = m_latitude - size * Fixed::Hundredths(90);
    float w = width.FloatValue();
    // The last ones drawn are already promised to queued launches.
    for (int i = 0; i < left; ++i) {
        Fixed x = x0 + (Fixed(i) * width) * Fixed::Hundredths(50);
        GetDrawSeam().Blit(STOCK_PICTURE, x.FloatValue(), y.FloatValue(), w, -w,
                           i >= left - queued ? committed : colour);
    }
}

void Silo::RunAI()
{
    ProfileSection profile("SiloAI");
    World *world = TheWorld();
    Team *team = world->GetTeam(m_teamId);
    if (!team) return;
    bool attacking = team->m_aiState >= AI_STATE_STRIKE &&
                     (team->m_aiState == AI_STATE_ALL_OUT || team->m_aiStrikePhase >= AI_STRIKE_PHASE_SILOS);
    if (!attacking) return;

    if (m_currentState == SiloStateAirDefence) {
        if (LaunchesLeft() > 0 && team->m_siloLaunchTimer <= Fixed(0)) {
            SetState(SiloStateNuke);
            team->m_siloLaunchTimer = Fixed(SILO_SWITCH_SECONDS);
        }
        if (m_currentState != SiloStateNuke) return;
    }

    if (m_currentState == SiloStateNuke && LaunchesLeft() > 0 && m_stateTimer == Fixed(0)) {
        Fixed longitude(0), latitude(0);
        Nuke::FindTarget(m_teamId, team->m_targetTeam, m_objectId, UnlimitedActionRange(), longitude, latitude);
        if (longitude != Fixed(0) && latitude != Fixed(0)) {
            ActionOrder *order = new ActionOrder();
            order->m_targetObjectId = -1;
            order->m_longitude = longitude;
            order->m_latitude = latitude;
            order->m_pursueTarget = false;
            RequestAction(order);
        }
    }
}
