// Stand-ins for the launch and explosion rules, which arrive with the
// strike rules; this file goes once they are merged. The explosion is
// recorded so that the naval rules can be tested, but damages nothing; a
// launch makes no nuke. The target search picks among the seen enemy
// structures in range as the real one does first, and never a city.

#include <vector>

#include "math/random_number.h"
#include "world/explosion.h"
#include "world/nuke.h"
#include "world/world.h"
#include "world/world_object.h"
#include "world_seams/app_seam.h"

void World::LaunchNuke(int teamId, int objectId, Fixed longitude, Fixed latitude)
{
    (void)teamId;
    (void)objectId;
    (void)longitude;
    (void)latitude;
}

void World::CreateExplosion(int teamId, Fixed longitude, Fixed latitude, Fixed intensity,
                            int targetTeamId)
{
    Explosion *explosion = new Explosion();
    explosion->SetTeamId(teamId);
    explosion->SetPosition(longitude, latitude);
    explosion->m_intensity = intensity;
    explosion->m_targetTeamId = targetTeamId;
    explosion->m_objectId = m_explosions.PutData(explosion);
}

void Nuke::FindTarget(int teamId, int targetTeamId, int launcherObjectId, Fixed maxRange,
                      Fixed &longitude, Fixed &latitude, int &objectId)
{
    World *world = GetAppSeam().GetWorld();
    if (!world || teamId < 0 || teamId >= WORLD_OBJECT_TEAM_SLOTS) return;
    WorldObject *launcher = world->GetWorldObject(launcherObjectId);
    if (!launcher) return;

    std::vector<WorldObject *> candidates;
    for (WorldObject *object : world->ObjectsInSlotOrder()) {
        if (object->m_teamId != targetTeamId || !object->m_seen[teamId]) continue;
        if (WorldObject::IsMovingObject(object->m_type)) continue;
        Fixed distanceSqd = world->GetDistanceSqd(launcher->m_longitude, launcher->m_latitude,
                                                  object->m_longitude, object->m_latitude);
        if (distanceSqd > maxRange * maxRange) continue;
        candidates.push_back(object);
    }
    if (candidates.empty()) return;
    WorldObject *chosen = candidates[SyncRandom() % static_cast<uint32_t>(candidates.size())];
    longitude = chosen->m_longitude;
    latitude = chosen->m_latitude;
    objectId = chosen->m_objectId;
}
