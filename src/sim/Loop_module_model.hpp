#pragma once
#include "sim/Sim_device.hpp"

#include <array>
#include <cstdint>
#include <map>
#include <mutex>
#include <optional>
#include <random>

namespace kw {

enum class Loop_module_fault { none, no_answer, wrong_echo };

struct Loop_module_faults {
    double no_answer = 0.0; // probabilities per command, drawn from the seed
    double wrong_echo = 0.0;
};

struct Loop_module_setup {
    std::array<bool, 100> in_system{}; // loop addresses 0..99
    std::array<bool, 100> present{};
    std::uint16_t options = 0;
    Loop_module_faults faults;
    std::uint64_t seed = 1;
};

// Command codes of the TOV loop module as the dongle passes them on.
namespace loop_module_command {
inline constexpr std::uint8_t read_in_system = 0x60;
inline constexpr std::uint8_t write_in_system = 0x61;
inline constexpr std::uint8_t read_present = 0x62;
inline constexpr std::uint8_t write_options = 0x70;
inline constexpr std::uint8_t read_options = 0x71;
} // namespace loop_module_command

// The TOV loop module behind the dongle: one 64-byte command in, the 64-byte
// answer out (nullopt: no answer). Thread-safe.
class Loop_module_model {
public:
    explicit Loop_module_model(Loop_module_setup setup = {});

    std::optional<Sim_payload> handle(const Sim_payload& request);
    static bool handles(std::uint8_t command);

    void force_fault(std::uint64_t command_number, Loop_module_fault fault); // counting from 1
    std::uint64_t command_count() const;

    std::array<bool, 100> in_system() const;
    std::array<bool, 100> present() const;
    std::uint16_t options() const;
    void set_present(const std::array<bool, 100>& present);

private:
    Loop_module_fault draw_fault();

    mutable std::mutex mutex_;
    Loop_module_setup setup_;
    std::map<std::uint64_t, Loop_module_fault> forced_;
    std::mt19937_64 random_;
    std::uint64_t commands_ = 0;
};

} // namespace kw
