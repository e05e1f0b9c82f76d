#ifndef _included_runner_world_h
#define _included_runner_world_h

// A headless game between computer teams on the shipped earth, set up the
// way every peer starts one: the data archive, the English phrases, the
// territory map and cities, the default game options (the speed option
// aside), a World with the teams, and the game start. The runner and the
// tick benchmark play their games on it; one at a time, since it installs
// the process-wide file system, phrase table and app seam.

class Game;
class World;
class RunnerApp;
class TerritoryMap;
class EarthData;

class RunnerWorld
{
public:
    RunnerWorld();
    ~RunnerWorld();

    RunnerWorld(const RunnerWorld &) = delete;
    RunnerWorld &operator=(const RunnerWorld &) = delete;

    // Team 0 carries the seed; speed -1 keeps the option file's
    // "GameSpeed". False, with the reason in *error, when the archive lacks
    // the territory map or the travel nodes.
    bool Start(const char *mainDat, long long seed, int teams, int speed, const char **error);

    World *GetWorld() { return m_world; }
    Game *GetGame() { return m_game; }

    // The game clock in whole minutes since the start.
    long long GameMinutes() const;

private:
    RunnerApp *m_app;
    TerritoryMap *m_territoryMap;
    EarthData *m_earth;
    Game *m_game;
    World *m_world;
};

#endif
