#pragma once
#include "history/Visit.hpp"
#include "memory/MSP430_bootloader.hpp"

#include <cstdint>

namespace kw {

// A survey's read of one detector: only the words the dirt rule and the record need
// (identity, production identifier, U0, URC, UR when URC does not stand for it, the
// dust value and the temperatures), each read word with the read procedure's three
// attempts. On the panel road that is six or seven exchanges instead of the 23 steps
// of a whole configuration.
class Survey_read {
public:
    static constexpr int attempts = 3;
    // Mandated panel waits of a short read without a failure: get-info, four word
    // pairs, dust, temperatures (UR adds one pair when URC is 900 or more).
    static constexpr std::uint32_t panel_wait_ms = 500 + 4 * 750 + 500 + 500;

    explicit Survey_read(MSP430_bootloader& memory) : memory_(memory) {}

    // The visit as far as it got: ok, or the words that were read and the error.
    Visit read();

private:
    bool pair(std::uint16_t address, std::uint16_t& w1, std::uint16_t& w2, const char* what, Visit& visit);
    bool value(std::int32_t number, std::uint16_t& w1, std::uint16_t& w2, const char* what, Visit& visit);
    bool failed(Visit& visit, const char* what, int code);

    MSP430_bootloader& memory_;
};

} // namespace kw
