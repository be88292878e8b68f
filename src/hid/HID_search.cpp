/*
 * Implements the device search that both HID links use. find() clears the previous handles and
 * state, loads the enumeration table from the session, then walks it by interface_index_ until an
 * upper-cased hardware identifier contains the upper-cased identifier. open() must follow a
 * successful find(), because it takes the path at the index where the walk stopped. It opens that
 * path twice and keeps both handles, which a repeated find() or the destructor closes. Every step
 * reports through the trace hook, and only when a hook was given.
 */
#include "hid/HID_search.hpp"

#include <utility>

namespace kw {

// Only ASCII a..z change, so "vid_abcd" becomes "VID_ABCD" and every other byte, UTF-8 sequences
// included, passes through unchanged.
std::string hid_upper(std::string text)
{
    for (char& c : text)
        if (c >= 'a' && c <= 'z')
            c = char(c - 'a' + 'A');
    return text;
}

HID_search::HID_search(Trace trace) : trace_(std::move(trace)) {}

HID_search::~HID_search()
{
    close_handles();
}

void HID_search::trace(const std::string& line) const
{
    if (trace_)
        trace_(line);
}

void HID_search::close_handles()
{
    write_handle_.reset();
    read_handle_.reset();
}

bool HID_search::find(HID_session& session, std::string identifier)
{
    // Searching again replaces the device: the handles of the last search must not leak.
    close_handles();
    // The index restarts at 0 on each search; the loop below leaves it on the matching entry,
    // which load_detail_interface() later reads in open().
    interface_index_ = 0;
    open_error_.clear();
    detail_path_.clear();
    if (!table_load(session))
        return false;
    trace("HID device searching...");
    identifier = hid_upper(std::move(identifier));
    // The walk ends on a match or when interface_data() finds the index past the table's end, so
    // an empty table fails at index 0 and a missing device fails after the last entry.
    for (;; ++interface_index_) {
        trace("Interface index: " + std::to_string(interface_index_));
        if (!interface_data() || !read_device_ID())
            return false;
        if (device_ID_.find(identifier) != std::string::npos)
            break;
    }
    trace("HID device found: " + identifier);
    return true;
}

bool HID_search::table_load(HID_session& session)
{
    table_destroy();
    trace("HID device table load...");
    if (!session.loaded()) {
        trace("Error");
        return false;
    }
    table_ = session.enumerate();
    table_valid_ = true;
    trace("OK");
    return true;
}

void HID_search::table_destroy()
{
    trace("HID device table destroy");
    table_.clear();
    table_valid_ = false;
}

bool HID_search::interface_data()
{
    trace("HID device interface data structure...");
    if (!table_valid_) {
        trace("Error");
        return false;
    }
    if (interface_index_ >= table_.size()) {
        trace("Error. Could not find the device.");
        return false;
    }
    trace("OK");
    return true;
}

bool HID_search::read_device_ID()
{
    trace("HID device reading device ID...");
    if (!table_valid_ || interface_index_ >= table_.size()) {
        trace("Error");
        return false;
    }
    // The stored identifier is upper-cased too, so the substring test ignores the letter case of
    // both sides.
    device_ID_ = hid_upper(table_[interface_index_].hardware_id);
    trace("OK");
    trace("Device ID is: " + device_ID_);
    return true;
}

bool HID_search::load_detail_interface()
{
    trace("HID device loading detail interface...");
    if (!table_valid_ || interface_index_ >= table_.size()) {
        trace("Error");
        return false;
    }
    detail_path_ = table_[interface_index_].path;
    trace("OK");
    return true;
}

bool HID_search::open(HID_session& session, Open_texts texts)
{
    if (!load_detail_interface())
        return false;
    const bool nb = texts == Open_texts::non_blocking;
    const std::string ok = nb ? "NB OK" : "OK";
    const std::string error = nb ? "NB Error" : "Error";
    std::string write_error, read_error;

    trace(nb ? "HID device creating NB write handle..." : "HID device creating write handle...");
    write_handle_ = session.open(detail_path_, write_error);
    trace(write_handle_ ? ok : error);

    trace(nb ? "HID device creating NB read handle..." : "HID device creating read handle...");
    read_handle_ = session.open(detail_path_, read_error);
    trace(read_handle_ ? ok : error);

    // The path is cleared once both opens were tried, so device_path() is empty afterwards whether
    // or not they succeeded; the local copy keeps it for the failure line.
    const std::string path = std::exchange(detail_path_, std::string());
    if (write_handle_ && read_handle_)
        return true;
    // When both opens failed, the write handle's error is the one reported; an empty error text
    // becomes "unknown error".
    open_error_ = !write_handle_ ? write_error : read_error;
    if (open_error_.empty())
        open_error_ = "unknown error";
    trace("HID device found but could not be opened: " + path + ": " + open_error_);
    return false;
}

} // namespace kw
