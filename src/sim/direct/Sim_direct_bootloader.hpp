#pragma once
#include "memory/MSP430_bootloader.hpp"
#include "sim/Detector_model.hpp"

#include <cstddef>

namespace kw {

// Tool-side memory access that hands each frame straight to a detector model,
// one exchange per operation (the procedures do their own retries). For testing
// the procedures without any transport.
class Sim_direct_bootloader final : public MSP430_bootloader {
public:
    explicit Sim_direct_bootloader(Detector_model& detector);

    bool open(const std::string& device_name) override; // always ready
    int read_2_words(std::int32_t address, std::uint16_t& word1, std::uint16_t& word2) override;
    int write_2_words(std::int32_t address, std::uint16_t word1, std::uint16_t word2) override;
    int erase_sector(std::uint32_t address) override;
    int irq_write() override;
    int get_info(std::int32_t& info, std::int32_t& value) override;
    int get_info2(std::int32_t& a, std::int32_t& b) override; // no dongle here: DATA_ERROR
    int read_value(std::int32_t number, std::uint16_t& word1, std::uint16_t& word2) override;

    std::size_t exchange_count() const { return exchanges_; }

private:
    int exchange(std::uint8_t command, std::uint32_t operand, std::uint16_t word1, std::uint16_t word2,
                 bool check_words, std::uint16_t* out1, std::uint16_t* out2);

    Detector_model& detector_;
    std::size_t exchanges_ = 0;
};

} // namespace kw
