// What the end-to-end drivers share about the peers they start: where a
// peer keeps its files, the failure report that shows what each peer saw,
// and the reading of the updates a peer wrote.
#pragma once

#include <sys/types.h>

#include <map>
#include <string>

struct Peer
{
    std::string name;
    std::string home;
    pid_t pid = -1;
    int status = -1;
    bool finished = false;

    std::string Out() const { return home + "/updates.txt"; }
    std::string Ports() const { return home + "/ports.txt"; }
    std::string DataFolder() const { return home + "/.local/share/korvex"; }
    std::string Log() const { return DataFolder() + "/debug.txt"; }
};

// How a driver's failure reads and how it ends its peers.
struct FailureReport
{
    std::string prefix;        // "<prefix>: FAILED: <text>"
    size_t updateLines = 0;    // the last lines of each peer's updates shown, 0 for none
    // The peers are in the driver's process group and the driver ignores
    // SIGTERM: the group ends with one signal. Otherwise each peer started
    // (pid > 0) is killed.
    bool endGroup = false;
};

void SetFailureReport(const FailureReport &report);

// The peer's files are shown when the driver fails (a peer is shown once
// however often it is added). A failure on a loaded CI machine is rarely
// seen twice.
void ShowOnFailure(const Peer *peer);

// Prints the text and the last lines of each shown peer's output and debug
// log, ends the peers and exits with 1.
[[noreturn]] void Fail(const std::string &text);

// Whether the peer has ended; its status is kept once it has.
bool Poll(Peer &peer);

// Fails when the peer has ended.
void CheckAlive(Peer &peer);

// What a peer wrote to its updates file ("<id> <rest>" a line, the end's
// "end ..." line).
struct Run
{
    std::map<int, std::string> lines;   // update id -> "<sync> [<digest>]"
    std::string end;
    int firstGameId = -1;                // the first update with a digest: the game's
    int last = -1;
};

// The complete lines of the file at path; fails (naming the peer by name)
// unless every update is there once and in order from 0.
Run ReadRun(const std::string &name, const std::string &path);

// Fails at the first update both runs have whose line differs.
void CompareRuns(const std::string &name, const Run &run, const std::string &referenceName, const Run &reference);
