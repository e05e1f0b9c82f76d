#ifndef _included_peer_trio_h
#define _included_peer_trio_h

// The three players' game of the test peers (--trio ROLE): three programs
// with the names they ship with, each with its interface but no display,
// meet on 127.0.0.1. The host hosts under the server name its preferences
// hold; every program takes a team and a territory and readies once the
// lobby shows all three players (or after a while without). In the game
// the asker asks to join the voter's alliance, the voter votes yes; once
// the vote has passed, the asker leaves the game as its Leave Game button
// does and joins again by address, catches up and plays on a little.
//
// Output, one line per sequenced letter applied: "<id> <sync value>" in the
// lobby, "<id> <sync value> <world digest>" in the game; each rejoin starts
// again from update 0. Besides, lines that begin with a word:
//   "lobby <server name>|<slot label>|..."  what the lobby shows, at every
//                                            change, slots in display order
//   "windows <id> <name>|<name>|..."         the open windows, at every change
//   "vote <vote id> passed <id>"             a vote this world saw pass
//   "left <id>", "joining"                   the asker's Leave Game and join
//   "caughtup <id> <name>|<name>|..."        the rejoined asker caught up,
//                                            with its open windows then
//   "done <id>"                              the asker played on after it
// The host writes "<server port> <client port>" to the port file once its
// own client is in its lobby. The peer ends on SIGTERM, or at its timeout
// with status 3.

#include <cstdio>

class App;

struct TrioPeerOptions
{
    const char *role = nullptr;   // "host", "voter" or "asker"
    int joinPort = -1;            // the voter and the asker: the server's port
    const char *portFile = nullptr;
    double timeout = 300.0;
};

// Runs the peer's part to its end; the exit status.
int RunTrioPeer(App *app, const TrioPeerOptions &options, FILE *out);

#endif
