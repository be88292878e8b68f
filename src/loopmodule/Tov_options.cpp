/*
 * Converts between the module's 16-bit option word and one bool per TOV39 option bit. from_word
 * keeps bits 0 to 7 only, so word 0x0105 gives alarm_relay_nc and auto_reset, and word() of that
 * result is 0x0005.
 */
#include "loopmodule/Tov_options.hpp"

namespace kw {

Tov_options Tov_options::from_word(std::uint16_t word)
{
    Tov_options o;
    o.alarm_relay_nc = (word & Bit::alarm_relay_nc) != 0;
    o.fault_relay_nc = (word & Bit::fault_relay_nc) != 0;
    o.auto_reset = (word & Bit::auto_reset) != 0;
    o.double_alarm = (word & Bit::double_alarm) != 0;
    o.alarm_delay = (word & Bit::alarm_delay) != 0;
    o.second_alarm_delay = (word & Bit::second_alarm_delay) != 0;
    o.additional_reset = (word & Bit::additional_reset) != 0;
    o.lock_malfunction = (word & Bit::lock_malfunction) != 0;
    return o;
}

std::uint16_t Tov_options::word() const
{
    std::uint16_t w = 0;
    w |= alarm_relay_nc ? Bit::alarm_relay_nc : 0;
    w |= fault_relay_nc ? Bit::fault_relay_nc : 0;
    w |= auto_reset ? Bit::auto_reset : 0;
    w |= double_alarm ? Bit::double_alarm : 0;
    w |= alarm_delay ? Bit::alarm_delay : 0;
    w |= second_alarm_delay ? Bit::second_alarm_delay : 0;
    w |= additional_reset ? Bit::additional_reset : 0;
    w |= lock_malfunction ? Bit::lock_malfunction : 0;
    return w;
}

} // namespace kw
