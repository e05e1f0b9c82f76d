/*
 * Keeps an optional replacement clock for InterfaceTime, which falls back to HighResTime while
 * none is set.
 */
#include "interface/components/interface_clock.h"

#include "misc/hi_res_time.h"

namespace {

InterfaceClock s_clock = nullptr;

}  // namespace

void SetInterfaceClock(InterfaceClock clock)
{
    s_clock = clock;
}

double InterfaceTime()
{
    return s_clock ? s_clock() : HighResTime();
}
