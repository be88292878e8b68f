/*
 * Maps each dongle frame operation to its fixed debug lines. verdicts returns one of four static
 * tables of failure texts. success builds the OK line from the two words and an argument the
 * caller has already turned into text. The tables live for the whole program, so the returned
 * reference and its char pointers stay valid.
 */
#include "memory/MSP430_bootloader_USB_texts.hpp"

#include "platform/Convert.hpp"

#include <cstdio>

namespace kw::dongle_texts {

namespace {

// The fields follow the order of Verdicts. The true flag means the address is appended to the
// broadcast line of this table.
const Verdicts read_texts = {
    "[USB] usb data error reading 2 words at address ",
    "[USB] timeout error reading 2 words at address ",
    "[USB] no data error reading 2 words at address ",
    "[USB] no data due to broadcast reading 2 words at address ",
    true,
    "[USB] crc error reading 2 words at address ",
    "[USB] scan crc error reading 2 words at address ",
    "[USB] other data error reading 2 words at address ",
    "[USB] scan data error reading 2 words at address ",
};

const Verdicts write_texts = {
    "[USB] usb data error writing 2 words at address ",
    "[USB] timeout error writing 2 words at address ",
    "[USB] no data error writing 2 words at address ",
    "[USB] no data due to broadcast writing 2 words at address ",
    true,
    "[USB] crc error writing 2 words at address ",
    "[USB] scan crc error writing 2 words at address ",
    "[USB] scan data error writing 2 words at address ",
    "[USB] data error writing 2 words at address ",
};

// Unlike the other tables, this broadcast line ends without a blank and its flag is false, so no
// argument is appended to it.
const Verdicts value_texts = {
    "[USB] usb data error reading value ",
    "[USB] timeout error reading value ",
    "[USB] no data error reading value ",
    "[USB] no data due to broadcast reading variable",
    false,
    "[USB] crc error reading value ",
    "[USB] scan crc error reading value ",
    "[USB] other data error reading value ",
    "[USB] scan data error reading value ",
};

// The last field is null, so a wrong echo during an erase writes no line at all.
const Verdicts erase_texts = {
    "[USB] usb error ereasing sector ",
    "[USB] timeout error ereasing sector ",
    "[USB] scan data error ereasing sector ",
    "[USB] no scan data due to broadcast in ereasing sector ",
    true,
    "[USB] crc error ereasing sector ",
    "[USB] scan crc error ereasing sector ",
    "[USB] scan data error ereasing sector ",
    nullptr,
};

} // namespace

const Verdicts& verdicts(Operation op)
{
    // Erase breaks out of the switch instead of returning, so it and any value outside the enum
    // both reach the erase table below.
    switch (op) {
    case Operation::read_2_words: return read_texts;
    case Operation::write_2_words: return write_texts;
    case Operation::read_value: return value_texts;
    case Operation::erase_sector: break;
    }
    return erase_texts;
}

std::string success(Operation op, const std::string& argument, std::uint16_t word1, std::uint16_t word2)
{
    // Both words go through convert::hex4 and are joined as "(w1, w2)". The erase line below
    // leaves them out.
    const std::string words = "(" + convert::hex4(word1) + ", " + convert::hex4(word2) + ")";
    switch (op) {
    case Operation::read_2_words: return "[USB] OK reading 2 words " + words + " at address " + argument;
    case Operation::write_2_words: return "[USB] OK writing 2 words " + words + " at address " + argument;
    case Operation::read_value: return "[USB] OK reading value " + words + " at no " + argument;
    case Operation::erase_sector: break;
    }
    return "[USB] OK ereasing sector " + argument;
}

} // namespace kw::dongle_texts
