#pragma once
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "production/Process_plan.hpp"

namespace kw {

class Process_control;

enum class Detector_outcome {
    ok,         // every requested step done
    incomplete, // the detector was taken out before its steps were all done
    stopped,    // production was stopped while the detector was in the dongle
    failed,     // given up (a step failed too often) or outside the plan's limits
};
// "ok", "incomplete", "stopped", "failed"
std::string_view detector_outcome_name(Detector_outcome outcome);

// The SEG_C fields of a record, in the order of the log's columns.
inline constexpr std::array<const char*, 10> seg_c_field_names{"f3", "a1", "a2", "f4", "ans",
                                                               "alm", "sp", "hc", "f5", "st"};
using Seg_c_values = std::array<std::uint16_t, seg_c_field_names.size()>;

// What production did to one detector: one record of the production log.
// Values that were not measured (their step not done) are empty.
struct Detector_result {
    int number = 0;                  // 1, 2, ... in the order of the run
    std::string code_text;           // identity as "0x%02x%02x"
    std::int32_t address_before = -1; // first address read, -1 when none was read
    std::int32_t address_after = -1;  // address read or written last, -1 unknown
    Process_plan plan;               // steps requested and done
    std::optional<std::uint16_t> u0;       // dust reading taken as U0
    std::optional<std::uint16_t> u0_flash; // U0 stored in flash
    std::optional<std::uint16_t> ur;
    std::optional<std::uint16_t> urc;
    std::optional<double> t1_celsius;
    std::optional<double> t2_celsius;
    std::optional<std::int32_t> t1_raw;
    std::optional<std::int32_t> t2_raw;
    std::int32_t code_number = 0;    // the identity's information byte (program code)
    std::int32_t code_value = 0;     // the identity's value word
    // CRC_B, CRC_C, CRC_D and the SEG_C fields as the detector holds them: from a
    // configuration read after the last write (none when a write came after it).
    std::optional<std::array<std::uint16_t, 3>> stored_crcs;
    std::optional<Seg_c_values> seg_c;
    // The production identifier (W_ID, DATE, TIME) from that same configuration read.
    std::optional<std::array<std::uint16_t, 3>> production_id;
    Detector_outcome outcome = Detector_outcome::ok;
    std::string message; // why it is not ok: the reason it failed, or the last error text
    std::int64_t duration_ms = -1; // from its greeting to its end on the clock, -1 unknown

    // Collects the result from the control's state at the end of the detector's run.
    static Detector_result from_control(const Process_control& control, int number,
                                        Detector_outcome outcome);
};

} // namespace kw
