#ifndef _included_peer_tutorial_h
#define _included_peer_tutorial_h

// The test peer's tutorial mode: the program's tutorial game played as a
// player plays it, through the program's interface on an offscreen screen.
// One fake clock drives the loop, the server's ticks, the interface and the
// tutorial's times; every letter pass advances it by TUTORIAL_PEER_STEP.
// The mission's table of clicks and keys (tutorial_play.h) becomes the
// input manager's events. It writes "chapter <mission> <name>" per
// chapter switch, "input <chapter> <kind> <x> <y>" per input and the
// outcome, and answers 0 when the mission ended as the table expects.

#include <cstdio>

class App;

// Seconds of the fake clock per letter pass: half a server tick. A frame
// runs two passes, as the program's frame runs several while its client
// catches up, so a letter left over in the inbox never holds the client
// back; ten frames a second keep a mission short, a frame costing some
// 35 ms on llvmpipe.
#define TUTORIAL_PEER_STEP 0.05
#define TUTORIAL_PEER_PASSES_PER_FRAME 2

struct TutorialPeerOptions
{
    int mission = 1;
    bool badly = false;             // mission 1 played badly: every nuke at the sea
    double timeout = 120.0;         // real seconds
    const char *ticks = nullptr;    // the per-update lines go here
    const char *shots = nullptr;    // a picture per chapter switch and on timeout
};

// The fake clock every part of the run reads.
double TutorialPeerClock();

// Starts the tutorial as the tutorial menu does and plays it; the App's
// window, interface and map renderer must be open (with the fake clock).
int RunTutorialPeer(App *app, const TutorialPeerOptions &options, FILE *out);

#endif
