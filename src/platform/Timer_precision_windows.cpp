#include "platform/Timer_precision.hpp"

#include <windows.h>
#include <timeapi.h>

namespace kw {

bool ask_for_precise_sleeps()
{
    // The default tick makes a 1 ms Sleep last up to 15.6 ms. Asked once for the
    // process; the system drops the request when the process ends.
    static const bool granted = timeBeginPeriod(1) == TIMERR_NOERROR;
    return granted;
}

} // namespace kw
