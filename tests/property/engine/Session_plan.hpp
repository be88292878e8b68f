#pragma once
// One random session: which road, which detector, which faults and operator slips,
// and the operations in order, all drawn from one seed.
#include "property/engine/Awaiting_fix.hpp"
#include "property/engine/Flash_words.hpp"
#include "property/engine/Settings_file.hpp"
#include "sim/Detector_model.hpp"
#include "sim/Scene_panel.hpp"

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace kw::property {

enum class Road { dongle, panel };

enum class Op_kind {
    read,
    write_edited,       // read, every setting edited, write
    set_address,        // read, then the address write
    set_UR,
    write_file,         // a complete settings file
    write_before_read,  // the editor as the program starts
    write_partial_file, // a file naming only some settings
};
std::string name_of(Op_kind kind);

enum class Damage {
    none,
    SEG_C_crc,      // CRC_C does not match
    SEG_D_words,    // WID, STATUS, U0 read 0xFFFF under the old CRC_D
    SEG_D_erased,   // SEG_D all 0xFFFF
};

struct Op {
    Op_kind kind = Op_kind::read;
    Settings values;                         // write_edited, write_file
    int number = 0;                          // set_address: address; set_UR: value
    std::vector<Named_setting> lines;        // write_partial_file
    std::optional<std::uint64_t> unplug_after; // the detector answers this many exchanges of the op, then is gone
    bool faults_suspended = false;           // held back: the op runs on a sound detector
};

struct Fault_profile {
    Detector_faults detector;       // probabilities and latency for every exchange
    bool flash_faults = false;      // ignore_writes / ignore_erase below apply from flash_from on
    bool ignore_writes = false;
    bool ignore_erase = false;
    std::size_t flash_from = 0;     // index of the first operation on the faulty flash
    Scene_panel_faults panel;       // the module's own faults (panel road)
};

struct Session_plan {
    std::uint64_t seed = 0;
    Road road = Road::dongle;
    int loop_address = 1;
    bool universal_address = true; // dongle road: frames go to 255
    bool ignore_crc = false;       // "Ignoruj CRC"
    bool factory_settings = true;  // else `initial` over SEG_C
    Settings initial;
    Damage damage = Damage::none;
    Fault_profile faults;
    std::vector<Op> ops;
    std::vector<Held_back> held_back; // what was left out of this plan

    // No fault but a late answer and no damage: every proper operation must succeed.
    bool healthy() const;
    std::string describe() const;
};

// The same seed gives the same session; held_back then takes out of it what the
// list names, without changing anything else drawn.
Session_plan make_plan(std::uint64_t seed, std::span<const Held_back> held_back);

std::string describe(const Op& op);

} // namespace kw::property
