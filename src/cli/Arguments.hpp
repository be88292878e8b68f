#pragma once
#include <stdexcept>
#include <string>
#include <vector>

namespace kw::cli {

// Wrong usage or unreadable input: the command line ends with exit status 2 and this
// one line, before any device is touched.
class Usage_error : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Decimal (or 0x-prefixed hexadecimal) integer within [min, max]; `what` names the
// argument in the message.
int parse_int(const std::string& text, int min, int max, const std::string& what);

// A detector address on the dongle road: 0..99, or "universal" / 255.
int parse_dongle_address(const std::string& text);

// A loop address 0..99.
int parse_loop_address(const std::string& text, const std::string& what);

// "auto" gives -1, otherwise a level 1..31.
int parse_cmpl(const std::string& text);

// Loop addresses like "1,5,10-19": ascending, without repeats. An empty text is the
// empty list.
std::vector<int> parse_address_list(const std::string& text);

} // namespace kw::cli
