#ifndef _included_sound_clock_h
#define _included_sound_clock_h

// The real time that the sound engine's envelopes, loop delays and channel
// updates run on. Tests put a clock of their own in place, so that timing
// can be stepped rather than waited for. The audio thread reads it too: a
// clock put in place must be safe to call from there.

typedef double (*SoundClock)();

// Null restores HighResTime. Set before the sound system starts.
void SetSoundClock(SoundClock clock);

// Seconds.
double SoundTime();

#endif
