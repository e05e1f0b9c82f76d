/*
 * Builds and tears down a headless game between computer teams. Start installs the process-wide
 * file system and phrase table, then a RunnerApp as the app seam, loads the territory map and
 * cities, and creates the Game and World, adds the teams and starts the game. Each object is
 * stored in RunnerApp's fields as soon as it exists, so seam queries made during later steps can
 * reach it. The destructor undoes this, clearing the seam's world and game pointers before
 * deleting each object.
 */
#include "runner_world.h"

#include "app/game.h"
#include "app/game_option.h"
#include "filesys/file_system.h"
#include "misc/hi_res_time.h"
#include "misc/language_table.h"
#include "world/earth_data.h"
#include "world/team.h"
#include "world/territory_map.h"
#include "world/world.h"
#include "world_seams/app_seam.h"

// Answers the app seam from fields that Start fills in. Each getter returns null until its object
// is created, and IsGameRunning stays false until the game start succeeds.
class RunnerApp : public AppSeam
{
public:
    World *GetWorld() override { return m_world; }
    Game *GetGame() override { return m_game; }
    EarthData *GetEarthData() override { return m_earthData; }
    TerritoryMap *GetTerritoryMap() override { return m_territoryMap; }
    bool IsGameRunning() override { return m_gameRunning; }

    World *m_world = nullptr;
    Game *m_game = nullptr;
    EarthData *m_earthData = nullptr;
    TerritoryMap *m_territoryMap = nullptr;
    bool m_gameRunning = false;
};

RunnerWorld::RunnerWorld()
    : m_app(nullptr),
      m_territoryMap(nullptr),
      m_earth(nullptr),
      m_game(nullptr),
      m_world(nullptr)
{
}

// Only a RunnerWorld whose Start got as far as creating the app has anything to free, and pointers
// still null from a failed Start delete harmlessly. The world and game are unhooked from the seam
// before each is deleted, so the seam never returns a freed object, and the seam is removed before
// the earth data and territory map go.
RunnerWorld::~RunnerWorld()
{
    if (m_app) {
        m_app->m_world = nullptr;
        delete m_world;
        m_app->m_game = nullptr;
        delete m_game;
        SetAppSeam(nullptr);
        delete m_earth;
        delete m_territoryMap;
        delete m_app;
        delete g_languageTable;
        g_languageTable = nullptr;
        delete g_fileSystem;
        g_fileSystem = nullptr;
    }
}

bool RunnerWorld::Start(const char *mainDat, long long seed, int teams, int speed, const char **error)
{
    InitialiseHighResTime();

    // The data archive is found at the given path, else in the working folder.
    g_fileSystem = new FileSystem();
    g_fileSystem->LoadArchive(mainDat);
    g_languageTable = new LanguageTable();
    g_languageTable->ListLanguages();
    g_languageTable->LoadLanguage("english");

    m_app = new RunnerApp();
    SetAppSeam(m_app);

    m_territoryMap = new TerritoryMap();
    // Returning here leaves the file system, phrase table and app installed; the destructor frees
    // them.
    if (!m_territoryMap->Load("data/earth/")) {
        if (error) *error = "the territory map is missing";
        return false;
    }
    m_earth = new EarthData();
    m_earth->LoadCities();
    m_app->m_territoryMap = m_territoryMap;
    m_app->m_earthData = m_earth;

    m_game = new Game();
    m_app->m_game = m_game;
    // With speed -1 the option keeps its loaded value, and a game without a "GameSpeed" option is
    // left unchanged.
    if (speed >= 0) {
        if (GameOption *option = m_game->GetOption("GameSpeed")) option->m_currentValue = speed;
    }

    m_world = new World();
    m_world->Init();
    m_app->m_world = m_world;

    for (int t = 0; t < teams; ++t) {
        m_world->AddTeam(t, TypeAI, -1);
        // Six territories: a seventh team plays without one.
        if (t < WORLD_NUM_TERRITORIES) m_world->AssignTerritory(t, t, 1);   // mode 1: add only
        // Every team but team 0 gets seed 0, so the run depends only on the seed passed in.
        m_world->GetTeam(t)->m_randSeed = t == 0 ? static_cast<int>(seed) : 0;
    }
    if (!m_world->StartGame()) {
        if (error) *error = "the travel nodes are missing";
        return false;
    }
    // Set only once StartGame has succeeded, so the seam reports no running game after any failed
    // start.
    m_app->m_gameRunning = true;
    return true;
}

long long RunnerWorld::GameMinutes() const
{
    // Zero before Start has made a world.
    if (!m_world) return 0;
    const Date &date = m_world->m_theDate;
    // Days and hours are folded into minutes: for example, 1 day, 2 h and 3 min gives 1440 + 120 +
    // 3 = 1563.
    return static_cast<long long>(date.GetDays()) * 24 * 60 + date.GetHours() * 60 + date.GetMinutes();
}
