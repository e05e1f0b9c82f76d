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

    Launch(host, settings, host.Out(), { "--host", "2", "--joiners", "1", "--seed", "30", "--fast-server-clock" });
    int port = 0;
    WaitUntil("the host has its ports", START_SECONDS, { &host }, [&]() {
        std::istringstream in(ReadFile(host.Ports()));
        return static_cast<bool>(in >> port) && port > 0;
    });
    const std::vector<std::string> joining = { "--join", std::to_string(port), "--team", "--seed", "20" };
    Launch(joiner, settings, first, joining);

    // Well into the game, with the joiner playing along.
    WaitUntil("the joiner plays", START_SECONDS, { &host, &joiner }, [&]() {
        const Run run = ReadRun(joiner.name, first);
        return run.firstGameId >= 0 && run.last - run.firstGameId >= 50;
    });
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

    const double start = Now();
    while (!(Poll(host) && Poll(joiner))) {
        if (Now() - start > GAME_SECONDS) Fail("the game did not end in time");
        usleep(20000);
    }
    CheckExit(host);
    CheckExit(joiner);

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
