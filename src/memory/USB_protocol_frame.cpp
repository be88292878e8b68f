/*
 * Lays out, checks and converts the module's frames. The builders fill a cleared report with
 * markers, length byte, code and data, then seal it with a CRC-16 over every byte before it,
 * stored high byte first; the checkers recompute that CRC over the span the frame's kind gives.
 * Letter frames take their span from the length byte, numeric-code frames from the Frame_lengths
 * entry of the code. hex_text and unpack_scan_bitmap turn reply data into text and flags.
 */
#include "memory/USB_protocol_frame.hpp"

#include "memory/USB_protocol_crc.hpp"
#include "memory/USB_protocol_version.hpp"

#include <algorithm>

namespace kw {

namespace {

void store_crc(USB_report& report, std::size_t covered)
{
    // Example: a letter frame with one data byte has L = 2, so covered is 5 and the CRC of bytes
    // 0..4 lands in bytes 5 and 6.
    const std::uint16_t crc = crc16_arc(report.data(), covered);
    report[covered] = std::uint8_t(crc >> 8);
    report[covered + 1] = std::uint8_t(crc & 0xFF);
}

bool crc_matches(const USB_report& report, std::size_t covered)
{
    // The guard keeps both CRC bytes inside the 64-byte report.
    if (covered + 2 > report.size())
        return false;
    const std::uint16_t crc = crc16_arc(report.data(), covered);
    return report[covered] == std::uint8_t(crc >> 8) && report[covered + 1] == std::uint8_t(crc & 0xFF);
}

int hex_digit(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

// Reads a pair as "0x" + pair would be read: leading hex digits, stopping at anything else.
std::uint8_t read_hex_pair(char high, char low)
{
    const int h = hex_digit(high);
    if (h < 0)
        return 0;
    const int l = hex_digit(low);
    // Example: 'A','7' gives 0xA7; 'A' followed by a non-digit gives 0x0A; a non-digit first gives
    // 0.
    return l < 0 ? std::uint8_t(h) : std::uint8_t(h * 16 + l);
}

} // namespace

void build_letter_frame(USB_report& report, std::uint8_t letter, const std::uint8_t* data, std::size_t data_length)
{
    // The cap is 58 data bytes, so L is at most 59 and the CRC ends on byte 63, the last of the
    // report.
    data_length = std::min(data_length, usb_frame::max_length_byte - 1);
    const std::size_t length_byte = data_length + 1;
    report[0] = usb_frame::marker;
    report[1] = usb_frame::marker;
    report[usb_frame::length_index] = std::uint8_t(length_byte);
    report[usb_frame::code_index] = letter;
    std::copy_n(data, data_length, report.begin() + usb_frame::data_index);
    store_crc(report, usb_frame::code_index + length_byte);
}

bool reply_frame_crc_ok(const USB_report& reply)
{
    const std::size_t length_byte = reply[usb_frame::length_index];
    // L up to 59 passes, since L plus the five overhead bytes must fit the 64.
    if (length_byte + usb_frame::overhead > reply.size())
        return false;
    return crc_matches(reply, usb_frame::code_index + length_byte);
}

void build_code_frame(USB_report& report, const Frame_lengths& lengths, std::uint8_t code,
                      const std::string& request_hex)
{
    const std::size_t data_length =
        std::min<std::size_t>(lengths.request_data_length(code), usb_frame::max_length_byte - 1);
    report[0] = usb_frame::marker;
    report[1] = usb_frame::marker;
    report[usb_frame::length_index] = std::uint8_t(data_length + 1);
    report[usb_frame::code_index] = code;
    std::size_t position = usb_frame::data_index;
    // Hex pairs are read from the start of the text, two characters per byte; a trailing odd
    // character is ignored.
    for (std::size_t i = 0; i + 1 < request_hex.size() && position < report.size(); i += 2)
        report[position++] = read_hex_pair(request_hex[i], request_hex[i + 1]);
    // Example: code 9 asks for 3 data bytes, so L = 4 and the CRC covers bytes 0..6 and sits at 7
    // and 8.
    store_crc(report, usb_frame::data_index + data_length);
}

Code_reply_status decode_code_reply(const USB_report& reply, const Frame_lengths& lengths, std::uint8_t& reply_code,
                                    std::string& reply_hex)
{
    reply_code = reply[usb_frame::code_index];
    if (reply[0] == usb_frame::refused_marker || reply[0] == usb_frame::empty_marker)
        return Code_reply_status::refused;
    // The length comes from the table of the code the module answered with, not from byte 2.
    const std::size_t data_length = lengths.reply_data_length(reply_code);
    if (!crc_matches(reply, usb_frame::data_index + data_length))
        return Code_reply_status::crc_error;
    reply_hex = hex_text(reply.data() + usb_frame::data_index, data_length);
    return Code_reply_status::good;
}

Loop_presence unpack_scan_bitmap(const std::uint8_t* bitmap)
{
    Loop_presence present{};
    for (std::size_t address = 0; address < loop_address_count; ++address)
        present[address] = (bitmap[address / 8] >> (address % 8)) & 1u;
    return present;
}

std::string hex_text(const std::uint8_t* data, std::size_t length)
{
    static constexpr char digits[] = "0123456789ABCDEF";
    std::string text;
    text.reserve(length * 2);
    for (std::size_t i = 0; i < length; ++i) {
        text.push_back(digits[data[i] >> 4]);
        text.push_back(digits[data[i] & 0x0F]);
    }
    return text;
}

} // namespace kw
