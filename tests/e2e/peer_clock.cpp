/*
 * Keeps the peer's scaled clock and a flag that stop signals set.
 */
#include "peer_clock.h"

#include <signal.h>

#include "misc/hi_res_time.h"

namespace {

double s_clockScale = 1.0;
volatile sig_atomic_t s_stopRequested = 0;

void RequestStop(int)
{
    s_stopRequested = 1;
}

}  // namespace

void SetPeerTick(double tick)
{
    // With a tick of 0.02, the scale is 5, so one real tick reads as 0.1 s.
    s_clockScale = 0.1 / tick;
}

double PeerClock()
{
    return HighResTime() * s_clockScale;
}

void CatchPeerStop()
{
    signal(SIGTERM, &RequestStop);
    signal(SIGINT, &RequestStop);
}

bool PeerStopRequested()
{
    return s_stopRequested != 0;
}
