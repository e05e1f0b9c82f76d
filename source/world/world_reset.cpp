// Emptying a running world in place for the next tutorial mission, the
// local player's count of weapons aimed at a target, and the landmark
// cities the local player has hit.

#include "world/world.h"

#include "world/bomber.h"

#include <algorithm>
#include <cmath>

#include "app/game.h"
#include "misc/debug_utils.h"
#include "world/city.h"
#include "world/fleet.h"
#include "world/gun_fire.h"
#include "world/moving_object.h"
#include "world/team.h"
#include "world/world_object.h"
#include "world/world_object_index.h"
#include "world_seams/app_seam.h"

namespace {

template <class T>
void DeleteAllSlots(FastDArray<T> &array)
{
    for (int i = 0; i < array.Size(); ++i) {
        if (array.ValidIndex(i)) delete array.GetData(i);
    }
    array.Empty();
}

// Equal to the target when within 1e-8 on both axes, once the longitude is
// back within -180..180 (a route across the date line may aim beyond it).
bool AimedAt(Fixed longitude, const Fixed &latitude, const Fixed &targetLongitude,
             const Fixed &targetLatitude)
{
    if ((longitude + Fixed(180)).DoubleValue() <= -1e-8) longitude += Fixed(360);
    else if ((longitude - Fixed(180)).DoubleValue() >= 1e-8) longitude -= Fixed(360);
    return std::abs((longitude - targetLongitude).DoubleValue()) < 1e-8 &&
           std::abs((latitude - targetLatitude).DoubleValue()) < 1e-8;
}

}  // namespace

void World::ClearWorld()
{
    // Every object dies in one last full tick, so whatever it does on its
    // way out (counts, radar cover, fleets) happens as in a game.
    for (WorldObject *object : ObjectsInSlotOrder()) object->m_life = 0;
    Update();

    // Objects first: their destructors lower the teams' live counts.
    DeleteAllSlots(m_objects);
    DeleteAllSlots(m_gunfire);
    DeleteAllSlots(m_explosions);
    std::fill(m_objectSlots.begin(), m_objectSlots.end(), -1);
    m_strikePositions.EmptyAndDelete();

    Game *game = GetAppSeam().GetGame();
    for (int i = 0; i < m_teams.Size(); ++i) {
        Team *team = m_teams.GetData(i);
        team->m_fleets.EmptyAndDelete();
        team->m_enemyKills = 0;
        team->m_friendlyDeaths = 0;
        team->m_territories.Empty();
        for (unsigned type = 0; type < team->m_unitsAvailable.Size(); ++type) team->m_unitsAvailable[type] = 0;
        for (unsigned type = 0; type < team->m_unitsInPlay.Size(); ++type) team->m_unitsInPlay[type] = 0;
        if (game) game->m_score[team->m_teamId] = 0;
    }

    for (int i = 0; i < m_cities.Size(); ++i) {
        City *city = m_cities.GetData(i);
        city->m_population = m_cityStartPopulations.ValidIndex(i) ? m_cityStartPopulations.GetData(i) : 0;
        city->m_dead = 0;
    }

    UpdateRadar();
    m_theDate.ResetTime();
}

void World::CountNukesAimedAt(int objectId, int &inFlight, int &queued)
{
    inFlight = 0;
    queued = 0;

    WorldObject *target = GetWorldObject(objectId);
    if (!target) return;
    const Fixed &longitude = target->m_longitude;
    const Fixed &latitude = target->m_latitude;

    // Only the types that aim or are nukes can add to either count, and a
    // count does not depend on the order. Every city and structure recounts
    // every two seconds of real time, so each walk is kept to those lists.
    ForEachAimingObject(*this, [&](int, WorldObject *object) {
        if (object->m_teamId != m_myTeamId) return;

        if (object->UsingNukes()) {
            int aimed = 0;
            for (int i = 0; i < object->m_actionQueue.Size(); ++i) {
                ActionOrder *order = object->m_actionQueue.GetData(i);
                if (AimedAt(order->m_longitude, order->m_latitude, longitude, latitude)) ++aimed;
            }
            // Bases and carriers launch no more than the nukes they hold.
            if (aimed > 0 && (object->m_type == TypeCarrier || object->m_type == TypeAirBase)) {
                aimed = std::min(aimed, object->m_nukeSupply);
            }
            queued += aimed;

            // A bomber on its way holds its strike point rather than a queue.
            if (object->m_type == TypeBomber && object->m_actionQueue.Size() == 0 &&
                target->m_teamId != object->m_teamId) {
                Bomber *bomber = static_cast<Bomber *>(object);
                if (AimedAt(bomber->m_nukeTargetLongitude, bomber->m_nukeTargetLatitude, longitude, latitude)) {
                    ++queued;
                }
            }
        }

        if (object->m_type == TypeNuke) {
            MovingObject *nuke = static_cast<MovingObject *>(object);
            if (AimedAt(nuke->m_targetLongitude, nuke->m_targetLatitude, longitude, latitude)) ++inFlight;
        }
    });
}

void World::RecordCityNuked(int cityIndex, int teamId)
{
    EngineAssert(teamId == m_myTeamId);
    if (cityIndex < 0 || cityIndex >= WORLD_NUM_FAMOUS_CITIES) return;
    m_famousCityNuked[cityIndex] = true;
}

void World::CopyCityPopulations(LList<City *> &cities, LList<int> &populations)
{
    for (int i = 0; i < cities.Size(); ++i) populations.PutDataAtEnd(cities.GetData(i)->m_population);
}
