// A player's program ends mid-game and is started again: a host (whose
// own team passes to the computer as it spectates, and whose server waits
// on the game's faster clock) with two computer teams and one joiner with a
// team of its own. Once the game runs, the joiner is
// killed without a word (SIGKILL); when the host has dropped it, the same
// program starts again in the same home and joins the same server. It must
// get its own team back from the computer and play it to the end, with the
// host and both of its runs agreeing on every update's sync value and world
// digest.
//
// With --same-port the joiner's client keeps one port, found free at the
// start, as the shipped preferences keep theirs: every run asks from the
// address and port of the one before. It is killed twice: started again
// at once, while the host still holds its silent connection, and then
// again once the host has dropped it. Each time it must be back in its own
// team within --limit seconds of its start and play on, and every run
// agrees with the host.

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

#include "driver_peers.h"
#include "driver_process.h"

namespace fs = std::filesystem;

namespace {

struct Settings
{
    std::string peer;
    std::string work;
    std::string minutes = "3";
    std::string tick = "0.01";
    bool samePort = false;
    double limit = 10.0;   // --same-port: seconds from a start until back in its team
};

// How long the driver waits for a peer to start, or for the host to see
// that the killed joiner is gone: start-up loads the program's data, many
// times slower on a loaded machine or under the sanitizers. Each wait ends
// as soon as what it waits for is there.
const double START_SECONDS = 240.0;
const double GAME_SECONDS = 600.0;

// The joiner's two runs write their updates to files of their own.
void Launch(Peer &peer, const Settings &settings, const std::string &out, const std::vector<std::string> &extra)
{
    std::vector<std::string> args = { settings.peer, "--out", out, "--port-file", peer.Ports(),
                                      "--minutes", settings.minutes, "--tick", settings.tick };
    args.insert(args.end(), extra.begin(), extra.end());
    peer.finished = false;
    peer.pid = StartPeer(args, peer.home);
    if (peer.pid < 0) Fail("fork");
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

void CheckExit(const Peer &peer)
{
    if (!WIFEXITED(peer.status) || WEXITSTATUS(peer.status) != 0) {
        Fail(peer.name + " exited with status " + std::to_string(peer.status));
    }
}

// Both peers play the game to its end and leave cleanly.
void WaitForTheEnd(Peer &host, Peer &joiner)
{
    const double start = Now();
    while (!(Poll(host) && Poll(joiner))) {
        if (Now() - start > GAME_SECONDS) Fail("the game did not end in time");
        usleep(20000);
    }
    CheckExit(host);
    CheckExit(joiner);
}

int Count(const std::string &text, const std::string &what)
{
    int count = 0;
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + what.size())) ++count;
    return count;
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

// The joiner of a game under way keeps its client's port; it is killed and
// started again twice in the same home (see the head of this file).
int RestartOnTheSamePort(const Settings &settings, Peer &host, Peer &joiner, const std::vector<std::string> &joining,
                         int clientPort, const std::string &first)
{
    struct Restart
    {
        const char *what;
        const char *out;
        bool afterTheDrop;
    };
    const Restart restarts[] = {
        { "started again at once", "back-at-once", false },
        { "started again after the host dropped it", "back-after-the-drop", true },
    };
    const std::string hostLog = host.Log();
    const std::string takenOver = "joins afresh from 127.0.0.1:" + std::to_string(clientPort);
    std::vector<std::string> runs = { first };
    std::vector<std::string> logs;
    std::string report;
    for (const Restart &restart : restarts) {
        const std::string before = ReadFile(hostLog);
        const int drops = Count(before, "disconnected (client dropped)");
        const int returns = Count(before, "has rejoined the game");
        kill(joiner.pid, SIGKILL);
        waitpid(joiner.pid, &joiner.status, 0);
        joiner.finished = true;
        const double killed = Now();
        const std::string run = std::to_string(runs.size());
        fs::rename(joiner.home + "/peer.log", joiner.home + "/run" + run + ".log");
        logs.push_back(joiner.home + "/run" + run + ".debug.txt");
        fs::rename(joiner.Log(), logs.back());

        if (restart.afterTheDrop) {
            WaitUntil("the host drops the killed joiner", START_SECONDS, { &host }, [&]() {
                return Count(ReadFile(hostLog), "disconnected (client dropped)") > drops;
            });
        } else if (Now() - killed >= 3.0) {
            Fail(std::string(restart.what) + ": only " + std::to_string(Now() - killed) + " s after the kill");
        }
        runs.push_back(joiner.home + "/" + restart.out + ".txt");
        const double started = Now();
        Launch(joiner, settings, runs.back(), joining);
        WaitUntil(std::string(restart.what) + ", the joiner is back in its own team", START_SECONDS, { &host, &joiner },
                  [&]() {
                      return Count(ReadFile(hostLog), "has rejoined the game") > returns &&
                             ReadFile(joiner.home + "/peer.log").find("plays its own team") != std::string::npos;
                  });
        const double back = Now() - started;
        if (back > settings.limit) {
            Fail(std::string(restart.what) + ": back in its own team " + std::to_string(back) + " s after its start");
        }
        // Started at once, it finds its old connection still held: the
        // host lets that go as the new program asks, not for its silence.
        // After the drop there is none to let go: the one such line stays
        // the first restart's.
        const int takeOvers = Count(ReadFile(hostLog), takenOver);
        if (takeOvers != 1) {
            Fail(std::string(restart.what) + ": the host took the program for a new join on its port " +
                 std::to_string(takeOvers) + " times");
        }
        const int backAt = ReadRun(joiner.name, runs.back()).last;
        char line[160];
        snprintf(line, sizeof(line), "%s, it was back in %.1f s at update %d; ", restart.what, back, backAt);
        report += line;
        if (!restart.afterTheDrop) {
            WaitUntil("the joiner plays on", GAME_SECONDS, { &host, &joiner },
                      [&]() { return ReadRun(joiner.name, runs.back()).last >= backAt + 50; });
        }
    }

    WaitForTheEnd(host, joiner);
    logs.push_back(joiner.Log());
    logs.push_back(hostLog);

    const Run reference = ReadRun(host.name, host.Out());
    if (reference.end.empty()) Fail("the host reports no end");
    for (size_t i = 0; i < runs.size(); ++i) {
        CompareRuns("the joiner's run " + std::to_string(i + 1), ReadRun(joiner.name, runs[i]), "the host", reference);
    }
    const Run last = ReadRun(joiner.name, runs.back());
    if (last.end != reference.end) Fail("the joiner ends with '" + last.end + "', the host with '" + reference.end + "'");
    if (last.last != reference.last) Fail("the joiner ended at " + std::to_string(last.last));
    if (HumanTeams(reference.end) != 1) Fail("the joiner's team is not a player's at the end: " + reference.end);
    for (const std::string &log : logs) {
        if (ReadFile(log).find("SYNCERROR") != std::string::npos) Fail(log + " holds SYNCERROR");
    }
    printf("e2e rejoin on port %d: %sthe game ended at %d; %zu updates agree; %s\n", clientPort, report.c_str(),
           reference.last, reference.lines.size(), reference.end.c_str());
    return 0;
}

}  // namespace

int main(int argc, char **argv)
{
    Settings settings;
    for (int i = 1; i < argc; ++i) {
        const std::string name = argv[i];
        if (name == "--same-port") {
            settings.samePort = true;
            continue;
        }
        if (i + 1 >= argc) break;
        const std::string value = argv[++i];
        if (name == "--peer") settings.peer = value;
        else if (name == "--work") settings.work = value;
        else if (name == "--minutes") settings.minutes = value;
        else if (name == "--tick") settings.tick = value;
        else if (name == "--limit") settings.limit = atof(value.c_str());
    }
    if (settings.peer.empty() || settings.work.empty() || !(settings.limit > 0.0)) {
        fprintf(stderr, "usage: korvex_rejoin_driver --peer PROGRAM --work FOLDER [--minutes M] [--tick SECONDS]\n"
                        "                            [--same-port [--limit SECONDS]]\n");
        return 2;
    }
    settings.peer = fs::absolute(settings.peer).string();
    settings.work = fs::absolute(settings.work).string();
    setpgid(0, 0);
    SetFailureReport({ "e2e rejoin", 0, true });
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
        ShowOnFailure(peer);
    }
    const std::string first = joiner.home + "/first.txt", again = joiner.home + "/again.txt";
    const int clientPort = settings.samePort ? FreeFixedUdpPort() : 0;
    if (clientPort < 0) Fail("no free port for the joiner's client");

    Launch(host, settings, host.Out(), { "--host", "2", "--joiners", "1", "--seed", "30", "--fast-server-clock" });
    int port = 0;
    WaitUntil("the host has its ports", START_SECONDS, { &host }, [&]() {
        std::istringstream in(ReadFile(host.Ports()));
        return static_cast<bool>(in >> port) && port > 0;
    });
    std::vector<std::string> joining = { "--join", std::to_string(port), "--team", "--seed", "20" };
    if (settings.samePort) joining.insert(joining.end(), { "--client-port", std::to_string(clientPort) });
    Launch(joiner, settings, first, joining);

    // Well into the game, with the joiner playing along.
    WaitUntil("the joiner plays", START_SECONDS, { &host, &joiner }, [&]() {
        const Run run = ReadRun(joiner.name, first);
        return run.firstGameId >= 0 && run.last - run.firstGameId >= 50;
    });
    if (settings.samePort) return RestartOnTheSamePort(settings, host, joiner, joining, clientPort, first);
    kill(joiner.pid, SIGKILL);
    waitpid(joiner.pid, &joiner.status, 0);
    joiner.finished = true;
    const std::string tokens = joiner.DataFolder() + "/rejoin-tokens.txt";
    struct stat info;
    if (stat(tokens.c_str(), &info) != 0) Fail("the joiner kept no token in " + tokens);
    if ((info.st_mode & 077) != 0) Fail("others may read " + tokens);
    fs::rename(joiner.home + "/peer.log", joiner.home + "/first.log");

    // Back only once the host has let it go: till then a join from a new
    // port is somebody else.
    const std::string hostLog = host.Log();
    WaitUntil("the host drops the killed joiner", START_SECONDS, { &host }, [&]() {
        return ReadFile(hostLog).find("disconnected (client dropped)") != std::string::npos;
    });
    Launch(joiner, settings, again, joining);
    // The host's game moves on meanwhile: how far is what a shorter game
    // would have to leave room for.
    WaitUntil("the joiner is back", START_SECONDS, { &host, &joiner }, [&]() {
        return ReadFile(hostLog).find("has rejoined the game") != std::string::npos;
    });
    const Run atReturn = ReadRun(host.name, host.Out());

    WaitForTheEnd(host, joiner);

    const Run reference = ReadRun(host.name, host.Out());
    const Run firstRun = ReadRun(joiner.name, first);
    const Run againRun = ReadRun(joiner.name, again);
    if (reference.end.empty()) Fail("the host reports no end");
    CompareRuns("the joiner's first run", firstRun, "the host", reference);
    CompareRuns("the joiner's second run", againRun, "the host", reference);
    if (againRun.end != reference.end) {
        Fail("the joiner ends with '" + againRun.end + "', the host with '" + reference.end + "'");
    }
    if (againRun.last != reference.last) Fail("the joiner ended at " + std::to_string(againRun.last));
    // The host spectates: the one player's team at the end is the joiner's,
    // back from the computer.
    if (HumanTeams(reference.end) != 1) Fail("the joiner's team is not a player's at the end: " + reference.end);
    for (const Peer *peer : { &host, &joiner }) {
        if (ReadFile(peer->Log()).find("SYNCERROR") != std::string::npos) {
            Fail(peer->name + " logged SYNCERROR");
        }
    }
    printf("e2e rejoin: the joiner ran to update %d, came back at %d and played its team to the end at %d; "
           "%zu updates agree; %s\n",
           firstRun.last, atReturn.last, reference.last, reference.lines.size(), reference.end.c_str());
    return 0;
}
