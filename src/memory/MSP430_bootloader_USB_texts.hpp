#pragma once
// The debug lines of the dongle accessor's frame operations.
#include <cstdint>
#include <string>

namespace kw::dongle_texts {

enum class Operation { read_2_words, write_2_words, read_value, erase_sector };

// Verdict lines, without the address (or segment number) that follows most of them.
struct Verdicts {
    const char* send_failed;
    const char* receive_failed;
    const char* no_answer;
    const char* broadcast;
    bool broadcast_names_argument;
    const char* bad_crc;
    const char* rejected;   // 0xCE reply
    const char* other_code;
    const char* echo_wrong; // nullptr: no line
};

const Verdicts& verdicts(Operation op);

// The success line of an operation; n is the segment number for erase_sector.
std::string success(Operation op, const std::string& argument, std::uint16_t word1, std::uint16_t word2);

} // namespace kw::dongle_texts
