#ifndef _included_peer_events_h
#define _included_peer_events_h

// The mouse events a test peer gives the program's window, as a player's
// hand would: the pointer's move (stage 0), the press (1) and the release
// (2). They reach the input manager with the next frame. warp: the move
// also puts the system's pointer there, for code that asks SDL where it is.

void PushPeerMouse(int stage, int x, int y, bool right, bool warp);

#endif
