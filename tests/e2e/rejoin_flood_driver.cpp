// A player whose line drops comes back to its running game while its
// neighbours and a stranger do their worst at the server's join limits.
//
// A host peer (one computer team, a password) and a spectating peer run
// the game; the driver's own client on 127.0.0.1 plays the third team. Once
// the game runs the player gives a burst of orders, more than one tick's
// share, and falls silent until the host's server counts it gone. Then
// another client of 127.0.0.1 sends ten wrong passwords from fresh ports,
// and a client of 127.0.0.2 sends join requests into the full game at
// --rate a second from fresh ports while the player asks to come back from
// the same port, with its token. It must be back in its team, on both
// peers, within --limit seconds; every order it saw come back before the
// drop must be in the history exactly once; both peers apply every update
// once and in order and agree on every update's sync value and world
// digest, and neither logs a sync error.

#include <arpa/inet.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <map>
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

const char *const PASSWORD = "rejoin-pass";

// The peers launched so far, each to be alive while the driver waits.
std::vector<Peer *> s_peers;

int CountOf(const std::string &text, const std::string &what)
{
    int count = 0;
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++count;
    return count;
}

sockaddr_in Loopback(const char *ip, int port)
{
    sockaddr_in address;
    memset(&address, 0, sizeof(address));
    address.sin_family = AF_INET;
    address.sin_port = htons((uint16_t)port);
    inet_pton(AF_INET, ip, &address.sin_addr);
    return address;
}

std::string Bytes(Directory &letter)
{
    letter.SetName(NET_KORVEX_MESSAGE);
    int length = 0;
    char *bytes = letter.WriteToBuffer(&length);
    std::string kept(bytes, (size_t)length);
    delete[] bytes;
    return kept;
}

std::string JoinRequest(const char *password, const char *token)
{
    Directory letter;
    letter.CreateData(NET_KORVEX_COMMAND, NET_KORVEX_CLIENT_JOIN);
    letter.CreateData("di", APP_VERSION);
    letter.CreateData("sp", APP_PLATFORM);
    letter.CreateData("dt", password);
    if (token && token[0]) letter.CreateData(NET_KORVEX_REJOINTOKEN, token);
    return Bytes(letter);
}

// One join request from a fresh port of that address.
void SendFromFreshPort(const char *ip, int serverPort, const std::string &bytes)
{
    const int s = socket(AF_INET, SOCK_DGRAM, 0);
    if (s < 0) return;
    sockaddr_in local = Loopback(ip, 0);
    if (bind(s, (sockaddr *)&local, sizeof(local)) == 0) {
        sockaddr_in server = Loopback("127.0.0.1", serverPort);
        sendto(s, bytes.data(), bytes.size(), 0, (sockaddr *)&server, sizeof(server));
    }
    close(s);
}

// The player: the driver's own client on one port of 127.0.0.1, which
// remembers every sequenced letter once and the orders of its own in each.
class Player
{
public:
    explicit Player(int serverPort)
    {
        m_socket = socket(AF_INET, SOCK_DGRAM, 0);
        sockaddr_in local = Loopback("127.0.0.1", 0);
        if (m_socket < 0 || bind(m_socket, (sockaddr *)&local, sizeof(local)) != 0) Fail("player socket");
        fcntl(m_socket, F_SETFL, O_NONBLOCK);
        socklen_t length = sizeof(local);
        getsockname(m_socket, (sockaddr *)&local, &length);
        m_port = ntohs(local.sin_port);
        m_server = Loopback("127.0.0.1", serverPort);
    }
    ~Player() { close(m_socket); }

    void Send(Directory &letter)
    {
        letter.CreateData(NET_KORVEX_LASTSEQID, m_acknowledged);
        const std::string bytes = Bytes(letter);
        sendto(m_socket, bytes.data(), bytes.size(), 0, (sockaddr *)&m_server, sizeof(m_server));
        m_lastSent = Now();
        m_ackSent = m_acknowledged;
    }

    void Join()
    {
        Directory letter;
        letter.CreateData(NET_KORVEX_COMMAND, NET_KORVEX_CLIENT_JOIN);
        letter.CreateData("di", APP_VERSION);
        letter.CreateData("sp", APP_PLATFORM);
        letter.CreateData("dt", PASSWORD);
        if (!m_token.empty()) letter.CreateData(NET_KORVEX_REJOINTOKEN, m_token.c_str());
        Send(letter);
    }

    void Command(const char *code, int commandId, const std::function<void(Directory &)> &fill)
    {
        Directory letter;
        letter.CreateData(NET_KORVEX_COMMAND, code);
        if (commandId >= 0) letter.CreateData(NET_KORVEX_COMMANDID, commandId);
        fill(letter);
        Send(letter);
    }

    // A letter the server takes as a sign of life and otherwise ignores
    // (a second human team is refused; in a game nobody gets one): it
    // carries the acknowledgement, often enough to keep the history
    // coming at the pace of a catching-up client.
    void KeepAlive()
    {
        if (Now() - m_lastSent < 0.25 && m_acknowledged - m_ackSent < 10) return;
        Command(NET_KORVEX_REQUEST_TEAM, -1, [](Directory &letter) { letter.CreateData("dg", 1); });
    }

    void Receive()
    {
        char buffer[10240];
        for (;;) {
            const ssize_t got = recv(m_socket, buffer, sizeof(buffer), 0);
            if (got <= 0) return;
            Directory letter;
            if (!letter.ParseBuffer(buffer, (int)got, nullptr)) continue;
            File(letter);
            if (const Directory *older = letter.GetDirectory(NET_KORVEX_PREVUPDATE)) File(*older);
        }
    }

    // How often each order of this client's (by its command id) is in the
    // updates received.
    std::map<int, int> OrdersInHistory(const char *code) const
    {
        std::map<int, int> counts;
        for (const auto &update : m_orders) {
            for (const auto &order : update.second) {
                if (order.first == code) ++counts[order.second];
            }
        }
        return counts;
    }

    bool HasOrder(const char *code, int commandId) const
    {
        const std::map<int, int> counts = OrdersInHistory(code);
        return counts.count(commandId) > 0;
    }

    int m_port = 0;
    int m_clientId = -1;
    int m_idsGiven = 0;   // "sd" letters naming this client
    int m_teamId = -1;
    bool m_ready = false;
    int m_acknowledged = -1;
    int m_serverHead = -1;
    std::string m_token;

private:
    void File(const Directory &letter)
    {
        const char *command = LetterCommand(&letter);
        if (!command) return;
        int id = -1, head = -1;
        LetterInt(&letter, NET_KORVEX_SEQID, &id);
        if (LetterInt(&letter, NET_KORVEX_LASTSEQID, &head) && head - 1 > m_serverHead) m_serverHead = head - 1;
        if (strcmp(command, NET_KORVEX_CLIENT_ID) == 0) {
            int given = -1;
            const char *token = nullptr;
            if (LetterInt(&letter, NET_KORVEX_SENDERID, &given)) {
                if (m_clientId < 0) m_clientId = given;
                if (given == m_clientId) ++m_idsGiven;
            }
            if (LetterString(&letter, NET_KORVEX_REJOINTOKEN, &token)) m_token = token;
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
        if (strcmp(command, NET_KORVEX_TEAM_ASSIGN) == 0 && LetterInt(&letter, NET_KORVEX_SENDERID, &subject) &&
            subject == m_clientId) {
            LetterInt(&letter, "db", &m_teamId);
        }
        // The lobby's ready flag, as every world keeps it: a leaving player
        // or an option change clears every team's, a territory or
        // alliance request its own team's.
        if (strcmp(command, NET_KORVEX_CLIENT_GOODBYE) == 0) m_ready = false;
        if (strcmp(command, NET_KORVEX_UPDATE) != 0) return;
        for (int i = 0; i < letter.m_subDirectories.Size(); ++i) {
            if (!letter.m_subDirectories.ValidIndex(i)) continue;
            const Directory *order = letter.m_subDirectories.GetData(i);
            int sender = -1, commandId = -1;
            const char *code = LetterCommand(order);
            const int teamId = order->HasData("db", DIRECTORY_TYPE_CHAR) ? (unsigned char)order->GetDataChar("db") : -1;
            if (code && strcmp(code, NET_KORVEX_TOGGLE_READY) == 0 && teamId == m_teamId) m_ready = !m_ready;
            if (code && strcmp(code, NET_KORVEX_OPTION_CHANGE) == 0) m_ready = false;
            if (code && (strcmp(code, NET_KORVEX_REQUEST_TERRITORY) == 0 || strcmp(code, NET_KORVEX_REQUEST_ALLIANCE) == 0) &&
                teamId == m_teamId) {
                m_ready = false;
            }
            if (code && LetterInt(order, NET_KORVEX_SENDERID, &sender) && sender == m_clientId &&
                LetterInt(order, NET_KORVEX_COMMANDID, &commandId)) {
                m_orders[id].push_back({ code, commandId });
            }
        }
    }

    int m_socket = -1;
    sockaddr_in m_server;
    double m_lastSent = 0.0;
    int m_ackSent = -1;
    std::set<int> m_seen;
    std::map<int, std::vector<std::pair<std::string, int>>> m_orders;
};

int LastUpdate(const Peer &peer)
{
    return ReadRun(peer.name, peer.Out()).last;
}

// Runs step until done() holds, failing after timeout seconds.
void Until(const std::string &what, double timeout, const std::function<bool()> &done,
           const std::function<void()> &step)
{
    const double start = Now();
    while (!done()) {
        if (Now() - start > timeout) Fail(what);
        for (Peer *peer : s_peers) CheckAlive(*peer);
        if (step) step();
        usleep(2000);
    }
}

}  // namespace

int main(int argc, char **argv)
{
    SetFailureReport({ "rejoin", 0, false });
    std::string binary, work, tick = "0.01";
    double limit = 10.0, rate = 300.0;
    for (int i = 1; i + 1 < argc; i += 2) {
        const std::string name = argv[i], value = argv[i + 1];
        if (name == "--peer") binary = value;
        else if (name == "--work") work = value;
        else if (name == "--tick") tick = value;
        else if (name == "--limit") limit = atof(value.c_str());
        else if (name == "--rate") rate = atof(value.c_str());
        else {
            fprintf(stderr, "usage: korvex_rejoin_flood_driver --peer PATH --work DIR [--tick S] [--limit S] [--rate R]\n");
            return 2;
        }
    }
    if (binary.empty() || work.empty()) return 2;
    binary = fs::absolute(binary).string();
    work = fs::absolute(work).string();
    signal(SIGPIPE, SIG_IGN);

    // The game outlasts the test by far; the driver ends the peers.
    const std::vector<std::string> common = { "--minutes", "60", "--tick", tick, "--timeout", "600", "--password",
                                              PASSWORD };
    Peer host, watcher;
    host.name = "host";
    host.home = work + "/host";
    watcher.name = "watcher";
    watcher.home = work + "/watcher";
    auto launch = [&](Peer &peer, std::vector<std::string> args) {
        fs::remove_all(peer.home);
        fs::create_directories(peer.home);
        args.insert(args.begin(), binary);
        args.insert(args.end(), { "--out", peer.Out(), "--port-file", peer.Ports() });
        args.insert(args.end(), common.begin(), common.end());
        peer.pid = StartPeer(args, peer.home);
        if (peer.pid < 0) Fail("fork");
        s_peers.push_back(&peer);
        ShowOnFailure(&peer);
    };
    launch(host, { "--host", "1", "--joiners", "2", "--seed", "30", "--fast-server-clock" });
    int serverPort = 0;
    Until("the host wrote no ports", 240.0, [&] {
        std::istringstream in(ReadFile(host.Ports()));
        return (bool)(in >> serverPort) && serverPort > 0;
    }, nullptr);
    launch(watcher, { "--join", std::to_string(serverPort), "--seed", "90" });

    // The player joins, takes a team, picks its territory, sets the pace
    // and readies, each order sent again until it comes back.
    Player player(serverPort);
    double joinSent = 0.0;
    Until("the player was not admitted", 240.0, [&] { return player.m_clientId >= 0; }, [&] {
        if (Now() - joinSent > 1.0) {
            joinSent = Now();
            player.Join();
        }
        player.Receive();
    });
    const std::string token = player.m_token;
    if (token.empty()) Fail("the player got no token");
    double teamSent = 0.0;
    Until("the player got no team", 240.0, [&] { return player.m_teamId >= 0; }, [&] {
        if (Now() - teamSent > 1.0) {
            teamSent = Now();
            player.Command(NET_KORVEX_REQUEST_TEAM, -1, [](Directory &letter) { letter.CreateData("dg", 1); });
        }
        player.Receive();
    });
    struct LobbyOrder
    {
        const char *code;
        std::function<void(Directory &)> fill;
    };
    const int team = player.m_teamId;
    const LobbyOrder lobbyOrders[] = {
        { NET_KORVEX_REQUEST_TERRITORY,
          [team](Directory &letter) {
              letter.CreateData("db", (char)team);
              letter.CreateData("df", (char)team);
              letter.CreateData("do", 1);
          } },
        { NET_KORVEX_GAME_SPEED,
          [team](Directory &letter) {
              letter.CreateData("db", (char)team);
              letter.CreateData("do", (char)20);
          } },
    };
    int commandId = 0;
    for (const LobbyOrder &order : lobbyOrders) {
        double sent = 0.0;
        Until(std::string("the player's '") + order.code + "' did not come back", 120.0,
              [&] { return player.HasOrder(order.code, commandId); }, [&] {
                  if (Now() - sent > 1.0) {
                      sent = Now();
                      player.Command(order.code, commandId, order.fill);
                  }
                  player.Receive();
              });
        ++commandId;
    }
    // Ready, and ready again whenever the lobby clears the flag (the host
    // sets its options and adds its computer team meanwhile); the game
    // runs when the host writes digests.
    int readyId = -1;
    double readySent = 0.0;
    Until("the game did not run", 240.0, [&] {
        std::istringstream in(ReadFile(host.Out()));
        std::string line;
        int games = 0;
        while (std::getline(in, line)) games += std::count(line.begin(), line.end(), ' ') >= 2 ? 1 : 0;
        return games >= 50;
    }, [&] {
        player.Receive();
        const bool waiting = readyId >= 0 && !player.HasOrder(NET_KORVEX_TOGGLE_READY, readyId);
        if ((waiting && Now() - readySent > 1.0) || (!waiting && !player.m_ready)) {
            if (!waiting) readyId = commandId++;
            readySent = Now();
            player.Command(NET_KORVEX_TOGGLE_READY, readyId, [team](Directory &letter) {
                letter.CreateData("db", (char)team);
                letter.CreateData("dw", (char)120);
            });
        }
        player.KeepAlive();
    });

    // A burst of orders, more than a tick's share; silent once the first is
    // back.
    const int firstOrder = commandId;
    const int orders = 24;
    for (int i = 0; i < orders; ++i) {
        player.Command(NET_KORVEX_GAME_SPEED, commandId++, [&](Directory &letter) {
            letter.CreateData("db", (char)team);
            letter.CreateData("do", (char)(i % 2 == 0 || i == orders - 1 ? 20 : 10));
        });
    }
    Until("no order of the burst came back", 60.0, [&] { return player.HasOrder(NET_KORVEX_GAME_SPEED, firstOrder); },
          [&] { player.Receive(); });
    std::set<int> seenBack;
    for (const auto &entry : player.OrdersInHistory(NET_KORVEX_GAME_SPEED)) {
        if (entry.first >= firstOrder) seenBack.insert(entry.first);
    }

    // Silence. Another program of the household types ten wrong passwords,
    // a tick or two apart: the server answers only its share of a tick's
    // join requests, and leaves the rest for a retry that typos never make.
    // The household's address is kept out before the player asks again.
    const useconds_t typoPause = (useconds_t)(2.0 * atof(tick.c_str()) * 1e6);
    for (int i = 0; i < 10; ++i) {
        SendFromFreshPort("127.0.0.1", serverPort, JoinRequest("typo", nullptr));
        usleep(typoPause);
        player.Receive();
    }
    Until("the server did not keep the household's address out", 60.0,
          [&] { return ReadFile(host.Log()).find("Join requests from 127.0.0.1 are refused") != std::string::npos; },
          [&] { player.Receive(); });
    // And a stranger floods the game with join requests, until the player is
    // back and has caught up; the spectators' places are soon taken.
    std::atomic<bool> stopFlood(false);
    std::atomic<long> flooded(0);
    std::thread flood([&] {
        const std::string request = JoinRequest(PASSWORD, nullptr);
        const double start = Now();
        while (!stopFlood) {
            const long due = (long)((Now() - start) * rate);
            for (; flooded < due; ++flooded) SendFromFreshPort("127.0.0.2", serverPort, request);
            usleep(1000);
        }
    });
    const std::string dropped = "SERVER: Client at 127.0.0.1:" + std::to_string(player.m_port) + " disconnected (client dropped)";
    Until("the server did not count the silent player gone", 120.0,
          [&] { return ReadFile(host.Log()).find(dropped) != std::string::npos; }, [&] { player.Receive(); });

    const int hostRejoinsBefore = CountOf(ReadFile(host.Log()), " rejoined\n");
    const int watcherRejoinsBefore = CountOf(ReadFile(watcher.Log()), " rejoined\n");
    const int idsBefore = player.m_idsGiven;
    const double asked = Now();
    joinSent = 0.0;
    const std::string back = "Client " + std::to_string(player.m_clientId) + " has rejoined the game";
    Until("the player was not back within " + std::to_string(limit) + " s",
          limit, [&] {
              return player.m_idsGiven > idsBefore && CountOf(ReadFile(host.Log()), " rejoined\n") > hostRejoinsBefore &&
                     CountOf(ReadFile(watcher.Log()), " rejoined\n") > watcherRejoinsBefore;
          }, [&] {
              if (Now() - joinSent > 1.0) {
                  joinSent = Now();
                  player.Join();
              }
              player.Receive();
          });
    const double tookBack = Now() - asked;
    const int rejoinedAt = player.m_serverHead;
    // The flood goes on while the player catches up.
    Until("the player did not catch up", 120.0, [&] { return player.m_acknowledged >= rejoinedAt + 50; }, [&] {
        player.Receive();
        player.KeepAlive();
    });
    stopFlood = true;
    flood.join();
    if (ReadFile(host.Log()).find(back) == std::string::npos) Fail("the host's server did not log the return");

    // Every order seen back before the drop is in the history once, and no
    // order of the burst twice.
    const std::map<int, int> counts = player.OrdersInHistory(NET_KORVEX_GAME_SPEED);
    for (int id : seenBack) {
        auto found = counts.find(id);
        if (found == counts.end() || found->second != 1) {
            Fail("order " + std::to_string(id) + " is in the history " +
                 std::to_string(found == counts.end() ? 0 : found->second) + " times");
        }
    }
    int applied = 0;
    for (const auto &entry : counts) {
        if (entry.first < firstOrder) continue;
        if (entry.second != 1) Fail("order " + std::to_string(entry.first) + " is in the history " + std::to_string(entry.second) + " times");
        ++applied;
    }

    // Both peers go on past the player's return and agree on every update.
    const int target = player.m_acknowledged;
    Until("the peers did not reach update " + std::to_string(target), 120.0,
          [&] { return LastUpdate(host) >= target && LastUpdate(watcher) >= target; }, [&] {
              player.Receive();
              player.KeepAlive();
          });
    for (Peer *peer : s_peers) {
        kill(peer->pid, SIGKILL);
        waitpid(peer->pid, nullptr, 0);
        peer->pid = -1;
    }
    const std::map<int, std::string> a = ReadRun(host.name, host.Out()).lines;
    const std::map<int, std::string> b = ReadRun(watcher.name, watcher.Out()).lines;
    int compared = 0;
    for (const auto &entry : b) {
        auto other = a.find(entry.first);
        if (other == a.end()) continue;
        if (other->second != entry.second) {
            Fail("the peers differ at update " + std::to_string(entry.first) + ": '" + entry.second + "' against '" +
                 other->second + "'");
        }
        ++compared;
    }
    if (compared <= target) Fail("too few updates compared: " + std::to_string(compared));
    for (Peer *peer : s_peers) {
        if (ReadFile(peer->Log()).find("SYNCERROR") != std::string::npos) Fail(peer->name + " logged a sync error");
        for (const auto &entry : fs::recursive_directory_iterator(peer->home)) {
            if (entry.path().filename().string().compare(0, 7, "synclog") == 0) Fail(peer->name + " wrote a sync log");
        }
    }
    printf("rejoin: back in %.2f s with %ld join requests from 127.0.0.2 meanwhile; %zu of %d orders seen back "
           "before the drop, %d in the history once each; %d updates agree on both peers\n",
           tookBack, flooded.load(), seenBack.size(), orders, applied, compared);
    return 0;
}
