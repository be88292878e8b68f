#pragma once
#include <cstdint>

namespace kw {

// Every flag word of the detector is built and decoded through these. Bit numbers
// outside 0..15 are ignored (test answers false, set and clear change nothing).
class Bit_operations {
public:
    static constexpr bool test_bit(std::uint16_t word, int bit)
    {
        return bit >= 0 && bit <= 15 && ((word >> bit) & 1u) != 0;
    }
    static constexpr void set_bit(std::uint16_t& word, int bit)
    {
        if (bit >= 0 && bit <= 15)
            word = std::uint16_t(word | (1u << bit));
    }
    static constexpr void clear_bit(std::uint16_t& word, int bit)
    {
        if (bit >= 0 && bit <= 15)
            word = std::uint16_t(word & ~(1u << bit));
    }
    static constexpr void put_bit(std::uint16_t& word, int bit, bool value)
    {
        value ? set_bit(word, bit) : clear_bit(word, bit);
    }
};

} // namespace kw
