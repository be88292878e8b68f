/*
 * Turns command-line text into checked integers: loop addresses 0..99, a dongle address that may
 * also be universal (255), CMPL levels 1..31 or auto as -1, and comma lists of addresses and
 * ranges. Bad input throws Usage_error with a message naming the argument and what is accepted.
 * Every parser reads numbers through the same strict to_long.
 */
#include "cli/Arguments.hpp"

#include <algorithm>
#include <cerrno>
#include <cstdlib>

namespace kw::cli {

namespace {

constexpr int first_loop_address = 0;
constexpr int last_loop_address = 99;
constexpr int universal_address = 255;
constexpr int cmpl_min = 1;
constexpr int cmpl_max = 31;

// The whole text must be a number, decimal or hexadecimal after 0x/0X. A leading plus or space is
// refused, although strtol would accept them, and so is a minus after 0x.
bool to_long(const std::string& text, long& value)
{
    if (text.empty() || text.size() > 20)
        return false;
    const bool hex = text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X');
    const char* begin = text.c_str() + (hex ? 2 : 0);
    if (*begin == '+' || *begin == ' ' || (hex && *begin == '-'))
        return false;
    char* end = nullptr;
    errno = 0;
    value = std::strtol(begin, &end, hex ? 16 : 10);
    // errno catches overflow, and the end checks reject trailing text. For example, "0x1F" gives
    // 31, while "12a" stops at 'a' and fails.
    return errno == 0 && end != begin && *end == '\0';
}

std::string trim(const std::string& s)
{
    const auto b = s.find_first_not_of(" \t");
    if (b == std::string::npos)
        return {};
    const auto e = s.find_last_not_of(" \t");
    return s.substr(b, e - b + 1);
}

} // namespace

int parse_int(const std::string& text, int min, int max, const std::string& what)
{
    long value = 0;
    if (!to_long(text, value))
        throw Usage_error(what + ": '" + text + "' is not a number");
    if (value < min || value > max)
        throw Usage_error(what + ": " + text + " is out of range " + std::to_string(min) + ".."
                          + std::to_string(max));
    return int(value);
}

int parse_dongle_address(const std::string& text)
{
    if (text == "universal")
        return universal_address;
    long value = 0;
    // The number 255, for example "0xFF", also means universal, so it is checked before the 0..99
    // range test.
    if (to_long(text, value) && value == universal_address)
        return universal_address;
    if (!to_long(text, value) || value < first_loop_address || value > last_loop_address)
        throw Usage_error("--address: '" + text + "' is not a detector address (0..99 or universal)");
    return int(value);
}

int parse_loop_address(const std::string& text, const std::string& what)
{
    return parse_int(text, first_loop_address, last_loop_address, what);
}

int parse_cmpl(const std::string& text)
{
    if (text == "auto")
        return -1;
    long value = 0;
    if (!to_long(text, value) || value < cmpl_min || value > cmpl_max)
        throw Usage_error("--cmpl: '" + text + "' is not a CMPL level (1..31 or auto)");
    return int(value);
}

std::vector<int> parse_address_list(const std::string& text)
{
    std::vector<int> result;
    // A blank or spaces-only text gives the empty list.
    if (trim(text).empty())
        return result;
    std::size_t start = 0;
    // Using <= lets a trailing comma produce an empty last item. For "1,", start reaches 2, the
    // item is "", and it fails as not a number.
    while (start <= text.size()) {
        const auto comma = text.find(',', start);
        const std::string item = trim(text.substr(start, comma == std::string::npos ? std::string::npos
                                                                                     : comma - start));
        const std::string where = "address list item '" + item + "'";
        // Searching from index 1 leaves a leading minus to the number parser. So "-5" is read as
        // one item and fails as out of range rather than as a range.
        const auto dash = item.find('-', 1);
        if (dash == std::string::npos) {
            result.push_back(parse_loop_address(item, where));
        } else {
            const int first = parse_loop_address(trim(item.substr(0, dash)), where);
            const int last = parse_loop_address(trim(item.substr(dash + 1)), where);
            if (last < first)
                throw Usage_error(where + ": the range runs backwards");
            // A range such as "10-12" adds 10, 11 and 12.
            for (int a = first; a <= last; ++a)
                result.push_back(a);
        }
        if (comma == std::string::npos)
            break;
        start = comma + 1;
    }
    // Sorting before unique removes repeats anywhere in the list. For example, "5,1,3-5" gives 1,
    // 3, 4, 5.
    std::sort(result.begin(), result.end());
    result.erase(std::unique(result.begin(), result.end()), result.end());
    return result;
}

} // namespace kw::cli
