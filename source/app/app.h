#ifndef _included_app_h
#define _included_app_h

// The application object: the one owner of every other part of the running
// program. It starts the engine services in a fixed order, owns the world,
// the game rules, the earth data, the client and (while this instance
// hosts) the server, moves the program between the menus, the lobby and a
// running game, and ends the process on quitting. It is created once by the
// main loop and never destroyed: the process ends inside App::Shutdown.
//
// The simulation reaches it through the application seam, which the App
// installs as soon as it exists.

#include <cstddef>

#include "app/keyboard_input_seam.h"
#include "app/sound_system_seam.h"
#include "app/tutorial_app_seam.h"
#include "world_seams/app_seam.h"

class ClientToServer;
class EarthData;
class Game;
class Interface;
class KorvexSoundInterface;
class LobbyRenderer;
class MapRenderer;
class NetLib;
class Server;
class StatusIcon;
class SyncTestRecordings;
class TerritoryMap;
class Tutorial;
class World;

// The name every peer's server has when its host never named one; the
// stored name uses the English text so that it does not depend on the
// language.
#define APP_NEW_SERVER_PHRASE "gameoption_New_Game_Server"

// The message of a game that could not start.
#define GAME_START_FAILED_NAME "GAME START FAILED"

class App : public AppSeam
{
public:
    App();
    // Never invoked by the program, which always ends in Shutdown; tests
    // build Apps of their own and free them.
    ~App() override;

    App(const App &) = delete;
    App &operator=(const App &) = delete;

    // --- start-up and shutdown ------------------------------------------------
    // The first half of start-up: folders and log, archives, preferences,
    // mods, phrases, resources, styles, the client, the game rules, the earth
    // data, the window, the renderer and the input manager.
    void Initialise();
    // The second half: sounds, the start-up error messages.
    void InitialisePart2();
    // Opens the window from the screen preferences, falling back to an 800 by
    // 600 window (with a "Screen Error" message) when that mode fails.
    void InitialiseWindow();
    void InitFonts();
    // Sets the options the command line asks for; the program's own name
    // (argv[0]) is never one.
    void ScanCommandLine(int argc, char **argv);
    // The "Screen Error" text for a requested mode that failed, naming the
    // 800 by 600 windowed mode used instead.
    static void BuildScreenErrorMessage(char *out, size_t size, int width, int height, int colourDepth,
                                        bool windowed);
    // Connects the metaserver client (listening on "NetworkMetaServerPort")
    // and points the matchmaker at the same host; without a host set, only
    // LAN games are found.
    void ConnectToMetaServer();
    void ShowStartupErrors();
    // Ends the current game, saves the preferences, closes the audio device
    // and ends the process with status 0.
    [[noreturn]] void Shutdown();

    // --- games ------------------------------------------------------------------
    void InitWorld();
    // False, with a "FAILED TO START SERVER" message, when it cannot start.
    bool StartServer();
    // Leaves the game instead, with a GAME_START_FAILED_NAME message and the
    // main menu, when the travel nodes cannot be loaded.
    void StartGame() override;
    void ShutdownCurrentGame() override;
    // Makes and keeps the tutorial that begins with that mission (1 to 7),
    // for a game the menus have set up; a tutorial already kept goes.
    void StartTutorial(int mission);
    // The running tutorial, or null.
    Tutorial *GetTutorial() { return m_tutorial; }
    void ReinitialiseWindow();
    void HideWindow();
    // The player came back to the hidden game: the status icon is the
    // application's own again, without a caption.
    void ApplicationBecameActive();
    void StoreServerName() override;
    void RestartAmbience() override;
    void SetMouseCursorVisible(bool visible) { m_mouseCursorVisible = visible; }
    bool IsMouseCursorVisible() const { return m_mouseCursorVisible; }

    // --- the frame ---------------------------------------------------------------
    void Update();
    void Render();

    // --- accessors ---------------------------------------------------------------
    // The asserting ones end the program when the member is missing, so
    // their callers never test for null.
    ClientToServer *GetClientToServer() override;
    World *GetWorld() override;
    EarthData *GetEarthData() override;
    Game *GetGame() override;
    // Null when not hosting.
    Server *GetServer() override { return m_server; }
    MapRenderer *GetMapRenderer();
    Interface *GetInterface();

    // --- the application seam ------------------------------------------------------
    TerritoryMap *GetTerritoryMap() override { return m_territoryMap; }
    bool IsGameRunning() override { return m_gameRunning; }
    bool HasDockAttention() override { return m_dockAttention; }
    float GetPredictionTime() override;
    double GetLastFrameTime() override;
    float GetGameStartCountdown() override { return m_gameStartCountdown; }
    void SetGameStartCountdown(float seconds) override { m_gameStartCountdown = seconds; }
    bool IsTutorialRunning() override;
    void SetStatusSubIcon(const char *iconName) override;
    void SetStatusCaption(const char *caption) override;

    bool m_gameRunning;            // a game, not the lobby, runs
    float m_gameStartCountdown;    // seconds left of the lobby's countdown, -1 when none
    bool m_dockAttention;          // hidden with the panic key: game events flash the icon
    bool m_initialised;
    World *m_world;                // owned; from InitWorld to ShutdownCurrentGame
    bool m_printClientLetters;     // "-print-client-letters"
    bool m_renderWorld;            // the map is updated and drawn only while set
    Game *m_game;                  // owned; replaced by a fresh one whenever a game ends
    EarthData *m_earthData;        // owned; loaded once
    // Owned; the pictures that decide territories, sea and coasts, loaded
    // once with the earth data. The map renderer forwards its territory
    // tests here.
    TerritoryMap *m_territoryMap;
    Server *m_server;              // owned; only while this instance hosts
    ClientToServer *m_clientToServer;   // owned; for the whole run
    NetLib *m_netLib;              // owned
    bool m_mouseCursorVisible;     // the interface draws its own pointer
    // Owned; made once the window and the renderer exist and kept for the
    // whole run, installed as the map seam.
    MapRenderer *m_mapRenderer;

    KorvexSoundInterface *m_soundInterface;   // owned; the game as the sound system sees it
    LobbyRenderer *m_lobbyRenderer;   // owned; drawn behind the menus while no game runs
    Interface *m_interface;        // owned; from the second half of start-up to Shutdown
    SyncTestRecordings *m_syncTestRecordings; // owned; the recording tester, made by InitialisePart2
    StatusIcon *m_statusIcon;      // owned; made by InitialisePart2, deleted by Shutdown
    bool m_windowHadFocus;         // the window's focus at the last update, for its return
    Tutorial *m_tutorial;          // owned; from StartTutorial to ShutdownCurrentGame
    // Installed by Initialise; answers the rules and the menus from m_tutorial.
    AppTutorialSeam m_tutorialSeam;
    // Installed by Initialise; the held keys as the rules read them.
    KeyboardInputSeam m_inputSeam;

private:
    void OpenScreenErrorDialog(int width, int height, int colourDepth, bool windowed);
    // Re-creates the window in windowed mode for a game that must run in a
    // window, leaving the preference ScreenWindowed as it is.
    void RecreateWindowWindowed();
    void ReinitialiseAfterNewWindow();
    void RefuseGameStart();

    SoundSystemSeam m_soundSeam;
};

extern App *g_app;

// The slowest game speed a human team may ask for under the game option
// "SlowestSpeed".
int MinimumGameSpeed(int slowestSpeedOption);

#endif
