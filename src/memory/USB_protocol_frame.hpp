#pragma once
#include <array>
#include <cstddef>
#include <cstdint>
#include <string>

#include "hid/HID_platform.hpp"
#include "memory/USB_protocol_version.hpp"

namespace kw {

// One 64-byte report of the panel module, report number not included.
using USB_report = std::array<std::uint8_t, hid_payload_size>;

// Layout of a panel module frame: 0x10 0x10 L code data... CRC-16 (high, low), zeros.
namespace usb_frame {
inline constexpr std::uint8_t marker = 0x10;
inline constexpr std::size_t length_index = 2;
inline constexpr std::size_t code_index = 3;
inline constexpr std::size_t data_index = 4;
inline constexpr std::size_t overhead = 5; // two markers, L, two CRC bytes
inline constexpr std::size_t max_length_byte = hid_payload_size - overhead; // 59
// A numeric-code reply beginning with one of these is the module's refusal.
inline constexpr std::uint8_t refused_marker = 0xAA;
inline constexpr std::uint8_t empty_marker = 0x00;
} // namespace usb_frame

// The v5 communication-mode switch is a bare report, not a frame.
namespace usb_v5_mode {
inline constexpr std::uint8_t marker = 0xF5;
} // namespace usb_v5_mode

// Command letters of the panel operations.
namespace usb_letter {
inline constexpr std::uint8_t scan_lock = 'p';
inline constexpr std::uint8_t start_scan = 'q';
inline constexpr std::uint8_t line_voltage = 'v';
inline constexpr std::uint8_t send_detector_frame = 'r';
inline constexpr std::uint8_t fetch_detector_frame = 's';
inline constexpr std::uint8_t read_scan_result = 't';
} // namespace usb_letter

inline constexpr std::size_t scan_bitmap_bytes = 13;
inline constexpr std::size_t loop_address_count = 100;
using Loop_presence = std::array<bool, loop_address_count>;

// Writes 0x10 0x10 L letter data and the CRC-16 into a cleared report. data_length
// must not exceed max_length_byte - 1.
void build_letter_frame(USB_report& report, std::uint8_t letter, const std::uint8_t* data, std::size_t data_length);

// True when the reply's length byte fits the report and its CRC-16 matches.
bool reply_frame_crc_ok(const USB_report& reply);

// A numeric-code frame: data length from the request table, data from a hexadecimal text.
void build_code_frame(USB_report& report, const Frame_lengths& lengths, std::uint8_t code,
                      const std::string& request_hex);

enum class Code_reply_status { refused, crc_error, good };
// Judges a numeric-code reply by the reply table. reply_code is always set; reply_hex is
// set only when the frame is good.
Code_reply_status decode_code_reply(const USB_report& reply, const Frame_lengths& lengths, std::uint8_t& reply_code,
                                    std::string& reply_hex);

// Flag 8 i + j is bit j (least significant first) of byte i; bits past address 99 dropped.
Loop_presence unpack_scan_bitmap(const std::uint8_t* bitmap);

// Two upper-case digits per byte, no separators.
std::string hex_text(const std::uint8_t* data, std::size_t length);

} // namespace kw
