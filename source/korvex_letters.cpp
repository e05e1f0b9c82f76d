#include "korvex.h"

#include <fcntl.h>
#include <openssl/sha.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <string>
#include <thread>

#include "app/game.h"
#include "app/game_option.h"
#include "app/mod_system.h"
#include "math/random_number.h"
#include "math/sync_log.h"
#include "misc/debug_utils.h"
#include "misc/hi_res_time.h"
#include "misc/language_table.h"
#include "misc/preferences.h"
#include "misc/user_paths.h"
#include "network/client_to_server.h"
#include "network/letters.h"
#include "network/recording.h"
#include "world/fleet.h"
#include "world/profile_section.h"
#include "world/team.h"
#include "world/world.h"
#include "world/world_object.h"
#include "world_seams/app_seam.h"
#include "world_seams/interface_seam.h"
#include "zorbin/directory.h"

// A repeated "sf" must not flood the disk: one sync log per 10 s at most,
// and a few per game; the first ones show how the worlds parted.
static const double SYNC_LOG_INTERVAL = 10.0;
static const int MAX_SYNC_LOGS_PER_GAME = 3;
// Longest time stamp kept in a sync log's file name.
static const size_t SYNC_LOG_STAMP_SIZE = 64;

static double (*s_syncLogClock)() = &HighResTime;
// The first dump is measured from start-up, which the clock reads as 0.
static double s_lastSyncLogDump = 0.0;
static int s_syncLogsThisGame = 0;

static void (*s_syncValueObserver)(int, unsigned char) = nullptr;

void SetSyncValueObserver(void (*observer)(int sequenceId, unsigned char syncValue))
{
    s_syncValueObserver = observer;
}

void SetSyncLogClock(double (*clock)())
{
    s_syncLogClock = clock ? clock : &HighResTime;
    s_lastSyncLogDump = 0.0;
    s_syncLogsThisGame = 0;
}

void ForgetSyncLogs()
{
    s_syncLogsThisGame = 0;
}

// --- critical mods ---------------------------------------------------------------

// Without a mod system no mod runs, so only the empty path is met.
static bool IsModPathActive(const char *path)
{
    return g_modSystem ? g_modSystem->IsModPathActive(path) : path[0] == '\0';
}

static bool IsModPathInstalled(const char *path)
{
    return g_modSystem ? g_modSystem->IsModPathInstalled(path) : path[0] == '\0';
}

static bool IsModInstalled(const std::string &name, const std::string &version)
{
    return g_modSystem && g_modSystem->IsInstalled(name.c_str(), version.c_str());
}

// The text of the mod error: a caption, then one line per "name;version;"
// pair of the path, each mod that is not installed marked.
static std::string DescribeMissingMods(const char *path)
{
    std::string text = LOOKUP_PHRASE("dialog_error_mod_path_caption");
    std::string fields[2];
    int field = 0;
    for (const char *c = path; *c; ++c) {
        if (*c != ';') {
            fields[field] += *c;
            continue;
        }
        if (field == 0) {
            field = 1;
            continue;
        }
        text += fields[0] + " " + fields[1];
        if (!IsModInstalled(fields[0], fields[1])) {
            text += "    ";
            text += LOOKUP_PHRASE("dialog_mod_not_installed");
        }
        text += "\n";
        fields[0].clear();
        fields[1].clear();
        field = 0;
    }
    return text;
}

// The end of this client's part in the game: the App leaves the server and
// the game's windows give way to the main menu.
static void LeaveGame()
{
    GetAppSeam().ShutdownCurrentGame();
    InterfaceSeam &ui = GetInterfaceSeam();
    ui.RemoveWindow("LOBBY");
    ui.RemoveWindow("Comms Window");
    ui.RemoveWindow("Preparing Game...");
    ui.OpenMainMenu();
}

static void SetModPath(const char *path)
{
    LogWrite("Server has set the MOD path: '%s'\n", path);
    if (IsModPathActive(path)) return;
    if (IsModPathInstalled(path)) {
        if (g_modSystem) {
            g_modSystem->DeActivateAllCriticalMods();
            g_modSystem->ActivateModPath(path);
        }
        return;
    }
    // Every peer must run the same critical mods: without them this world
    // would leave the others' at once, so the client leaves instead.
    LogWrite("CLIENT : Leaving the game, the server's mods are not installed\n");
    LeaveGame();
    if (!g_languageTable) return;
    const std::string text = DescribeMissingMods(path);
    GetInterfaceSeam().ShowMessageDialog("Error setting MOD path", "dialog_error_mod_path_title", text.c_str(),
                                         false);
}

// --- server letters -----------------------------------------------------------------

struct DisconnectReason
{
    int reason;
    const char *phrase;
    const char *logText;
};

static const DisconnectReason DISCONNECT_REASONS[] = {
    { DISCONNECT_CLIENT_LEFT, "dialog_disconnect_client_leave", "You have left the game" },
    { DISCONNECT_SERVER_SHUTDOWN, "dialog_disconnect_server_shutdown", "The server has shutdown" },
    { DISCONNECT_INVALID_PASSWORD, "dialog_disconnect_bad_password", "Invalid Password Entered" },
    { DISCONNECT_GAME_FULL, "dialog_disconnect_game_full", "Game is already full" },
    { DISCONNECT_KICKED, "dialog_disconnect_kicked_from_game", "Kicked by the Server" },
};

static void Disconnected(ClientToServer *client, int reason)
{
    if (client->m_connectionState == 0) return;
    const char *phrase = "dialog_disconnect_unknown";
    const char *logText = "Unknown";
    for (const DisconnectReason &known : DISCONNECT_REASONS) {
        if (known.reason == reason) {
            phrase = known.phrase;
            logText = known.logText;
        }
    }
    LeaveGame();
    GetInterfaceSeam().ShowMessageDialog("Disconnected", "dialog_disconnected", phrase, true);
    LogWrite("CLIENT : Received Disconnect from server : %s\n", logText);
}

// The hosting program gives its game the name it hosted under last, from
// its preferences, without a request (App::StartServer). Other programs
// learn option values only from requests, so the host sends that name
// like one its player typed; a typed name follows from the lobby anyway.
static void AnnounceHostedServerName(ClientToServer *client)
{
    AppSeam &app = GetAppSeam();
    Game *game = app.GetGame();
    if (!app.GetServer() || app.IsGameRunning() || !game) return;
    const int index = game->GetOptionIndex("ServerName");
    GameOption *option = game->GetOption("ServerName");
    if (index < 0 || !option) return;
    client->RequestOptionChange(index, option->m_currentString);
}

static void ReceivedClientId(ClientToServer *client, const Directory *letter, int id)
{
    LogWrite("CLIENT : Received ClientID of %d\n", id);
    if (client->m_clientId != -1) {
        if (client->m_clientId != id) {
            LogWrite("CLIENT : Ignored client id %d, this client is %d\n", id, client->m_clientId);
        }
        return;
    }
    client->m_clientId = id;
    client->m_connectionState = 2;
    client->SetLastProcessedSeqId(-1);

    const char *version = nullptr;
    if (!LetterString(letter, "so", &version)) return;
    snprintf(client->m_serverVersion, sizeof(client->m_serverVersion), "%s", version);
    LogWrite("CLIENT : Server version is %s\n", client->m_serverVersion);
    if (!VersionSupportsMods(client->m_serverVersion) && g_modSystem) {
        g_modSystem->DeActivateAllCriticalMods();
        if (g_modSystem->CommitRequired()) {
            g_modSystem->Commit();
            GetAppSeam().RestartAmbience();
        }
    }
}

bool ProcessServerLetters(Directory *letter)
{
    const char *command = LetterCommand(letter);
    if (!command) {
        LogWrite("Client received bogus message, discarded (4)\n");
        return true;
    }
    ClientToServer *client = GetAppSeam().GetClientToServer();
    World *world = GetAppSeam().GetWorld();

    auto is = [command](const char *code) { return strcmp(command, code) == 0; };
    const bool known = is(NET_KORVEX_CLIENT_HELLO) || is(NET_KORVEX_CLIENT_GOODBYE) ||
                       is(NET_KORVEX_CLIENT_ID) || is(NET_KORVEX_TEAM_ASSIGN) ||
                       is(NET_KORVEX_SPECTATOR_ASSIGN) || is(NET_KORVEX_NOT_SYNCHRONISED) ||
                       is(NET_KORVEX_SYNCHRONISED) || is(NET_KORVEX_DISCONNECT) || is(NET_KORVEX_SET_MODPATH);
    if (!known) return false;
    if (!client) {
        LogWrite("Client received '%s' without a client\n", command);
        return true;
    }

    // Every one of these names a client ("sd"), but for "sa" and "sn".
    int id = -1;
    const bool hasId = LetterInt(letter, "sd", &id);
    auto bogus = [command]() {
        LogWrite("Client received bogus message '%s', discarded (4)\n", command);
        return true;
    };

    if (is(NET_KORVEX_CLIENT_HELLO)) {
        if (!hasId) return bogus();
        if (id == client->m_clientId) {
            client->m_connectionState = 3;
            LogWrite("CLIENT : Received HelloClient from Server\n");
            if (!GetAppSeam().IsTutorialRunning()) {
                client->RequestTeam(1);
                AnnounceHostedServerName(client);
            }
        }
        if (world) world->ReassignTeams(id);
    } else if (is(NET_KORVEX_CLIENT_GOODBYE)) {
        int reason = -1;
        if (!hasId || !LetterInt(letter, "sa", &reason)) return bogus();
        LogWrite("CLIENT : Client %d left the game\n", id);
        if (world) {
            world->RemoveClientTeams(id, reason);
            world->RemoveSpectator(id);
        }
        client->SetSyncState(id, true);
    } else if (is(NET_KORVEX_CLIENT_ID)) {
        if (!hasId) return bogus();
        ReceivedClientId(client, letter, id);
    } else if (is(NET_KORVEX_TEAM_ASSIGN)) {
        int teamId = -1, type = -1;
        if (!hasId || !LetterInt(letter, "db", &teamId) || !LetterInt(letter, "dg", &type)) return bogus();
        if (teamId < 0 || teamId >= WORLD_MAX_TEAMS) {
            LogWrite("CLIENT : Ignored team %d, there is no such team slot\n", teamId);
            return true;
        }
        // The server creates human (1) and computer (3) teams; a human team
        // is the local player's only on the client that owns it.
        int worldType = TypeRemotePlayer;
        if (type == TypeAI) {
            worldType = TypeAI;
        } else if (id == client->m_clientId) {
            worldType = TypeLocalPlayer;
        }
        if (world) world->AddTeam(teamId, worldType, id);
    } else if (is(NET_KORVEX_SPECTATOR_ASSIGN)) {
        if (!hasId) return bogus();
        if (world) world->AddSpectator(id);
        if (id == client->m_clientId) LogWrite("CLIENT: I am a spectator\n");
    } else if (is(NET_KORVEX_NOT_SYNCHRONISED)) {
        if (!hasId) return bogus();
        LogWrite("SYNCERROR Server informed us that Client %d is out of Sync\n", id);
        client->SetSyncState(id, false);
        const char *stamp = "unknown";
        LetterString(letter, "sl", &stamp);
        DumpSyncLog(stamp);
    } else if (is(NET_KORVEX_SYNCHRONISED)) {
        if (!hasId) return bogus();
        LogWrite("SYNCFIXED Server informed us that Client %d has repaired his Sync Error\n", id);
        client->SetSyncState(id, true);
    } else if (is(NET_KORVEX_DISCONNECT)) {
        int reason = -1;
        if (!LetterInt(letter, "sa", &reason)) return bogus();
        if (reason == DISCONNECT_KEPT_OUT) {
            // Not a refusal of this player: its address must wait, and the
            // client asks again until the server lets it in.
            int seconds = 0;
            LetterInt(letter, NET_KORVEX_WAITSECONDS, &seconds);
            if (client->m_connectionState == 1) client->NoteKeptOut(seconds);
            return true;
        }
        Disconnected(client, reason);
    } else if (is(NET_KORVEX_SET_MODPATH)) {
        const char *path = nullptr;
        if (!LetterString(letter, "sn", &path)) return bogus();
        SetModPath(path);
    }
    return true;
}

// --- the sync value --------------------------------------------------------------------

unsigned char GenerateSyncValue()
{
    ProfileSection profile("GenerateSyncValue");
    return SyncValueOf(SyncRandomFloat(Fixed(255)));
}

unsigned char SyncValueOf(const Fixed &value)
{
    // The double's eight bytes, least significant first, whatever the host.
    const double number = value.DoubleValue();
    uint64_t bits = 0;
    memcpy(&bits, &number, sizeof(bits));
    unsigned char bytes[8];
    for (int i = 0; i < 8; ++i) bytes[i] = (unsigned char)(bits >> (8 * i));

    unsigned char digest[SHA_DIGEST_LENGTH];
    SHA1(bytes, sizeof(bytes), digest);
    // The low byte of the digest's first 32-bit word.
    return digest[3];
}

// --- the sync log -----------------------------------------------------------------------

// The time stamp comes from the network and becomes part of a file name:
// only letters, digits, blanks, '-', '_' and '.' stay (the server's own
// form needs no more), so it can name no folder and no other file; any
// other character becomes '_'.
static std::string SafeTimeStamp(const char *stamp)
{
    std::string safe;
    for (const char *c = stamp; *c && safe.size() < SYNC_LOG_STAMP_SIZE; ++c) {
        const unsigned char ch = (unsigned char)*c;
        const bool keep = (ch >= 'a' && ch <= 'z') || (ch >= 'A' && ch <= 'Z') || (ch >= '0' && ch <= '9') ||
                          ch == ' ' || ch == '-' || ch == '_' || ch == '.';
        safe += keep ? (char)ch : '_';
    }
    return safe;
}

// Claims a file name that does not exist yet; false when it exists (a sync
// log is never overwritten) or cannot be made.
static bool CreateNewFile(const std::string &path)
{
    const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL, 0644);
    if (fd < 0) return false;
    close(fd);
    return true;
}

void DumpSyncLog(const char *timeStamp)
{
    const double now = s_syncLogClock();
    if (now - s_lastSyncLogDump < SYNC_LOG_INTERVAL) return;
    if (s_syncLogsThisGame >= MAX_SYNC_LOGS_PER_GAME) return;
    s_lastSyncLogDump = now;

    ClientToServer *client = GetAppSeam().GetClientToServer();
    const int clientId = client ? client->m_clientId : -1;
    char fileName[SYNC_LOG_STAMP_SIZE + 32];
    snprintf(fileName, sizeof(fileName), "synclog %s c%d.txt", SafeTimeStamp(timeStamp ? timeStamp : "").c_str(),
             clientId);

    std::string path = fileName;
    if (access(".", W_OK) != 0) path = UserDataDirectory() + "/" + fileName;
    struct stat existing;
    if (stat(path.c_str(), &existing) == 0) return;
    if (!CreateNewFile(path)) {
        LogWrite("SYNCERROR could not write '%s'\n", path.c_str());
        return;
    }

    ++s_syncLogsThisGame;
    SyncLogDump(path.c_str());
    FILE *file = fopen(path.c_str(), "a");
    if (file) {
        fprintf(file, "\n\nBegin Final Object Positions\n");
        World *world = GetAppSeam().GetWorld();
        if (world) {
            for (int t = 0; t < world->m_teams.Size(); ++t) {
                Team *team = world->m_teams.GetData(t);
                for (int f = 0; f < team->m_fleets.Size(); ++f) {
                    fprintf(file, "%s\n", team->m_fleets.GetData(f)->LogState());
                }
            }
            for (WorldObject *object : world->ObjectsInSlotOrder()) fprintf(file, "%s\n", object->LogState());
        }
        fclose(file);
    }
    LogWrite("SYNCERROR log dumped to '%s'\n", path.c_str());
}

// --- the lobby countdown ------------------------------------------------------------------

void UpdateLobbyCountdown()
{
    AppSeam &app = GetAppSeam();
    if (app.IsGameRunning()) return;

    World *world = app.GetWorld();
    bool everyoneReady = world && world->m_teams.Size() > 0;
    for (int i = 0; everyoneReady && i < world->m_teams.Size(); ++i) {
        const Team *team = world->m_teams.GetData(i);
        if (team->m_type == TypeUnassigned || !team->m_readyToStart) everyoneReady = false;
    }
    if (!everyoneReady) {
        app.SetGameStartCountdown(-1.0f);
        return;
    }

    float countdown = app.GetGameStartCountdown();
    if (countdown < 0.0f) {
        app.SetGameStartCountdown(4.0f);
    } else if (countdown > 0.0f) {
        countdown -= 0.5f;
        app.SetGameStartCountdown(countdown);
        if (countdown <= 0.0f) app.StartGame();
    }
}

// --- one letter of the main loop ------------------------------------------------------------

bool ProcessNextLetter(double *lastServerUpdateTime, bool printLetters)
{
    AppSeam &app = GetAppSeam();
    ClientToServer *client = app.GetClientToServer();
    if (!client) return false;
    Directory *letter = client->GetNextLetter();
    if (!letter) return false;
    if (printLetters) letter->DebugPrint(0);

    int sequenceId = -1;
    if (!letter->m_name || strcmp(letter->m_name, NET_KORVEX_MESSAGE) != 0 ||
        !LetterInt(letter, NET_KORVEX_SEQID, &sequenceId)) {
        LogWrite("Client received bogus message, discarded (5)\n");
        delete letter;
        return true;
    }
    if (sequenceId == -1) {
        ProcessServerLetters(letter);
        delete letter;
        return true;
    }
    if ((long long)sequenceId != (long long)client->GetLastProcessedSeqId() + 1) {
        LogWrite("Networking broken!\n");
        delete letter;
        return true;
    }

    RecordingWriter *recorder = GetClientRecordingWriter();
    if (recorder) recorder->RecordLetter(letter);
    const int stateBefore = client->m_connectionState;
    if (!ProcessServerLetters(letter)) client->ProcessServerUpdates(letter);
    delete letter;
    // A letter that made this client leave (mods it cannot run) ends its
    // part: there is no game left to tick.
    if (stateBefore != 0 && client->m_connectionState == 0) return true;

    // Every peer runs the tick right after the same letter, so their worlds
    // stay equal; the lobby has no tick, only the start countdown.
    if (app.IsGameRunning()) {
        if (World *world = app.GetWorld()) world->Update();
    } else {
        UpdateLobbyCountdown();
        // A game that could not start made this client leave.
        if (stateBefore != 0 && client->m_connectionState == 0) return true;
    }

    if (lastServerUpdateTime) {
        *lastServerUpdateTime = (double)(float)sequenceId * Fixed(0.1).DoubleValue() + client->GetGameStartTime();
    }
    client->SetLastProcessedSeqId(sequenceId);
    if (sequenceId == 0 && client->m_resyncTime > 0.0f) {
        LogWrite("Client successfully began Resynchronising\n");
        client->m_resyncTime = -1.0f;
    }

    const unsigned char syncValue = GenerateSyncValue();
    if (printLetters) LogWrite("Sync %d = %d\n", sequenceId, (int)(signed char)syncValue);
    client->SendSyncValue(sequenceId, syncValue);
    if (s_syncValueObserver) s_syncValueObserver(sequenceId, syncValue);
    if (recorder) recorder->RecordSyncValue(sequenceId, syncValue);
    return true;
}

// --- the test bed -----------------------------------------------------------------------------

void ActivateRandomMod()
{
    if (!g_modSystem) return;
    g_modSystem->DeActivateAllMods();
    if (FreeRandom() % 10 > 3 && g_modSystem->m_mods.Size() > 0) {
        const int index = FreeRandom() % g_modSystem->m_mods.Size();
        const InstalledMod *mod = g_modSystem->m_mods.GetData(index);
        g_modSystem->ActivateMod(mod->m_name, mod->m_version);
    }
    g_modSystem->Commit();
    GetAppSeam().RestartAmbience();
}

// The joining machine's orders: "IP <address>", "PORT <port>" and
// "TEAMS <count>" lines. Missing lines keep what the caller gave.
static void ReadTestBedFile(char *ip, size_t ipSize, int *port)
{
    FILE *file = fopen("testbed.txt", "r");
    if (!file) return;
    char line[256];
    while (fgets(line, sizeof(line), file)) {
        char address[64];
        int number = 0;
        if (sscanf(line, "IP %63s", address) == 1) {
            snprintf(ip, ipSize, "%s", address);
        } else if (sscanf(line, "PORT %d", &number) == 1 && number > 0 && number < 65536) {
            *port = number;
        }
    }
    fclose(file);
}

void RestartTestBed(int result, const char *text)
{
    AppSeam &app = GetAppSeam();
    InterfaceSeam &ui = GetInterfaceSeam();

    if (app.GetServer()) {
        FILE *file = fopen("testbed-results.txt", "a");
        if (file) {
            const time_t now = time(nullptr);
            struct tm local;
            localtime_r(&now, &local);
            const char *modPath = g_preferences ? g_preferences->GetString("ModPath", "") : "";
            const char *outcome = result == -1 ? "FAILED" : result == 1 ? "SUCCESS" : "";
            fprintf(file, "%02d-%02d-%02d    %02d:%02d.%02d        %15s        %s        %s\n",
                    local.tm_year + 1900, local.tm_mon + 1, local.tm_mday, local.tm_hour, local.tm_min,
                    local.tm_sec, modPath ? modPath : "", outcome, text ? text : "");
            fclose(file);
        }
        app.ShutdownCurrentGame();
        ui.RemoveAllWindows();
        ui.OpenMainMenu();
        ActivateRandomMod();
        ui.StartLocalServerAndJoin();
        return;
    }

    char ip[64] = "";
    int port = -1;
    if (ClientToServer *client = app.GetClientToServer()) client->GetServerDetails(ip, sizeof(ip), &port);
    app.ShutdownCurrentGame();
    ui.RemoveAllWindows();
    ui.OpenMainMenu();
    // The host needs the time to open its next game.
    std::this_thread::sleep_for(std::chrono::seconds(3));
    ReadTestBedFile(ip, sizeof(ip), &port);
    if (ip[0] && app.JoinServer(ip, port)) ui.OpenConnectionStatus();
}
