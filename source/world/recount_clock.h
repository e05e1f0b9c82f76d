#ifndef _included_recount_clock_h
#define _included_recount_clock_h

// The real-time clock read once for the object and city pass of a tick, so
// the thousands of presentation-only incoming-nuke recounts in that pass do
// not each read it. Outside the pass every recount reads the clock itself.
// Never decides simulation state.
void HoldRecountClock(double now);
void ReleaseRecountClock();
double RecountClock();

#endif
