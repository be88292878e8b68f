#pragma once
#include <array>
#include <cstddef>
#include <cstdint>
#include <map>
#include <mutex>
#include <optional>
#include <random>
#include <vector>

#include "sim/Detector_factory.hpp"

namespace kw {

// A nine-byte detector frame as it travels on the detector line.
using Sim_frame = std::array<std::uint8_t, 9>;

// What may go wrong in one exchange.
enum class Detector_fault {
    none,
    no_answer,  // the request is lost: nothing is done, nothing answered
    bad_crc,    // the command is done, its reply arrives with a corrupted CRC-8
    reject_ce,  // the request arrives corrupted: nothing is done, reply 0xCE EA EA
    wrong_echo, // the command is done, the reply echoes the wrong address / marker
};

struct Detector_faults {
    double no_answer = 0.0; // probabilities per exchange, drawn from the seed
    double bad_crc = 0.0;
    double reject_ce = 0.0;
    double wrong_echo = 0.0;
    std::optional<std::uint64_t> unplug_after; // gone after the n-th exchange since plugged in
    bool ignore_writes = false;
    bool ignore_erase = false;
    std::uint32_t latency_ms = 0; // answer latency on the line
};

enum class Detector_memory_base { factory, erased };

struct Detector_setup {
    std::uint8_t info_byte = 62;     // identity: information byte of get-info
    std::uint16_t info_value = 4660; // identity: 16-bit value of get-info
    Detector_memory_base base = Detector_memory_base::factory;
    // Words written over the base, from each start address on (after the factory image).
    std::map<std::uint16_t, std::vector<std::uint16_t>> words;
    // A1 of the factory image (loop detectors get their loop address).
    std::uint8_t factory_address = 1;
    // W_ID of the factory image: detectors of one firmware answer the identity request
    // alike and differ in their production identifier.
    std::uint16_t factory_wid = detector_factory::WID;
    std::uint16_t dust = 120;
    std::array<std::uint16_t, 2> temperatures{400, 402};
    Detector_faults faults;
    std::uint64_t seed = 1;
};

// The KRV58 detector as its firmware sees the line: information memory
// 0x1000-0x10FF (four 64-byte segments) and main flash 0xC000-0xFFFF (512-byte
// segments, the backup segment at 0xFC00) with real flash rules.
// Loop addresses A1/A2 are latched from flash when the detector is plugged in.
// Thread-safe.
class Detector_model {
public:
    explicit Detector_model(Detector_setup setup = {});

    // One request frame in; the reply frame, or nullopt when nothing answers
    // (unplugged, lost, broadcast address, another detector's address).
    std::optional<Sim_frame> exchange(const Sim_frame& request);
    std::uint32_t latency_ms() const;

    // Makes exactly the n-th exchange (counting from 1, all exchanges while
    // plugged) fail with the given fault, whatever the probabilities say.
    void force_fault(std::uint64_t exchange_number, Detector_fault fault);
    std::uint64_t exchange_count() const;
    std::vector<Sim_frame> requests() const; // requests received while plugged (the latest few thousand)

    // Memory, for tests.
    std::uint16_t word(std::uint16_t address) const; // 0x3FFF outside the flash
    void poke_word(std::uint16_t address, std::uint16_t value); // no flash rules
    std::size_t erase_count(std::uint16_t address) const; // erases of the segment holding address
    std::size_t write_count(std::uint16_t address) const; // word writes into that segment
    bool backup_erased() const;                           // segment 0xFC00 erased at least once

    bool plugged() const;
    void set_plugged(bool plugged); // plugging in re-latches the loop addresses
    std::uint8_t loop_address() const; // A1 as latched
    std::uint8_t loop_address_2() const;

    void set_identity(std::uint8_t info_byte, std::uint16_t info_value);
    void set_dust(std::uint16_t dust);
    std::uint16_t dust() const;
    void set_temperatures(std::uint16_t t1, std::uint16_t t2);
    void set_faults(const Detector_faults& faults);
    Detector_faults faults() const;

private:
    struct Segment_stats {
        std::size_t erases = 0;
        std::size_t writes = 0;
    };

    Detector_fault draw_fault();
    Sim_frame execute(const Sim_frame& request, bool& answered);
    std::uint16_t read_word(std::uint16_t address) const;
    void write_word(std::uint16_t address, std::uint16_t value);
    void erase(std::uint16_t address);
    void store_dust_as_u0();
    void latch_addresses();
    std::uint8_t* cell(std::uint16_t address);
    const std::uint8_t* cell(std::uint16_t address) const;
    static std::uint16_t segment_base(std::uint16_t address);

    static constexpr std::size_t max_logged_requests = 8192;

    mutable std::mutex mutex_;
    Detector_setup setup_;
    std::vector<std::uint8_t> info_;  // 0x1000-0x10FF
    std::vector<std::uint8_t> main_;  // 0xC000-0xFFFF
    std::map<std::uint16_t, Segment_stats> stats_;
    std::map<std::uint64_t, Detector_fault> forced_;
    std::vector<Sim_frame> requests_;
    std::mt19937_64 random_;
    std::uint64_t exchanges_ = 0;
    std::uint64_t exchanges_since_plug_ = 0;
    bool plugged_ = true;
    std::uint8_t address_1_ = 0xFF;
    std::uint8_t address_2_ = 0xFF;
};

} // namespace kw
