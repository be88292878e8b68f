#pragma once
#include "hid/HID_communication.hpp"
#include "hid/HID_platform.hpp"
#include "memory/MSP430_bootloader.hpp"
#include "memory/MSP430_bootloader_USB_report.hpp"
#include "memory/MSP430_bootloader_USB_texts.hpp"
#include "platform/Clock.hpp"
#include "platform/Context.hpp"

#include <cstdint>
#include <memory>
#include <string>

namespace kw {

// Detector memory through the USB dongle: every operation sends the detector frame in
// a 0x0A request report on dongle device "B" and judges the 0x0B reply, with up to
// three exchanges for the frame operations. Broadcast addresses expect no answer.
class MSP430_bootloader_USB final : public MSP430_bootloader {
public:
    // Stores cmpl_setting as the program's CMPL setting (-1 automatic), in the context.
    MSP430_bootloader_USB(HID_platform& platform, Clock& clock, Context& context, int cmpl_setting);
    ~MSP430_bootloader_USB() override;

    // Always connects to device "B", whatever the name.
    bool open(const std::string& device_name) override;
    int read_2_words(std::int32_t address, std::uint16_t& word1, std::uint16_t& word2) override;
    int write_2_words(std::int32_t address, std::uint16_t word1, std::uint16_t word2) override;
    int erase_sector(std::uint32_t address) override;
    int irq_write() override;
    int get_info(std::int32_t& info, std::int32_t& value) override;
    int get_info2(std::int32_t& a, std::int32_t& b) override;
    int read_value(std::int32_t number, std::uint16_t& word1, std::uint16_t& word2) override;

    HID_communication* connection() const { return connection_.get(); }

private:
    using Payload = usb_report::Payload;
    using Operation = dongle_texts::Operation;

    struct Exchange {
        bool sent = false;
        bool received = false;
    };

    int frame_operation(Operation op, std::int64_t argument, std::uint16_t& word1, std::uint16_t& word2);
    int judge(Operation op, std::int64_t argument, const Exchange& e, const Payload& reply, std::uint16_t& word1,
              std::uint16_t& word2);
    void log_failed_exchange(Operation op, bool crc_ok);
    Exchange exchange(const Payload& request, Payload& reply, bool trace);
    Payload request_for(std::uint8_t command, std::uint16_t operand, std::uint16_t word1, std::uint16_t word2,
                        std::uint16_t answer_time) const;
    void log(const std::string& line) const { context_.log().write(line); }

    HID_platform& platform_;
    Clock& clock_;
    Context& context_;
    std::unique_ptr<HID_communication> connection_;
    HID_device* device_ = nullptr;
};

} // namespace kw
