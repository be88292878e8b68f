/*
 * Implements the bootloader interface by building one detector frame per operation and handing it
 * straight to a detector model. The reply's CRC, command and echoed fields are checked, and each
 * failure maps to an error code. exchange holds the shared checks for reads, writes, erase and
 * value reads, while irq_write and get_info build their frames and checks themselves. Every
 * attempt made after open counts in exchanges_, whether or not it is answered.
 */
#include "sim/direct/Sim_direct_bootloader.hpp"

#include "memory/Detector_frame.hpp"

namespace kw {

Sim_direct_bootloader::Sim_direct_bootloader(Detector_model& detector) : detector_(detector) {}

bool Sim_direct_bootloader::open(const std::string&)
{
    // The name is ignored and open never fails; until it is called, every operation returns
    // LINK_ERROR.
    ready_ = true;
    return ready_;
}

// One exchange; echo of the operand (the whole argument, so arguments above
// 0xFFFF never pass) and, for writes, of both words.
int Sim_direct_bootloader::exchange(std::uint8_t command, std::uint32_t operand, std::uint16_t word1,
                                    std::uint16_t word2, bool check_words, std::uint16_t* out1,
                                    std::uint16_t* out2)
{
    if (!ready_)
        return LINK_ERROR;
    const auto request = Detector_frame::make(std::uint8_t(detector_address_), command,
                                              std::uint16_t(operand & 0xFFFF), word1, word2);
    // Counted before the exchange, so unanswered frames count as well.
    ++exchanges_;
    const auto reply = detector_.exchange(request.bytes);
    // For a broadcast address the reply is not examined: the result is OK even with no answer, and
    // out1 and out2 are left untouched.
    if (detector_address::is_broadcast(detector_address_))
        return OK;
    if (!reply)
        return NO_ANSWER;
    const auto answer = Detector_frame::from(reply->data());
    // A reply with a bad CRC and a reply where the detector reports a CRC rejection both give
    // CRC_ERROR, and both are tested before the echo checks.
    if (!answer.crc_ok() || answer.command() == detector_command::crc_rejected)
        return CRC_ERROR;
    if (answer.command() != command || answer.operand() != operand)
        return DATA_ERROR;
    // Only writes compare the echoed words; reads take the words as data.
    if (check_words && (answer.word1() != word1 || answer.word2() != word2))
        return DATA_ERROR;
    if (out1)
        *out1 = answer.word1();
    if (out2)
        *out2 = answer.word2();
    return OK;
}

int Sim_direct_bootloader::read_2_words(std::int32_t address, std::uint16_t& word1, std::uint16_t& word2)
{
    return exchange(detector_command::read_two_words, std::uint32_t(address), 0, 0, false, &word1, &word2);
}

int Sim_direct_bootloader::write_2_words(std::int32_t address, std::uint16_t word1, std::uint16_t word2)
{
    return exchange(detector_command::write_two_words, std::uint32_t(address), word1, word2, true, nullptr,
                    nullptr);
}

int Sim_direct_bootloader::erase_sector(std::uint32_t address)
{
    return exchange(detector_command::erase, address, 0, 0, false, nullptr, nullptr);
}

int Sim_direct_bootloader::read_value(std::int32_t number, std::uint16_t& word1, std::uint16_t& word2)
{
    // The caller's words are sent in the frame and copied back only on OK from a non-broadcast
    // address; otherwise word1 and word2 keep their input values.
    std::uint16_t w1 = word1, w2 = word2;
    const int result =
        exchange(detector_command::read_value, std::uint32_t(number), word1, word2, false, &w1, &w2);
    if (result == OK && !detector_address::is_broadcast(detector_address_)) {
        word1 = w1;
        word2 = w2;
    }
    return result;
}

int Sim_direct_bootloader::irq_write()
{
    if (!ready_)
        return LINK_ERROR;
    ++exchanges_;
    // Any reply is discarded, so irq_write returns OK whether or not the detector answered.
    detector_.exchange(
        Detector_frame::make(std::uint8_t(detector_address_), detector_command::irq_write, 0).bytes);
    return OK;
}

int Sim_direct_bootloader::get_info(std::int32_t& info, std::int32_t& value)
{
    if (!ready_)
        return LINK_ERROR;
    ++exchanges_;
    const auto reply = detector_.exchange(
        Detector_frame::make(std::uint8_t(detector_address_), detector_command::get_info, 0).bytes);
    if (!reply)
        return NO_ANSWER;
    const auto answer = Detector_frame::from(reply->data());
    if (!answer.crc_ok() || answer.command() == detector_command::crc_rejected)
        return CRC_ERROR;
    // The reply must echo get_info and carry the marker in byte 2; info then comes from byte 3 and
    // value from word1.
    if (answer.command() != detector_command::get_info || answer.bytes[2] != detector_command::get_info_marker)
        return DATA_ERROR;
    info = answer.bytes[3];
    value = answer.word1();
    return OK;
}

int Sim_direct_bootloader::get_info2(std::int32_t&, std::int32_t&)
{
    // Never succeeds: DATA_ERROR once open, LINK_ERROR before.
    return ready_ ? DATA_ERROR : LINK_ERROR;
}

} // namespace kw
