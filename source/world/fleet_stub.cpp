// Stand-ins for two fleet operations that arrive with the fleet's movement
// and computer player; this file goes once they are merged. The fleet's
// position is taken as the mean of its members' here.

#include "app/game.h"
#include "world/fleet.h"
#include "world/moving_object.h"
#include "world/nuke.h"
#include "world/team.h"
#include "world/world.h"
#include "world_seams/app_seam.h"

// Pursuit and the target team and fleet are cleared before the world is fetched, so they reset
// even without a world. Each member that exists and is a MovingObject then loses its waypoint and
// its velocity.
void Fleet::StopFleet()
{
    m_pursueTarget = false;
    m_targetTeam = -1;
    m_targetFleet = -1;
    World *world = GetAppSeam().GetWorld();
    if (!world) return;
    for (int i = 0; i < m_fleetMembers.Size(); ++i) {
        MovingObject *member = dynamic_cast<MovingObject *>(world->GetWorldObject(m_fleetMembers.GetData(i)));
        if (!member) continue;
        member->ClearWaypoint();
        member->m_vel = Vector3<Fixed>(Fixed(0), Fixed(0), Fixed(0));
    }
}

// Measures from the mean position of the members that exist. Without the victory timer, any
// unfriendly owned territory centre within 40 degrees puts the fleet in range. With it, the
// nearest such owner is handed to Nuke::FindTarget.
bool Fleet::IsInNukeRange()
{
    World *world = GetAppSeam().GetWorld();
    if (!world) return false;
    Fixed longitude(0), latitude(0);
    int members = 0;
    int firstMemberId = -1;
    for (int i = 0; i < m_fleetMembers.Size(); ++i) {
        WorldObject *member = world->GetWorldObject(m_fleetMembers.GetData(i));
        if (!member) continue;
        if (firstMemberId == -1) firstMemberId = member->m_objectId;
        longitude += member->m_longitude;
        latitude += member->m_latitude;
        ++members;
    }
    // With no member found, the mean below would divide by zero.
    if (members == 0) return false;
    // Members at longitudes 10 and 20 give 15.
    longitude = longitude / Fixed(members);
    latitude = latitude / Fixed(members);

    Game *game = GetAppSeam().GetGame();
    bool victoryTimerRunning = game && game->m_victoryTimer > Fixed(0);
    // 1600 is 40 squared, the same reach passed to FindTarget below.
    Fixed best(1600);
    Team *team = world->GetTeam(m_teamId);
    int owner = team ? team->m_targetTeam : -1;
    for (int j = 0; j < WORLD_NUM_TERRITORIES; ++j) {
        int territoryOwner = world->GetTerritoryOwner(j);
        if (territoryOwner == -1 || world->IsFriend(territoryOwner, m_teamId)) continue;
        const Vector3<Fixed> &centre = world->m_territoryCentres[j];
        Fixed distanceSqd = world->GetDistanceSqd(longitude, latitude, centre.x, centre.y);
        // A strict comparison: at equal distances the earlier territory keeps its owner.
        if (!(distanceSqd < best)) continue;
        if (!victoryTimerRunning) return true;
        best = distanceSqd;
        owner = territoryOwner;
    }
    if (!victoryTimerRunning) return false;

    Fixed targetLongitude(0), targetLatitude(0);
    int targetId = -1;
    Nuke::FindTarget(m_teamId, owner, firstMemberId, Fixed(40), targetLongitude, targetLatitude,
                     targetId);
    // A target found at exactly zero longitude or latitude counts as none.
    return targetLongitude != Fixed(0) && targetLatitude != Fixed(0);
}
