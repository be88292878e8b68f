/*
 * Carries the bootloader's memory operations over the USB HID dongle. Each frame operation builds
 * a Detector_frame for detector_address_, wraps it in a request report with an answer time and the
 * context's cmpl level, then sends it and waits for the reply. Failed replies are retried up to
 * frame_attempts times, and judge turns the last exchange into a Memory_result and a log line.
 * open must succeed first: every operation returns LINK_ERROR while ready_ is false. Each exchange
 * overwrites request_dump_ and reply_dump_, and failures advance the shared cmpl level in the
 * context.
 */
#include "memory/MSP430_bootloader_USB.hpp"

#include "platform/Convert.hpp"

namespace kw {

using namespace usb_report;
using dongle_texts::Operation;

namespace {

// Any operation not listed, erase_sector included, falls out of the switch and gets the erase
// command.
std::uint8_t command_of(Operation op)
{
    switch (op) {
    case Operation::read_2_words: return detector_command::read_two_words;
    case Operation::write_2_words: return detector_command::write_two_words;
    case Operation::read_value: return detector_command::read_value;
    case Operation::erase_sector: break;
    }
    return detector_command::erase;
}

// The text that names the operation's argument: the address or value number, or for
// an erase the number of the 512-byte main-flash segment.
std::string argument_text(Operation op, std::int64_t argument)
{
    // An erase shows its segment number. For example, address 0xC400 gives (0xC400 − 0xC000) / 512
    // = 2, shown as "2".
    if (op == Operation::erase_sector)
        return std::to_string((argument - std::int64_t(main_flash_base)) / std::int64_t(main_flash_segment_size));
    return convert::hex4(std::uint32_t(argument));
}

} // namespace

MSP430_bootloader_USB::MSP430_bootloader_USB(HID_platform& platform, Clock& clock, Context& context,
                                             int cmpl_setting)
    : platform_(platform), clock_(clock), context_(context)
{
    // The cmpl setting is stored before any request reads its level.
    context_.cmpl().set_setting(cmpl_setting);
}

MSP430_bootloader_USB::~MSP430_bootloader_USB() = default;

// The device name is not used. One HID_communication is created on the first open and reused by
// later opens. device_ stays null unless the connection is up, and ready_ follows the same state.
bool MSP430_bootloader_USB::open(const std::string&)
{
    if (!connection_)
        connection_ = std::make_unique<HID_communication>(platform_, clock_, context_);
    connection_->connect("B");
    ready_ = connection_->is_connected();
    device_ = ready_ ? connection_->device() : nullptr;
    return ready_;
}

MSP430_bootloader_USB::Payload MSP430_bootloader_USB::request_for(std::uint8_t command, std::uint16_t operand,
                                                                  std::uint16_t word1, std::uint16_t word2,
                                                                  std::uint16_t answer_time) const
{
    // The address is cut to 8 bits, with 255 (universal) as the default.
    const auto frame = Detector_frame::make(std::uint8_t(detector_address_), command, operand, word1, word2);
    return detector_request_report(frame, answer_time, context_.cmpl().level());
}

MSP430_bootloader_USB::Exchange MSP430_bootloader_USB::exchange(const Payload& request, Payload& reply, bool trace)
{
    Exchange e;
    e.sent = device_->send(request.data(), trace);
    // The receive runs even if the send failed. Its wait is derived from the request, so a
    // long-answer request waits longer.
    e.received = device_->receive(reply.data(), trace, receive_wait_ms(request));
    request_dump_ = dump(request);
    reply_dump_ = dump(reply);
    return e;
}

int MSP430_bootloader_USB::read_2_words(std::int32_t address, std::uint16_t& word1, std::uint16_t& word2)
{
    return frame_operation(Operation::read_2_words, address, word1, word2);
}

int MSP430_bootloader_USB::write_2_words(std::int32_t address, std::uint16_t word1, std::uint16_t word2)
{
    return frame_operation(Operation::write_2_words, address, word1, word2);
}

int MSP430_bootloader_USB::erase_sector(std::uint32_t address)
{
    std::uint16_t unused1 = 0, unused2 = 0;
    return frame_operation(Operation::erase_sector, address, unused1, unused2);
}

int MSP430_bootloader_USB::read_value(std::int32_t number, std::uint16_t& word1, std::uint16_t& word2)
{
    return frame_operation(Operation::read_value, number, word1, word2);
}

int MSP430_bootloader_USB::frame_operation(Operation op, std::int64_t argument, std::uint16_t& word1,
                                           std::uint16_t& word2)
{
    if (!ready_)
        return LINK_ERROR;
    const std::uint8_t command = command_of(op);
    const bool broadcast = detector_address::is_broadcast(detector_address_);
    // Only writes and value reads carry word1 and word2 in the request; plain reads and erases
    // send zeros. The long answer time is used only for reading value long_answer_value_number
    // from a single detector.
    const bool sends_words = op == Operation::write_2_words || op == Operation::read_value;
    const bool long_answer = op == Operation::read_value && argument == long_answer_value_number && !broadcast;
    const Payload request = request_for(command, std::uint16_t(argument), sends_words ? word1 : 0,
                                        sends_words ? word2 : 0, long_answer ? long_answer_time_ms : answer_time_ms);
    Payload reply{};
    Exchange e;
    // A broadcast is sent once and its reply is not checked. Otherwise the loop retries while the
    // CRC is bad or the command byte differs, and stops after frame_attempts. e and reply keep the
    // last attempt.
    for (int attempt = 1;; ++attempt) {
        e = exchange(request, reply, false);
        if (broadcast)
            break;
        const Detector_frame f = reply_frame(reply);
        if (f.crc_ok() && f.command() == command)
            break;
        log_failed_exchange(op, f.crc_ok());
        // The next operation tries the next level; this one keeps its level byte.
        if (op == Operation::read_value)
            context_.cmpl().advance();
        if (attempt == frame_attempts)
            break;
    }
    return judge(op, argument, e, reply, word1, word2);
}

void MSP430_bootloader_USB::log_failed_exchange(Operation op, bool crc_ok)
{
    // Failed erases log nothing. A value read logs the dumps without the CRC/data-error line.
    if (op == Operation::erase_sector)
        return;
    if (op != Operation::read_value)
        log(crc_ok ? "[USB] data error: " : "[USB] CRC error: ");
    log("[USB] tx: " + request_dump_);
    log("[USB] rx: " + reply_dump_);
    log("[USB] retry...");
}

int MSP430_bootloader_USB::judge(Operation op, std::int64_t argument, const Exchange& e, const Payload& reply,
                                 std::uint16_t& word1, std::uint16_t& word2)
{
    // The checks run in order: send failure gives LINK_ERROR, no reply gives NO_ANSWER, a
    // broadcast gives OK after a wait, the wrong reply kind gives DATA_ERROR, a bad CRC gives
    // CRC_ERROR, then the command and echo are checked.
    const auto& t = dongle_texts::verdicts(op);
    const std::string arg = argument_text(op, argument);
    const auto verdict = [&](const char* text, int result) {
        log(text + arg);
        return result;
    };
    if (!e.sent)
        return verdict(t.send_failed, LINK_ERROR);
    if (!e.received)
        return verdict(t.receive_failed, NO_ANSWER);
    if (detector_address::is_broadcast(detector_address_)) {
        log(t.broadcast_names_argument ? t.broadcast + arg : std::string(t.broadcast));
        clock_.sleep_ms(broadcast_wait_ms);
        return OK;
    }
    if (reply[kind_byte] != detector_reply)
        return verdict(t.no_answer, DATA_ERROR);

    const Detector_frame f = reply_frame(reply);
    const std::uint8_t command = command_of(op);
    if (!f.crc_ok())
        return verdict(t.bad_crc, CRC_ERROR);
    if (f.command() != command) {
        // A crc_rejected reply always counts as a rejection for an erase. For other operations it
        // counts only when bytes 2 and 3 both hold crc_reject_filler; otherwise the result is
        // DATA_ERROR.
        const bool filler = f.bytes[2] == crc_reject_filler && f.bytes[3] == crc_reject_filler;
        const bool rejected = f.command() == detector_command::crc_rejected &&
                              (op == Operation::erase_sector || filler);
        return rejected ? verdict(t.rejected, CRC_ERROR) : verdict(t.other_code, DATA_ERROR);
    }
    // The echoed operand is compared with the full argument. An argument above 0xFFFF was cut to
    // 16 bits in the request, so its echo cannot match and the result is DATA_ERROR.
    bool echo = std::int64_t(f.operand()) == argument;
    if (op == Operation::write_2_words)
        echo = echo && f.word1() == word1 && f.word2() == word2;
    if (!echo) {
        if (t.echo_wrong)
            log(t.echo_wrong + arg);
        return DATA_ERROR;
    }
    // The output words are written only by a successful read. A write leaves the caller's values
    // untouched.
    if (op == Operation::read_2_words || op == Operation::read_value) {
        word1 = f.word1();
        word2 = f.word2();
    }
    log(dongle_texts::success(op, arg, f.word1(), f.word2()));
    return OK;
}

int MSP430_bootloader_USB::get_info(std::int32_t& info, std::int32_t& value)
{
    if (!ready_)
        return LINK_ERROR;
    // The level is read once, so every attempt below sends the same level byte.
    const int level = context_.cmpl().level();
    log("[USB] msp430 get info");
    log("cmpl = " + std::to_string(level));
    const auto frame = Detector_frame::make(std::uint8_t(detector_address_), detector_command::get_info, 0);
    const Payload request = detector_request_report(frame, answer_time_ms, level);
    Payload reply{};
    Exchange e;
    // Up to get_info_attempts traced exchanges are made. The loop stops early only on a reply
    // whose CRC checks and whose byte 2 is the get-info marker.
    for (int attempt = 1; attempt <= get_info_attempts; ++attempt) {
        e = exchange(request, reply, true);
        const Detector_frame f = reply_frame(reply);
        if (f.crc_ok() && f.bytes[2] == detector_command::get_info_marker)
            break;
    }
    // The cmpl level advances after a wrong reply kind, a bad CRC, a rejection or another command
    // code. It does not advance after a link failure, a timeout, success, or a get_info reply with
    // the wrong marker.
    const auto verdict = [this](const char* text, int result, bool advance) {
        log(text);
        if (advance)
            context_.cmpl().advance();
        return result;
    };
    if (!e.sent)
        return verdict("[USB] usb error at get info", LINK_ERROR, false);
    if (!e.received)
        return verdict("[USB] timeout error at get info", NO_ANSWER, false);
    if (reply[kind_byte] != detector_reply)
        return verdict("[USB] data error at get info", DATA_ERROR, true);
    const Detector_frame f = reply_frame(reply);
    if (!f.crc_ok())
        return verdict("[USB] crc error at get info", CRC_ERROR, true);
    if (f.command() == detector_command::get_info) {
        if (f.bytes[2] != detector_command::get_info_marker)
            return verdict("[USB] scan data error at get info", DATA_ERROR, false);
        // info is byte 3 of the reply, and value is its first word (bytes 4 and 5).
        info = f.bytes[3];
        value = f.word1();
        return verdict("[USB] OK at get info", OK, false);
    }
    if (f.command() == detector_command::crc_rejected)
        return verdict("[USB] scan crc error at get info", CRC_ERROR, true);
    return verdict("[USB] scan data error at get info", DATA_ERROR, true);
}

// Asks the dongle itself, with no detector frame in the request. On success both outputs are set
// to 1.
int MSP430_bootloader_USB::get_info2(std::int32_t& a, std::int32_t& b)
{
    if (!ready_)
        return LINK_ERROR;
    log("[USB] msp430 get info");
    Payload request{}, reply{};
    request[kind_byte] = dongle_query;
    const Exchange e = exchange(request, reply, true);
    if (!e.sent) {
        log("[USB] usb error at get info2");
        return LINK_ERROR;
    }
    if (!e.received) {
        log("[USB] timeout error at get info2");
        return NO_ANSWER;
    }
    if (reply[kind_byte] != dongle_query_reply) {
        log("[USB] data error at get info2");
        return DATA_ERROR;
    }
    a = 1;
    b = 1;
    log("[USB] OK at get info2");
    return OK;
}

int MSP430_bootloader_USB::irq_write()
{
    if (!ready_)
        return LINK_ERROR;
    // irq_write makes a single exchange with no retry. Only the send and the receive are checked;
    // the reply's content is not.
    const Payload request = request_for(detector_command::irq_write, 0, 0, 0, answer_time_ms);
    Payload reply{};
    const Exchange e = exchange(request, reply, false);
    if (!e.sent) {
        log("[USB] usb error at irq write");
        return LINK_ERROR;
    }
    if (!e.received) {
        log("[USB] timeout error at irq write");
        return NO_ANSWER;
    }
    log("[USB] OK irq write");
    return OK;
}

} // namespace kw
