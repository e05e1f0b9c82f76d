#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "misc/app_version.h"
#include "misc/debug_utils.h"
#include "network/letters.h"
#include "network/server.h"
#include "server_letters.h"
#include "world_seams/app_seam.h"
#include "zorbin/directory.h"

namespace {

double s_now = 100.0;

double Clock()
{
    return s_now;
}

class RunningGame : public AppSeam
{
public:
    bool IsGameRunning() override { return m_running; }
    bool m_running = false;
};

}  // namespace

// One server tick of a running game: seven admitted clients with a team
// each send a few orders and their sync report; six keep up, one is 100
// updates behind and catching up. The tick builds the update, picks each
// client's letters with an older update nested in each, filters and
// serialises every letter for its receiver. The datagrams go to a sink
// instead of a socket. The figure to stay under: 0.5 ms per tick.
static void BM_ServerTickSevenClients(benchmark::State &state)
{
    SetLogFile("/dev/null");
    RunningGame app;
    SetAppSeam(&app);
    s_now = 100.0;

    Server server;
    server.SetClock(&Clock);
    long long bytesSent = 0;
    server.SetSendHook([&](int, const char *, int length) { bytesSent += length; });

    const int CLIENTS = 7;
    for (int i = 0; i < CLIENTS; ++i) {
        Directory *join = NewLetter(NET_KORVEX_CLIENT_JOIN);
        join->CreateData("di", APP_VERSION);
        if (i == 0) join->CreateData(NET_KORVEX_HOSTKEY, server.GetHostKey());
        std::string bytes = Datagram(join);
        server.ReceiveDatagram(bytes.data(), (int)bytes.size(), false, "10.0.0.5", 6000 + i);
    }
    server.Advance();
    for (int i = 0; i < CLIENTS; ++i) {
        Directory *team = NewLetter(NET_KORVEX_REQUEST_TEAM);
        team->CreateData("dg", 1);
        std::string bytes = Datagram(team);
        server.ReceiveDatagram(bytes.data(), (int)bytes.size(), false, "10.0.0.5", 6000 + i);
    }
    server.Advance();
    app.m_running = true;
    // The laggard's history to catch up on.
    for (int i = 0; i < 120; ++i) {
        s_now += 0.1;
        server.Advance();
    }

    std::vector<int> nextCommandId(CLIENTS, 0);
    for (auto _ : state) {
        state.PauseTiming();
        s_now += 0.1;
        const int latest = server.m_sequenceId - 1;
        for (int i = 0; i < CLIENTS; ++i) {
            for (int k = 0; k < 3; ++k) {
                Directory *order = NewLetter(NET_KORVEX_ACTION);
                order->CreateData("dd", 1000 + k);
                order->CreateData("di", 100004);
                order->CreateData("dj", Fixed(-74.25));
                order->CreateData("dk", Fixed(40.5));
                order->CreateData(NET_KORVEX_COMMANDID, nextCommandId[i]++);
                order->CreateData(NET_KORVEX_LASTSEQID, i == CLIENTS - 1 ? latest - 100 : latest);
                std::string bytes = Datagram(order);
                server.ReceiveDatagram(bytes.data(), (int)bytes.size(), false, "10.0.0.5", 6000 + i);
            }
            Directory *sync = NewLetter(NET_KORVEX_SYNC);
            sync->CreateData("z", latest);
            sync->CreateData("v", (char)87);
            sync->CreateData(NET_KORVEX_LASTSEQID, i == CLIENTS - 1 ? latest - 100 : latest);
            std::string bytes = Datagram(sync);
            server.ReceiveDatagram(bytes.data(), (int)bytes.size(), false, "10.0.0.5", 6000 + i);
        }
        state.ResumeTiming();

        server.Advance();
    }
    state.counters["bytes_per_tick"] = benchmark::Counter((double)bytesSent / (double)state.iterations());
    SetAppSeam(nullptr);
}
BENCHMARK(BM_ServerTickSevenClients)->Unit(benchmark::kMicrosecond);
