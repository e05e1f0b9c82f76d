/*
 * Supplies recording test doubles for every seam the world rules call, plus a harness that wires
 * them into the globals around a real Game and World. The constructor changes into a temporary
 * folder, writes the options and phrase files there, creates the global file system and language
 * table, installs all eight recorders, and then builds the Game and a first World. Tests drive the
 * World, then read the recorders' public vectors. They can also preset answers before the rules
 * ask for them, such as held keys, a territory function, a tutorial mission or a client id. The
 * destructor undoes the setup in reverse.
 */
#ifndef _included_world_harness_h
#define _included_world_harness_h

// A headless world for tests: a Game read from an options file, a World,
// and recording versions of every seam the rules call, installed for the
// lifetime of the harness (one harness at a time: they share the globals). The working directory is a fresh data folder
// with the options file and a small English phrase file of its own.

#include <functional>
#include <memory>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "app/game.h"
#include "filesys/file_system.h"
#include "misc/language_table.h"
#include "misc/user_paths.h"
#include "test_support.h"
#include "world/team.h"
#include "world/world.h"
#include "world_seams/app_seam.h"
#include "world_seams/client_seam.h"
#include "world_seams/draw_seam.h"
#include "world_seams/input_seam.h"
#include "world_seams/interface_seam.h"
#include "world_seams/map_seam.h"
#include "world_seams/sound_seam.h"
#include "world_seams/tutorial_seam.h"

// One ShowMessage call as RecordingInterface keeps it. The two leading float arguments are not
// stored.
struct ShownMessage
{
    int teamId;
    std::string text;
    bool large;
};

// Each getter returns whatever the harness or test last put in the matching public field. Both
// status setters append to one vector with a prefix, so their relative order is kept:
// SetStatusSubIcon("a") then SetStatusCaption("b") gives {"icon:a", "caption:b"}.
class RecordingApp : public AppSeam
{
public:
    World *GetWorld() override { return m_world; }
    Game *GetGame() override { return m_game; }
    EarthData *GetEarthData() override { return m_earthData; }
    TerritoryMap *GetTerritoryMap() override { return m_territoryMap; }
    bool IsGameRunning() override { return m_gameRunning; }
    bool HasDockAttention() override { return m_dockAttention; }
    float GetPredictionTime() override { return m_predictionTime; }
    double GetLastFrameTime() override { return m_lastFrameTime; }
    void SetStatusSubIcon(const char *icon) override { m_statusCalls.push_back(std::string("icon:") + icon); }
    void SetStatusCaption(const char *caption) override { m_statusCalls.push_back(std::string("caption:") + caption); }

    // The harness constructor sets m_game and NewWorld sets m_world. The other fields keep their
    // defaults unless a test assigns them.
    World *m_world = nullptr;
    Game *m_game = nullptr;
    EarthData *m_earthData = nullptr;
    TerritoryMap *m_territoryMap = nullptr;
    bool m_gameRunning = false;
    bool m_dockAttention = false;
    float m_predictionTime = 0.0f;
    double m_lastFrameTime = 0.0;
    std::vector<std::string> m_statusCalls;
};

class RecordingInterface : public InterfaceSeam
{
public:
    void ShowMessage(float, float, int teamId, const char *text, bool large) override
    {
        // The text is copied into a std::string, so the record outlives the caller's buffer.
        m_messages.push_back({ teamId, text, large });
    }
    void RemoveWindow(const char *name) override { m_removedWindows.push_back(name); }
    void OpenStatsWindow() override { ++m_statsOpened; }
    void OpenVoteWindows(int voteId) override { m_voteWindows.push_back(voteId); }
    bool UsingChatWindow() override { return m_usingChatWindow; }

    std::vector<ShownMessage> m_messages;
    std::vector<std::string> m_removedWindows;
    int m_statsOpened = 0;
    std::vector<int> m_voteWindows;
    bool m_usingChatWindow = false;
};

// Each TriggerEvent overload writes to its own vector, so a test must check the vector that
// matches the form the rules used.
class RecordingSound : public SoundSeam
{
public:
    void TriggerEvent(const char *objectType, const char *eventName) override
    {
        m_events.push_back(std::string(objectType) + " " + eventName);
    }
    void TriggerEvent(const char *objectType, const char *eventName, float longitude,
                      float latitude) override
    {
        m_placedEvents.push_back({ std::string(objectType) + " " + eventName, longitude, latitude });
    }
    void TriggerEvent(int objectId, const char *eventName) override
    {
        m_objectEvents.push_back({ objectId, eventName });
    }
    void StopAllSounds(int, const char *eventName) override
    {
        // A null event name is recorded as an empty string, so every StopAllSounds call still
        // leaves exactly one entry.
        m_stopped.push_back(eventName ? eventName : "");
    }

    std::vector<std::string> m_events;
    std::vector<std::pair<int, std::string>> m_objectEvents;   // object form
    struct PlacedEvent
    {
        std::string name;      // "<object type> <event>"
        float longitude, latitude;
    };
    std::vector<PlacedEvent> m_placedEvents;                   // positioned form
    std::vector<std::string> m_stopped;
};

class RecordingInput : public InputSeam
{
public:
    // A key counts as held only while the test has its id in m_heldKeys.
    bool IsKeyHeld(int keyId) override { return m_heldKeys.count(keyId) != 0; }

    std::set<int> m_heldKeys;
};

// visible is indexed by team id and changed one team at a time through SetSonarPingVisible.
struct RecordedSonarPing
{
    Fixed longitude;
    Fixed latitude;
    int teamId;
    bool visible[WORLD_MAX_TEAMS];
};

// AddSonarPing seeds the pings, and the rules then read and flag them by index. Using at() means a
// bad index throws std::out_of_range instead of touching memory past the vector.
class RecordingMap : public MapSeam
{
public:
    void SetRevealAll(bool reveal) override { m_revealAll = reveal; }
    bool GetRevealAll() override { return m_revealAll; }
    void DeleteDisplayList(const char *name) override { m_deletedLists.push_back(name); }

    int GetNumSonarPings() override { return static_cast<int>(m_sonarPings.size()); }
    void GetSonarPing(int index, Fixed &longitude, Fixed &latitude, int &teamId) override
    {
        const RecordedSonarPing &ping = m_sonarPings.at(static_cast<size_t>(index));
        longitude = ping.longitude;
        latitude = ping.latitude;
        teamId = ping.teamId;
    }
    void SetSonarPingVisible(int index, int teamId, bool visible) override
    {
        // An id outside 0 to WORLD_MAX_TEAMS-1 would index past visible. The test is marked
        // failed, but it keeps running and the ping is left unchanged.
        if (teamId < 0 || teamId >= WORLD_MAX_TEAMS) {
            ADD_FAILURE() << "sonar ping visibility for team " << teamId;
            return;
        }
        m_sonarPings.at(static_cast<size_t>(index)).visible[teamId] = visible;
    }
    bool IsValidTerritory(int teamId, Fixed longitude, Fixed latitude, bool seaArea) override
    {
        // With no territory function installed, every position counts as outside every team's
        // territory.
        if (!m_territory) return false;
        // The Fixed values are converted to double, so the test's function compares plain numbers.
        return m_territory(teamId, longitude.DoubleValue(), latitude.DoubleValue(), seaArea);
    }
    float GetZoomFactor() override { return m_zoom; }
    int GetSelectedObjectId() override { return m_selectedId; }
    void SetSelectedObjectId(int objectId) override { m_selectedId = objectId; }
    int GetHighlightedObjectId() override { return m_highlightedId; }
    int CreateAnimatedIcon(int type, int objectId, Fixed longitude, Fixed latitude) override
    {
        // teamId stays -1 until SetAnimatedIconTeam sets it. The returned handle is the icon's
        // position in m_icons: 0 for the first icon, 1 for the second.
        m_icons.push_back({ type, objectId, longitude.DoubleValue(), latitude.DoubleValue(), -1 });
        return static_cast<int>(m_icons.size()) - 1;
    }
    void SetAnimatedIconTeam(int index, int teamId) override
    {
        m_icons.at(static_cast<size_t>(index)).teamId = teamId;
    }

    // A ping every team sees until the radar pass decides otherwise.
    void AddSonarPing(double longitude, double latitude, int teamId)
    {
        // The empty braces zero the visible array, and the loop then sets every entry to true.
        RecordedSonarPing ping = { Fixed(longitude), Fixed(latitude), teamId, {} };
        for (bool &seen : ping.visible) seen = true;
        m_sonarPings.push_back(ping);
    }

    bool m_revealAll = false;
    std::vector<std::string> m_deletedLists;
    std::vector<RecordedSonarPing> m_sonarPings;
    // (team id, longitude, latitude, sea) -> inside that team's territory.
    std::function<bool(int, double, double, bool)> m_territory;
    float m_zoom = 1.0f;
    // Both ids start at -1. A test sets m_highlightedId directly, while the selection can also
    // change through SetSelectedObjectId.
    int m_selectedId = -1;
    int m_highlightedId = -1;
    struct Icon
    {
        int type;
        int objectId;
        double longitude, latitude;
        int teamId;
    };
    std::vector<Icon> m_icons;
};

// One drawing call: "blit", "rotated" or "line", with its picture (empty
// for lines), geometry and colour.
struct DrawCall
{
    std::string kind;
    std::string image;
    float x, y, w, h;          // lines: from (x, y) to (w, h)
    Colour colour;
    float angle;               // rotated pictures; line width for lines
};

// Keeps every drawing call in order in one list. Of() filters that list by kind without reordering
// it.
class RecordingDraw : public DrawSeam
{
public:
    void Blit(const char *imageName, float x, float y, float w, float h, const Colour &colour) override
    {
        // A name listed in m_missing leaves no record at all, exactly as if nothing had been
        // drawn.
        if (m_missing.count(imageName)) return;
        m_calls.push_back({ "blit", imageName, x, y, w, h, colour, 0.0f });
    }
    void BlitRotated(const char *imageName, float x, float y, float halfWidth, float halfHeight,
                     const Colour &colour, float angle) override
    {
        if (m_missing.count(imageName)) return;
        m_calls.push_back({ "rotated", imageName, x, y, halfWidth, halfHeight, colour, angle });
    }
    void Line(float x1, float y1, float x2, float y2, const Colour &colour, float lineWidth) override
    {
        // Lines carry no picture, so m_missing never suppresses them.
        m_calls.push_back({ "line", "", x1, y1, x2, y2, colour, lineWidth });
    }

    // Returns copies, so a test can hold the result while more drawing is recorded.
    std::vector<DrawCall> Of(const std::string &kind) const
    {
        std::vector<DrawCall> found;
        for (const DrawCall &call : m_calls) {
            if (call.kind == kind) found.push_back(call);
        }
        return found;
    }

    std::vector<DrawCall> m_calls;
    // Pictures the resources lack: drawing them does nothing.
    std::set<std::string> m_missing;
};

class RecordingTutorial : public TutorialSeam
{
public:
    // Both answers depend only on m_mission. Any value other than -1 counts as running: with
    // m_mission set to 2, IsRunning is true and GetCurrentMission returns 2.
    bool IsRunning() override { return m_mission != -1; }
    int GetCurrentMission() override { return m_mission; }

    int m_mission = -1;
};

// The coordinates are stored in the order lon1, lat1, lon2, lat2, as doubles.
struct WhiteBoardRequest
{
    int teamId;
    int action;
    int pointId;
    double coordinates[4];
};

class RecordingClient : public ClientSeam
{
public:
    int GetClientId() override { return m_clientId; }
    // Each score is kept as a (team, score) pair, in the order it was sent.
    void SendTeamScore(int teamId, int score) override { m_scores.push_back({ teamId, score }); }
    void RequestGameSpeed(int teamId, int speed) override { m_speedRequests.push_back({ teamId, speed }); }
    void RequestWhiteBoard(int teamId, int action, int pointId, Fixed lon1, Fixed lat1,
                           Fixed lon2, Fixed lat2) override
    {
        m_whiteBoardRequests.push_back({ teamId, action, pointId,
                                         { lon1.DoubleValue(), lat1.DoubleValue(),
                                           lon2.DoubleValue(), lat2.DoubleValue() } });
    }

    int m_clientId = 0;
    std::vector<std::pair<int, int>> m_scores;
    std::vector<std::pair<int, int>> m_speedRequests;   // team, speed
    std::vector<WhiteBoardRequest> m_whiteBoardRequests;
};

// The game options shipped with the game; the phrases the rules look up,
// with flags where the real ones carry them.
inline std::string ShippedGameOptions()
{
    // KORVEX_SOURCE_DIR comes from the build, so the default options are read from the source
    // tree's data folder, not the temporary one.
    return ReadWholeFile(std::string(KORVEX_SOURCE_DIR) + "/data/gameoptions.txt");
}

// Each line is a key followed by its text. The constructor writes this string unchanged as
// data/language/english.txt.
inline const char *const TEST_ENGLISH_PHRASES =
    "lang English\n"
    "unknown Unknown\n"
    "team_name_not_set Unnamed\n"
    "dialog_c2s_default_name_player Player *T\n"
    "dialog_c2s_default_name_spectator Spectator\n"
    "dialog_world_disconnected *T has left\n"
    "dialog_world_dropped *T was dropped\n"
    "dialog_world_kicked *T was kicked\n"
    "dialog_world_team_left_game *T left the game\n"
    "dialog_world_team_kicked *T was kicked from the game\n"
    "dialog_world_team_rejoined *T is back in the game\n"
    "dialog_world_rejoined *T rejoined\n"
    "dialog_world_new_spec_connecting A spectator is connecting\n"
    "dialog_world_spec_left_game *T stopped watching\n"
    "dialog_alliance_0 Red\n"
    "dialog_alliance_1 Green\n"
    "dialog_alliance_2 Blue\n"
    "dialog_alliance_3 Yellow\n"
    "dialog_alliance_4 Orange\n"
    "dialog_alliance_5 Cyan\n"
    "message_alliance_join *P joined the *N alliance\n"
    "message_alliance_kicked *P was thrown out of the *N alliance\n"
    "message_alliance_leave *P left the *N alliance\n"
    "message_victory *T wins\n"
    "message_stalemate Stalemate\n"
    "message_ten_minute_warning Ten minutes left\n"
    "message_victory_timer Victory timer started\n"
    "message_spectators_chat_players Spectators may talk to the players now\n"
    "tray_icon_ten_minute_warning Ten minutes left\n"
    "tray_icon_victory_timer Victory timer\n"
    "unit_city City\n"
    "unit_radar Radar Station\n"
    "message_invalid_action Not before Korvex *D\n"
    "message_fleet_move Fleet cannot move there\n"
    "gameoption_Big_World Huge Map\n";


class WorldHarness
{
public:
    // With the defaults, most tests need no arguments. Passing other strings replaces the contents
    // of the options file or the phrase file.
    explicit WorldHarness(const std::string &gameOptions = ShippedGameOptions(),
                          const std::string &englishPhrases = TEST_ENGLISH_PHRASES);
    ~WorldHarness();

    // A copy's destructor would clear the seams and globals while the original still relies on
    // them.
    WorldHarness(const WorldHarness &) = delete;
    WorldHarness &operator=(const WorldHarness &) = delete;

    // Replaces the world with a fresh one (the game stays).
    void NewWorld();

    // Adds a team owned by a client; the local client's human team becomes
    // the local team.
    Team *AddTeam(int teamId, int clientId, int type = TypeRemotePlayer);

    // Members are destroyed in reverse order, so m_chdir restores the old working directory before
    // m_dir is destroyed. The recorders are declared before m_game and m_world and so outlive
    // them.
    TempDir m_dir;
    // It is held through a pointer so the directory change can happen in the constructor body,
    // after m_dir exists.
    std::unique_ptr<ScopedChdir> m_chdir;
    RecordingApp m_app;
    RecordingInterface m_interface;
    RecordingSound m_sound;
    RecordingMap m_map;
    RecordingTutorial m_tutorial;
    RecordingClient m_client;
    RecordingInput m_input;
    RecordingDraw m_draw;
    std::unique_ptr<Game> m_game;
    std::unique_ptr<World> m_world;
};

// --- implementation (header only: the test programs collect *_test.cpp) ---

inline WorldHarness::WorldHarness(const std::string &gameOptions, const std::string &englishPhrases)
{
    // The change of directory comes first, so the relative "data/..." paths below resolve inside
    // the temporary folder.
    m_chdir.reset(new ScopedChdir(m_dir.Path()));
    CreateDirectoryPath(m_dir.Path() + "/data/language");
    WriteWholeFile(m_dir.File("data/gameoptions.txt"), gameOptions);
    WriteWholeFile(m_dir.File("data/language/english.txt"), englishPhrases);

    // The global file system and language table are created only after both files are on disk. The
    // language list is built before english is loaded.
    g_fileSystem = new FileSystem();
    g_languageTable = new LanguageTable();
    g_languageTable->ListLanguages();
    g_languageTable->LoadLanguage("english");

    // The seams are installed before Game and World are built, so any seam call made during their
    // construction or Init reaches the recorders.
    SetAppSeam(&m_app);
    SetInterfaceSeam(&m_interface);
    SetSoundSeam(&m_sound);
    SetMapSeam(&m_map);
    SetTutorialSeam(&m_tutorial);
    SetClientSeam(&m_client);
    SetInputSeam(&m_input);
    SetDrawSeam(&m_draw);

    m_game.reset(new Game());
    // The app seam must already return the game when NewWorld builds the first World.
    m_app.m_game = m_game.get();
    NewWorld();
}

inline WorldHarness::~WorldHarness()
{
    // The world is released before the game, and both before the seams are cleared, so their
    // destructors still reach live recorders and globals.
    m_world.reset();
    m_game.reset();
    SetAppSeam(nullptr);
    SetInterfaceSeam(nullptr);
    SetSoundSeam(nullptr);
    SetMapSeam(nullptr);
    SetTutorialSeam(nullptr);
    SetClientSeam(nullptr);
    SetInputSeam(nullptr);
    SetDrawSeam(nullptr);
    // Each global is set back to null after deletion, so nothing keeps a pointer to freed memory
    // once the harness is gone.
    delete g_languageTable;
    g_languageTable = nullptr;
    delete g_fileSystem;
    g_fileSystem = nullptr;
}

inline void WorldHarness::NewWorld()
{
    // While the old World is destroyed and the new one is built and initialised, the app seam
    // returns null instead of a freed or half-built world.
    m_app.m_world = nullptr;
    m_world.reset(new World());
    m_world->Init();
    // The new world is published to the app seam only once Init has returned.
    m_app.m_world = m_world.get();
}

inline Team *WorldHarness::AddTeam(int teamId, int clientId, int type)
{
    // Note the argument order: World::AddTeam takes team, type, client, while this method takes
    // team, client, type.
    m_world->AddTeam(teamId, type, clientId);
    return m_world->GetTeam(teamId);
}

#endif
