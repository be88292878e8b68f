#pragma once
// A HID platform with one LNK36 module that answers every report with the next
// reply cut from the fuzzer's input, so the tool's decoders see arbitrary reports.
#include "hid/HID_platform.hpp"
#include "memory/Detector_frame.hpp"
#include "memory/USB_protocol_crc.hpp"
#include "memory/USB_protocol_version.hpp"

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>

namespace kw::fuzz {

// Hands out the input as replies: one control byte, then up to 64 reply bytes (padded
// with zeros). Control bit 7 asks for a correct CRC-16 over the frame, bit 6 for a
// correct CRC-8 over the detector frame it carries, so the fuzzer gets past the
// checksums to the checks behind them. Once the input is used up every read fails at
// once, so a run never waits out the link's poll limit.
class Reply_source {
public:
    // Where the CRC of a reply sits: behind the length byte's frame, or behind the data
    // length the numeric-code table gives for the reply's code.
    enum class Crc_rule { length_byte, code_table };

    Reply_source(const std::uint8_t* data, std::size_t size, Crc_rule rule = Crc_rule::length_byte,
                 Frame_lengths lengths = {})
        : data_(data), size_(size), rule_(rule), lengths_(lengths)
    {
    }
    bool empty() const { return offset_ >= size_; }
    bool next(std::uint8_t* dest)
    {
        if (empty())
            return false;
        const std::uint8_t control = data_[offset_++];
        const std::size_t n = std::min(hid_payload_size, size_ - offset_);
        std::memset(dest, 0, hid_payload_size);
        std::memcpy(dest, data_ + offset_, n);
        offset_ += n;
        if (control & 0x40) // a detector frame at bytes 4..12 with a correct CRC-8
            dest[12] = kw::crc8_maxim(dest + 4, 8);
        if (control & 0x80)
            fix_crc(dest);
        return true;
    }

private:
    void fix_crc(std::uint8_t* reply) const
    {
        const std::size_t covered =
            rule_ == Crc_rule::length_byte ? 3u + reply[2] : 4u + lengths_.reply_data_length(reply[3]);
        if (covered + 2 > hid_payload_size)
            return;
        const std::uint16_t crc = kw::crc16_arc(reply, covered);
        reply[covered] = std::uint8_t(crc >> 8);
        reply[covered + 1] = std::uint8_t(crc & 0xFF);
    }

    const std::uint8_t* data_;
    std::size_t size_;
    Crc_rule rule_;
    Frame_lengths lengths_;
    std::size_t offset_ = 0;
};

class Reply_handle final : public HID_handle {
public:
    explicit Reply_handle(Reply_source& source) : source_(source) {}
    bool write(const std::uint8_t*, std::size_t) override { return true; }
    HID_read_result read(std::uint8_t* dest, std::size_t) override
    {
        return source_.next(dest) ? HID_read_result::data : HID_read_result::error;
    }
    std::optional<std::string> manufacturer_string() override { return "Fuzz"; }
    std::optional<std::string> product_string() override { return "LNK36"; }

private:
    Reply_source& source_;
};

class Reply_session final : public HID_session {
public:
    explicit Reply_session(Reply_source& source) : source_(source) {}
    bool loaded() const override { return true; }
    std::vector<HID_device_info> enumerate() override
    {
        return {{"fuzz:0", "HID\\VID_ABCD&PID_0003&REV_0100", "Fuzz", "LNK36"}};
    }
    std::unique_ptr<HID_handle> open(const std::string&, std::string&) override
    {
        return std::make_unique<Reply_handle>(source_);
    }

private:
    Reply_source& source_;
};

class Reply_platform final : public HID_platform {
public:
    explicit Reply_platform(Reply_source& source) : source_(source) {}
    std::unique_ptr<HID_session> open_session() override { return std::make_unique<Reply_session>(source_); }

private:
    Reply_source& source_;
};

} // namespace kw::fuzz
