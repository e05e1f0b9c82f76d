// Drives two lobby mode peers (korvex_peer --lobby) from outside, as any
// tool may: it speaks the protocol itself through clients of its own on
// 127.0.0.1.
//
// The flood (default): a host and a joiner peer; one client of the driver
// sends chat lines as long as a datagram carries, as fast as it can, for
// --seconds,
// while another asks for a team and then gives an order (a game speed for
// its team) every second. Each order must come back in an update within
// --limit seconds, and afterwards both peers must agree on the sync value
// and the world digest of every update both applied.
//
// --lines N: instead of the flood, N chat lines as fast as they go; the
// resident memory of both peers before and after is printed (a figure for
// the record, not a check). --junk SECONDS --rate R: random datagrams to the
// server port at R a second; the size of the host's debug log and its old
// file are printed afterwards.

#include <arpa/inet.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <random>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "driver_peers.h"
#include "driver_process.h"
#include "misc/app_version.h"
#include "network/letters.h"
#include "zorbin/directory.h"

namespace fs = std::filesystem;

namespace {

const char *const PASSWORD = "lobby-pass";

// A lobby mode peer also writes each update's world digest, and its debug
// log's older file is measured under the junk.
struct LobbyPeer : Peer
{
    std::string Digests() const { return home + "/digests.txt"; }
    std::string OldLog() const { return DataFolder() + "/debug.old.txt"; }
};

// A UDP port nobody uses at the moment.
int FreePort()
{
    const int s = socket(AF_INET, SOCK_DGRAM, 0);
    struct sockaddr_in address;
    memset(&address, 0, sizeof(address));
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (bind(s, (struct sockaddr *)&address, sizeof(address)) != 0) Fail("bind");
    socklen_t length = sizeof(address);
    getsockname(s, (struct sockaddr *)&address, &length);
    close(s);
    return ntohs(address.sin_port);
}

void Launch(LobbyPeer &peer, const std::string &binary, const std::vector<std::string> &extra)
{
    fs::remove_all(peer.home);
    fs::create_directories(peer.home);
    std::vector<std::string> args = { binary, "--lobby", "--password", PASSWORD, "--out", peer.Out(),
                                      "--digests", peer.Digests(), "--timeout", "600" };
    args.insert(args.end(), extra.begin(), extra.end());
    peer.pid = StartPeer(args, peer.home);
    if (peer.pid < 0) Fail("fork");
    ShowOnFailure(&peer);
}

void WaitForReady(Peer &peer, double timeout)
{
    const double start = Now();
    while (ReadFile(peer.Out()).rfind("# ready\n", 0) != 0) {
        CheckAlive(peer);
        if (Now() - start > timeout) Fail(peer.name + " was not ready in time");
        usleep(20000);
    }
}

long ResidentKilobytes(pid_t pid)
{
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.rfind("VmRSS:", 0) == 0) return atol(line.c_str() + 6);
    }
    return -1;
}

// One client of the driver's own: its socket, its client id and what the
// server sent it.
class RawClient
{
public:
    explicit RawClient(int serverPort)
    {
        m_socket = socket(AF_INET, SOCK_DGRAM, 0);
        struct sockaddr_in local;
        memset(&local, 0, sizeof(local));
        local.sin_family = AF_INET;
        local.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        if (m_socket < 0 || bind(m_socket, (struct sockaddr *)&local, sizeof(local)) != 0) Fail("client socket");
        fcntl(m_socket, F_SETFL, O_NONBLOCK);
        memset(&m_server, 0, sizeof(m_server));
        m_server.sin_family = AF_INET;
        m_server.sin_port = htons((uint16_t)serverPort);
        m_server.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    }
    ~RawClient() { close(m_socket); }

    void Send(Directory &letter)
    {
        letter.SetName(NET_KORVEX_MESSAGE);
        letter.CreateData(NET_KORVEX_LASTSEQID, m_acknowledged);
        int length = 0;
        char *bytes = letter.WriteToBuffer(&length);
        sendto(m_socket, bytes, (size_t)length, 0, (struct sockaddr *)&m_server, sizeof(m_server));
        delete[] bytes;
    }

    void SendCommand(const char *code, const std::function<void(Directory &)> &fill)
    {
        Directory letter;
        letter.CreateData(NET_KORVEX_COMMAND, code);
        fill(letter);
        Send(letter);
    }

    // Reads what arrived; every command of an update goes to onCommand.
    void Receive(const std::function<void(const Directory &)> &onCommand)
    {
        char buffer[10240];
        for (;;) {
            const ssize_t got = recv(m_socket, buffer, sizeof(buffer), 0);
            if (got <= 0) return;
            Directory letter;
            if (!letter.ParseBuffer(buffer, (int)got, nullptr)) continue;
            File(letter, onCommand);
            if (const Directory *older = letter.GetDirectory(NET_KORVEX_PREVUPDATE)) File(*older, onCommand);
        }
    }

    bool Join(double timeout)
    {
        const double start = Now();
        double sent = 0.0;
        while (m_clientId < 0) {
            if (Now() - start > timeout) return false;
            if (Now() - sent > 1.0) {
                sent = Now();
                SendCommand(NET_KORVEX_CLIENT_JOIN, [](Directory &letter) {
                    letter.CreateData("di", APP_VERSION);
                    letter.CreateData("sp", APP_PLATFORM);
                    letter.CreateData("dt", PASSWORD);
                });
            }
            Receive([](const Directory &) {});
            usleep(5000);
        }
        return true;
    }

    int Acknowledged() const { return m_acknowledged; }

    int m_clientId = -1;
    int m_teamId = -1;
    bool m_spectator = false;

private:
    void File(const Directory &letter, const std::function<void(const Directory &)> &onCommand)
    {
        const char *command = LetterCommand(&letter);
        if (!command) return;
        int id = -1;
        LetterInt(&letter, NET_KORVEX_SEQID, &id);
        if (strcmp(command, NET_KORVEX_CLIENT_ID) == 0) {
            LetterInt(&letter, NET_KORVEX_SENDERID, &m_clientId);
            return;
        }
        if (id < 0 || m_seen.count(id)) return;
        int run = 1;
        if (CountSubLetters(&letter) == 0 && LetterInt(&letter, NET_KORVEX_NUMEMPTYUPDATES, &run) && run > 1) {
            for (int i = 0; i < run; ++i) m_seen.insert(id + i);
        } else {
            m_seen.insert(id);
        }
        while (m_seen.count(m_acknowledged + 1)) ++m_acknowledged;
        int subject = -1;
        if (strcmp(command, NET_KORVEX_SPECTATOR_ASSIGN) == 0 && LetterInt(&letter, NET_KORVEX_SENDERID, &subject) &&
            subject == m_clientId) {
            m_spectator = true;
        }
        if (strcmp(command, NET_KORVEX_TEAM_ASSIGN) == 0 && LetterInt(&letter, NET_KORVEX_SENDERID, &subject) &&
            subject == m_clientId) {
            LetterInt(&letter, "db", &m_teamId);
        }
        if (strcmp(command, NET_KORVEX_UPDATE) != 0) return;
        for (int i = 0; i < letter.m_subDirectories.Size(); ++i) {
            if (letter.m_subDirectories.ValidIndex(i)) onCommand(*letter.m_subDirectories.GetData(i));
        }
    }

    int m_socket = -1;
    struct sockaddr_in m_server;
    int m_acknowledged = -1;
    std::set<int> m_seen;
};

// Chat lines as long as a datagram carries (the server cuts them to the
// chat field), as fast as the socket takes them, until told to stop or
// limit lines went. Like a client that resends, it keeps its line ids
// within the server's window of ids above the oldest line that has not come
// back, so that the server takes every line it has room for. Returns how
// many went.
long Flood(RawClient &client, const std::atomic<bool> &stop, long limit)
{
    const std::string text(8000, 'w');
    const int window = 240;
    std::set<int> back;
    int oldest = 0;   // the oldest line not back yet
    int next = 0;
    long sent = 0;
    while (!stop && sent < limit) {
        const int id = next;
        next = next + 1 < oldest + window ? next + 1 : oldest;
        client.SendCommand(NET_KORVEX_CHAT, [&](Directory &letter) {
            // A spectator's line on the public channel: every world shows it.
            letter.CreateData("db", (char)client.m_clientId);
            letter.CreateData("dq", (char)100);
            letter.CreateData("dr", text.c_str());
            letter.CreateData("dv", id);
            letter.CreateData("du", 1);
        });
        ++sent;
        if (sent % 64 == 0) {
            client.Receive([&](const Directory &command) {
                int sender = -1, line = -1;
                if (IsCommand(&command, NET_KORVEX_CHAT) && LetterInt(&command, NET_KORVEX_SENDERID, &sender) &&
                    sender == client.m_clientId && LetterInt(&command, "dv", &line)) {
                    back.insert(line);
                }
            });
            while (back.count(oldest)) back.erase(oldest++);
            if (next < oldest) next = oldest;
        }
    }
    return sent;
}

std::map<int, std::string> ReadLines(const std::string &path, bool skipReady)
{
    std::map<int, std::string> lines;
    std::istringstream text(ReadFile(path));
    std::string line;
    while (std::getline(text, line)) {
        if (skipReady && line == "# ready") continue;
        std::istringstream fields(line);
        int id = -1;
        std::string value;
        if (!(fields >> id >> value)) Fail(path + ": bad line '" + line + "'");
        if (lines.count(id)) Fail(path + ": update " + std::to_string(id) + " applied twice");
        lines[id] = value;
    }
    return lines;
}

void Stop(Peer &peer)
{
    kill(peer.pid, SIGTERM);
    int status = 0;
    const double start = Now();
    while (waitpid(peer.pid, &status, WNOHANG) != peer.pid) {
        if (Now() - start > 30.0) Fail(peer.name + " did not end on SIGTERM");
        usleep(20000);
    }
    peer.pid = -1;
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) Fail(peer.name + " ended with status " + std::to_string(status));
}

}  // namespace

int main(int argc, char **argv)
{
    SetFailureReport({ "lobby", 0, false });
    std::string binary, work;
    double seconds = 10.0, limit = 3.0, junkSeconds = 0.0;
    long lines = 0, rate = 5000;
    for (int i = 1; i + 1 < argc; i += 2) {
        const std::string name = argv[i], value = argv[i + 1];
        if (name == "--peer") binary = value;
        else if (name == "--work") work = value;
        else if (name == "--seconds") seconds = atof(value.c_str());
        else if (name == "--limit") limit = atof(value.c_str());
        else if (name == "--lines") lines = atol(value.c_str());
        else if (name == "--junk") junkSeconds = atof(value.c_str());
        else if (name == "--rate") rate = atol(value.c_str());
        else {
            fprintf(stderr, "usage: korvex_lobby_driver --peer PATH --work DIR [--seconds S] [--limit S]\n"
                            "                           [--lines N] [--junk SECONDS --rate R]\n");
            return 2;
        }
    }
    if (binary.empty() || work.empty()) return 2;
    binary = fs::absolute(binary).string();
    work = fs::absolute(work).string();
    signal(SIGPIPE, SIG_IGN);

    const int serverPort = FreePort(), hostClientPort = FreePort(), joinerClientPort = FreePort();
    LobbyPeer host, joiner;
    host.name = "host";
    host.home = work + "/host";
    joiner.name = "joiner";
    joiner.home = work + "/joiner";
    Launch(host, binary, { "--host", "0", "--port", std::to_string(serverPort), "--client-port",
                           std::to_string(hostClientPort) });
    WaitForReady(host, 120.0);
    Launch(joiner, binary, { "--join", std::to_string(serverPort), "--client-port", std::to_string(joinerClientPort) });
    WaitForReady(joiner, 120.0);
    fprintf(stderr, "lobby: both peers ready, server on port %d\n", serverPort);

    if (junkSeconds > 0.0) {
        const int s = socket(AF_INET, SOCK_DGRAM, 0);
        struct sockaddr_in server;
        memset(&server, 0, sizeof(server));
        server.sin_family = AF_INET;
        server.sin_port = htons((uint16_t)serverPort);
        server.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        std::mt19937 random(44);
        std::vector<char> bytes(1400);
        const double start = Now();
        long sent = 0;
        while (Now() - start < junkSeconds) {
            const long due = (long)((Now() - start) * (double)rate);
            for (; sent < due; ++sent) {
                const size_t length = 1 + random() % bytes.size();
                for (size_t i = 0; i < length; ++i) bytes[i] = (char)random();
                sendto(s, bytes.data(), length, 0, (struct sockaddr *)&server, sizeof(server));
            }
            usleep(1000);
        }
        close(s);
        struct stat log, old;
        const long logSize = stat(host.Log().c_str(), &log) == 0 ? (long)log.st_size : -1;
        const long oldSize = stat(host.OldLog().c_str(), &old) == 0 ? (long)old.st_size : 0;
        printf("junk: %ld datagrams in %.0f s; host debug log %ld bytes, old log %ld bytes\n", sent, junkSeconds,
               logSize, oldSize);
        Stop(joiner);
        Stop(host);
        return 0;
    }

    RawClient flooder(serverPort), orderer(serverPort);
    if (!flooder.Join(30.0)) Fail("the flooding client was not admitted");
    if (!orderer.Join(30.0)) Fail("the ordering client was not admitted");
    // The flooding client watches, and speaks as a spectator.
    const double watchStart = Now();
    double watchSent = 0.0;
    while (!flooder.m_spectator) {
        if (Now() - watchStart > 30.0) Fail("the flooding client could not watch");
        if (Now() - watchSent > 1.0) {
            watchSent = Now();
            flooder.SendCommand(NET_KORVEX_REQUEST_SPECTATE, [](Directory &) {});
        }
        flooder.Receive([](const Directory &) {});
        usleep(5000);
    }

    if (lines > 0) {
        usleep(2000000);
        const long hostBefore = ResidentKilobytes(host.pid), joinerBefore = ResidentKilobytes(joiner.pid);
        std::atomic<bool> stop(false);
        const double start = Now();
        const long sent = Flood(flooder, stop, lines);
        const double took = Now() - start;
        // The queue the flood left drains at the server's pace.
        usleep(20000000);
        printf("lines: %ld chat lines in %.1f s; resident memory host %ld -> %ld kB, "
               "joiner %ld -> %ld kB\n", sent, took, hostBefore,
               ResidentKilobytes(host.pid), joinerBefore, ResidentKilobytes(joiner.pid));
        Stop(joiner);
        Stop(host);
        return 0;
    }

    // The ordering client asks for a team first.
    const double teamStart = Now();
    double teamSent = 0.0;
    while (orderer.m_teamId < 0) {
        if (Now() - teamStart > 30.0) Fail("the ordering client got no team");
        if (Now() - teamSent > 1.0) {
            teamSent = Now();
            orderer.SendCommand(NET_KORVEX_REQUEST_TEAM, [](Directory &letter) { letter.CreateData("dg", 1); });
        }
        orderer.Receive([](const Directory &) {});
        usleep(5000);
    }

    std::atomic<bool> stop(false);
    long flooded = 0;
    std::thread flood([&] { flooded = Flood(flooder, stop, 1L << 40); });

    // An order a second while the flood lasts, each sent again every half
    // second until it comes back, as the program's client does.
    struct Order
    {
        int id;
        int speed;
        double first, last, back;
    };
    std::vector<Order> orders;
    const int speeds[] = { 1, 5, 10, 20 };
    const double floodStart = Now();
    double worst = 0.0;
    while (Now() - floodStart < seconds || (!orders.empty() && orders.back().back < 0.0)) {
        const double now = Now();
        if (now - floodStart < seconds && (orders.empty() || now - orders.back().first >= 1.0)) {
            const int id = (int)orders.size();
            orders.push_back({ id, speeds[id % 4], now, 0.0, -1.0 });
        }
        for (Order &order : orders) {
            if (order.back >= 0.0 || now - order.last < 0.5) continue;
            order.last = now;
            orderer.SendCommand(NET_KORVEX_GAME_SPEED, [&](Directory &letter) {
                letter.CreateData("db", (char)orderer.m_teamId);
                letter.CreateData("do", (char)order.speed);
                letter.CreateData(NET_KORVEX_COMMANDID, order.id);
            });
        }
        orderer.Receive([&](const Directory &command) {
            int sender = -1, commandId = -1;
            if (!IsCommand(&command, NET_KORVEX_GAME_SPEED) || !LetterInt(&command, NET_KORVEX_SENDERID, &sender) ||
                sender != orderer.m_clientId || !LetterInt(&command, NET_KORVEX_COMMANDID, &commandId) ||
                commandId < 0 || commandId >= (int)orders.size() || orders[(size_t)commandId].back >= 0.0) {
                return;
            }
            Order &order = orders[(size_t)commandId];
            order.back = Now();
            if (order.back - order.first > worst) worst = order.back - order.first;
        });
        for (const Order &order : orders) {
            if (order.back < 0.0 && Now() - order.first > limit) {
                stop = true;
                flood.join();
                Fail("order " + std::to_string(order.id) + " did not come back within " + std::to_string(limit) +
                     " s during the flood");
            }
        }
        CheckAlive(host);
        CheckAlive(joiner);
        usleep(2000);
    }
    stop = true;
    flood.join();
    fprintf(stderr, "lobby: %ld chat lines sent in %.0f s; %zu orders, the slowest back in %.2f s:", flooded,
            seconds, orders.size(), worst);
    for (const Order &order : orders) fprintf(stderr, " %.2f", order.back - order.first);
    fprintf(stderr, "\n");
    if (orders.size() < (size_t)(seconds / 2)) Fail("too few orders were given");

    // Both peers apply everything up to the last order's update and agree.
    const int target = orderer.Acknowledged();
    const double settle = Now();
    for (;;) {
        const std::map<int, std::string> a = ReadLines(host.Digests(), false), b = ReadLines(joiner.Digests(), false);
        if (!a.empty() && !b.empty() && a.rbegin()->first >= target && b.rbegin()->first >= target) break;
        if (Now() - settle > 120.0) Fail("the peers did not reach the same update");
        CheckAlive(host);
        CheckAlive(joiner);
        usleep(50000);
    }
    Stop(joiner);
    Stop(host);

    const std::map<int, std::string> hostSync = ReadLines(host.Out(), true), joinerSync = ReadLines(joiner.Out(), true);
    const std::map<int, std::string> hostDigest = ReadLines(host.Digests(), false),
                                     joinerDigest = ReadLines(joiner.Digests(), false);
    int compared = 0;
    for (const auto &entry : joinerDigest) {
        auto other = hostDigest.find(entry.first);
        if (other == hostDigest.end()) continue;
        if (other->second != entry.second) Fail("the digests differ at update " + std::to_string(entry.first));
        auto hostValue = hostSync.find(entry.first), joinerValue = joinerSync.find(entry.first);
        if (hostValue == hostSync.end() || joinerValue == joinerSync.end() || hostValue->second != joinerValue->second) {
            Fail("the sync values differ at update " + std::to_string(entry.first));
        }
        ++compared;
    }
    for (const Peer *peer : { &host, &joiner }) {
        if (ReadFile(peer->Log()).find("SYNCERROR") != std::string::npos) Fail(peer->name + " logged a sync error");
    }
    if (compared < 20) Fail("too few updates to compare: " + std::to_string(compared));
    fprintf(stderr, "lobby: %d updates agree on both peers\n", compared);
    return 0;
}
