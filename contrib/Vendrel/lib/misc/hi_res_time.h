#ifndef _included_hi_res_time_h
#define _included_hi_res_time_h

// Seconds since start-up from the monotonic clock. HighResTime may be called
// before InitialiseHighResTime (static initialisers do): the first call of
// either fixes the start.
void InitialiseHighResTime();
double HighResTime();

#endif
