#include "platform/Timer_precision.hpp"

#include <sys/prctl.h>

namespace kw {

bool ask_for_precise_sleeps()
{
    // The default timer slack (50 us, per thread) would lengthen every 1 ms poll pause
    // by up to 5 %.
    return prctl(PR_SET_TIMERSLACK, 1UL, 0UL, 0UL, 0UL) == 0;
}

} // namespace kw
