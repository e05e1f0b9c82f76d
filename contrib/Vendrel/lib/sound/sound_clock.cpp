#include "sound/sound_clock.h"

#include <atomic>

#include "misc/hi_res_time.h"

namespace {

// Read by the audio thread while the main thread may set it.
std::atomic<SoundClock> s_clock{nullptr};

} // namespace

void SetSoundClock(SoundClock clock)
{
    s_clock.store(clock);
}

double SoundTime()
{
    const SoundClock clock = s_clock.load();
    return clock ? clock() : HighResTime();
}
