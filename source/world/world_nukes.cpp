// Launches, blasts and destruction: a launch order becomes a nuke in flight
// and an announcement for the other teams, an impact becomes an explosion
// that damages the units and cities around it, and destroyed structures are
// announced. Units are visited in slot order and cities in list order, so
// the damage, the messages and the direct-hit report come out the same on
// every peer.

#include "world/world.h"

#include <cstring>

#include "world/city.h"
#include "world/explosion.h"
#include "world/fleet.h"
#include "world/nuke.h"
#include "world/team.h"
#include "world/world_message.h"
#include "world/world_object.h"
#include "world/world_object_index.h"
#include "world/world_phrases.h"
#include "world_seams/app_seam.h"
#include "world_seams/interface_seam.h"
#include "world_seams/map_seam.h"
#include "world_seams/sound_seam.h"

namespace {

// Launches announced within this squared distance of a standing launch
// message join it instead of making their own.
const int LAUNCH_MERGE_DISTANCE_SQD = 100;
// A joined launch message stays a little longer, but never more than this.
const int LAUNCH_RENEWAL_SECONDS = 3;
const int LAUNCH_MAX_SECONDS = 20;

// Blasts above this intensity damage what is around them; above the second
// they leave a mark on the map.
const int HARMLESS_INTENSITY = 10;
const int STRIKE_MARK_INTENSITY = 50;
// Intensity over this is the blast's radius in degrees.
const int INTENSITY_PER_DEGREE = 50;
// Life a structure loses to one blast.
const int BLAST_DAMAGE = 10;

// A computer player's event: an enemy launch seen.
const int AI_EVENT_LAUNCH = 3;

bool IsTeamSlot(int teamId)
{
    return teamId >= 0 && teamId < WORLD_MAX_TEAMS;
}

// The name players know a team by; a team that has left the game is
// "unknown".
const char *TeamNameOrUnknown(World *world, int teamId)
{
    Team *team = world->GetTeam(teamId);
    return team ? team->GetTeamName() : WORLD_PHRASE("unknown");
}

void CopyPhrase(const char *id, char *text, size_t textSize)
{
    strncpy(text, WORLD_PHRASE(id), textSize - 1);
    text[textSize - 1] = '\0';
}

// Where a launch is announced: at the launcher, or for a ship of a fleet its
// team still has, at the middle of the fleet's ships.
void AnnouncementPosition(World *world, WorldObject *launcher, Fixed &longitude, Fixed &latitude)
{
    longitude = launcher->m_longitude;
    latitude = launcher->m_latitude;
    if (launcher->m_fleetId == -1) return;
    Team *team = world->GetTeam(launcher->m_teamId);
    Fleet *fleet = team ? team->GetFleet(launcher->m_fleetId) : nullptr;
    if (!fleet) return;
    longitude = fleet->m_longitude;
    latitude = fleet->m_latitude;
}

}  // namespace

int World::LaunchNuke(int teamId, int fromObjectId, Fixed targetLongitude, Fixed targetLatitude)
{
    WorldObject *launcher = GetWorldObject(fromObjectId);
    if (!launcher) return -1;

    Nuke *nuke = new Nuke();
    nuke->SetTeamId(teamId);
    nuke->SetPosition(launcher->m_longitude, launcher->m_latitude);
    nuke->SetWaypoint(targetLongitude, targetLatitude);
    nuke->LockTarget();
    int nukeId = AddWorldObject(nuke);

    // A bomber's run is its own secret.
    if (launcher->m_type == TypeBomber) return nukeId;

    Fixed longitude, latitude;
    AnnouncementPosition(this, launcher, longitude, latitude);

    if (teamId != m_myTeamId) {
        WorldMessage *standing = nullptr;
        for (int i = 0; i < m_messages.Size(); ++i) {
            WorldMessage *message = m_messages.GetData(i);
            if (message->m_messageType != MessageTypeNukeLaunch) continue;
            if (GetDistanceSqd(longitude, latitude, message->m_longitude, message->m_latitude) <
                Fixed(LAUNCH_MERGE_DISTANCE_SQD)) {
                standing = message;
                break;
            }
        }

        if (standing) {
            standing->SetMessage(WORLD_PHRASE("message_multilaunch"));
            standing->m_timer = Fixed::Min(standing->m_timer + Fixed(LAUNCH_RENEWAL_SECONDS),
                                           Fixed(LAUNCH_MAX_SECONDS));
            standing->m_renderFull = true;
        } else {
            AddWorldMessage(longitude, latitude, teamId, WORLD_PHRASE("message_nukelaunch"),
                            MessageTypeNukeLaunch, true);
            // The map's pointer follows the launcher and retires its older
            // pointers.
            GetMapSeam().CreateAnimatedIcon(ANIMATED_ICON_NUKE_POINTER, fromObjectId,
                                            launcher->m_longitude, launcher->m_latitude);
        }

        AppSeam &app = GetAppSeam();
        if (app.HasDockAttention()) {
            app.SetStatusSubIcon("StatusIconNuke");
            app.SetStatusCaption(WORLD_PHRASE("tray_icon_nuke_launches_detected"));
        }

        if (IsTeamSlot(teamId) && !m_firstLaunchDone[teamId]) {
            m_firstLaunchDone[teamId] = true;
            char text[WORLD_MESSAGE_SIZE];
            CopyPhrase("message_firstlaunch", text, sizeof(text));
            ReplaceWorldFlagString(__FILE__, __LINE__, 'T', TeamNameOrUnknown(this, teamId), text, sizeof(text));
            MakeUpperCase(text);
            GetInterfaceSeam().ShowMessage(0.0f, 0.0f, teamId, text, true);
            GetSoundSeam().TriggerEvent("Interface", "FirstLaunch");
        }
    }

    // Computer players hear of every launch, their own side's too (AddEvent
    // drops their own and repeats).
    for (int i = 0; i < m_teams.Size(); ++i) {
        Team *team = m_teams.GetData(i);
        if (team->m_type != TypeAI) continue;
        team->AddEvent(AI_EVENT_LAUNCH, fromObjectId, launcher->m_teamId, -1, launcher->m_longitude,
                       launcher->m_latitude);
    }
    return nukeId;
}

int World::CreateExplosion(int teamId, Fixed longitude, Fixed latitude, Fixed intensity, int targetTeamId)
{
    Explosion *explosion = new Explosion();
    explosion->SetTeamId(teamId);
    explosion->SetPosition(longitude, latitude);
    explosion->m_intensity = intensity;
    explosion->m_targetTeamId = targetTeamId;
    int slot = m_explosions.PutData(explosion);
    explosion->m_objectId = slot;

    if (!(intensity > Fixed(HARMLESS_INTENSITY))) return slot;

    // An object exactly on the radius is hit.
    Fixed radius = intensity / Fixed(INTENSITY_PER_DEGREE);
    // A point whose squared distance surely exceeds this lies beyond the
    // radius: Fixed::Sqrt comes out at most 1e-5 of the root below it, far
    // less than the margin of 1e-3 of the radius plus 1e-3 degrees.
    const double reach = radius.DoubleValue() * 1.001 + 1e-3;
    const Fixed reachSqd(reach * reach);
    for (WorldObject *object : ObjectsInSlotOrder()) {
        if (object->m_type == TypeNuke || object->m_type == TypeExplosion) continue;
        if (object->m_life <= 0) continue;
        if (IsSurelyFartherSqd(longitude, latitude, object->m_longitude, object->m_latitude, reachSqd)) continue;
        Fixed distance = GetDistance(longitude, latitude, object->m_longitude, object->m_latitude);
        if (distance > radius) continue;

        object->m_lastHitByTeamId = teamId;
        if (WorldObject::IsMovingObject(object->m_type)) {
            // Its own update removes it.
            object->m_life = 0;
            continue;
        }
        object->m_life = object->m_life > BLAST_DAMAGE ? object->m_life - BLAST_DAMAGE : 0;
        object->NukeStrike();
        if (object->m_life <= 0) ObjectDestroyed(slot, object->m_objectId, true);
    }

    if (intensity > Fixed(STRIKE_MARK_INTENSITY)) {
        m_strikePositions.PutDataAtEnd(new Vector3<Fixed>(longitude, latitude, Fixed(0)));
    }

    // One blast reports one direct hit at most: the first city in the list
    // that claims it.
    bool directHitAllowed = true;
    // Walked by its nodes, in list order: a strike changes no city list.
    for (LListNode<City *> *node = m_cities.m_head; node; node = node->m_next) {
        City *city = node->m_data;
        if (IsSurelyFartherSqd(longitude, latitude, city->m_longitude, city->m_latitude, reachSqd)) continue;
        Fixed distance = GetDistance(longitude, latitude, city->m_longitude, city->m_latitude);
        if (distance > radius) continue;
        if (city->NukeStrike(teamId, intensity, distance, directHitAllowed)) directHitAllowed = false;
    }
    return slot;
}

void World::ObjectDestroyed(int attackerId, int victimId, bool fromExplosion)
{
    WorldObject *victim = GetWorldObject(victimId);
    WorldObject *attacker = nullptr;
    if (fromExplosion) {
        if (m_explosions.ValidIndex(attackerId)) attacker = m_explosions.GetData(attackerId);
    } else {
        attacker = GetWorldObject(attackerId);
    }
    if (!victim || !attacker) return;
    if (victim->m_teamId == WORLD_EVENT_TEAM_ID || attacker->m_teamId == WORLD_EVENT_TEAM_ID) return;

    char text[WORLD_MESSAGE_SIZE];
    CopyPhrase("message_destroyed", text, sizeof(text));
    ReplaceWorldFlagString(__FILE__, __LINE__, 'V', TeamNameOrUnknown(this, victim->m_teamId), text, sizeof(text));
    ReplaceWorldFlagString(__FILE__, __LINE__, 'T', TeamNameOrUnknown(this, attacker->m_teamId), text, sizeof(text));
    ReplaceWorldFlagString(__FILE__, __LINE__, 'U', WorldObject::GetName(victim->m_type), text, sizeof(text));
    ReplaceWorldFlagString(__FILE__, __LINE__, 'A', WorldObject::GetName(attacker->m_type), text, sizeof(text));
    AddWorldMessage(victim->m_longitude, victim->m_latitude, attacker->m_teamId, text,
                    MessageTypeObjectDestroyed, true);
}

void World::GetNearestObjects(int teamId, Fixed longitude, Fixed latitude, const int *types, int numTypes,
                              bool enemies, int *answers)
{
    const int MAX_TYPES = 8;
    for (int k = 0; k < numTypes; ++k) answers[k] = -1;
    // Types past the eighth are left unanswered.
    if (numTypes > MAX_TYPES) numTypes = MAX_TYPES;
    Team *team = GetTeam(teamId);
    if (!team || numTypes <= 0) return;
    // The search changes no team: IsFriend once per owner.
    FriendMemo friends(this, teamId);

    // Each type's search on its own, as GetNearestObject makes it; an object
    // is of one type, so it takes part in one of them.
    Fixed nearest[MAX_TYPES];
    unsigned typeSet = 0;
    for (int k = 0; k < numTypes; ++k) {
        nearest[k] = MaxDistance();
        typeSet |= ObjectTypeBit(types[k]);
    }
    // Only the objects of the types asked for, type by type: each answer
    // depends only on its own type's objects, met in slot order as before.
    for (int bit = 0; bit < OBJECT_TYPE_BITS; ++bit) {
        if (!(typeSet & (1u << bit))) continue;
        ForEachObjectOfTypeBit(*this, bit, [&](int, WorldObject *object) {
            int k = 0;
            while (k < numTypes && types[k] != object->m_type) ++k;
            if (k == numTypes) return;
            int owner = object->m_teamId;
            // The distance bound before the visibility, which lies apart
            // from the object.
            if (IsSurelyFartherSqd(longitude, latitude, object->m_longitude, object->m_latitude, nearest[k])) return;
            if (enemies && !object->m_visible[teamId]) return;
            if (friends.IsFriend(owner) == enemies) return;
            if (owner != WORLD_EVENT_TEAM_ID && IsTeamSlot(owner) && team->m_ceaseFire[owner]) return;

            Fixed distance = GetDistanceSqd(longitude, latitude, object->m_longitude, object->m_latitude);
            if (distance < nearest[k]) {
                nearest[k] = distance;
                answers[k] = object->m_objectId;
            }
        });
    }
    // A type asked for twice shares the first one's answer.
    for (int k = 0; k < numTypes; ++k) {
        for (int j = 0; j < k; ++j) {
            if (types[j] == types[k]) answers[k] = answers[j];
        }
    }
}

int World::GetNearestObject(int teamId, Fixed longitude, Fixed latitude, int objectType, bool enemies)
{
    Team *team = GetTeam(teamId);
    if (!team) return -1;

    // Of equally near objects the first in slot order stays.
    Fixed nearest = MaxDistance();
    int answer = -1;
    FriendMemo friends(this, teamId);
    for (WorldObject *object : ObjectsInSlotOrder()) {
        int owner = object->m_teamId;
        // The cheap tests first; none of them changes anything.
        if (objectType != -1 && object->m_type != objectType) continue;
        // No nearer than the nearest so far for certain: it could not win.
        // Asked before the visibility, which lies apart from the object.
        if (IsSurelyFartherSqd(longitude, latitude, object->m_longitude, object->m_latitude, nearest)) continue;
        if (enemies && !object->m_visible[teamId]) continue;
        if (friends.IsFriend(owner) == enemies) continue;
        // World events never stand under a cease fire.
        if (owner != WORLD_EVENT_TEAM_ID && IsTeamSlot(owner) && team->m_ceaseFire[owner]) continue;

        Fixed distance = GetDistanceSqd(longitude, latitude, object->m_longitude, object->m_latitude);
        if (distance < nearest) {
            nearest = distance;
            answer = object->m_objectId;
        }
    }
    return answer;
}
