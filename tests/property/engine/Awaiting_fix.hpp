#pragma once
#include <array>
#include <string_view>

namespace kw::property {

// Parts of the session generator that today's tool fails. Each entry keeps one
// class of sessions out of the run until the fix it waits for is merged; remove the
// entry with the fix (the bench's --all runs them regardless).
enum class Held_back {
    // "Ignoruj CRC" with a flash that ignores writes or erases: a differing read-back
    // must fail and keep the backup segment.
    flash_faults_under_ignore_crc,
    // Faults during a UR write: SEG_D must be put back before the failure is reported.
    UR_write_under_faults,
    // A detector whose SEG_D CRC is wrong: a UR write must not stamp a fresh CRC over it.
    damaged_SEG_D,
    // A detector answering after 251..490 ms on the dongle road: the receive must wait
    // the answer time the request gave it.
    slow_answer,
    // Write before any read, and files that name only some settings: nothing written
    // may come from neither the detector nor the user.
    operator_slips,
};

// Every class runs today; an entry goes here only while a known fault awaits its fix.
inline constexpr std::array<Held_back, 0> kAwaitingFix{};

constexpr std::string_view name_of(Held_back h)
{
    switch (h) {
    case Held_back::flash_faults_under_ignore_crc: return "flash_faults_under_ignore_crc";
    case Held_back::UR_write_under_faults: return "UR_write_under_faults";
    case Held_back::damaged_SEG_D: return "damaged_SEG_D";
    case Held_back::slow_answer: return "slow_answer";
    case Held_back::operator_slips: return "operator_slips";
    }
    return "";
}

} // namespace kw::property
