#pragma once
// The tool's side of each operation, entered where the main window and kestrel
// enter it: one Detector_session per command, over the road's memory access object.
#include "config/KRV58_flash_config.hpp"
#include "memory/MSP430_bootloader.hpp"
#include "platform/Clock.hpp"
#include "property/engine/Flash_words.hpp"

#include <string>

namespace kw::property {

// What the user learnt from one operation.
struct Outcome {
    bool ok = false;
    std::string text;        // the failure text that reached the user ("" on success)
    KRV58_flash_config read; // the read operation's values, when ok
};

class Front_end {
public:
    // dongle_road: the session opens the accessor on dongle device "B"; otherwise it
    // is a panel connection's, already ready.
    Front_end(MSP430_bootloader& memory, Clock& clock, bool dongle_road, bool ignore_crc);

    Outcome read();
    // The advanced page edited after a read: every setting given.
    Outcome write_edited(const Settings& values);
    Outcome set_address(int address);
    Outcome set_UR(int value);
    // A settings file handed over for writing, as `kestrel write FILE` takes it: the
    // file loaded into a fresh editor, then written. An empty text is the editor as the
    // program starts (a write before any read or load).
    Outcome write_file(const std::string& cfg_text);

    // The settings as a complete file, as the program saves it.
    static std::string full_file(const Settings& values);

private:
    MSP430_bootloader& memory_;
    Clock& clock_;
    bool dongle_road_;
    bool ignore_crc_;
};

} // namespace kw::property
