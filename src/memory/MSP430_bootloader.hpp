#pragma once
#include <cstdint>
#include <string>

namespace kw {

// Result codes of every memory operation; any non-zero code is a failure.
enum Memory_result : int {
    OK = 0,
    NO_ANSWER = 1,
    DATA_ERROR = 2,
    CRC_ERROR = 3,
    LINK_ERROR = 4,
};

// Detector addresses as carried in byte 0 of a detector frame.
namespace detector_address {
inline constexpr int first_loop = 0;
inline constexpr int last_loop = 99;
inline constexpr int universal = 255;
inline constexpr int broadcast_250 = 250;
inline constexpr int broadcast_251 = 251;
inline constexpr int broadcast_254 = 254;
inline constexpr bool is_broadcast(int a) { return a == 250 || a == 251 || a == 254; }
} // namespace detector_address

// Main-memory segments that erase_segment numbers: segment n starts at 0xC000 + 512 n.
inline constexpr std::uint32_t main_flash_base = 0xC000;
inline constexpr std::uint32_t main_flash_segment_size = 512;

// The road to the detector's MSP430 memory. The slot order is fixed; the dongle
// road and the panel road each fill every slot.
class MSP430_bootloader {
public:
    virtual ~MSP430_bootloader() = default;                                            // slot 0
    virtual bool open(const std::string& device_name) = 0;                              // slot 1
    virtual bool is_open() { return ready_; }                                           // slot 2
    virtual int read_2_words(std::int32_t address, std::uint16_t& word1, std::uint16_t& word2) = 0; // 3
    virtual int write_2_words(std::int32_t address, std::uint16_t word1, std::uint16_t word2) = 0;  // 4
    virtual int erase_segment(int segment)                                              // slot 5
    {
        return erase_sector(main_flash_base + main_flash_segment_size * (std::uint32_t(segment) & 0xFFFFFFu));
    }
    virtual int erase_sector(std::uint32_t address) = 0;                                // slot 6
    virtual int irq_write() = 0;                                                        // slot 7
    virtual int get_info(std::int32_t& info, std::int32_t& value) = 0;                  // slot 8
    virtual int get_info2(std::int32_t& a, std::int32_t& b) = 0;                        // slot 9
    virtual int read_value(std::int32_t number, std::uint16_t& word1, std::uint16_t& word2) = 0; // 10
    virtual int reserved_11() { return 0; }
    virtual int reserved_12() { return 0; }
    virtual int reserved_13() { return 0; }
    virtual int reserved_14() { return 0; }
    virtual int reserved_15() { return 0; }
    virtual int reserved_16() { return 0; }
    virtual int reserved_17() { return 0; }
    virtual void reserved_18() {}
    virtual void reserved_19() {}
    virtual void reserved_20() {}

    // The loop address every frame goes to (255 universal by default).
    void set_detector_address(std::int32_t address) { detector_address_ = address; }
    std::int32_t detector_address() const { return detector_address_; }
    void set_ready(bool ready) { ready_ = ready; }
    const std::string& request_dump() const { return request_dump_; }
    const std::string& reply_dump() const { return reply_dump_; }

protected:
    bool ready_ = false;
    std::int32_t detector_address_ = detector_address::universal;
    std::string request_dump_;
    std::string reply_dump_;
};

} // namespace kw
