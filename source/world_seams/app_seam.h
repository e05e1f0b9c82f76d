#ifndef _included_app_seam_h
#define _included_app_seam_h

// What the simulation needs of the application object: the world and rules
// in play, the earth data, whether a game (not the lobby) runs, and the
// status icon. The world library runs headless, so the application installs
// its own version and tests install recording ones; without one, the
// do-nothing default answers "no world, no game, not running".

class World;
class Game;
class EarthData;
class TerritoryMap;
class ClientToServer;
class Server;

class AppSeam
{
public:
    virtual ~AppSeam() {}

    virtual World *GetWorld() { return nullptr; }
    virtual Game *GetGame() { return nullptr; }
    // The geography the application loaded at start-up.
    virtual EarthData *GetEarthData() { return nullptr; }

    // The territory, sea and coastline pictures the rules test positions
    // against; null until the earth data is loaded.
    virtual TerritoryMap *GetTerritoryMap() { return nullptr; }

    // A game, not the lobby, is running.
    virtual bool IsGameRunning() { return false; }

    // The application drew attention to itself (hidden window); game events
    // then also flash the status icon.
    virtual bool HasDockAttention() { return false; }

    // The frame's time values that drawing reads (presentation only): the
    // seconds of real time since the last executed tick less 0.1, at most
    // 1, by which moving units are drawn ahead of their simulated position;
    // and the frame's absolute time, an animation clock.
    virtual float GetPredictionTime() { return 0.0f; }
    virtual double GetLastFrameTime() { return 0.0; }

    // --- what the client's handling of server letters needs of the App ----
    // The local client and, while this instance hosts, the server; null
    // without.
    virtual ClientToServer *GetClientToServer() { return nullptr; }
    virtual Server *GetServer() { return nullptr; }
    // Seconds left of the lobby's start countdown, -1 when none.
    virtual float GetGameStartCountdown() { return -1.0f; }
    virtual void SetGameStartCountdown(float seconds) { (void)seconds; }
    virtual bool IsTutorialRunning() { return false; }
    // Turns the lobby into a running game.
    virtual void StartGame() {}
    // Ends the current game or lobby and leaves the server.
    virtual void ShutdownCurrentGame() {}
    // Remembers the joined server's name among the recent ones.
    virtual void StoreServerName() {}
    virtual void RestartAmbience() {}
    // Joins a server at that address with a fresh world (the test bed).
    virtual bool JoinServer(const char *ip, int port) { (void)ip; (void)port; return false; }

    virtual void SetStatusSubIcon(const char *iconName) { (void)iconName; }
    virtual void SetStatusCaption(const char *caption) { (void)caption; }
};

AppSeam &GetAppSeam();

// Null restores the default. The caller keeps ownership.
void SetAppSeam(AppSeam *seam);

// Conveniences for the rules: the current value of a game option, -1 when
// there is no game or no such option; the game's winner, -1 while it runs or
// when there is no game.
int CurrentOptionValue(const char *optionName);
int CurrentWinner();

#endif
