/*
 * Failure reporting and update-log reading for the end-to-end drivers. The report settings and the
 * list of peers to show are module state: SetFailureReport and ShowOnFailure must come before any
 * Fail, which prints those peers' files, ends them and exits without returning. ReadRun parses a
 * peer's updates file into a Run and fails on any gap or reordering. CompareRuns checks the ids
 * two runs share against a reference.
 */
#include "driver_peers.h"

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <sstream>
#include <vector>

#include "driver_process.h"

namespace {

FailureReport s_report;
// Raw pointers: every Peer registered here must outlive any call to Fail.
std::vector<const Peer *> s_shown;

}  // namespace

void SetFailureReport(const FailureReport &report)
{
    s_report = report;
}

void ShowOnFailure(const Peer *peer)
{
    if (std::find(s_shown.begin(), s_shown.end(), peer) == s_shown.end()) s_shown.push_back(peer);
}

void Fail(const std::string &text)
{
    fprintf(stderr, "%s: FAILED: %s\n", s_report.prefix.c_str(), text.c_str());
    for (const Peer *peer : s_shown) {
        // peer.log holds the peer's standard output and error, redirected there by StartPeer.
        PrintTail(peer->home + "/peer.log", 10);
        if (s_report.updateLines > 0) PrintTail(peer->Out(), s_report.updateLines);
        PrintTail(peer->Log(), 25);
        // With endGroup set, each peer is skipped here because the single group-wide signal below
        // ends them all.
        if (!s_report.endGroup && peer->pid > 0) kill(peer->pid, SIGKILL);
    }
    fflush(stderr);
    // kill(0, ...) signals the caller's whole process group, so the driver survives to _exit only
    // if it ignores SIGTERM.
    if (s_report.endGroup) kill(0, SIGTERM);
    // _exit skips atexit handlers and static destructors, which is why stderr is flushed above.
    _exit(1);
}

bool Poll(Peer &peer)
{
    if (peer.finished) return true;
    int status = 0;
    // WNOHANG returns 0 while the child still runs. Once the child is reaped its pid cannot be
    // waited on again, so finished and status keep the result for later calls.
    if (waitpid(peer.pid, &status, WNOHANG) == peer.pid) {
        peer.finished = true;
        peer.status = status;
    }
    return peer.finished;
}

void CheckAlive(Peer &peer)
{
    if (Poll(peer)) Fail(peer.name + " ended early, status " + std::to_string(peer.status));
}

Run ReadRun(const std::string &name, const std::string &path)
{
    Run run;
    // A line still being written is left for the next look.
    std::string text = ReadFile(path);
    // For "0 a b\n1 a" only "0 a b\n" is kept; a file with no newline yields no lines at all.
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
        // Ids must run 0, 1, 2 and so on; reading 0, 1, 3 fails with "update 3 follows 1".
        if (id != expected) {
            Fail(name + ": update " + std::to_string(id) + " follows " + std::to_string(expected - 1) +
                 ": not every update once and in order");
        }
        ++expected;
        std::string rest;
        std::getline(fields, rest);
        // rest keeps the space left after the id, so two spaces mean at least two fields: the
        // first such line is the game's first update.
        if (run.firstGameId < 0 && std::count(rest.begin(), rest.end(), ' ') >= 2) run.firstGameId = id;
        run.lines[id] = rest;
        run.last = id;
    }
    return run;
}

void CompareRuns(const std::string &name, const Run &run, const std::string &referenceName, const Run &reference)
{
    // Only ids present in both runs are compared; lines missing from one run are left to the
    // callers' own checks. The map's order makes the reported update the lowest one that differs.
    for (const auto &entry : run.lines) {
        auto found = reference.lines.find(entry.first);
        if (found != reference.lines.end() && found->second != entry.second) {
            Fail(name + " differs from " + referenceName + " first at update " + std::to_string(entry.first) + ": '" +
                 entry.second + "' against '" + found->second + "'");
        }
    }
}
