#ifndef _included_peer_clock_h
#define _included_peer_clock_h

// What every mode of the test peer shares: its clock, which runs real time
// faster so that a server ticking every `tick` real seconds still plays a
// tenth of a second of game per tick, and the stop a driver asks for.

// The clock's pace for a server tick of that many real seconds.
void SetPeerTick(double tick);
// Seconds of the peer's clock; the main loop's and, when asked, the
// server's.
double PeerClock();

// From now on SIGTERM and SIGINT ask the peer to stop instead of ending it.
void CatchPeerStop();
bool PeerStopRequested();

#endif
