// The start of a game: territories, aggression, unit budgets, and the
// cities in play with their populations. Every peer runs it over the same
// world, options and random stream, so the order of the steps, of the
// SyncRandom draws and of every Fixed operation below is shared by all
// peers and must not change.

#include "world/world.h"

#include <cstdint>
#include <vector>

#include "math/random_number.h"
#include "math/sync_log.h"
#include "misc/debug_utils.h"
#include "app/game.h"
#include "world/city.h"
#include "world/earth_data.h"
#include "world/team.h"
#include "world/territory_map.h"
#include "world_seams/app_seam.h"
#include "world_seams/tutorial_seam.h"

namespace {

// The smallest population of an empty territory list.
const int NO_SMALLEST_POPULATION = 999999999;

int SmallestPopulation(const std::vector<City *> &cities)
{
    int smallest = NO_SMALLEST_POPULATION;
    for (const City *city : cities) {
        if (city->m_population < smallest) smallest = city->m_population;
    }
    return smallest;
}

// Two cities closer than two degrees (straight, not across the date line).
// The margin is taken on the raw difference, not with Fixed's tolerant
// comparison, which would move the edge by the tolerance.
bool AreClose(const City *a, const City *b)
{
    const Fixed dx = a->m_longitude - b->m_longitude;
    const Fixed dy = a->m_latitude - b->m_latitude;
    const Fixed distanceSqd = dx * dx + dy * dy;
    return (Fixed(4) - distanceSqd).DoubleValue() >= 1e-8;
}

Fixed Magnitude(const Fixed &value)
{
    return value.DoubleValue() < 0.0 ? -value : value;
}

// Offers city to its territory's list. The scan compares it with the kept
// cities in list order; a removal moves the next city into the slot just
// compared, and that city is passed over. Under population mode 3 every
// kept city the scan reaches is given a new population first, so the
// choice itself is random.
void OfferCity(City *city, std::vector<City *> &kept, int &smallest, int citiesPerTerritory,
               int populationMode)
{
    for (size_t b = 0; b < kept.size();) {
        City *other = kept[b];
        if (populationMode == 3) {
            other->m_population =
                (Fixed(other->m_population) * (Fixed(1) + SyncRandomSignedFloat(Fixed(1)))).IntValue();
            other->m_capital = false;
        }
        if (!AreClose(city, other)) {
            ++b;
            continue;
        }
        if (city->m_population > other->m_population || city->m_capital) {
            if (!other->m_capital) {
                kept.erase(kept.begin() + static_cast<std::ptrdiff_t>(b));
                ++b;
            } else if (city->m_capital) {
                ++b;
            } else {
                return;
            }
        } else {
            return;
        }
    }

    if (static_cast<int>(kept.size()) < citiesPerTerritory) {
        kept.push_back(city);
    } else if (city->m_population > smallest || city->m_capital) {
        // A capital takes the place of the smallest city even when that one
        // is larger, or a capital itself. The recorded smallest may no
        // longer be in the list; the city is then not taken.
        for (size_t k = 0; k < kept.size(); ++k) {
            if (kept[k]->m_population != smallest) continue;
            kept.erase(kept.begin() + static_cast<std::ptrdiff_t>(k));
            kept.push_back(city);
            break;
        }
    }
    smallest = SmallestPopulation(kept);
}

}  // namespace

void World::AssignCities()
{
    EarthData *earth = GetAppSeam().GetEarthData();
    const TerritoryMap *map = GetAppSeam().GetTerritoryMap();
    if (!earth || !map) FatalError("Game start without the earth data and the territory map");

    // 1. A fresh set of cities from the file, so that every game starts from
    // its populations and capitals. The reload deletes the cities this list
    // points to, so it is emptied first and stays empty until step 7.
    m_cities.Empty();
    earth->LoadCities();
    SyncLogWrite("Assign Cities numteams=%d", m_teams.Size());

    // 2. Territories, then aggression, team by team in list order.
    const int territoriesPerTeam = CurrentOptionValue("TerritoriesPerTeam");
    const bool tutorial = GetTutorialSeam().IsRunning();
    for (int i = 0; i < m_teams.Size(); ++i) {
        Team *team = m_teams.GetData(i);
        if (team->m_numTerritories < territoriesPerTeam && !tutorial) {
            SyncLogWrite("Team %d Assign territories", i);
            team->AssignRandomTerritory();
        }
        if (team->m_aggression == 0 && team->m_type == TypeAI) {
            team->SetAggression(static_cast<int>(SyncRandom() % 5u) + 6);
            SyncLogWrite("Team %d aggression set to %d", i, team->m_aggression);
        }
    }

    // 3. Budget and unit counts. With fixed unit counts, structures grow
    // with the unit scale and fleets with its power 1.5.
    const int t = territoriesPerTeam;
    int credits;
    int silos, radars, airBases, ships;
    if (CurrentOptionValue("VariableUnitCounts") != 0) {
        credits = 120 * t;
        silos = 10 * t;
        radars = 12 * t;
        airBases = 8 * t;
        ships = 18 * t;
    } else {
        credits = 999999;
        const Fixed scale = GetUnitScaleFactor();
        silos = (Fixed(6 * t) * scale).IntValue();
        radars = (Fixed(7 * t) * scale).IntValue();
        airBases = (Fixed(4 * t) * scale).IntValue();
        const Fixed cube = (scale * scale) * scale;
        ships = (Fixed(12 * t) * Fixed::Sqrt(cube) + Fixed(0.5)).IntValue();
    }
    for (int i = 0; i < m_teams.Size(); ++i) {
        Team *team = m_teams.GetData(i);
        team->m_unitCredits = credits;
        team->m_unitsAvailable[TypeSilo] = silos;
        team->m_unitsAvailable[TypeRadarStation] = radars;
        team->m_unitsAvailable[TypeAirBase] = airBases;
        team->m_unitsAvailable[TypeSub] = ships;
        team->m_unitsAvailable[TypeBattleShip] = ships;
        team->m_unitsAvailable[TypeCarrier] = ships;
    }

    // 4. Every team has the same counts; the first one speaks for all.
    if (m_teams.Size() > 0) {
        const Team *first = m_teams.GetData(0);
        m_numNukesGiven = 10 * first->m_unitsAvailable[TypeSilo] + 10 * first->m_unitsAvailable[TypeAirBase] +
                          6 * first->m_unitsAvailable[TypeCarrier] + 5 * first->m_unitsAvailable[TypeSub];
    }
    LogWrite("Num nukes given to each team on start : %d\n", m_numNukesGiven);

    // 5. Owners, in file order.
    for (int i = 0; i < earth->m_cities.Size(); ++i) {
        City *city = earth->m_cities.GetData(i);
        city->m_teamId = map->GetTerritoryOwner(city->m_longitude, city->m_latitude, false);
    }

    // 6. The cities of each territory, examined in file order: the largest
    // at least two degrees apart, capitals first.
    const int citiesPerTerritory = CurrentOptionValue("CitiesPerTerritory");
    const int populationMode = CurrentOptionValue("CityPopulations");
    std::vector<City *> kept[WORLD_NUM_TERRITORIES];
    int smallest[WORLD_NUM_TERRITORIES];
    for (int &value : smallest) value = NO_SMALLEST_POPULATION;
    for (int i = 0; i < earth->m_cities.Size(); ++i) {
        City *city = earth->m_cities.GetData(i);
        if (city->m_teamId == -1) continue;
        const int territory = map->GetTerritoryAt(city->m_longitude, city->m_latitude);
        if (territory < 0 || territory >= WORLD_NUM_TERRITORIES) continue;
        OfferCity(city, kept[territory], smallest[territory], citiesPerTerritory, populationMode);
    }

    // 7. The cities in play, territory by territory; a city's id follows
    // from its place here.
    for (int territory = 0; territory < WORLD_NUM_TERRITORIES; ++territory) {
        Fixed longitudes(0);
        Fixed latitudes(0);
        for (City *city : kept[territory]) {
            if (map->GetTerritoryOwner(city->m_longitude, city->m_latitude, false) == -1) continue;
            m_cities.PutDataAtEnd(city);
            longitudes = longitudes + city->m_longitude;
            latitudes = latitudes + city->m_latitude;
        }
        if (longitudes != Fixed(0) && latitudes != Fixed(0)) {
            const Fixed count(static_cast<int>(kept[territory].size()));
            m_territoryCentres[territory] = Vector3<Fixed>(longitudes / count, latitudes / count, Fixed(0));
        }
    }

    // 8. Populations, team by team in list order and, within a team, in the
    // order of m_cities: that is the order of the normal draws. The option
    // limits keep the target within 32 bits; a team's sum may go beyond it
    // (file populations, or thirty times the average), so sums are 64-bit.
    const int64_t people = static_cast<int64_t>(CurrentOptionValue("PopulationPerTerritory")) *
                           territoriesPerTeam * 1000000;
    const Fixed target(static_cast<double>(people));
    const Fixed average = target / Fixed(citiesPerTerritory * territoriesPerTeam);
    std::vector<int64_t> sums(static_cast<size_t>(m_teams.Size()), 0);
    for (int i = 0; i < m_teams.Size(); ++i) {
        const int teamId = m_teams.GetData(i)->m_teamId;
        for (int j = 0; j < m_cities.Size(); ++j) {
            City *city = m_cities.GetData(j);
            city->m_objectId = WORLD_CITY_ID_BASE + j;
            if (city->m_teamId != teamId) continue;
            if (populationMode == 2 || populationMode == 3) {
                const Fixed draw = SyncRandomNormal(Fixed(0), Fixed(30));
                city->m_population = (Magnitude(draw) * average).IntValue();
            } else if (populationMode != 0) {
                city->m_population = average.IntValue();
            }
            sums[i] += city->m_population;
            m_radarGrid.AddCoverage(city->m_longitude, city->m_latitude, city->GetRadarRange(),
                                    city->m_teamId);
        }
    }

    // 9. Every team to the target, whatever cities it got. A team whose
    // cities add up to nothing keeps nothing: there is no factor for it.
    for (int i = 0; i < m_teams.Size(); ++i) {
        if (sums[i] == 0) continue;
        const Fixed sum(static_cast<double>(sums[i]));
        if (sum == target) continue;
        const Fixed factor = target / sum;
        const int teamId = m_teams.GetData(i)->m_teamId;
        for (int j = 0; j < m_cities.Size(); ++j) {
            City *city = m_cities.GetData(j);
            if (city->m_teamId != teamId) continue;
            city->m_population = (Fixed(city->m_population) * factor).IntValue();
        }
    }

    // 10. The start populations of this game alone: the world reset puts
    // back the entry at each city's place, so entries of an earlier start
    // must not stay in front of them.
    m_cityStartPopulations.Empty();
    for (int j = 0; j < m_cities.Size(); ++j) {
        m_cityStartPopulations.PutDataAtEnd(m_cities.GetData(j)->m_population);
    }
    for (int i = 0; i < m_teams.Size(); ++i) {
        const int teamId = m_teams.GetData(i)->m_teamId;
        int64_t total = 0;
        int count = 0;
        for (int j = 0; j < m_cities.Size(); ++j) {
            const City *city = m_cities.GetData(j);
            if (city->m_teamId != teamId) continue;
            total += city->m_population;
            ++count;
        }
        LogWrite("Population of Team #%d : %.1f Million spread over %d cities\n", i,
                 static_cast<double>(total) / 1000000.0, count);
    }
}

void World::OnGameStart()
{
}

namespace {

// The slowest speed a player may hold, by the option "SlowestSpeed".
int SlowestPermittedSpeed(int slowestSpeedOption)
{
    static const int speeds[] = { 0, 1, 5, 10 };
    if (slowestSpeedOption < 0 || slowestSpeedOption > 3) return 20;
    return speeds[slowestSpeedOption];
}

} // namespace

bool World::StartGame()
{
    // Every peer seeds from the same bytes in the same team order.
    int seed = 0;
    for (int i = 0; i < m_teams.Size(); ++i) seed += m_teams.GetData(i)->m_randSeed;
    SyncRandomSeed(static_cast<uint64_t>(static_cast<uint32_t>(seed)));
    LogWrite("App RandSeed = %d\n", seed);

    const bool nodesLoaded = LoadNodes();
    AssignCities();

    Game *game = GetAppSeam().GetGame();
    if (game) {
        const int maxRealTime = game->GetOptionValue("MaxGameRealTime");
        if (maxRealTime > 0) game->m_remainingTime = Fixed(maxRealTime) * Fixed(60);
    }

    for (int a = 0; a < m_teams.Size(); ++a) {
        Team *teamA = m_teams.GetData(a);
        for (int b = 0; b < m_teams.Size(); ++b) {
            Team *teamB = m_teams.GetData(b);
            if (teamA == teamB || !IsFriend(teamA->m_teamId, teamB->m_teamId)) continue;
            teamA->m_ceaseFire[teamB->m_teamId] = true;
            teamA->m_sharingRadar[teamB->m_teamId] = true;
        }
    }

    const int slowest = SlowestPermittedSpeed(game ? game->GetOptionValue("SlowestSpeed") : 0);
    for (int i = 0; i < m_teams.Size(); ++i) {
        Team *team = m_teams.GetData(i);
        if (team->m_type != TypeAI && team->m_desiredGameSpeed < slowest) {
            team->m_desiredGameSpeed = slowest;
        }
    }

    OnGameStart();
    return nodesLoaded;
}
