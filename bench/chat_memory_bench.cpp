#include <benchmark/benchmark.h>

#include <arpa/inet.h>
#include <malloc.h>
#include <unistd.h>

#include <cstdio>
#include <string>

#include "misc/app_version.h"
#include "misc/debug_utils.h"
#include "network/client_to_server.h"
#include "network/letters.h"
#include "network/server.h"
#include "server_letters.h"
#include "world/team.h"
#include "world/world.h"
#include "world_seams/app_seam.h"
#include "zorbin/directory.h"

// Resident memory under a flood of chat: 60,000 lines, each side in a
// benchmark of its own (one run each, the figure in the counters, not the
// time), for lines of the length given (typed lines are at most 128
// characters; the world keeps at most 1023 of any line). The server takes
// the lines from one admitted client and sequences them into its updates;
// the client applies updates that carry them to its world, datagram by
// datagram, as from its server. The figure to stay under: 5 MB of growth
// on either side.

namespace {

const int LINES = 60000;
// One line a tick, as much chat as the server takes from a client.
const int LINES_PER_TICK = 1;

double s_now = 100.0;

double Clock()
{
    return s_now;
}

class ChatApp : public AppSeam
{
public:
    World *GetWorld() override { return m_world; }
    bool IsGameRunning() override { return m_running; }
    ClientToServer *GetClientToServer() override { return m_client; }

    World *m_world = nullptr;
    ClientToServer *m_client = nullptr;
    bool m_running = true;
};

// Resident bytes of this process. What earlier runs freed goes back to the
// system first, so that a run does not live off their leftovers.
long long ResidentBytes()
{
    malloc_trim(0);
    long long pages = 0, resident = 0;
    FILE *statm = fopen("/proc/self/statm", "r");
    if (!statm) return 0;
    if (fscanf(statm, "%lld %lld", &pages, &resident) != 2) resident = 0;
    fclose(statm);
    return resident * sysconf(_SC_PAGESIZE);
}

Directory *ChatLine(int messageId, int length)
{
    Directory *chat = NewLetter(NET_KORVEX_CHAT);
    chat->CreateData("db", (char)0);
    chat->CreateData("dq", (char)100);
    chat->CreateData("dr", std::string((size_t)length, 'a' + messageId % 26).c_str());
    chat->CreateData("dv", messageId);
    return chat;
}

void Report(benchmark::State &state, long long before)
{
    const double growth = (double)(ResidentBytes() - before) / (1024.0 * 1024.0);
    state.counters["rss_growth_mb"] = growth;
    state.counters["lines"] = LINES;
}

}  // namespace

// The server's side: one admitted player sends its lines, a few per tick
// as a chatty client can, and acknowledges every update.
// A length of -1 sends no lines but a sync report each tick: the same
// ticks' updates alone, for comparison.
static void BM_ServerChatMemory(benchmark::State &state)
{
    const int length = (int)state.range(0);
    SetLogFile("/dev/null");
    ChatApp app;
    SetAppSeam(&app);
    s_now = 100.0;

    for (auto _ : state) {
        // Teams are taken in the lobby.
        app.m_running = false;
        Server server;
        server.SetClock(&Clock);
        server.SetSendHook([](int, const char *, int) {});
        Directory *join = NewLetter(NET_KORVEX_CLIENT_JOIN);
        join->CreateData("di", APP_VERSION);
        join->CreateData(NET_KORVEX_HOSTKEY, server.GetHostKey());
        std::string bytes = Datagram(join);
        server.ReceiveDatagram(bytes.data(), (int)bytes.size(), false, "10.0.0.5", 6000);
        server.Advance();
        Directory *team = NewLetter(NET_KORVEX_REQUEST_TEAM);
        team->CreateData("dg", 1);
        bytes = Datagram(team);
        server.ReceiveDatagram(bytes.data(), (int)bytes.size(), false, "10.0.0.5", 6000);
        server.Advance();
        app.m_running = true;

        const long long before = ResidentBytes();
        for (int line = 0; line < LINES;) {
            s_now += 0.1;
            for (int k = 0; k < LINES_PER_TICK && line < LINES; ++k, ++line) {
                Directory *letter;
                if (length < 0) {
                    // The tick's sync report instead, which only acknowledges.
                    letter = NewLetter(NET_KORVEX_SYNC);
                    letter->CreateData("z", server.m_sequenceId - 1);
                    letter->CreateData("v", (char)1);
                } else {
                    letter = ChatLine(line, length);
                }
                letter->CreateData(NET_KORVEX_LASTSEQID, server.m_sequenceId - 1);
                bytes = Datagram(letter);
                server.ReceiveDatagram(bytes.data(), (int)bytes.size(), false, "10.0.0.5", 6000);
            }
            server.Advance();
        }
        Report(state, before);
        state.counters["history_letters"] = server.m_sequenceId;
        int commands = 0;
        for (int id = 0; id < server.m_history.Size(); ++id) commands += CountSubLetters(server.m_history[id]->m_data);
        state.counters["history_commands"] = commands;
    }
    SetAppSeam(nullptr);
}
BENCHMARK(BM_ServerChatMemory)->Arg(-1)->Arg(16)->Arg(128)->Iterations(1)->Unit(benchmark::kMillisecond);

// The client's side: updates of a few lines each, from client 1's team 0,
// taken in and applied in sequence.
static void BM_ClientChatMemory(benchmark::State &state)
{
    const int length = (int)state.range(0);
    SetLogFile("/dev/null");
    ChatApp app;
    SetAppSeam(&app);

    for (auto _ : state) {
        World world;
        ClientToServer client;
        app.m_world = &world;
        app.m_client = &client;
        world.AddTeam(0, TypeRemotePlayer, 1);
        client.SetSendHook([](const char *, int) {});
        client.ClientJoin("10.0.0.1", 5010);
        client.m_connectionState = 3;
        client.m_clientId = 2;
        client.SetLastProcessedSeqId(-1);
        const uint32_t server = htonl(0x0a000001);
        const uint16_t port = htons(5010);

        const long long before = ResidentBytes();
        int sequenceId = 0;
        for (int line = 0; line < LINES; ++sequenceId) {
            Directory *update = NewLetter(NET_KORVEX_UPDATE);
            update->CreateData(NET_KORVEX_SEQID, sequenceId);
            update->CreateData(NET_KORVEX_LASTSEQID, sequenceId + 1);
            for (int k = 0; k < LINES_PER_TICK && line < LINES; ++k, ++line) {
                Directory *chat = ChatLine(line, length);
                chat->SetName(NET_KORVEX_MESSAGE);
                chat->CreateData(NET_KORVEX_SENDERID, 1);
                update->AddDirectory(chat);
            }
            const std::string bytes = Datagram(update);
            client.ReceiveDatagram(bytes.data(), (int)bytes.size(), false, server, port);
            Directory *next = client.GetNextLetter();
            if (!next) {
                state.SkipWithError("an update was not filed");
                break;
            }
            client.ProcessServerUpdates(next);
            delete next;
            client.SetLastProcessedSeqId(sequenceId);
        }
        Report(state, before);
        state.counters["kept_lines"] = world.m_chat.Size();
        app.m_world = nullptr;
        app.m_client = nullptr;
    }
    SetAppSeam(nullptr);
}
BENCHMARK(BM_ClientChatMemory)->Arg(16)->Arg(128)->Arg(1023)->Iterations(1)->Unit(benchmark::kMillisecond);
