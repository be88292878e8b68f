/*
 * Converts between the option word and Tov_options: bit n maps to the field named by
 * tov_option_bits[n]. Bits beyond that table's size are dropped by from_word() and left zero by
 * word().
 */
#include "hid/Tov_options.hpp"

namespace kw {

Tov_options Tov_options::from_word(std::uint16_t word)
{
    Tov_options o;
    for (std::size_t n = 0; n < tov_option_bits.size(); ++n)
        o.*tov_option_bits[n].field = ((word >> n) & 1u) != 0;
    return o;
}

std::uint16_t Tov_options::word() const
{
    std::uint16_t w = 0;
    for (std::size_t n = 0; n < tov_option_bits.size(); ++n)
        if (this->*tov_option_bits[n].field)
            w |= std::uint16_t(1u << n);
    return w;
}

} // namespace kw
