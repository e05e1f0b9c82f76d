/*
 * Runs one team's computer player: RunAI is the entry point each tick, counting down its timers
 * and, every m_aiActionSpeed seconds, choosing a target team, checking for a state change and
 * acting on the current state. State 0 places the remaining units one per action, state 1 waits
 * until enough enemy structures have been seen, state 2 waits until enough of them have vanished,
 * and state 3 steps through the strike phases; states 4 and 5 take no action of their own. After
 * the state work, RunAI runs the fleet AI, each fleet and each of the team's objects. Placement
 * tries random spots in a fixed order of SyncRandom draws, with bounded retries, and falls back to
 * less fussy tests when those fail.
 */
#include "world/team.h"

#include "app/game.h"
#include "math/random_number.h"
#include "misc/debug_utils.h"
#include "world/city.h"
#include "world/fleet.h"
#include "world/profile_section.h"
#include "world/territory_map.h"
#include "world/world.h"
#include "world/world_object.h"
#include "world/world_object_index.h"
#include "world_seams/app_seam.h"
#include "world_seams/map_seam.h"

// The computer player of one team. Every choice comes from world state and
// SyncRandom draws in a fixed order, so that every peer makes the same moves.

// Fixed comparisons carry the simulation's 1e-8 tolerance themselves.
namespace {

// Bounds on the random placement tries: fleet spots near sea points, forward air bases, spots
// around a city, remote silos or radars, and the last fallback anywhere. NO_FLEET is the fleet
// value a placement uses when the unit joins no fleet.
const int FLEET_SPOT_TRIES = 20;
const int FORWARD_TRIES = 1000;
const int CITY_TRIES = 1000;
const int REMOTE_TRIES = 1000;
const int FALLBACK_TRIES = 5000;
const int NO_FLEET = 255;

// The simulated seconds of one tick, 0.1 scaled by the time scale, so a paused game gives zero.
Fixed StepSeconds(World *world)
{
    return world->GetTimeScaleFactor() * Fixed(0.1);
}

int TerritoriesPerTeam()
{
    return CurrentOptionValue("TerritoriesPerTeam");
}

bool VictoryTimerRunning()
{
    Game *game = GetAppSeam().GetGame();
    return game && game->m_victoryTimer > Fixed(0);
}

bool IsCoast(Fixed longitude, Fixed latitude)
{
    const TerritoryMap *map = GetAppSeam().GetTerritoryMap();
    return map && map->IsCoastline(longitude, latitude);
}

// Passes true to the map's owner lookup; its result is compared with the team id to find the
// team's own sea placement points.
int SeaOwner(const Fixed &longitude, const Fixed &latitude)
{
    const TerritoryMap *map = GetAppSeam().GetTerritoryMap();
    return map ? map->GetTerritoryOwner(longitude, latitude, true) : -1;
}

// The squared distance to the nearest object of that type of the team or
// its friends; false when there is none.
bool NearestOwnSqd(World *world, int teamId, Fixed longitude, Fixed latitude, int type, Fixed &sqd)
{
    int id = world->GetNearestObject(teamId, longitude, latitude, type, false);
    WorldObject *nearest = id == -1 ? nullptr : world->GetWorldObject(id);
    if (!nearest) return false;
    sqd = world->GetDistanceSqd(longitude, latitude, nearest->m_longitude, nearest->m_latitude);
    return true;
}

// Team::GetRemainingPopulation, answered from the world's sums while it
// holds them (see World::m_aiPopulations): one walk over the cities serves
// every computer player of the tick.
int RemainingPopulation(World *world, Team *team)
{
    const int teamId = team->m_teamId;
    if (!world->m_aiPopulationsHeld || teamId < 0 || teamId >= WORLD_MAX_TEAMS) {
        return team->GetRemainingPopulation();
    }
    if (!world->m_aiPopulationsSummed) {
        for (int i = 0; i < WORLD_MAX_TEAMS; ++i) world->m_aiPopulations[i] = 0;
        for (LListNode<City *> *node = world->m_cities.m_head; node; node = node->m_next) {
            const City *city = node->m_data;
            if (city->m_teamId >= 0 && city->m_teamId < WORLD_MAX_TEAMS) {
                world->m_aiPopulations[city->m_teamId] += city->m_population;
            }
        }
        world->m_aiPopulationsSummed = true;
    }
    return world->m_aiPopulations[teamId];
}

}  // namespace

// With 10 the air base home share in PlaceUnits is zero, and with 1 the silo quota divides by 5.
void Team::SetAggression(int aggression)
{
    if (aggression < 1) aggression = 1;
    if (aggression > 10) aggression = 10;
    m_aggression = aggression;
}

void Team::RunAI()
{
    ProfileSection section("TeamAI");
    World *world = GetAppSeam().GetWorld();
    if (!world) return;

    // A paused game freezes the computer players, timers included.
    Fixed t = StepSeconds(world);
    if (t == Fixed(0)) return;

    // A target is drawn once, from the non-friendly teams in list order, and kept until the check
    // below clears it.
    if (m_targetTeam == -1) {
        LList<int> enemies;
        for (int i = 0; i < world->m_teams.Size(); ++i) {
            Team *team = world->m_teams.GetData(i);
            if (!world->IsFriend(m_teamId, team->m_teamId)) enemies.PutDataAtEnd(team->m_teamId);
        }
        if (enemies.Size() > 0) {
            m_targetTeam = enemies.GetData(static_cast<int>(SyncRandom() % static_cast<unsigned>(enemies.Size())));
        }
    }

    Team *target = world->GetTeam(m_targetTeam);
    // With at least three teams, a target down to a quarter of its full population is swapped for
    // the non-friendly team with the most people. For example, 3 per territory and 2 territories
    // give a full population of 6,000,000 and a threshold of 1,500,000.
    if (target && world->m_teams.Size() >= 3) {
        int perTerritory = CurrentOptionValue("PopulationPerTerritory");
        int full = perTerritory * TerritoriesPerTeam() * 1000000;
        int threshold = static_cast<int>(static_cast<float>(full) * 0.25f);
        if (RemainingPopulation(world, target) < threshold) {
            int previous = m_targetTeam;
            m_targetTeam = -1;
            int best = 0;
            for (int i = 0; i < world->m_teams.Size(); ++i) {
                Team *team = world->m_teams.GetData(i);
                if (world->IsFriend(m_teamId, team->m_teamId)) continue;
                int population = RemainingPopulation(world, team);
                if (population > best) {
                    best = population;
                    m_targetTeam = team->m_teamId;
                }
            }
            // A new target stops every fleet that is not engaged, so fleets do not keep heading
            // for the old one.
            if (m_targetTeam != previous) {
                for (int i = 0; i < m_fleets.Size(); ++i) {
                    Fleet *fleet = m_fleets.GetData(i);
                    if (fleet && !fleet->IsEngaged()) fleet->StopFleet();
                }
            }
        }
    }

    // The assault and silo timers run every tick, not only on action ticks, so their deadlines do
    // not depend on the action speed.
    m_aiAssaultTimer -= t;
    if (m_aiState >= 3) m_siloLaunchTimer -= t;
    m_aiActionTimer -= t;

    if (m_aiActionTimer > Fixed(0)) return;

    // The timer is reset before acting, so the next action follows m_aiActionSpeed seconds later,
    // 5 by default.
    m_aiActionTimer = m_aiActionSpeed;
    m_enemyStructuresSeen = CountEnemyStructuresSeen();
    if (m_enemyStructuresSeen > m_maxEnemyStructuresSeen) m_maxEnemyStructuresSeen = m_enemyStructuresSeen;

    CheckAIState();

    switch (m_aiState) {
        case 0: PlaceUnits(); break;
        case 1: UpdateAIState1(); break;
        case 2: UpdateAIState2(); break;
        case 3: RunStrikeAI(); break;
        default: break;
    }

    // Fleet orders run after the state work, so fleets created during placement are included on
    // the same tick.
    RunFleetAI();
    for (int i = 0; i < m_fleets.Size(); ++i) {
        Fleet *fleet = m_fleets.GetData(i);
        if (fleet) fleet->RunAI();
    }
    for (WorldObject *object : world->ObjectsInSlotOrder()) {
        if (object->m_teamId == m_teamId) object->RunAI();
    }
}

// Acts only at alert level 1. With 2 territories the team leaves state 1 after seeing 10 enemy
// structures, or at once when the assault timer has run out or a victory timer is counting down.
void Team::UpdateAIState1()
{
    World *world = GetAppSeam().GetWorld();
    if (!world || world->GetAlertLevel() != 1) return;
    bool assaultDue = m_aiAssaultTimer <= Fixed(0) || VictoryTimerRunning();
    if (m_enemyStructuresSeen >= 5 * TerritoriesPerTeam() || assaultDue) m_aiState = 2;
}

// The drop is counted from the highest number ever seen, so with 2 territories, going from a peak
// of 14 to 4 structures seen moves the team to state 3.
void Team::UpdateAIState2()
{
    World *world = GetAppSeam().GetWorld();
    if (!world || world->GetAlertLevel() != 1) return;
    bool assaultDue = m_aiAssaultTimer <= Fixed(0) || VictoryTimerRunning();
    if (m_maxEnemyStructuresSeen - m_enemyStructuresSeen >= 5 * TerritoriesPerTeam() || assaultDue) {
        m_aiState = 3;
    }
}

int Team::CountEnemyStructuresSeen()
{
    World *world = GetAppSeam().GetWorld();
    if (!world || m_teamId < 0 || m_teamId >= WORLD_OBJECT_TEAM_SLOTS) return 0;
    int count = 0;
    // Only the structure types' lists are walked: the moving types hold
    // most of the objects, and a count does not depend on the order. None
    // of the tests changes anything, so the teams are looked at once.
    FriendMemo friends(world, m_teamId);
    static const int structureTypes[] = { TypeSilo, TypeRadarStation, TypeAirBase };
    for (int type : structureTypes) {
        ForEachObjectOfTypeBit(*world, World::ObjectTypeBitIndex(type), [&](int, WorldObject *object) {
            // A structure counts while visible to the team or once seen before, and only if its
            // team is not a friend.
            if (!object->m_visible[m_teamId] && !object->m_seen[m_teamId]) return;
            if (!friends.IsFriend(object->m_teamId)) ++count;
        });
    }
    return count;
}

// Applies only in states 0 to 2 and at alert level 1. Survival is measured against 100,000,000
// deaths per territory: with 2 territories, 150,000,000 deaths give 0.25 and move the team to
// state 4, as does having two or fewer silos in play.
void Team::CheckAIState()
{
    World *world = GetAppSeam().GetWorld();
    if (!world || m_aiState > 2 || world->GetAlertLevel() != 1) return;
    int territories = TerritoriesPerTeam();
    float survival = 1.0f;
    if (territories > 0) {
        survival = 1.0f - static_cast<float>(m_friendlyDeaths) /
                              (static_cast<float>(territories) * 100000000.0f);
    }
    if (survival < 0.0f) survival = 0.0f;
    if (survival > 1.0f) survival = 1.0f;
    if (survival < 0.3f || m_unitsInPlay[TypeSilo] <= 2) m_aiState = 4;
}

// Returns the first type still short of its quota: radars, then silos, then air bases, then any
// sub, carrier or battleship left in stock, and finally, with variable unit counts, a spare
// structure the credits can pay for. -1 ends placement.
int Team::GetNextUnitTypeToPlace()
{
    World *world = GetAppSeam().GetWorld();
    if (!world) return -1;
    Fixed scale = world->GetUnitScaleFactor();
    int territories = TerritoriesPerTeam();
    bool variable = CurrentOptionValue("VariableUnitCounts") == 1;

    // With a unit scale of 1 and 2 territories the quotas are 14 radars, 6 silos per territory and
    // 8 air bases.
    int radars = (Fixed(territories) * Fixed(Fixed(7) * scale)).IntValue();
    if (m_unitsAvailable[TypeRadarStation] > 0 && m_unitsInPlay[TypeRadarStation] < radars) {
        return TypeRadarStation;
    }

    int silos = Fixed(Fixed(6) * scale).IntValue();
    if (variable && m_aggression > 0) {
        // Aggression scales the silo quota: 10 doubles 6 to 12 per territory, 5 keeps 6, and 1
        // cuts it to 1.
        silos = static_cast<int>(static_cast<float>(silos) / (5.0f / static_cast<float>(m_aggression)));
    }
    if (m_unitsAvailable[TypeSilo] > 0 && m_unitsInPlay[TypeSilo] < territories * silos) return TypeSilo;

    int airBases = (Fixed(4 * territories) * scale).IntValue();
    if (m_unitsAvailable[TypeAirBase] > 0 && m_unitsInPlay[TypeAirBase] < airBases) return TypeAirBase;

    if (m_unitsAvailable[TypeSub] > 0) return TypeSub;
    if (m_unitsAvailable[TypeCarrier] > 0) return TypeCarrier;
    if (m_unitsAvailable[TypeBattleShip] > 0) return TypeBattleShip;

    if (m_unitCredits > 0 && variable) {
        static const int SPARE[] = {TypeSilo, TypeAirBase, TypeRadarStation};
        for (int type : SPARE) {
            if (m_unitCredits >= World::GetUnitValue(type)) return type;
        }
    }
    return -1;
}

void Team::PlaceUnits()
{
    World *world = GetAppSeam().GetWorld();
    if (!world) return;

    int type = GetNextUnitTypeToPlace();
    // Nothing left to place ends placement and moves the computer player to state 1.
    if (type == -1) {
        m_previousAiState = m_aiState;
        m_aiState = 1;
        return;
    }

    int territories = TerritoriesPerTeam();
    // Spacing shrinks as units scale up: with a unit scale of 2, radars keep 10 apart and other
    // structures 5.
    Fixed spacing = Fixed(type == TypeRadarStation ? 20 : 10) / world->GetUnitScaleFactor();

    // Ships are placed a whole fleet at a time. With fewer than 7 ships left, type 4 takes all of
    // them; otherwise one of the affordable types 1 to 4 is drawn, or type 8, a random mix, when
    // none of them can be paid for.
    if (type == TypeSub || type == TypeBattleShip || type == TypeCarrier) {
        LList<int> candidates;
        for (int fleetType = 1; fleetType <= 4; ++fleetType) {
            if (CanAffordFleet(fleetType)) candidates.PutDataAtEnd(fleetType);
        }
        int ships = m_unitsAvailable[TypeBattleShip] + m_unitsAvailable[TypeSub] + m_unitsAvailable[TypeCarrier];
        int fleetType = 8;
        if (ships < 7) {
            fleetType = 4;
        } else if (candidates.Size() > 0) {
            fleetType = candidates.GetData(static_cast<int>(SyncRandom() % static_cast<unsigned>(candidates.Size())));
        }
        if (!ComposeFleet(fleetType)) return;

        Fleet *fleet = m_fleets.GetData(m_fleets.Size() - 1);
        // Fleets of types 1 to 3 start in fleet AI state 3; the others start in 0.
        fleet->m_aiState = fleetType >= 1 && fleetType <= 3 ? 3 : 0;

        LList<int> spots;
        for (int i = 0; i < world->m_aiPlacementPoints.Size(); ++i) {
            Vector3<Fixed> *point = world->m_aiPlacementPoints.GetData(i);
            if (point && SeaOwner(point->x, point->y) == m_teamId) spots.PutDataAtEnd(i);
        }
        // With no placement point in the team's own sea, the fleet has already been composed and
        // stays unplaced.
        if (spots.Size() == 0) return;

        unsigned count = static_cast<unsigned>(spots.Size());
        for (int attempt = 0; attempt < FLEET_SPOT_TRIES; ++attempt) {
            Vector3<Fixed> *point = world->m_aiPlacementPoints.GetData(spots.GetData(static_cast<int>(SyncRandom() % count)));
            // Each try offsets a random point of the team's sea by a signed random amount bounded
            // by 10 and needs a valid fleet spot that has a nearest path node; after 20 failures
            // the bare point is used and logged.
            Fixed longitude = point->x + SyncRandomSignedFloat(Fixed(10));
            Fixed latitude = point->y + SyncRandomSignedFloat(Fixed(10));
            if (fleet->IsValidFleetPlacement(longitude, latitude) &&
                world->GetClosestNode(longitude, latitude) != -1) {
                fleet->PlaceFleet(longitude, latitude);
                return;
            }
        }
        Vector3<Fixed> *point = world->m_aiPlacementPoints.GetData(spots.GetData(static_cast<int>(SyncRandom() % count)));
        Fixed longitude = point->x;
        Fixed latitude = point->y;
        fleet->PlaceFleet(longitude, latitude);
        LogWrite("Failed to find good spot, fell back on %2.2f %2.2f\n", point->x.DoubleValue(), point->y.DoubleValue());
        return;
    }

    bool forward = false;
    if (type == TypeAirBase) {
        // Air bases beyond a home share are placed forward. With aggression 7 and 2 territories
        // the share is 0.3 and the home count int(2.4) = 2, so a third available air base goes
        // forward.
        float share = static_cast<float>(10 - m_aggression) / 10.0f;
        int home = static_cast<int>(static_cast<float>(4 * territories) * share);
        forward = home < m_unitsAvailable[TypeAirBase];
    }

    if (forward) {
        for (int attempt = 0; attempt < FORWARD_TRIES; ++attempt) {
            Fixed longitude = SyncRandomSignedFloat(Fixed(360));
            Fixed latitude = SyncRandomSignedFloat(Fixed(180));
            // Up to 20 draws look for a territory owned by another team; the last draw stands even
            // if it is the team's own or free.
            int territory = static_cast<int>(SyncRandom() % 6u);
            for (int draws = 1; draws < 21; ++draws) {
                int owner = world->GetTerritoryOwner(territory);
                if (owner != m_teamId && owner != -1) break;
                territory = static_cast<int>(SyncRandom() % 6u);
            }
            if (!world->IsValidPlacement(m_teamId, longitude, latitude, TypeAirBase)) continue;
            if (!IsCoast(longitude, latitude)) continue;
            if (!GetMapSeam().IsValidTerritory(m_teamId, longitude, latitude, false)) continue;
            const Vector3<Fixed> &centre = world->m_territoryCentres[territory];
            // The spot must also lie within 90 of that territory's centre (8100 is 90 squared) and
            // keep more than the spacing from the team's own air bases.
            if (world->GetDistanceSqd(longitude, latitude, centre.x, centre.y) >= Fixed(8100)) continue;
            Fixed sqd;
            if (NearestOwnSqd(world, m_teamId, longitude, latitude, TypeAirBase, sqd) && sqd <= spacing * spacing) {
                continue;
            }
            // This path creates the base itself, so it takes the unit from the stock here.
            m_unitsAvailable[TypeAirBase] -= 1;
            WorldObject *object = WorldObject::CreateObject(TypeAirBase);
            if (!object) return;
            object->SetTeamId(m_teamId);
            world->AddWorldObject(object);
            object->SetPosition(longitude, latitude);
            return;
        }
    } else {
        Fixed longitude, latitude;
        // A city-based spot is offset from the city centre and must keep at least 2.5 from every
        // own city; with no suitable city, silos and radars try a remote spot on the team's land.
        if (FindCityForPlacement(type, longitude, latitude)) {
            for (int attempt = 0; attempt < CITY_TRIES; ++attempt) {
                Fixed spotLongitude = longitude + SyncRandomSignedFloat(Fixed(10));
                Fixed spotLatitude = latitude + SyncRandomSignedFloat(Fixed(10));
                if (world->IsValidPlacement(m_teamId, spotLongitude, spotLatitude, type) &&
                    IsClearOfOwnCities(spotLongitude, spotLatitude)) {
                    world->ObjectPlacement(m_teamId, type, spotLongitude, spotLatitude, NO_FLEET);
                    return;
                }
            }
        } else if (type != TypeAirBase && FindRemoteSpot(type == TypeRadarStation, longitude, latitude)) {
            world->ObjectPlacement(m_teamId, type, longitude, latitude, NO_FLEET);
            return;
        }
    }

    // Anywhere the rules allow; a unit that fits nowhere is given up, so
    // that placement always ends.
    for (int attempt = 0; attempt < FALLBACK_TRIES; ++attempt) {
        Fixed longitude = SyncRandomSignedFloat(Fixed(360));
        Fixed latitude = SyncRandomSignedFloat(Fixed(180));
        if (!world->IsValidPlacement(m_teamId, longitude, latitude, type)) continue;
        Fixed sqd;
        if (NearestOwnSqd(world, m_teamId, longitude, latitude, type, sqd) && sqd <= spacing * spacing) continue;
        world->ObjectPlacement(m_teamId, type, longitude, latitude, NO_FLEET);
        return;
    }
    m_unitsAvailable[type] -= 1;
}

// A fleet type is affordable when the stock holds each kind it needs and, with variable unit
// counts, the credits cover their summed value, summed in 64 bits.
bool Team::CanAffordFleet(int fleetType)
{
    int battleships, subs, carriers;
    Fleet::GetFleetComposition(fleetType, battleships, subs, carriers);
    if (m_unitsAvailable[TypeBattleShip] < battleships || m_unitsAvailable[TypeSub] < subs ||
        m_unitsAvailable[TypeCarrier] < carriers) {
        return false;
    }
    if (CurrentOptionValue("VariableUnitCounts") != 0) {
        long long cost = static_cast<long long>(battleships) * World::GetUnitValue(TypeBattleShip) +
                         static_cast<long long>(subs) * World::GetUnitValue(TypeSub) +
                         static_cast<long long>(carriers) * World::GetUnitValue(TypeCarrier);
        if (m_unitCredits < cost) return false;
    }
    return true;
}

bool Team::CanAffordAnyFleet()
{
    for (int fleetType = 0; fleetType <= 8; ++fleetType) {
        if (CanAffordFleet(fleetType)) return true;
    }
    return false;
}

// A fleet whose ships the stock cannot cover is refused, except for type 8 and for type 4 when six
// or fewer ships remain; those go ahead with whatever ships there are.
bool Team::ComposeFleet(int fleetType)
{
    int battleships, subs, carriers;
    Fleet::GetFleetComposition(fleetType, battleships, subs, carriers);
    int available[3] = {m_unitsAvailable[TypeBattleShip], m_unitsAvailable[TypeSub], m_unitsAvailable[TypeCarrier]};
    int ships = available[0] + available[1] + available[2];
    bool covered = available[0] >= battleships && available[1] >= subs && available[2] >= carriers;
    if (!covered && fleetType != 8 && !(fleetType == 4 && ships <= 6)) return false;

    if (!CreateFleet()) return false;
    Fleet *fleet = m_fleets.GetData(m_fleets.Size() - 1);

    // Type 4 with fewer than 7 ships, or any type when no fleet type is affordable, takes every
    // remaining ship.
    if ((fleetType == 4 && ships < 7) || !CanAffordAnyFleet()) {
        battleships = available[0];
        subs = available[1];
        carriers = available[2];
    } else if (fleetType == 8) {
        static const int KINDS[3] = {TypeBattleShip, TypeSub, TypeCarrier};
        int planned[3] = {0, 0, 0};
        long long credits = CurrentOptionValue("VariableUnitCounts") != 0 ? m_unitCredits : 9999999;
        bool going = true;
        // Type 8 builds at most six ships: each round draws a kind and, if that kind is out of
        // stock or too costly, tries the next kind up. Drawing subs with none left tries carriers,
        // and a kind past carriers ends the mix. Without variable counts the credit limit never
        // binds.
        while (going && planned[0] + planned[1] + planned[2] < 6) {
            int kind = SyncRandomFloat(Fixed(3)).IntValue();
            if (kind < 0 || kind > 2) break;
            for (;;) {
                int value = World::GetUnitValue(KINDS[kind]);
                if (planned[kind] < available[kind] && credits >= value) {
                    ++planned[kind];
                    credits -= value;
                    break;
                }
                if (kind == 2) {
                    going = false;
                    break;
                }
                ++kind;
            }
        }
        battleships = planned[0];
        subs = planned[1];
        carriers = planned[2];
    }

    const int counts[3] = {battleships, subs, carriers};
    static const int ORDER[3] = {TypeBattleShip, TypeSub, TypeCarrier};
    for (int k = 0; k < 3; ++k) {
        // Members are added battleships first, then subs, then carriers, and never take a stock
        // below zero.
        for (int i = 0; i < counts[k] && m_unitsAvailable[ORDER[k]] > 0; ++i) {
            fleet->m_memberType.PutDataAtEnd(ORDER[k]);
            m_unitsAvailable[ORDER[k]] -= 1;
        }
    }
    return true;
}

// Picks the first of the team's cities, in list order, with no own unit of that type nearer than
// 40 for air bases, 7.5 for silos or 20 otherwise, or with none of that type at all.
bool Team::FindCityForPlacement(int type, Fixed &longitude, Fixed &latitude)
{
    World *world = GetAppSeam().GetWorld();
    if (!world) return false;
    Fixed spacing = type == TypeAirBase ? Fixed(40) : type == TypeSilo ? Fixed(7.5) : Fixed(20);
    for (int i = 0; i < world->m_cities.Size(); ++i) {
        City *city = world->m_cities.GetData(i);
        if (!city || city->m_teamId != m_teamId) continue;
        Fixed distance = GetDistanceToNearestOwnUnit(i, type);
        if (distance == Fixed(-1) || distance > spacing) {
            longitude = city->m_longitude;
            latitude = city->m_latitude;
            return true;
        }
    }
    return false;
}

// Returns -1 when the index is invalid or no unit of that type belongs to the team or its friends.
Fixed Team::GetDistanceToNearestOwnUnit(int cityIndex, int type)
{
    World *world = GetAppSeam().GetWorld();
    if (!world || !world->m_cities.ValidIndex(cityIndex)) return Fixed(-1);
    City *city = world->m_cities.GetData(cityIndex);
    if (!city) return Fixed(-1);
    int id = world->GetNearestObject(m_teamId, city->m_longitude, city->m_latitude, type, false);
    WorldObject *nearest = id == -1 ? nullptr : world->GetWorldObject(id);
    if (!nearest) return Fixed(-1);
    return world->GetDistance(city->m_longitude, city->m_latitude, nearest->m_longitude, nearest->m_latitude);
}

// A spot needs the team's land and a nearest own unit of the same type further than 30 for radars
// or 7.5 for silos; a spot with no such unit at all is skipped, so this finds nothing until one
// exists.
bool Team::FindRemoteSpot(bool radar, Fixed &longitude, Fixed &latitude)
{
    World *world = GetAppSeam().GetWorld();
    if (!world) return false;
    int type = radar ? TypeRadarStation : TypeSilo;
    Fixed minimum = radar ? Fixed(30) : Fixed(7.5);
    for (int attempt = 0; attempt < REMOTE_TRIES; ++attempt) {
        Fixed spotLongitude = SyncRandomSignedFloat(Fixed(360));
        Fixed spotLatitude = SyncRandomSignedFloat(Fixed(180));
        // The territory before the nearest unit: both only read, most random
        // spots lie outside the team's land, and the search walks every
        // object.
        if (!GetMapSeam().IsValidTerritory(m_teamId, spotLongitude, spotLatitude, false)) continue;
        int id = world->GetNearestObject(m_teamId, spotLongitude, spotLatitude, type, false);
        WorldObject *nearest = id == -1 ? nullptr : world->GetWorldObject(id);
        if (!nearest) continue;
        if (world->GetDistance(spotLongitude, spotLatitude, nearest->m_longitude, nearest->m_latitude) <= minimum) {
            continue;
        }
        longitude = spotLongitude;
        latitude = spotLatitude;
        return true;
    }
    return false;
}

bool Team::IsClearOfOwnCities(Fixed &longitude, Fixed &latitude)
{
    World *world = GetAppSeam().GetWorld();
    if (!world) return true;
    for (int i = 0; i < world->m_cities.Size(); ++i) {
        City *city = world->m_cities.GetData(i);
        if (!city || city->m_teamId != m_teamId) continue;
        // 6.25 is 2.5 squared, the closest a structure may sit to any own city.
        if (world->GetDistanceSqd(longitude, latitude, city->m_longitude, city->m_latitude) < Fixed(6.25)) {
            return false;
        }
    }
    return true;
}

// Each time the strike timer runs out the phase moves on, 2 to 3 to 4, and from phase 4 the
// computer player enters state 5.
void Team::RunStrikeAI()
{
    World *world = GetAppSeam().GetWorld();
    if (!world) return;
    if (m_aiStrikePhase <= 1) m_aiStrikePhase = 2;

    m_aiStrikeTimer -= StepSeconds(world);
    if (m_aiStrikeTimer > Fixed(0)) return;

    if (m_aiStrikePhase == 4) {
        m_aiState = 5;
    } else if (m_aiStrikePhase == 3) {
        m_aiStrikePhase = 4;
    } else if (m_aiStrikePhase == 2) {
        m_aiStrikePhase = 3;
    }

    int theirs = -1;
    int ours = -1;
    // Territories are scanned from the highest id down, so the highest-numbered territory of each
    // side is used.
    for (int territory = 5; territory >= 0; --territory) {
        int owner = world->GetTerritoryOwner(territory);
        if (theirs == -1 && owner == m_targetTeam && m_targetTeam != -1) theirs = territory;
        if (ours == -1 && owner == m_teamId) ours = territory;
    }
    // Without both territories the timer stays spent, so the next call advances the phase again at
    // once.
    if (theirs == -1 || ours == -1) return;

    const Vector3<Fixed> &from = world->m_territoryCentres[ours];
    const Vector3<Fixed> &to = world->m_territoryCentres[theirs];
    Fixed distance = world->GetDistance(from.x, from.y, to.x, to.y);
    // The wait is half the distance divided by 0.15: centres 30 apart give 30 / 0.15 = 200, then
    // 100 seconds.
    m_aiStrikeTimer = (distance / Fixed::Hundredths(15)) * Fixed(0.5);
}
