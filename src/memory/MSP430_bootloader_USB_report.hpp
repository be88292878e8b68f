#pragma once
// Layout of the dongle's detector request and reply reports (64-byte payloads).
#include "hid/HID_device.hpp"
#include "hid/HID_platform.hpp"
#include "memory/Detector_frame.hpp"

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>

namespace kw::usb_report {

using Payload = std::array<std::uint8_t, hid_payload_size>;

inline constexpr std::size_t kind_byte = 0;
inline constexpr std::size_t frame_byte = 1;        // the nine-byte detector frame
inline constexpr std::size_t answer_time_byte = 10; // big-endian milliseconds
inline constexpr std::size_t cmpl_byte = 12;

inline constexpr std::uint8_t detector_request = 0x0A;
inline constexpr std::uint8_t detector_reply = 0x0B;
inline constexpr std::uint8_t dongle_query = 0x05;
inline constexpr std::uint8_t dongle_query_reply = 0xF0;

inline constexpr std::uint16_t answer_time_ms = 500;
inline constexpr std::uint16_t long_answer_time_ms = 12500;
inline constexpr std::int32_t long_answer_value_number = 10; // read_value that takes the long answer time

// A 0xCE reply with these bytes in frame bytes 2 and 3 is the detector's own CRC report.
inline constexpr std::uint8_t crc_reject_filler = 0xEA;

// The dongle passes a detector's reply on only after the detector gave it, so the
// receive waits the answer time the request grants the detector, and this much more
// for the dongle's own handling. Reports without a detector frame get the link's
// ordinary wait.
inline constexpr std::uint32_t reply_margin_ms = 100;
inline constexpr std::uint32_t dongle_reply_wait_ms = HID_device::default_receive_wait_ms;

inline constexpr int frame_attempts = 3;
inline constexpr int get_info_attempts = 2;
inline constexpr std::uint32_t broadcast_wait_ms = 50;
inline constexpr std::size_t dump_bytes = 16;

inline Payload detector_request_report(const Detector_frame& frame, std::uint16_t answer_time, int cmpl_level)
{
    Payload p{};
    p[kind_byte] = detector_request;
    for (std::size_t i = 0; i < detector_frame_size; ++i)
        p[frame_byte + i] = frame.bytes[i];
    p[answer_time_byte] = std::uint8_t(answer_time >> 8);
    p[answer_time_byte + 1] = std::uint8_t(answer_time & 0xFF);
    p[cmpl_byte] = std::uint8_t(cmpl_level);
    return p;
}

inline std::uint16_t answer_time_of(const Payload& request)
{
    return std::uint16_t(request[answer_time_byte] << 8 | request[answer_time_byte + 1]);
}

// How long the receive after this request may wait for its reply.
inline std::uint32_t receive_wait_ms(const Payload& request)
{
    if (request[kind_byte] != detector_request)
        return dongle_reply_wait_ms;
    return answer_time_of(request) + reply_margin_ms;
}

inline Detector_frame reply_frame(const Payload& reply)
{
    return Detector_frame::from(reply.data() + frame_byte);
}

// "0a 05 bb ..." : the first 16 bytes, each as two lowercase hex digits and a blank.
inline std::string dump(const Payload& p)
{
    static const char digits[] = "0123456789abcdef";
    std::string s;
    for (std::size_t i = 0; i < dump_bytes; ++i) {
        s += digits[p[i] >> 4];
        s += digits[p[i] & 0xF];
        s += ' ';
    }
    return s;
}

} // namespace kw::usb_report
