#ifndef _included_strike_world_h
#define _included_strike_world_h

// A small world for the tests of launches, nukes, blasts and silos: a local
// team 0, a remote enemy team 1 and a computer team 2 (each in its own
// alliance), cities and structures placed by the test, and the phrases the
// announcements use. The world ticks at ten times real time: one tick is one
// second of game time.

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "world/city.h"
#include "world/world_object.h"
#include "world_harness.h"

inline const char *const STRIKE_PHRASES =
    "message_directhit *C hit *D million dead\n"
    "message_fallout *C fallout *D million dead\n"
    "message_disarmed Nuke disarmed\n"
    "message_nukelaunch Launch detected\n"
    "message_multilaunch Launches detected\n"
    "message_firstlaunch *T fired first\n"
    "message_destroyed *T *A destroyed *V *U\n"
    "tray_icon_nuke_launches_detected Launches\n"
    "state_silonuke Launch\n"
    "state_airdefense Defend\n"
    "state_ontarget On Target\n"
    "state_disarm Disarm\n"
    "state_radar Radar\n"
    "state_attack Attack\n"
    "state_nuke Nuke\n"
    "unit_silo Silo\n"
    "unit_nuke Nuke\n"
    "unit_explosion Explosion\n";

// GameSpeed option 3: ten times real time.
const int STRIKE_GAME_SPEED_OPTION = 3;

struct StrikeWorld
{
    explicit StrikeWorld(const std::string &extraPhrases = std::string())
        : h(ShippedGameOptions(), std::string(TEST_ENGLISH_PHRASES) + STRIKE_PHRASES + extraPhrases)
    {
        h.m_game->SetOptionValue("GameSpeed", STRIKE_GAME_SPEED_OPTION);
        h.AddTeam(0, 0, TypeLocalPlayer);
        h.AddTeam(1, 1, TypeRemotePlayer);
        h.AddTeam(2, 2, TypeAI);
    }
    ~StrikeWorld() { h.m_world->m_cities.Empty(); }

    StrikeWorld(const StrikeWorld &) = delete;
    StrikeWorld &operator=(const StrikeWorld &) = delete;

    World &world() { return *h.m_world; }
    Team *team(int id) { return h.m_world->GetTeam(id); }

    City *AddCity(const char *name, int population, int teamId, double longitude, double latitude)
    {
        cities.emplace_back(new City(name));
        City *city = cities.back().get();
        city->m_population = population;
        city->SetTeamId(teamId);
        city->SetPosition(Fixed(longitude), Fixed(latitude));
        h.m_world->m_cities.PutDataAtEnd(city);
        city->m_objectId = WORLD_CITY_ID_BASE + h.m_world->m_cities.Size() - 1;
        return city;
    }

    // Any object, added to the world at that point.
    template <class T>
    T *Add(T *object, int teamId, double longitude, double latitude)
    {
        object->SetTeamId(teamId);
        object->SetPosition(Fixed(longitude), Fixed(latitude));
        h.m_world->AddWorldObject(object);
        return object;
    }

    WorldObject *AddStructure(int type, int teamId, double longitude, double latitude)
    {
        return Add(WorldObject::CreateObject(type), teamId, longitude, latitude);
    }

    // The game clock at Korvex 1, where nukes may be launched.
    void ReachKorvexOne() { h.m_world->m_theDate.AdvanceTime(Fixed(31 * 60)); }

    void Tick(int ticks = 1)
    {
        for (int i = 0; i < ticks; ++i) h.m_world->Update();
    }

    WorldHarness h;
    std::vector<std::unique_ptr<City>> cities;
};

inline bool IsFinite(const Fixed &value)
{
    return std::isfinite(value.DoubleValue());
}

#endif
