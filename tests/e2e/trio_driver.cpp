// Three players meet (korvex_peer --trio, peer_trio.h): three programs with
// their shipped names, one hosting under the server name its preferences
// keep from an earlier game. The driver starts them, each with its own
// HOME, waits until the asker has left, joined again, caught up and played
// on, then stops them and checks what they wrote:
// - every lobby of every program shows the host's server name from its
//   first picture, and at the end every player by its name;
// - the alliance vote passed in every world;
// - the rejoined program, once caught up, has no vote window open;
// - every program applied the updates in order, from 0 again after the
//   rejoin, and all agree on each update's sync value and world digest;
// - nobody logged a sync error or wrote a sync log.
// Every check is made and each failure named before the driver fails.

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "driver_peers.h"
#include "driver_process.h"

namespace fs = std::filesystem;

namespace {

const char *const SERVER_NAME = "Three Players Tonight";
// The name every program ships with (the English text of the name option).
const char *const DEFAULT_PLAYER_NAME = "Player Name";

std::vector<Peer *> s_peers;
std::vector<std::string> s_failures;

void Check(bool passed, const std::string &text)
{
    if (!passed) s_failures.push_back(text);
}

void Launch(Peer &peer, const std::string &program, const std::string &tick, double timeout,
            const std::vector<std::string> &extra)
{
    std::vector<std::string> args = { program, "--out", peer.Out(), "--tick", tick, "--timeout",
                                      std::to_string((int)timeout) };
    args.insert(args.end(), extra.begin(), extra.end());
    peer.pid = StartPeer(args, peer.home);
    if (peer.pid < 0) Fail("fork");
}

// The complete lines a peer has written so far.
std::vector<std::string> Lines(const Peer &peer)
{
    std::string text = ReadFile(peer.Out());
    const size_t end = text.rfind('\n');
    text.resize(end == std::string::npos ? 0 : end + 1);
    std::vector<std::string> lines;
    std::istringstream in(text);
    std::string line;
    while (std::getline(in, line)) lines.push_back(line);
    return lines;
}

bool StartsWith(const std::string &text, const std::string &start)
{
    return text.compare(0, start.size(), start) == 0;
}

// The last update a peer applied, -1 before any.
int LastUpdate(const Peer &peer)
{
    int last = -1;
    for (const std::string &line : Lines(peer)) {
        if (!line.empty() && isdigit((unsigned char)line[0])) last = atoi(line.c_str());
    }
    return last;
}

// Waits, with a generous limit, until the condition holds; a peer that
// ends meanwhile fails the run.
template <class Condition>
void WaitUntil(const std::string &what, double timeout, Condition condition)
{
    const double start = Now();
    while (!condition()) {
        for (Peer *peer : s_peers) {
            if (Poll(*peer)) Fail(peer->name + " ended (status " + std::to_string(peer->status) + ") before " + what);
        }
        if (Now() - start > timeout) Fail("no " + what + " within " + std::to_string((int)timeout) + " s");
        usleep(20000);
    }
}

// The line of the peer that starts with the word, "" for none.
std::string FirstLine(const Peer &peer, const std::string &word)
{
    for (const std::string &line : Lines(peer)) {
        if (StartsWith(line, word + " ") || line == word) return line;
    }
    return "";
}

void CheckLobby(const Peer &peer)
{
    std::string last;
    int shown = 0;
    for (const std::string &line : Lines(peer)) {
        if (line == "joining") break;   // the rejoin's catch-up shows no lobby
        if (!StartsWith(line, "lobby ")) continue;
        ++shown;
        last = line.substr(6);
        if (!StartsWith(last + "|", std::string(SERVER_NAME) + "|")) {
            Check(false, peer.name + "'s lobby showed the server name of '" + last + "', not the host's");
            return;
        }
    }
    const std::string player = std::string("|") + DEFAULT_PLAYER_NAME;
    const std::string everybody = std::string(SERVER_NAME) + player + player + player;
    Check(shown > 0, peer.name + " never showed its lobby");
    Check(shown == 0 || last == everybody, peer.name + "'s lobby showed '" + last + "' at last, not '" + everybody + "'");
}

// Update id -> "<sync> [<digest>]" of one run of a peer; a rejoin starts a
// run of its own.
std::vector<std::map<int, std::string>> Runs(const Peer &peer)
{
    std::vector<std::map<int, std::string>> runs(1);
    int expected = 0;
    for (const std::string &line : Lines(peer)) {
        if (line == "joining") {
            runs.emplace_back();
            expected = 0;
            continue;
        }
        if (line.empty() || !isdigit((unsigned char)line[0])) continue;
        std::istringstream fields(line);
        int id = -1;
        fields >> id;
        if (id != expected) {
            Check(false, peer.name + ": update " + std::to_string(id) + " follows " + std::to_string(expected - 1));
            return runs;
        }
        ++expected;
        std::string rest;
        std::getline(fields, rest);
        runs.back()[id] = rest;
    }
    return runs;
}

void CheckClean(const Peer &peer)
{
    for (const auto &entry : fs::recursive_directory_iterator(peer.home)) {
        const std::string name = entry.path().filename().string();
        if (StartsWith(name, "synclog")) Check(false, peer.name + " wrote a sync log: " + entry.path().string());
    }
    Check(ReadFile(peer.Log()).find("SYNCERROR") == std::string::npos, peer.name + " logged SYNCERROR");
}

} // namespace

int main(int argc, char **argv)
{
    std::string program, work, tick = "0.01";
    double timeout = 300.0;
    for (int i = 1; i + 1 < argc; i += 2) {
        const std::string name = argv[i];
        if (name == "--peer") program = argv[i + 1];
        else if (name == "--work") work = argv[i + 1];
        else if (name == "--tick") tick = argv[i + 1];
        else if (name == "--timeout") timeout = atof(argv[i + 1]);
    }
    if (program.empty() || work.empty() || timeout <= 0.0) {
        fprintf(stderr, "usage: korvex_trio_driver --peer PROGRAM --work FOLDER [--tick SECONDS] [--timeout SECONDS]\n");
        return 2;
    }
    program = fs::absolute(program).string();
    work = fs::absolute(work).string();
    // Its own process group, so that a failure ends every peer with it.
    setpgid(0, 0);
    SetFailureReport({ "trio", 12, true });
    signal(SIGPIPE, SIG_IGN);
    signal(SIGTERM, SIG_IGN);

    Peer host, voter, asker;
    host.name = "host";
    voter.name = "voter";
    asker.name = "asker";
    for (Peer *peer : { &host, &voter, &asker }) {
        peer->home = work + "/" + peer->name;
        fs::remove_all(peer->home);
        fs::create_directories(peer->home + "/.config/korvex");
        s_peers.push_back(peer);
        ShowOnFailure(peer);
    }
    // The host hosted before: its preferences keep the name it hosted under.
    std::ofstream(host.home + "/.config/korvex/preferences.txt") << "ServerName1 = " << SERVER_NAME << "\n";

    Launch(host, program, tick, timeout, { "--trio", "host", "--port-file", host.Ports() });
    int port = 0;
    WaitUntil("server port from the host", timeout, [&]() {
        std::istringstream in(ReadFile(host.Ports()));
        return static_cast<bool>(in >> port);
    });
    Launch(voter, program, tick, timeout, { "--trio", "voter", "--join", std::to_string(port) });
    Launch(asker, program, tick, timeout, { "--trio", "asker", "--join", std::to_string(port) });

    WaitUntil("end of the asker's part", timeout, [&]() { return !FirstLine(asker, "done").empty(); });
    const int done = LastUpdate(asker);
    WaitUntil("update " + std::to_string(done) + " everywhere", timeout,
              [&]() { return LastUpdate(host) >= done && LastUpdate(voter) >= done; });
    for (Peer *peer : s_peers) kill(peer->pid, SIGTERM);
    for (Peer *peer : s_peers) {
        if (!peer->finished) waitpid(peer->pid, &peer->status, 0);
        peer->finished = true;
        Check(WIFEXITED(peer->status) && WEXITSTATUS(peer->status) == 0,
              peer->name + " exited with status " + std::to_string(peer->status));
    }

    for (Peer *peer : s_peers) {
        CheckLobby(*peer);
        Check(!FirstLine(*peer, "vote").empty(), peer->name + " saw no vote pass");
        CheckClean(*peer);
    }

    const std::string caughtUp = FirstLine(asker, "caughtup");
    Check(!FirstLine(asker, "left").empty() && !caughtUp.empty(), "the asker did not leave and catch up again");
    std::string openAfterRejoin = caughtUp.empty() ? "" : caughtUp.substr(caughtUp.find(' ', 9) + 1);
    std::istringstream windows(openAfterRejoin);
    std::string window;
    while (std::getline(windows, window, '|')) {
        Check(!StartsWith(window, "Vote"), "the rejoined asker caught up with a vote window open: " + caughtUp);
    }

    const std::map<int, std::string> reference = Runs(host)[0];
    size_t compared = 0;
    for (Peer *peer : { &voter, &asker }) {
        for (const std::map<int, std::string> &run : Runs(*peer)) {
            for (const auto &entry : run) {
                auto found = reference.find(entry.first);
                if (found == reference.end()) continue;
                ++compared;
                if (found->second != entry.second) {
                    Check(false, peer->name + " differs from the host first at update " + std::to_string(entry.first) +
                                     ": '" + entry.second + "' against '" + found->second + "'");
                    break;
                }
            }
        }
    }
    const std::vector<std::map<int, std::string>> askerRuns = Runs(asker);
    Check(askerRuns.size() == 2 && askerRuns[1].size() > 0 && askerRuns[1].rbegin()->first >= done,
          "the asker's run after the rejoin does not reach update " + std::to_string(done));

    if (!s_failures.empty()) {
        for (const std::string &failure : s_failures) fprintf(stderr, "trio: FAILED: %s\n", failure.c_str());
        for (Peer *peer : s_peers) PrintTail(peer->home + "/peer.log", 10);
        return 1;
    }
    printf("trio: the lobbies showed '%s' and every player's name, the vote passed, the asker rejoined with '%s';"
           " %zu updates agree with the host's\n",
           SERVER_NAME, openAfterRejoin.c_str(), compared);
    return 0;
}
