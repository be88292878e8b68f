/*
 * Keeps detector images as JSON files in one folder. keep() creates the folder, fills in the
 * image's taken time if it is empty, and serializes the image once. It then tries file names from
 * file_name() with a rising attempt number until it finds a name that does not exist, and writes
 * there atomically. The folder and the clock come from the constructor, and the clock is read only
 * when taken is empty.
 */
#include "config/Image_store.hpp"

#include "platform/Atomic_file.hpp"
#include "platform/System_calls.hpp"

#include <cstdio>
#include <ctime>
#include <system_error>

namespace kw {

namespace {

// Attempt 0 gives the bare name and attempts 1 to 99 add "-2" to "-100", so at most 100 files can
// share one taken time.
constexpr int name_attempts = 100; // copies kept within the same millisecond

std::string word_text(std::optional<std::uint16_t> word)
{
    // An unread word is shown as "xxxx", so the name keeps its shape.
    if (!word)
        return "xxxx";
    char text[8];
    std::snprintf(text, sizeof text, "%04x", unsigned(*word));
    return text;
}

// "20240501T120000.123Z" from "2024-05-01T12:00:00.123Z": no colons in a file name.
std::string compact_time(const std::string& taken)
{
    std::string out;
    for (char c : taken)
        if (c != '-' && c != ':')
            out += c;
    return out;
}

} // namespace

Image_store::Image_store(std::filesystem::path folder, Now now) : folder_(std::move(folder)), now_(std::move(now)) {}

std::string Image_store::utc_text(std::chrono::system_clock::time_point time)
{
    using namespace std::chrono;
    // The fraction comes from the same millisecond count, e.g. ms = 1234 gives seconds 1 and
    // ".234".
    const auto ms = duration_cast<milliseconds>(time.time_since_epoch()).count();
    const std::time_t seconds = std::time_t(ms / 1000);
    std::tm utc{};
    utc = sys::utc_time(seconds);
    char text[96];
    std::snprintf(text, sizeof text, "%04d-%02d-%02dT%02d:%02d:%02d.%03dZ", utc.tm_year + 1900, utc.tm_mon + 1,
                  utc.tm_mday, utc.tm_hour, utc.tm_min, utc.tm_sec, int(ms % 1000));
    return text;
}

std::string Image_store::file_name(const Detector_image& image, int attempt)
{
    std::string name = "krv58-" + word_text(image.word(krv58::address::WID)) + "-" +
                       word_text(image.word(krv58::address::STATUS)) + "-" + compact_time(image.taken);
    // Attempt 1 is suffixed "-2", so the first retry reads as the second copy.
    if (attempt > 0)
        name += "-" + std::to_string(attempt + 1);
    return name + ".json";
}

bool Image_store::keep(Detector_image& image, std::string& where, std::string& error)
{
    if (folder_.empty()) {
        error = "no folder for the copies (neither XDG_DATA_HOME nor HOME is set)";
        return false;
    }
    std::error_code ec;
    std::filesystem::create_directories(folder_, ec);
    if (ec) {
        error = folder_.string() + ": " + ec.message();
        return false;
    }
    // taken is set before the loop, so every attempt shares the same time part and the JSON
    // written carries that time.
    if (image.taken.empty())
        image.taken = utc_text(now_());
    const std::string text = image_to_json(image);
    for (int attempt = 0; attempt < name_attempts; ++attempt) {
        const std::filesystem::path path = folder_ / file_name(image, attempt);
        // A name that already exists is skipped rather than overwritten.
        if (std::filesystem::exists(path, ec))
            continue;
        std::string reason;
        // Existing_file::keep means a file that turns up at the path is not replaced.
        if (!write_file_atomically(path, text, reason, Existing_file::keep)) {
            error = path.string() + ": " + reason;
            return false;
        }
        where = path.string();
        return true;
    }
    // Reached only when all 100 names for this time are taken.
    error = folder_.string() + ": too many copies of the same time";
    return false;
}

} // namespace kw
