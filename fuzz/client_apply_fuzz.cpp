// Applies one letter from the server to a small running world, as the main
// loop does: dispatch, one world tick, the sync value and its report.
// Whatever the letter holds, the world keeps at most seven teams with ids in
// their range, a command never speaks for a team of another client, and
// every applied sequenced letter is followed by exactly one sync report for
// its id (a report may carry the values of several ids in a row).
//
// Input: the first byte picks an out-of-band letter (low bit set) or the
// next update in sequence; the rest is the letter's binary form.

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include <arpa/inet.h>

#include "app/game.h"
#include "filesys/file_system.h"
#include "fuzz_failure.h"
#include "korvex.h"
#include "math/random_number.h"
#include "misc/debug_utils.h"
#include "netlib/net_socket_listener.h"
#include "network/client_to_server.h"
#include "network/letters.h"
#include "scratch_dir.h"
#include "world/team.h"
#include "world/world.h"
#include "world/world_object.h"
#include "world_seams/app_seam.h"
#include "world_seams/client_seam.h"
#include "zorbin/directory.h"

namespace {

const int HOST = 0;
const int ME = 1;
const int OTHER = 2;    // owns team 1
// Runs of empty updates re-queue themselves: a few passes show that.
const int MAX_PASSES = 8;

double s_now = 100.0;

double Clock()
{
    return s_now;
}

class FuzzApp : public AppSeam
{
public:
    World *GetWorld() override { return m_world; }
    Game *GetGame() override { return m_game; }
    ClientToServer *GetClientToServer() override { return m_client; }
    bool IsGameRunning() override { return true; }
    void ShutdownCurrentGame() override { m_client->m_connectionState = 0; }

    World *m_world = nullptr;
    Game *m_game = nullptr;
    ClientToServer *m_client = nullptr;
};

void Deliver(ClientToServer &client, Directory *letter)
{
    client.ReceiveLetter(letter, htonl(0x0a000001), htons(5010));
}

// What team 1 shows of itself: no command from another client may change it.
std::string Snapshot(World &world)
{
    Team *team = world.GetTeam(1);
    if (!team) return "gone";
    std::string state = std::string(team->m_name) + "|" + std::to_string(team->m_allianceId) + "|" +
                        std::to_string(team->m_readyToStart) + "|" + std::to_string(team->m_randSeed) + "|" +
                        std::to_string(team->m_desiredGameSpeed) + "|" + std::to_string(team->m_fleets.Size());
    // Cease fire and radar sharing are left out: the tick sets them between
    // allies, and team 0 may join team 1's alliance.
    return state;
}

// Whether any command in the letter, or in the older update it carries,
// is stamped as the other client's.
bool NamesOther(const Directory *letter)
{
    for (int i = 0; i < letter->m_subDirectories.Size(); ++i) {
        if (!letter->m_subDirectories.ValidIndex(i)) continue;
        const Directory *command = letter->m_subDirectories.GetData(i);
        int sender = -1;
        if (LetterInt(command, NET_KORVEX_SENDERID, &sender) && sender == OTHER) return true;
        if (NamesOther(command)) return true;
    }
    return false;
}

void RemoveSyncLogs()
{
    DIR *folder = opendir(".");
    if (!folder) return;
    std::vector<std::string> names;
    while (dirent *entry = readdir(folder)) {
        if (strncmp(entry->d_name, "synclog ", 8) == 0) names.push_back(entry->d_name);
    }
    closedir(folder);
    for (const std::string &name : names) unlink(name.c_str());
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    StartScratchTarget();
    const std::string scratch = ScratchDirectory();
    std::string options;
    if (!ReadScratchFile(KORVEX_SOURCE_DIR "/data/gameoptions.txt", &options)) Fail("no game options");
    mkdir((scratch + "/data").c_str(), 0755);
    if (!WriteScratchFile(scratch + "/data/gameoptions.txt", options.data(), options.size())) {
        Fail("the game options cannot be written");
    }
    g_fileSystem = new FileSystem();
    g_fileSystem->AddSearchPrefix((scratch + "/").c_str());
    // Sync logs land in the scratch folder.
    if (chdir(scratch.c_str()) != 0) Fail("no scratch folder", scratch);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size < 1) return 0;
    s_now += 20.0;
    SetSyncLogClock(&Clock);
    SyncRandomSeed(7);

    Game game;
    World world;
    world.Init();
    ClientToServer client;
    FuzzApp app;
    app.m_world = &world;
    app.m_game = &game;
    app.m_client = &client;
    SetAppSeam(&app);
    SetClientSeam(&client);

    client.SetClock(&Clock);
    std::vector<std::pair<int, int>> reports;
    client.SetSendHook([&reports](const char *bytes, int length) {
        if (length > NET_MAX_DATAGRAM_SIZE) Fail("the client sent a datagram over the limit");
        Directory sent;
        if (!sent.ReadFromBuffer(bytes, length)) Fail("the client sent what does not parse");
        if (!IsCommand(&sent, NET_KORVEX_SYNC)) return;
        // Updates applied in a row are reported in one letter.
        unsigned char values[NET_KORVEX_SYNC_VALUES_PER_LETTER];
        int firstId = -1;
        const int count = ReadSyncReport(&sent, &firstId, values, NET_KORVEX_SYNC_VALUES_PER_LETTER);
        for (int i = 0; i < count; ++i) reports.push_back({ firstId + i, values[i] });
    });
    client.ClientJoin("10.0.0.1", 5010);
    client.m_connectionState = 3;
    client.m_clientId = ME;
    client.SetLastProcessedSeqId(-1);

    // The server names its host; the three clients hold a team each.
    Directory *hello = new Directory();
    hello->SetName(NET_KORVEX_MESSAGE);
    hello->CreateData(NET_KORVEX_COMMAND, NET_KORVEX_CLIENT_HELLO);
    hello->CreateData(NET_KORVEX_SEQID, 0);
    hello->CreateData(NET_KORVEX_LASTSEQID, 1000);
    hello->CreateData(NET_KORVEX_SENDERID, HOST);
    hello->CreateData(NET_KORVEX_HOSTING, 1);
    Deliver(client, hello);
    double clock = 0.0;
    if (!ProcessNextLetter(&clock, false) || client.GetHostClientId() != HOST) Fail("the host was not named");

    world.AddTeam(0, TypeLocalPlayer, ME);
    world.AddTeam(1, TypeRemotePlayer, OTHER);
    world.AddTeam(2, TypeAI, HOST);
    world.GetTeam(1)->SetTeamName("Other");
    world.GetTeam(0)->CreateFleet();
    world.GetTeam(1)->CreateFleet();
    const int unitTypes[] = { TypeSilo, TypeRadarStation, TypeAirBase };
    for (int t = 0; t < 3; ++t) {
        WorldObject *unit = WorldObject::CreateObject(unitTypes[t]);
        unit->SetTeamId(t);
        world.AddWorldObject(unit);
        unit->SetPosition(Fixed(-20 + 20 * t), Fixed(10));
    }
    client.AdvanceSender();
    reports.clear();

    Directory *letter = new Directory();
    if (!letter->ReadFromBuffer((const char *)data + 1, (int)(size - 1))) {
        delete letter;
        SetAppSeam(nullptr);
        SetClientSeam(nullptr);
        return 0;
    }
    const bool outOfBand = (data[0] & 1) != 0;
    letter->CreateData(NET_KORVEX_SEQID, outOfBand ? -1 : 1);
    letter->CreateData(NET_KORVEX_LASTSEQID, 1000);
    const bool namesOther = NamesOther(letter);
    const bool update = IsCommand(letter, NET_KORVEX_UPDATE);
    const std::string before = Snapshot(world);
    Deliver(client, letter);

    for (int pass = 0; pass < MAX_PASSES && ProcessNextLetter(&clock, false); ++pass) {
    }
    client.AdvanceSender();

    if (world.m_teams.Size() > WORLD_MAX_TEAMS) Fail("more than seven teams");
    for (int t = 0; t < world.m_teams.Size(); ++t) {
        const int id = world.m_teams.GetData(t)->m_teamId;
        if (id < 0 || id >= WORLD_MAX_TEAMS) Fail("a team id out of range");
    }
    if (update && !namesOther && Snapshot(world) != before) Fail("another client's team changed");
    for (size_t i = 0; i < reports.size(); ++i) {
        if (reports[i].first != 1 + (int)i) Fail("a sync report out of sequence");
    }
    if (client.GetLastProcessedSeqId() >= 1 && (int)reports.size() != client.GetLastProcessedSeqId()) {
        Fail("an applied update without its sync report");
    }

    SetAppSeam(nullptr);
    SetClientSeam(nullptr);
    RemoveSyncLogs();
    return 0;
}
