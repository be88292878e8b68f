#pragma once
#include <cstdint>
#include <memory>
#include <string>

#include "memory/MSP430_bootloader.hpp"
#include "memory/USB_protocol.hpp"
#include "platform/Clock.hpp"

namespace kw {

// Detector memory through a WEL36 panel: each operation hands the detector frame to
// the panel ('r'), gives it time to reach the detector, then fetches the reply ('s').
// The panel window logs in, scans, marks the accessor ready and sets the address.
class MSP430_bootloader_WEL final : public MSP430_bootloader {
public:
    static constexpr std::uint32_t detector_reply_wait_ms = 500;
    static constexpr std::uint32_t word_pause_ms = 250;
    static constexpr int password_attempts = 3;
    static constexpr std::uint32_t password_retry_wait_ms = 500;
    static constexpr std::uint8_t password_code = 12;
    static constexpr std::size_t password_length = 4;
    // Request data "04" + four character codes; the module answers "04" when they match.
    static constexpr std::string_view password_prefix = "04";
    static constexpr std::string_view password_accepted = "04";
    static constexpr std::string_view password_filler = "30"; // the character '0'

    MSP430_bootloader_WEL(Protocol_debug_view* debug_view, HID_platform& platform, Clock& clock, Context& context);
    ~MSP430_bootloader_WEL() override;

    USB_protocol* protocol() { return protocol_.get(); }
    // Enters the module's v5 mode and logs in with up to four characters.
    bool check_password(const std::string& password);
    void mark_ready() { ready_ = true; }
    // The request text check_password sends with the numeric code.
    static std::string password_request_text(const std::string& password);

    bool open(const std::string& device_name) override;
    bool is_open() override { return ready_; }
    int read_2_words(std::int32_t address, std::uint16_t& word1, std::uint16_t& word2) override;
    int write_2_words(std::int32_t address, std::uint16_t word1, std::uint16_t word2) override;
    int erase_sector(std::uint32_t address) override;
    int irq_write() override;
    int get_info(std::int32_t& info, std::int32_t& value) override;
    int get_info2(std::int32_t& a, std::int32_t& b) override;
    int read_value(std::int32_t number, std::uint16_t& word1, std::uint16_t& word2) override;

private:
    // One 'r' / wait / 's' round; reply is valid (CRC-8 checked) when the result is OK.
    int exchange(std::uint8_t command, std::uint16_t operand, std::uint16_t word1, std::uint16_t word2,
                 USB_protocol::Frame9& reply);
    // Judges by the echoed code: the command itself is OK, 0xCE a rejected request.
    static int judge_code(int exchange_result, const USB_protocol::Frame9& reply, std::uint8_t command);

    Clock& clock_;
    Debug_log& log_;
    std::unique_ptr<USB_protocol> protocol_;
};

} // namespace kw
