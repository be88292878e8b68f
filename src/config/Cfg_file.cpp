/*
 * Loads and saves .cfg settings files. read_cfg_file_text checks the path with stat, opens it,
 * checks it again with fstat and reads it up to a size cap. load_cfg_file then hands the text to
 * read_cfg_text, which splits it into lines under one Editor_model::Batch. Each line goes to
 * apply_cfg_line, which splits it with cfg_format, looks the control up in the model and sets it
 * under the origin "file". Saving goes the other way: write_cfg_text formats the controls in
 * written_names order, and write_file_atomically stores the text.
 */
#include "config/Cfg_file.hpp"

#include "config/Cfg_file_format.hpp"

#include "platform/System_calls.hpp"

#include <cerrno>
#include <fstream>
#include <istream>
#include <sys/stat.h>
#include <unistd.h>

namespace kw {
namespace {

// Check boxes and radio buttons become value_true or value_false. Combo boxes give their item
// index and spin edits their value, both in decimal, so apply_cfg_line can read them back with
// parse_decimal. A kind outside the four gives an empty text.
std::string value_text(const Editor_model& model, const Control_info& control)
{
    switch (control.kind) {
    case Control_kind::check_box:
    case Control_kind::radio_button:
        return std::string(model.checked(control.name) ? cfg_format::value_true : cfg_format::value_false);
    case Control_kind::combo_box: return std::to_string(model.item_index(control.name));
    case Control_kind::spin_edit: return std::to_string(model.value(control.name));
    }
    return {};
}

// Cuts a byte stream into lines at CR and LF. Blank lines are dropped, so CR LF acts
// as one line end. A line that grows past the limit is kept only as "too long", so
// memory stays bounded whatever the input.
class Line_splitter {
public:
    Line_splitter(Editor_model& model, Cfg_read_result& result) : model_(model), result_(result) {}

    // With max_line_length 1000, the 1001st byte is still stored (size 1000 is not above the
    // limit) and every later byte is dropped. The line therefore stays non-empty and counts once
    // as skipped.
    void feed(std::string_view bytes)
    {
        for (char c : bytes) {
            if (c == '\r' || c == '\n') {
                finish_line();
            } else if (line_.size() <= cfg_format::max_line_length) {
                line_.push_back(c);
            }
        }
    }

    // Runs at every CR or LF and once after the last chunk, so a final line without a line end
    // still counts. CR LF yields one line and then an empty one, which counts as neither applied
    // nor skipped.
    void finish_line()
    {
        if (!line_.empty()) {
            // Past the limit the line holds max_line_length + 1 bytes, which apply refuses.
            if (apply_cfg_line(model_, line_))
                ++result_.applied;
            else
                ++result_.skipped;
        }
        line_.clear();
    }

private:
    Editor_model& model_;
    Cfg_read_result& result_;
    std::string line_;
};

// A result with ok false, the given problem and errno; both counts stay zero.
Cfg_read_result failed(Cfg_file_problem problem, int error_number)
{
    Cfg_read_result result;
    result.ok = false;
    result.problem = problem;
    result.error_number = error_number;
    return result;
}

// Anything but a regular file, or a size above max_cfg_file_bytes, gives a failure. Otherwise it
// returns a default result whose problem is none; callers test problem rather than ok.
Cfg_read_result judge(const struct stat& status)
{
    if (!S_ISREG(status.st_mode))
        return failed(Cfg_file_problem::not_a_file, 0);
    if (std::uintmax_t(status.st_size) > max_cfg_file_bytes)
        return failed(Cfg_file_problem::too_large, 0);
    return Cfg_read_result{};
}

} // namespace

// The whole file into text, refusing at once what cannot be a settings file. A FIFO
// or a device is judged before it is opened (opening either may block or act); the
// opened file is judged again, and read no further than the limit, in case it was
// replaced or grows meanwhile.
Cfg_read_result read_cfg_file_text(const std::filesystem::path& path, std::string& text)
{
    const std::string name = sys::path_text(path);
    struct stat status {};
    // The errno of the failed stat is kept as error_number.
    if (sys::status_of(name.c_str(), status) != 0)
        return failed(Cfg_file_problem::cannot_open, errno);
    if (const Cfg_read_result verdict = judge(status); verdict.problem != Cfg_file_problem::none)
        return verdict;
    // The descriptor is closed after the loop, on every path past this point.
    const int fd = sys::open_for_reading(name.c_str());
    if (fd < 0)
        return failed(Cfg_file_problem::cannot_open, errno);
    Cfg_read_result result;
    // A failure here sets problem, so the read loop below never runs.
    if (::fstat(fd, &status) != 0)
        result = failed(Cfg_file_problem::read_failed, errno);
    else
        result = judge(status);
    char buffer[4096];
    // The loop runs while no problem is set: an error or too_large ends it, and a read of zero
    // bytes (end of file) breaks out.
    while (result.problem == Cfg_file_problem::none) {
        const auto n = ::read(fd, buffer, sizeof buffer);
        // A read interrupted by a signal is simply retried.
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            result = failed(Cfg_file_problem::read_failed, errno);
        else if (n == 0)
            break;
        else if (text.size() + std::size_t(n) > max_cfg_file_bytes)
            result = failed(Cfg_file_problem::too_large, 0);
        else
            text.append(buffer, std::size_t(n));
    }
    ::close(fd);
    return result;
}


// A name the model has no control for is left out rather than written with an empty value.
std::string write_cfg_text(const Editor_model& model)
{
    std::string text;
    for (auto name : cfg_format::written_names()) {
        const Control_info* control = model.info(name);
        if (!control)
            continue;
        text += cfg_format::format_line(control->kind, name, value_text(model, *control));
        text += cfg_format::line_end;
    }
    return text;
}

// A line is skipped when it does not split, names no control, or names a control of another kind.
// For example, "CKB#CheckBox_ROP$C=true" ticks the box, while "SPE#CheckBox_ROP$V=1" is skipped.
bool apply_cfg_line(Editor_model& model, std::string_view line)
{
    const auto parts = cfg_format::split_line(line);
    if (!parts)
        return false;
    const Control_info* control = model.info(parts->name);
    if (!control || control->kind != parts->kind)
        return false;
    Editor_model::Origin_scope origin(model, Value_origin::file);
    switch (control->kind) {
    case Control_kind::check_box:
    case Control_kind::radio_button: return model.set_checked(control->name, parts->value == cfg_format::value_true);
    case Control_kind::combo_box:
        // parse_decimal only yields values that fit in 32 bits, so the conversion to int keeps
        // them unchanged.
        return model.set_item_index(control->name, int(cfg_format::parse_decimal(parts->value).value_or(0)));
    case Control_kind::spin_edit:
        return model.set_value(control->name, cfg_format::parse_decimal(parts->value).value_or(0));
    }
    return false;
}

// One Batch covers every line of the text. An exception while applying a line leaves ok false,
// with the counts reached so far.
Cfg_read_result read_cfg_text(Editor_model& model, std::string_view text)
{
    Cfg_read_result result;
    try {
        Editor_model::Batch batch(model);
        Line_splitter splitter(model, result);
        splitter.feed(text);
        // Flushes a last line that has no line end.
        splitter.finish_line();
    } catch (...) {
        result.ok = false;
    }
    return result;
}

// Reads in 4096-byte chunks until the stream fails. The last, short read sets failbit, but gcount
// still reports its bytes, so they are fed before the loop ends.
Cfg_read_result read_cfg_stream(Editor_model& model, std::istream& in)
{
    Cfg_read_result result;
    try {
        Editor_model::Batch batch(model);
        Line_splitter splitter(model, result);
        char buffer[4096];
        while (in) {
            in.read(buffer, sizeof buffer);
            splitter.feed(std::string_view(buffer, std::size_t(in.gcount())));
        }
        splitter.finish_line();
        // End of file sets failbit and eofbit, which are expected; only badbit marks a failed
        // read.
        result.ok = !in.bad();
    } catch (...) {
        result.ok = false;
    }
    return result;
}

// Any exception from formatting or writing becomes false, with its message in error.
bool save_cfg_file(const Editor_model& model, const std::filesystem::path& path, std::string& error,
                   File_system_calls& calls)
{
    try {
        return write_file_atomically(path, write_cfg_text(model), error, Existing_file::replace, calls);
    } catch (const std::exception& e) {
        error = e.what();
        return false;
    }
}

// Uses the system file calls and drops the error message.
bool save_cfg_file(const Editor_model& model, const std::filesystem::path& path)
{
    std::string ignored;
    return save_cfg_file(model, path, ignored);
}

// A problem while reading stops before any line is applied. An exception becomes read_failed with
// error_number 0.
Cfg_read_result load_cfg_file(Editor_model& model, const std::filesystem::path& path)
{
    try {
        std::string text;
        const Cfg_read_result read = read_cfg_file_text(path, text);
        if (read.problem != Cfg_file_problem::none)
            return read;
        return read_cfg_text(model, text);
    } catch (...) {
        return failed(Cfg_file_problem::read_failed, 0);
    }
}

} // namespace kw
