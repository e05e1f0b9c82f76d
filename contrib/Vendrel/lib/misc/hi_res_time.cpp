#include "misc/hi_res_time.h"

#include <atomic>
#include <cstdint>
#include <ctime>

namespace {

// Nanoseconds of the monotonic clock at start-up; 0 until first use. Any
// thread may make the first call, so the start is set with one exchange.
std::atomic<uint64_t> s_startNanoseconds{0};

uint64_t NowNanoseconds()
{
    struct timespec now;
    clock_gettime(CLOCK_MONOTONIC, &now);
    // The monotonic clock never reads 0 in practice; keep 0 as "unset" anyway.
    uint64_t ns = (uint64_t)now.tv_sec * 1000000000ull + (uint64_t)now.tv_nsec;
    return ns ? ns : 1;
}

uint64_t StartNanoseconds()
{
    uint64_t start = s_startNanoseconds.load();
    if (start == 0) {
        uint64_t candidate = NowNanoseconds();
        if (s_startNanoseconds.compare_exchange_strong(start, candidate)) start = candidate;
    }
    return start;
}

} // namespace

void InitialiseHighResTime()
{
    StartNanoseconds();
}

double HighResTime()
{
    uint64_t start = StartNanoseconds();
    uint64_t elapsed = NowNanoseconds() - start;
    return (double)elapsed / 1e9;
}
