#pragma once
#include "sim/Detector_model.hpp"
#include "sim/Sim_device.hpp"

#include <cstdint>
#include <map>
#include <memory>
#include <string>

namespace kw {

struct Scene_panel_faults {
    double no_answer = 0.0; // probabilities per frame, drawn from the seed
    double bad_crc = 0.0;   // CRC-16 of the reply corrupted
    double wrong_letter = 0.0;
    double reply_aa = 0.0;  // reply frame starting 0xAA
    // Command letter -> n: the n-th frame with that letter (counting from 1) is
    // refused with a 0xAA reply and not carried out ({'v', 2}: the second line-voltage
    // command).
    std::map<char, std::uint64_t> refuse;
};

// The panel module (LNK36) part of a scene.
struct Scene_panel {
    bool present = true;
    std::string open_error; // not empty: the module refuses to open with this system error
    std::string password = "1234";
    std::string manufacturer = "Kestrel";
    std::string product = "LNK36";
    std::string revision = "0100"; // four hexadecimal digits of REV_
    std::map<int, Detector_setup> loop; // loop address 0..99 -> detector
    Scene_panel_faults faults;
    std::uint64_t seed = 1;
};

// Builds the panel module device over the detectors of its loop (defined with
// the panel module model). nullptr while no panel model is available.
std::shared_ptr<Sim_device> make_panel_device(const Scene_panel& panel,
                                              const std::map<int, std::shared_ptr<Detector_model>>& loop);

} // namespace kw
