// Starts the peers of an end-to-end game as processes of their own, each
// with its own HOME, waits for them and compares what they wrote: every
// peer applies every update once and in order, all agree on each update's
// sync value and world digest, nobody logs a sync error or writes a sync
// log, and all report the same end.
//
// The plain game: a host with computer teams and two spectating joiners; a
// third joiner comes 200 updates into the game and catches up.
// With --faults: the joiners play teams of their own through a lossy relay
// that degrades once the game runs, one of them is killed and must be
// dropped (its team plays on), and the network seeds and mutations of them
// reach the server and every client from a stranger's port.
// With --orders: the host plays a team of its own and gives a scripted
// order on its map (peer_orders.h); the spectating joiner's world must carry
// it out in the same update as the host's, with every sync value and digest
// agreeing. With --window as well, the host plays in the program's window
// (it needs a display) and its clicks are that window's mouse events.

#include <arpa/inet.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <functional>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <random>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "driver_peers.h"
#include "driver_process.h"
#include "udp_relay.h"

namespace fs = std::filesystem;

namespace {

struct Settings
{
    std::string peer;
    std::string work;
    std::string seeds;
    std::string minutes = "5";
    std::string tick = "0.005";
    bool faults = false;
    bool orders = false;
    bool window = false;
};

void Launch(Peer &peer, const Settings &settings, const std::vector<std::string> &extra)
{
    fs::remove_all(peer.home);
    fs::create_directories(peer.home);
    ShowOnFailure(&peer);
    std::vector<std::string> args = { settings.peer, "--out", peer.Out(), "--port-file", peer.Ports(),
                                      "--minutes", settings.minutes, "--tick", settings.tick };
    args.insert(args.end(), extra.begin(), extra.end());
    peer.pid = StartPeer(args, peer.home);
    if (peer.pid < 0) Fail("fork");
}

// How long the driver waits for a peer's ports or its first updates: a
// peer loads the program's data first, many times slower on a loaded
// machine or in a sanitizer build. The waits end as soon as the peer
// writes them.
const double PEER_START_SECONDS = 240.0;

// The ports a peer wrote: its server's (0 for none) and its client's.
std::pair<int, int> WaitForPorts(Peer &peer, double timeout)
{
    const double start = Now();
    while (Now() - start < timeout) {
        int server = 0, client = 0;
        std::istringstream in(ReadFile(peer.Ports()));
        if (in >> server >> client) return { server, client };
        if (Poll(peer)) Fail(peer.name + " ended before it had ports");
        usleep(10000);
    }
    Fail(peer.name + " wrote no ports");
    return { 0, 0 };
}

// The game's updates so far in the peer's output.
int GameUpdates(const Peer &peer)
{
    const Run run = ReadRun(peer.name, peer.Out());
    return run.firstGameId < 0 ? 0 : run.last - run.firstGameId + 1;
}

// No sync error in the peer's log, no sync log anywhere in its HOME.
void CheckClean(const Peer &peer)
{
    for (const auto &entry : fs::recursive_directory_iterator(peer.home)) {
        const std::string name = entry.path().filename().string();
        if (name.compare(0, 7, "synclog") == 0) Fail(peer.name + " wrote a sync log: " + entry.path().string());
        if (name == "debug.txt" && ReadFile(entry.path().string()).find("SYNCERROR") != std::string::npos) {
            Fail(peer.name + " logged SYNCERROR in " + entry.path().string());
        }
    }
}

std::string DebugLog(const Peer &peer)
{
    for (const auto &entry : fs::recursive_directory_iterator(peer.home)) {
        if (entry.path().filename() == "debug.txt") return ReadFile(entry.path().string());
    }
    return "";
}

void WaitFor(std::vector<Peer *> peers, double timeout, const std::function<void()> &during)
{
    const double start = Now();
    for (;;) {
        bool all = true;
        for (Peer *peer : peers) all = Poll(*peer) && all;
        if (all) return;
        if (Now() - start > timeout) {
            for (Peer *peer : peers) {
                if (!peer->finished) fprintf(stderr, "e2e: %s still runs\n", peer->name.c_str());
            }
            Fail("the peers did not finish in time");
        }
        if (during) during();
        usleep(20000);
    }
}

void WaitForGameUpdates(Peer &peer, int updates, double timeout)
{
    const double start = Now();
    while (GameUpdates(peer) < updates) {
        if (Poll(peer)) Fail(peer.name + " ended before update " + std::to_string(updates) + " of the game");
        if (Now() - start > timeout) Fail(peer.name + " did not reach update " + std::to_string(updates));
        usleep(20000);
    }
}

void CheckExit(const Peer &peer)
{
    if (!WIFEXITED(peer.status) || WEXITSTATUS(peer.status) != 0) {
        Fail(peer.name + " exited with status " + std::to_string(peer.status) + ", see " + peer.home + "/peer.log");
    }
}

// --- the network seeds ----------------------------------------------------------

// The datagrams of every seed file: each a sender byte, two length bytes
// (least significant first) and the bytes.
std::vector<std::string> SeedDatagrams(const std::string &folder)
{
    std::vector<std::string> datagrams;
    if (folder.empty() || !fs::is_directory(folder)) return datagrams;
    std::vector<fs::path> files;
    for (const auto &entry : fs::recursive_directory_iterator(folder)) {
        if (entry.is_regular_file()) files.push_back(entry.path());
    }
    std::sort(files.begin(), files.end());
    for (const fs::path &file : files) {
        const std::string data = ReadFile(file.string());
        size_t at = 0;
        while (at + 3 <= data.size()) {
            size_t length = (unsigned char)data[at + 1] | ((size_t)(unsigned char)data[at + 2] << 8);
            at += 3;
            if (length > data.size() - at) length = data.size() - at;
            datagrams.push_back(data.substr(at, length));
            at += length;
        }
    }
    return datagrams;
}

class Stranger
{
public:
    Stranger() : m_socket(socket(AF_INET, SOCK_DGRAM, 0)), m_random(77)
    {
        if (m_socket < 0) Fail("no socket for the stranger");
    }
    ~Stranger() { close(m_socket); }

    void Send(const std::string &bytes, int port)
    {
        sockaddr_in to = {};
        to.sin_family = AF_INET;
        to.sin_port = htons((uint16_t)port);
        to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        sendto(m_socket, bytes.data(), bytes.size(), 0, reinterpret_cast<sockaddr *>(&to), sizeof to);
        ++m_sent;
    }

    // The seed itself, then a few mutations: flipped bytes, a cut, a
    // repeated stretch.
    void SendWithMutations(const std::string &seed, int port)
    {
        Send(seed, port);
        for (int k = 0; k < 3; ++k) {
            std::string copy = seed;
            if (copy.empty()) copy = "<";
            const int kind = (int)(m_random() % 3);
            if (kind == 0) {
                for (int f = 0; f < 4; ++f) copy[m_random() % copy.size()] ^= (char)(1u << (m_random() % 8));
            } else if (kind == 1) {
                copy.resize(m_random() % copy.size());
            } else {
                const size_t from = m_random() % copy.size();
                copy.insert(from, copy.substr(from, 1 + m_random() % 16));
            }
            Send(copy, port);
        }
    }

    long long Sent() const { return m_sent; }

private:
    int m_socket;
    std::mt19937 m_random;
    long long m_sent = 0;
};

// --- the games -----------------------------------------------------------------

Peer MakePeer(const Settings &settings, const std::string &name)
{
    Peer peer;
    peer.name = name;
    peer.home = settings.work + "/" + name;
    return peer;
}

int PlainGame(const Settings &settings)
{
    Peer host = MakePeer(settings, "host");
    Peer first = MakePeer(settings, "joiner1");
    Peer second = MakePeer(settings, "joiner2");
    Peer late = MakePeer(settings, "late");
    Launch(host, settings, { "--host", "4", "--joiners", "2", "--seed", "200" });
    const int port = WaitForPorts(host, PEER_START_SECONDS).first;
    // The first joiner's recording is replayed by the program's own tester.
    Launch(first, settings, { "--join", std::to_string(port), "--seed", "10", "--record", first.home + "/game.kxrec" });
    Launch(second, settings, { "--join", std::to_string(port), "--seed", "255" });
    WaitForGameUpdates(host, 200, PEER_START_SECONDS);
    Launch(late, settings, { "--join", std::to_string(port) });

    std::vector<Peer *> peers = { &host, &first, &second, &late };
    WaitFor(peers, 600.0, nullptr);
    for (Peer *peer : peers) CheckExit(*peer);

    const Run reference = ReadRun(host.name, host.Out());
    if (reference.end.empty()) Fail("the host reports no end");
    for (Peer *peer : peers) {
        const Run run = ReadRun(peer->name, peer->Out());
        CompareRuns(peer->name, run, host.name, reference);
        if (run.end != reference.end) Fail(peer->name + " ends with '" + run.end + "', the host with '" + reference.end + "'");
        if (run.last != reference.last || run.lines.size() != reference.lines.size()) {
            Fail(peer->name + " applied updates 0 to " + std::to_string(run.last) + ", the host to " +
                 std::to_string(reference.last));
        }
        CheckClean(*peer);
    }
    // Past the last alert level (some 900 updates at the computer teams'
    // pace) well before the end.
    if (reference.last - reference.firstGameId < 1000) Fail("the game ended after only " + std::to_string(reference.last - reference.firstGameId) + " updates");
    // The host's own team passed to the computer as it began to spectate.
    if (reference.end.find(":1:") != std::string::npos) Fail("a player's team at the end: " + reference.end);
    printf("e2e: %zu updates agree on 4 peers; %s\n", reference.lines.size(), reference.end.c_str());
    return 0;
}

int FaultGame(const Settings &settings)
{
    Peer host = MakePeer(settings, "host");
    Peer joiners[3] = { MakePeer(settings, "joiner1"), MakePeer(settings, "joiner2"), MakePeer(settings, "killed") };
    Launch(host, settings, { "--host", "2", "--joiners", "3", "--seed", "10" });
    const int serverPort = WaitForPorts(host, PEER_START_SECONDS).first;
    const int hostClientPort = WaitForPorts(host, PEER_START_SECONDS).second;
    UdpRelay relay(serverPort, 3, RelayFaults(), 5);
    std::vector<int> clientPorts = { hostClientPort };
    const char *seeds[3] = { "20", "200", "255" };
    for (int i = 0; i < 3; ++i) {
        Launch(joiners[i], settings, { "--join", std::to_string(relay.ClientPort(i)), "--team", "--seed", seeds[i] });
        clientPorts.push_back(WaitForPorts(joiners[i], PEER_START_SECONDS).second);
    }

    WaitForGameUpdates(host, 1, PEER_START_SECONDS);
    RelayFaults faults;
    faults.drop = 0.1;
    faults.duplicate = 0.05;
    faults.maxDelaySeconds = 0.02;
    relay.SetFaults(faults);

    WaitForGameUpdates(host, 100, PEER_START_SECONDS);
    kill(joiners[2].pid, SIGKILL);
    waitpid(joiners[2].pid, &joiners[2].status, 0);
    joiners[2].finished = true;
    // And worse from here on.
    faults.drop = 0.2;
    faults.duplicate = 0.1;
    faults.maxDelaySeconds = 0.04;
    relay.SetFaults(faults);

    // The strangers' datagrams, spread over the rest of the game.
    const std::vector<std::string> datagrams = SeedDatagrams(settings.seeds);
    if (datagrams.empty()) Fail("no network seeds in '" + settings.seeds + "'");
    Stranger stranger;
    size_t next = 0;
    std::vector<Peer *> survivors = { &host, &joiners[0], &joiners[1] };
    WaitFor(survivors, 600.0, [&]() {
        if (next >= datagrams.size() * 2) return;
        const std::string &seed = datagrams[next % datagrams.size()];
        stranger.SendWithMutations(seed, serverPort);
        // The killed joiner's port is left out: nobody listens there.
        for (size_t c = 0; c + 1 < clientPorts.size(); ++c) stranger.SendWithMutations(seed, clientPorts[c]);
        ++next;
    });
    for (Peer *peer : survivors) CheckExit(*peer);
    if (next < datagrams.size()) Fail("the game ended before every seed was sent");

    const Run reference = ReadRun(host.name, host.Out());
    if (reference.end.empty()) Fail("the host reports no end");
    for (Peer *peer : survivors) {
        const Run run = ReadRun(peer->name, peer->Out());
        CompareRuns(peer->name, run, host.name, reference);
        if (run.end != reference.end) Fail(peer->name + " ends with '" + run.end + "', the host with '" + reference.end + "'");
        if (run.last != reference.last) Fail(peer->name + " ended at " + std::to_string(run.last));
        CheckClean(*peer);
    }
    const Run killed = ReadRun(joiners[2].name, joiners[2].Out());
    CompareRuns(joiners[2].name, killed, host.name, reference);

    // Dropped, not left: reason 1; its team finished under the computer.
    if (DebugLog(host).find("disconnected (client dropped)") == std::string::npos) Fail("the killed joiner was not dropped");
    int humans = 0, computers = 0;
    std::istringstream fields(reference.end);
    std::string field;
    while (fields >> field) {
        if (field.find(':') == std::string::npos) continue;
        if (field.find(":1:") != std::string::npos) ++humans;
        if (field.find(":3:") != std::string::npos) ++computers;
    }
    if (humans != 2 || computers != 4) Fail("expected 2 player and 4 computer teams at the end: " + reference.end);
    if (relay.Dropped() == 0) Fail("the relay dropped nothing");
    printf("e2e: %zu updates agree on 3 peers, %lld strangers' datagrams, %lld dropped by the relay; %s\n",
           reference.lines.size(), stranger.Sent(), relay.Dropped(), reference.end.c_str());
    return 0;
}

// The peer's lines that start with the word, in order.
std::vector<std::string> OrderLines(const Peer &peer, const std::string &word)
{
    std::vector<std::string> lines;
    std::istringstream in(ReadFile(peer.home + "/orders.txt"));
    std::string line;
    while (std::getline(in, line)) {
        if (line.compare(0, word.size() + 1, word + " ") == 0) lines.push_back(line);
    }
    return lines;
}

int OrderGame(const Settings &settings)
{
    Peer host = MakePeer(settings, "host");
    Peer joiner = MakePeer(settings, "joiner");
    std::vector<std::string> hostArguments = { "--host", "2", "--joiners", "1", "--team", "--seed", "40", "--orders",
                                               host.home + "/orders.txt" };
    if (settings.window) {
        for (const char *argument : { "--window", "--camera", "0", "0", "0" }) hostArguments.push_back(argument);
    }
    Launch(host, settings, hostArguments);
    const int port = WaitForPorts(host, PEER_START_SECONDS).first;
    Launch(joiner, settings, { "--join", std::to_string(port), "--seed", "7", "--orders", joiner.home + "/orders.txt" });
    std::vector<Peer *> peers = { &host, &joiner };
    WaitFor(peers, 600.0, nullptr);
    for (Peer *peer : peers) CheckExit(*peer);

    const Run reference = ReadRun(host.name, host.Out());
    const Run run = ReadRun(joiner.name, joiner.Out());
    if (reference.end.empty()) Fail("the host reports no end");
    CompareRuns(joiner.name, run, host.name, reference);
    if (run.end != reference.end) Fail("the joiner ends with '" + run.end + "', the host with '" + reference.end + "'");
    if (run.last != reference.last) Fail("the joiner ended at " + std::to_string(run.last));
    for (Peer *peer : peers) CheckClean(*peer);

    const std::vector<std::string> selected = OrderLines(host, "selected");
    const std::vector<std::string> ordered = OrderLines(host, "ordered");
    if (selected.empty() || ordered.empty()) Fail("the host's clicks selected nothing or ordered nothing");
    const std::vector<std::string> hostFighter = OrderLines(host, "fighter");
    const std::vector<std::string> joinerFighter = OrderLines(joiner, "fighter");
    if (hostFighter.size() != 1) Fail("the host's world launched no fighter for the order");
    if (joinerFighter != hostFighter) {
        Fail("the joiner's world carried out the order as '" + (joinerFighter.empty() ? "" : joinerFighter[0]) +
             "', the host's as '" + hostFighter[0] + "'");
    }
    int orderedAt = -1, launchedAt = -1;
    sscanf(ordered[0].c_str(), "ordered %d", &orderedAt);
    sscanf(hostFighter[0].c_str(), "fighter %d", &launchedAt);
    if (launchedAt <= orderedAt) Fail("the fighter flew before the order: " + ordered[0] + ", " + hostFighter[0]);
    printf("e2e: %s, %s, %s on both peers; %zu updates agree; %s\n", selected[0].c_str(), ordered[0].c_str(),
           hostFighter[0].c_str(), reference.lines.size(), reference.end.c_str());
    return 0;
}

} // namespace

int main(int argc, char **argv)
{
    Settings settings;
    for (int i = 1; i < argc; ++i) {
        const std::string name = argv[i];
        const char *value = i + 1 < argc ? argv[i + 1] : nullptr;
        if (name == "--faults") {
            settings.faults = true;
            continue;
        }
        if (name == "--orders") {
            settings.orders = true;
            continue;
        }
        if (name == "--window") {
            settings.window = true;
            continue;
        }
        if (!value) {
            fprintf(stderr, "usage: korvex_e2e_driver --peer PROGRAM --work FOLDER [--faults --seeds FOLDER | --orders [--window]]"
                            " [--minutes M] [--tick SECONDS]\n");
            return 2;
        }
        ++i;
        if (name == "--peer") settings.peer = value;
        else if (name == "--work") settings.work = value;
        else if (name == "--seeds") settings.seeds = value;
        else if (name == "--minutes") settings.minutes = value;
        else if (name == "--tick") settings.tick = value;
    }
    if (settings.peer.empty() || settings.work.empty()) return 2;
    // The peers run in folders of their own.
    settings.peer = fs::absolute(settings.peer).string();
    settings.work = fs::absolute(settings.work).string();
    if (!settings.seeds.empty()) settings.seeds = fs::absolute(settings.seeds).string();
    // Its own process group, so that a failure ends every peer with it.
    setpgid(0, 0);
    SetFailureReport({ "e2e", 0, true });
    signal(SIGPIPE, SIG_IGN);
    signal(SIGTERM, SIG_IGN);
    fs::create_directories(settings.work);
    if (settings.orders) return OrderGame(settings);
    return settings.faults ? FaultGame(settings) : PlainGame(settings);
}
