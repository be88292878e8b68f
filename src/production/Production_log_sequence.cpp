// Where an existing production log left off: its header and its last sequence number.
#include "production/Production_log.hpp"
#include "platform/System_calls.hpp"

#include <algorithm>
#include <charconv>
#include <fstream>
#include <nlohmann/json.hpp>
#include <vector>

namespace kw {

namespace {

constexpr const char* sequence_key = "sequence";
// Only the file's tail is looked at: a shift's log may be long.
constexpr std::streamoff tail_bytes = 64 * 1024;

std::vector<std::string> csv_fields(const std::string& line)
{
    std::vector<std::string> fields(1);
    bool quoted = false;
    for (std::size_t i = 0; i < line.size(); ++i) {
        const char c = line[i];
        if (quoted && c == '"' && i + 1 < line.size() && line[i + 1] == '"') {
            fields.back() += '"';
            ++i;
        } else if (c == '"') {
            quoted = !quoted;
        } else if (c == ',' && !quoted) {
            fields.emplace_back();
        } else {
            fields.back() += c;
        }
    }
    return fields;
}

std::int64_t number_in(const std::string& text)
{
    std::int64_t value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    return error == std::errc() && end == text.data() + text.size() && value > 0 ? value : 0;
}

// The lines of the file's tail (the first one may be cut).
std::vector<std::string> tail_lines(std::ifstream& in)
{
    in.seekg(0, std::ios::end);
    const std::streamoff size = in.tellg();
    in.seekg(std::max<std::streamoff>(0, size - tail_bytes));
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);)
        if (line.find_first_not_of(" \r") != std::string::npos)
            lines.push_back(line);
    return lines;
}

std::int64_t sequence_of(const std::string& line, Production_log::Format format, std::size_t column)
{
    if (format == Production_log::Format::json_lines) {
        const auto j = nlohmann::json::parse(line, nullptr, false);
        if (j.is_object() && j.contains(sequence_key) && j[sequence_key].is_number_integer())
            return std::max<std::int64_t>(0, j[sequence_key].get<std::int64_t>());
        return 0;
    }
    const std::vector<std::string> fields = csv_fields(line);
    return column < fields.size() ? number_in(fields[column]) : 0;
}

} // namespace

bool Production_log::has_current_header(const std::string& path)
{
    std::ifstream in(sys::path_from_text(path), std::ios::binary);
    std::string first;
    if (!in || !std::getline(in, first))
        return true; // new or empty: it gets the header
    if (!first.empty() && first.back() == '\r')
        first.pop_back();
    return first == csv_header;
}

std::int64_t Production_log::last_sequence(const std::string& path, Format format)
{
    std::ifstream in(sys::path_from_text(path), std::ios::binary);
    if (!in)
        return 0;
    const std::vector<std::string> header = csv_fields(csv_header);
    const auto column = std::size_t(std::find(header.begin(), header.end(), sequence_key) - header.begin());
    // The highest, not merely the last: a line torn by a full disk must not restart the count.
    std::int64_t last = 0;
    for (const std::string& line : tail_lines(in))
        last = std::max(last, sequence_of(line, format, column));
    return last;
}

} // namespace kw
