// A player's program ends mid-game and is started again: a host (whose
// own team passes to the computer as it spectates, and whose server waits
// on the game's faster clock) with two computer teams and one joiner with a
// team of its own. Once the game runs, the joiner is
// killed without a word (SIGKILL); when the host has dropped it, the same
// program starts again in the same home and joins the same server. It must
// get its own team back from the computer and play it to the end, with the
// host and both of its runs agreeing on every update's sync value and world
// digest.

#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "driver_process.h"

namespace fs = std::filesystem;

namespace {

struct Settings
{
    std::string peer;
    std::string work;
    std::string minutes = "3";
    std::string tick = "0.01";
};

// How long the driver waits for a peer to start, or for the host to see
// that the killed joiner is gone: start-up loads the program's data, many
// times slower on a loaded machine or under the sanitizers. Each wait ends
// as soon as what it waits for is there.
const double START_SECONDS = 240.0;
const double GAME_SECONDS = 600.0;

struct Peer
{
    std::string name;
    std::string home;
    std::string out;
    pid_t pid = -1;
    int status = -1;
    bool finished = false;
};

std::vector<const Peer *> s_peers;

std::string DataFolder(const Peer &peer)
{
    return peer.home + "/.local/share/korvex";
}

void Fail(const std::string &text)
{
    fprintf(stderr, "e2e rejoin: FAILED: %s\n", text.c_str());
    for (const Peer *peer : s_peers) {
        PrintTail(peer->home + "/peer.log", 10);
        PrintTail(DataFolder(*peer) + "/debug.txt", 25);
    }
    fflush(stderr);
    // The peers are in the driver's process group; the driver ignores it.
    kill(0, SIGTERM);
    _exit(1);
}

void Launch(Peer &peer, const Settings &settings, const std::vector<std::string> &extra)
{
    std::vector<std::string> args = { settings.peer, "--out", peer.out, "--port-file", peer.home + "/ports.txt",
                                      "--minutes", settings.minutes, "--tick", settings.tick };
    args.insert(args.end(), extra.begin(), extra.end());
    peer.finished = false;
    peer.pid = StartPeer(args, peer.home);
    if (peer.pid < 0) Fail("fork");
}

bool Poll(Peer &peer)
{
    if (!peer.finished && waitpid(peer.pid, &peer.status, WNOHANG) == peer.pid) peer.finished = true;
    return peer.finished;
}

// Waits until the condition holds; every peer named must still run.
template <typename Condition>
void WaitUntil(const std::string &what, double timeout, std::vector<Peer *> running, Condition condition)
{
    const double start = Now();
    while (!condition()) {
        for (Peer *peer : running) {
            if (Poll(*peer)) Fail(peer->name + " ended while waiting until " + what);
        }
        if (Now() - start > timeout) Fail("waited in vain until " + what);
        usleep(20000);
    }
}

struct Run
{
    std::map<int, std::string> lines;   // update id -> "<sync> [<digest>]"
    std::string end;
    int firstGameId = -1;
    int last = -1;
};

Run ReadRun(const Peer &peer, const std::string &out)
{
    Run run;
    std::string text = ReadFile(out);
    text.resize(text.rfind('\n') == std::string::npos ? 0 : text.rfind('\n') + 1);
    std::istringstream in(text);
    std::string line;
    int expected = 0;
    while (std::getline(in, line)) {
        if (line.compare(0, 4, "end ") == 0) {
            run.end = line;
            continue;
        }
        std::istringstream fields(line);
        int id = -1;
        fields >> id;
        if (id != expected) Fail(peer.name + ": update " + std::to_string(id) + " follows " + std::to_string(expected - 1));
        ++expected;
        std::string rest;
        std::getline(fields, rest);
        if (run.firstGameId < 0 && std::count(rest.begin(), rest.end(), ' ') >= 2) run.firstGameId = id;
        run.lines[id] = rest;
        run.last = id;
    }
    return run;
}

void Compare(const std::string &name, const Run &reference, const Run &run)
{
    for (const auto &entry : run.lines) {
        auto found = reference.lines.find(entry.first);
        if (found != reference.lines.end() && found->second != entry.second) {
            Fail(name + " differs from the host first at update " + std::to_string(entry.first) + ": '" +
                 entry.second + "' against '" + found->second + "'");
        }
    }
}

void CheckExit(const Peer &peer)
{
    if (!WIFEXITED(peer.status) || WEXITSTATUS(peer.status) != 0) {
        Fail(peer.name + " exited with status " + std::to_string(peer.status));
    }
}

int HumanTeams(const std::string &end)
{
    int humans = 0;
    std::istringstream fields(end);
    std::string field;
    while (fields >> field) {
        if (field.find(":1:") != std::string::npos) ++humans;
    }
    return humans;
}

}  // namespace

int main(int argc, char **argv)
{
    Settings settings;
    for (int i = 1; i + 1 < argc; i += 2) {
        const std::string name = argv[i];
        if (name == "--peer") settings.peer = argv[i + 1];
        else if (name == "--work") settings.work = argv[i + 1];
        else if (name == "--minutes") settings.minutes = argv[i + 1];
        else if (name == "--tick") settings.tick = argv[i + 1];
    }
    if (settings.peer.empty() || settings.work.empty()) {
        fprintf(stderr, "usage: korvex_rejoin_driver --peer PROGRAM --work FOLDER [--minutes M] [--tick SECONDS]\n");
        return 2;
    }
    settings.peer = fs::absolute(settings.peer).string();
    settings.work = fs::absolute(settings.work).string();
    setpgid(0, 0);
    signal(SIGPIPE, SIG_IGN);
    signal(SIGTERM, SIG_IGN);

    Peer host;
    host.name = "host";
    host.home = settings.work + "/host";
    Peer joiner;
    joiner.name = "joiner";
    joiner.home = settings.work + "/joiner";
    for (Peer *peer : { &host, &joiner }) {
        fs::remove_all(peer->home);
        fs::create_directories(peer->home);
        s_peers.push_back(peer);
    }
    host.out = host.home + "/updates.txt";
    joiner.out = joiner.home + "/first.txt";

    Launch(host, settings, { "--host", "2", "--joiners", "1", "--seed", "30", "--fast-server-clock" });
    int port = 0;
    WaitUntil("the host has its ports", START_SECONDS, { &host }, [&]() {
        std::istringstream in(ReadFile(host.home + "/ports.txt"));
        return static_cast<bool>(in >> port) && port > 0;
    });
    const std::vector<std::string> joining = { "--join", std::to_string(port), "--team", "--seed", "20" };
    Launch(joiner, settings, joining);

    // Well into the game, with the joiner playing along.
    WaitUntil("the joiner plays", START_SECONDS, { &host, &joiner }, [&]() {
        const Run run = ReadRun(joiner, joiner.out);
        return run.firstGameId >= 0 && run.last - run.firstGameId >= 50;
    });
    kill(joiner.pid, SIGKILL);
    waitpid(joiner.pid, &joiner.status, 0);
    joiner.finished = true;
    const std::string tokens = DataFolder(joiner) + "/rejoin-tokens.txt";
    struct stat info;
    if (stat(tokens.c_str(), &info) != 0) Fail("the joiner kept no token in " + tokens);
    if ((info.st_mode & 077) != 0) Fail("others may read " + tokens);
    fs::rename(joiner.home + "/peer.log", joiner.home + "/first.log");

    // Back only once the host has let it go: till then a join from a new
    // port is somebody else.
    const std::string hostLog = DataFolder(host) + "/debug.txt";
    WaitUntil("the host drops the killed joiner", START_SECONDS, { &host }, [&]() {
        return ReadFile(hostLog).find("disconnected (client dropped)") != std::string::npos;
    });
    joiner.out = joiner.home + "/again.txt";
    Launch(joiner, settings, joining);
    // The host's game moves on meanwhile: how far is what a shorter game
    // would have to leave room for.
    WaitUntil("the joiner is back", START_SECONDS, { &host, &joiner }, [&]() {
        return ReadFile(hostLog).find("has rejoined the game") != std::string::npos;
    });
    const Run atReturn = ReadRun(host, host.out);

    const double start = Now();
    while (!(Poll(host) && Poll(joiner))) {
        if (Now() - start > GAME_SECONDS) Fail("the game did not end in time");
        usleep(20000);
    }
    CheckExit(host);
    CheckExit(joiner);

    const Run reference = ReadRun(host, host.out);
    const Run first = ReadRun(joiner, joiner.home + "/first.txt");
    const Run again = ReadRun(joiner, joiner.out);
    if (reference.end.empty()) Fail("the host reports no end");
    Compare("the joiner's first run", reference, first);
    Compare("the joiner's second run", reference, again);
    if (again.end != reference.end) Fail("the joiner ends with '" + again.end + "', the host with '" + reference.end + "'");
    if (again.last != reference.last) Fail("the joiner ended at " + std::to_string(again.last));
    // The host spectates: the one player's team at the end is the joiner's,
    // back from the computer.
    if (HumanTeams(reference.end) != 1) Fail("the joiner's team is not a player's at the end: " + reference.end);
    for (const Peer *peer : s_peers) {
        if (ReadFile(DataFolder(*peer) + "/debug.txt").find("SYNCERROR") != std::string::npos) {
            Fail(peer->name + " logged SYNCERROR");
        }
    }
    printf("e2e rejoin: the joiner ran to update %d, came back at %d and played its team to the end at %d; "
           "%zu updates agree; %s\n",
           first.last, atReturn.last, reference.last, reference.lines.size(), reference.end.c_str());
    return 0;
}
