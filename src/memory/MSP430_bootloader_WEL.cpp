/*
 * Reaches detector memory through a panel module. Each operation packs a nine-byte detector frame
 * for the current detector address, sends it, waits 500 ms, fetches the reply and checks its CRC-8
 * over the first eight bytes. judge_code accepts the reply only when byte 1 echoes the command.
 * The word results are read little-endian from bytes 4 to 7. open and is_open report true only
 * after mark_ready.
 */
#include "memory/MSP430_bootloader_WEL.hpp"

#include "memory/Detector_frame.hpp"

namespace kw {

MSP430_bootloader_WEL::MSP430_bootloader_WEL(Protocol_debug_view* debug_view, HID_platform& platform, Clock& clock,
                                             Context& context)
    : clock_(clock), log_(context.log()),
      protocol_(std::make_unique<USB_protocol>(Protocol_version::parse(panel_protocol_version), debug_view, platform,
                                               clock, context))
{
}

MSP430_bootloader_WEL::~MSP430_bootloader_WEL() = default;

// Always yields the prefix plus exactly four codes. Characters past the fourth are dropped, and
// missing ones become the filler. For example, a two-character password gives its two codes from
// hex_text, then two fillers.
std::string MSP430_bootloader_WEL::password_request_text(const std::string& password)
{
    std::string text(password_prefix);
    for (std::size_t i = 0; i < password_length; ++i) {
        if (i < password.size()) {
            const std::uint8_t code = static_cast<std::uint8_t>(password[i]);
            text += hex_text(&code, 1);
        } else {
            text += password_filler;
        }
    }
    return text;
}

bool MSP430_bootloader_WEL::check_password(const std::string& password)
{
    const std::string request = password_request_text(password);
    log_.write("[WEL] v5 mode enter");
    protocol_->send_v5_comm_mode(); // the login attempts below tell whether it worked
    // Every failed attempt, the last one included, is followed by a 500 ms sleep. Three refusals
    // therefore add about 1.5 s of waiting on top of the exchanges.
    for (int attempt = 0; attempt < password_attempts; ++attempt) {
        log_.write("[WEL] send check password");
        std::uint8_t reply_code = 0;
        std::string reply_hex;
        if (protocol_->send_usb_frame_v2(password_code, request, reply_code, reply_hex) &&
            reply_code == password_code && reply_hex == password_accepted)
            return true;
        log_.write("[WEL] check error -> sleep and retry");
        clock_.sleep_ms(password_retry_wait_ms);
    }
    log_.write("[WEL] check password final error");
    return false;
}

bool MSP430_bootloader_WEL::open(const std::string&)
{
    return ready_;
}

int MSP430_bootloader_WEL::exchange(std::uint8_t command, std::uint16_t operand, std::uint16_t word1,
                                    std::uint16_t word2, USB_protocol::Frame9& reply)
{
    // Only the low byte of the detector address reaches the frame, so addresses 1 and 257 give the
    // same request.
    const auto request = Detector_frame::make(std::uint8_t(detector_address_ & 0xFF), command, operand, word1, word2);
    if (!protocol_->send_detector_frame(request.bytes))
        return NO_ANSWER;
    clock_.sleep_ms(detector_reply_wait_ms);
    // Zeroed before the fetch so that a failed fetch leaves no bytes of an earlier reply behind.
    // On CRC_ERROR the reply still holds the unchecked bytes.
    reply.fill(0);
    if (!protocol_->fetch_detector_frame(reply))
        return NO_ANSWER;
    if (crc8_maxim(reply.data(), 8) != reply[8])
        return CRC_ERROR;
    return OK;
}

int MSP430_bootloader_WEL::judge_code(int exchange_result, const USB_protocol::Frame9& reply, std::uint8_t command)
{
    // Failures from exchange pass through unchanged. A valid frame is OK only when byte 1 echoes
    // the command. Otherwise the rejection code counts as CRC_ERROR and any other code as
    // DATA_ERROR.
    if (exchange_result != OK)
        return exchange_result;
    if (reply[1] == command)
        return OK;
    return reply[1] == detector_command::crc_rejected ? CRC_ERROR : DATA_ERROR;
}

namespace {
// Little-endian: f[4] = 0x34 and f[5] = 0x12 give 0x1234.
std::uint16_t word_at(const USB_protocol::Frame9& f, std::size_t i) { return std::uint16_t(f[i] | f[i + 1] << 8); }
} // namespace

int MSP430_bootloader_WEL::read_2_words(std::int32_t address, std::uint16_t& word1, std::uint16_t& word2)
{
    USB_protocol::Frame9 reply{};
    // The address is truncated to 16 bits. On failure, word1 and word2 keep whatever the caller
    // had in them.
    const int result = judge_code(exchange(detector_command::read_two_words, std::uint16_t(address), 0, 0, reply),
                                  reply, detector_command::read_two_words);
    if (result == OK) {
        word1 = word_at(reply, 4);
        word2 = word_at(reply, 6);
    }
    // The 250 ms pause follows every read and write, failed ones included. Erase and read_value
    // have no pause.
    clock_.sleep_ms(word_pause_ms);
    return result;
}

int MSP430_bootloader_WEL::write_2_words(std::int32_t address, std::uint16_t word1, std::uint16_t word2)
{
    USB_protocol::Frame9 reply{};
    const int result =
        judge_code(exchange(detector_command::write_two_words, std::uint16_t(address), word1, word2, reply), reply,
                   detector_command::write_two_words);
    clock_.sleep_ms(word_pause_ms);
    return result;
}

int MSP430_bootloader_WEL::erase_sector(std::uint32_t address)
{
    USB_protocol::Frame9 reply{};
    return judge_code(exchange(detector_command::erase, std::uint16_t(address), 0, 0, reply), reply,
                      detector_command::erase);
}

int MSP430_bootloader_WEL::irq_write()
{
    return DATA_ERROR; // not available through the panel
}

int MSP430_bootloader_WEL::get_info(std::int32_t& info, std::int32_t& value)
{
    USB_protocol::Frame9 reply{};
    const int result = exchange(detector_command::get_info, 0, 0, 0, reply);
    if (result != OK)
        return result;
    // Only the marker in byte 2 counts on this road; byte 1 is not looked at.
    if (reply[2] != detector_command::get_info_marker)
        return DATA_ERROR;
    info = reply[3];
    // value is little-endian too: reply[4] = 0x10 and reply[5] = 0x02 give 2 * 256 + 16 = 528.
    value = reply[5] * 256 + reply[4];
    return OK;
}

int MSP430_bootloader_WEL::get_info2(std::int32_t&, std::int32_t&)
{
    return DATA_ERROR;
}

int MSP430_bootloader_WEL::read_value(std::int32_t number, std::uint16_t& word1, std::uint16_t& word2)
{
    USB_protocol::Frame9 reply{};
    // The caller's current word1 and word2 go into the request frame before the reply overwrites
    // them.
    const int result = judge_code(exchange(detector_command::read_value, std::uint16_t(number), word1, word2, reply),
                                  reply, detector_command::read_value);
    if (result == OK) {
        word1 = word_at(reply, 4);
        word2 = word_at(reply, 6);
    }
    return result;
}

} // namespace kw
