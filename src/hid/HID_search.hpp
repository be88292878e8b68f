#pragma once
#include "hid/HID_platform.hpp"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace kw {

// The enumeration, match and open steps that the dongle link (HID_device) and the
// panel module link (HID_device_LNK) share. Each link owns one HID_search, hands it
// its session and its own trace hook, and keeps the two handles it opens.
//
//   HID_search s(trace);
//   if (!s.find(session, "VID_ABCD&PID_BBBB")) ...   // table load, walk, upper-cased substring match
//   if (!s.open(session, HID_search::Open_texts::non_blocking)) ...   // both handles
//   s.write_handle()->write(...); s.read_handle()->read(...);
//
// Every step hands its lines to the trace hook ("HID device table load...", "OK", ...).
// A repeated find() closes the handles of the previous search first; destroying the
// object closes them too.
class HID_search {
public:
    using Trace = std::function<void(const std::string&)>;

    // Which trace texts the open step uses: "HID device creating write handle..."/"OK"
    // (plain) or "HID device creating NB write handle..."/"NB OK" (non_blocking).
    enum class Open_texts { plain, non_blocking };

    explicit HID_search(Trace trace);
    ~HID_search();
    HID_search(const HID_search&) = delete;
    HID_search& operator=(const HID_search&) = delete;

    // Closes earlier handles, loads the table and walks it until a hardware identifier
    // contains the upper-cased identifier. True on a match: device_ID() and
    // interface_index() then describe the matching interface.
    bool find(HID_session& session, std::string identifier);
    // Opens the matched interface twice (write handle, read handle). Both opens are
    // always attempted; true only when both succeeded. On failure the trace gets a line
    // saying the device was found but could not be opened, with the system error.
    bool open(HID_session& session, Open_texts texts);

    // The single steps, each traced; find() and open() are made of them.
    bool table_load(HID_session& session);
    void table_destroy();
    bool interface_data();
    bool read_device_ID();
    bool load_detail_interface();

    void close_handles();

    HID_handle* write_handle() const { return write_handle_.get(); }
    HID_handle* read_handle() const { return read_handle_.get(); }
    const std::string& device_ID() const { return device_ID_; }
    std::uint32_t interface_index() const { return interface_index_; }
    // Path of the matched interface; empty before a match and after the handles open.
    const std::string& device_path() const { return detail_path_; }
    // The system error of the last failed open, empty otherwise.
    const std::string& open_error() const { return open_error_; }

private:
    void trace(const std::string& line) const;

    Trace trace_;
    bool table_valid_ = false;
    std::vector<HID_device_info> table_;
    std::uint32_t interface_index_ = 0;
    std::string device_ID_;
    std::string detail_path_;
    std::string open_error_;
    std::unique_ptr<HID_handle> write_handle_;
    std::unique_ptr<HID_handle> read_handle_;
};

// Upper-cases ASCII letters; the match of identifiers is done on upper-cased text.
std::string hid_upper(std::string text);

} // namespace kw
