#include "config/Panel_time_left.hpp"

#include "config/KRV58_flash_config.hpp"
#include "config/KRV58_procedures.hpp"
#include "memory/MSP430_bootloader_WEL.hpp"

namespace kw {

namespace {

// Every exchange waits for the detector's answer; the two-word reads and writes also
// pause after it.
constexpr std::uint32_t exchange_ms = MSP430_bootloader_WEL::detector_reply_wait_ms;
constexpr std::uint32_t word_ms = exchange_ms + MSP430_bootloader_WEL::word_pause_ms;

// The procedures' positions: the configuration read's steps, its verification, then
// for a write the erase, the pairs written and the pairs read back.
constexpr int reads_end = KRV58_procedures::read_step_count;       // 1..23 read two words
constexpr int verification = reads_end + 1;                         // 24
constexpr int erase = verification + 1;                             // 25
constexpr int writes_end = erase + int(krv58::segment_pairs);       // 26..41
constexpr int read_backs_end = writes_end + int(krv58::segment_pairs); // 42..57

std::uint32_t step_ms(int position)
{
    if (position >= 1 && position <= reads_end)
        return word_ms;
    if (position == erase)
        return exchange_ms;
    if (position > erase && position <= read_backs_end)
        return word_ms;
    return 0;
}

} // namespace

std::uint32_t panel_time_left_ms(Panel_command command, int position)
{
    // After the last step: the temperatures (one value), or the backup segment's erase.
    const int last = command == Panel_command::read ? verification : read_backs_end;
    std::uint32_t left = exchange_ms;
    for (int p = position < 1 ? 1 : position; p <= last; ++p)
        left += step_ms(p);
    return left;
}

int panel_seconds_left(Panel_command command, int position)
{
    return int((panel_time_left_ms(command, position) + 999) / 1000);
}

std::string time_left_text(int seconds)
{
    if (seconds <= 0)
        return {};
    return "pozostało ok. " + std::to_string(seconds) + " s";
}

} // namespace kw
