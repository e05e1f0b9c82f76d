#ifndef _included_peer_tutorial_h
#define _included_peer_tutorial_h

// The test peer's tutorial mode: the program's tutorial game without a
// display (a private local server, its one client, the mission code), one
// clock for the loop, the server's ticks and the tutorial's times, and a
// per-mission table of the player's inputs, given as the requests the map
// and the tutorial window would make. It writes a line per chapter switch
// ("chapter <mission> <name>") and what it checked, and answers 0 when the
// mission ended as the table expects.

class App;

struct TutorialPeerOptions
{
    int mission = 1;
    bool badly = false;          // mission 1 played badly: every nuke at the sea
    double timeout = 120.0;      // real seconds
};

int RunTutorialPeer(App *app, const TutorialPeerOptions &options, FILE *out, double (*clock)());

#endif
