/*
 * Builds the native HID road on top of the Win32 call table. open_session gets a table from the
 * factory. Win32_hid_session enumerates and opens devices with it, and each Win32_hid_handle holds
 * a share of the same table, so the libraries stay loaded while any handle lives. Enumeration
 * opens each interface without access only to read its attributes and strings, while open reopens
 * the chosen path for reading and writing. Each handle owns two overlapped records, one for its
 * single pending read and one for writes, plus an input buffer sized to the input report.
 */
#include "hid/Win32_hid_platform.hpp"

#include "hid/Hardware_id.hpp"
#include "platform/Wide_text.hpp"

#include <algorithm>
#include <cstring>
#include <vector>

namespace kw {

namespace {

class Win32_hid_handle final : public HID_handle {
public:
    // The input buffer has at least one byte even when the caps report an input length of 0.
    Win32_hid_handle(std::shared_ptr<Win32_hid_calls> calls, Win32_handle device, Win32_hid_caps caps)
        : calls_(std::move(calls)), device_(device), caps_(caps), read_io_(calls_->new_overlapped()),
          write_io_(calls_->new_overlapped()), in_(std::max<std::size_t>(caps.input_report_length, 1))
    {
    }

    ~Win32_hid_handle() override
    {
        // The pending read writes into in_: it must be over before the buffer goes.
        if (reading_)
            calls_->cancel_io(device_, *read_io_);
        // The handle is closed after any pending read is cancelled, so the cancellation still has
        // a valid device.
        calls_->close_handle(device_);
    }

    // The device takes exactly its output report length: a shorter report is padded
    // with zeros, a longer one would lose bytes and is refused.
    bool write(const std::uint8_t* report, std::size_t length) override
    {
        // An output length of 0 means it is unknown, so the report is sent at its own length. For
        // example, a 9-byte report to a device with output length 65 is sent as 65 bytes, the last
        // 56 of them zeros.
        const std::size_t size = caps_.output_report_length ? caps_.output_report_length : length;
        if (length > size)
            return false;
        std::vector<std::uint8_t> out(size, 0);
        std::memcpy(out.data(), report, length);
        std::uint32_t bytes = 0;
        Win32_io io = calls_->write_file(device_, out.data(), std::uint32_t(size), *write_io_, bytes);
        // A write still pending after write_wait_ms is cancelled; cancel_io waits for the driver,
        // so out is no longer in use when it is destroyed on return.
        if (io == Win32_io::pending)
            io = calls_->overlapped_result(device_, *write_io_, win32_hid::write_wait_ms, bytes);
        if (io == Win32_io::pending) {
            calls_->cancel_io(device_, *write_io_);
            return false;
        }
        // A completed write that moved fewer bytes than size still counts as a failure.
        return io == Win32_io::done && bytes == size;
    }

    // One read stays pending between calls; a report arrives with its number in
    // front, which is dropped. A report shorter than the device's input length is
    // a failure, not data: the class driver only ever hands whole ones.
    HID_read_result read(std::uint8_t* dest, std::size_t length) override
    {
        std::uint32_t bytes = 0;
        Win32_io io;
        // A new read starts only when none is pending; otherwise the pending one is polled with no
        // wait, so read never blocks.
        if (!reading_) {
            io = calls_->read_file(device_, in_.data(), std::uint32_t(in_.size()), *read_io_, bytes);
            reading_ = io == Win32_io::pending;
        } else {
            io = calls_->overlapped_result(device_, *read_io_, 0, bytes);
            reading_ = io == Win32_io::pending;
        }
        if (io == Win32_io::pending)
            return HID_read_result::pending;
        // bytes < 2 rejects a transfer holding only the report number. For example, with input
        // length 65 a 65-byte read passes and yields 64 data bytes.
        if (io == Win32_io::failed || bytes < in_.size() || bytes < 2)
            return HID_read_result::error;
        // dest is zeroed first, so a dest longer than the report gets zeros beyond it, and the
        // copy never exceeds length.
        std::memset(dest, 0, length);
        std::memcpy(dest, in_.data() + 1, std::min(length, std::size_t(bytes) - 1));
        return HID_read_result::data;
    }

    std::optional<std::string> manufacturer_string() override
    {
        std::wstring text;
        if (!calls_->get_manufacturer_string(device_, text))
            return std::nullopt;
        return utf8_from_wide(text);
    }

    std::optional<std::string> product_string() override
    {
        std::wstring text;
        if (!calls_->get_product_string(device_, text))
            return std::nullopt;
        return utf8_from_wide(text);
    }

private:
    std::shared_ptr<Win32_hid_calls> calls_;
    Win32_handle device_;
    Win32_hid_caps caps_;
    std::unique_ptr<Win32_overlapped> read_io_;
    std::unique_ptr<Win32_overlapped> write_io_;
    std::vector<std::uint8_t> in_;
    bool reading_ = false;
};

class Win32_hid_session final : public HID_session {
public:
    explicit Win32_hid_session(std::shared_ptr<Win32_hid_calls> calls) : calls_(std::move(calls)) {}

    bool loaded() const override { return calls_->loaded(); }

    std::vector<HID_device_info> enumerate() override
    {
        std::vector<HID_device_info> table;
        // An unloaded table yields an empty list rather than an error.
        if (!loaded())
            return table;
        const Win32_handle set = calls_->get_class_devs();
        if (!set)
            return table;
        std::wstring path;
        // The loop stops at the first interface_path failure, whether that is the end of the list
        // or an error.
        for (std::uint32_t index = 0; index < win32_hid::max_interfaces; ++index) {
            if (!calls_->interface_path(set, index, path))
                break;
            // Interfaces that cannot be opened or queried are skipped, and the rest are still
            // listed.
            if (auto info = describe(path))
                table.push_back(std::move(*info));
        }
        // The device set is destroyed on every path that created it.
        calls_->destroy_device_info_list(set);
        return table;
    }

    std::unique_ptr<HID_handle> open(const std::string& path, std::string& error) override
    {
        if (!loaded()) {
            error = "cannot load setupapi.dll and hid.dll";
            return nullptr;
        }
        // The UTF-8 path from enumerate is turned back into the wide form CreateFileW takes.
        const Win32_handle device = calls_->create_file(wide_from_utf8(path), true);
        if (!device) {
            // The system's own message for the failure becomes the caller's error text.
            error = calls_->error_text(calls_->last_error());
            return nullptr;
        }
        Win32_hid_caps caps;
        if (!calls_->get_caps(device, caps))
            caps = {std::uint16_t(hid_report_size), std::uint16_t(hid_report_size)};
        return std::make_unique<Win32_hid_handle>(calls_, device, caps);
    }

private:
    // A device opened without access (others may hold it) answers the HidD_ queries;
    // one that does not cannot be matched by its identifier and is left out.
    std::optional<HID_device_info> describe(const std::wstring& path)
    {
        // No access is requested, so a device held by another program can still be described.
        const Win32_handle device = calls_->create_file(path, false);
        if (!device)
            return std::nullopt;
        Win32_hid_attributes attributes;
        std::optional<HID_device_info> info;
        // A device is listed only if its attributes can be read; the manufacturer and product
        // strings are optional.
        if (calls_->get_attributes(device, attributes)) {
            info.emplace();
            info->path = utf8_from_wide(path);
            info->hardware_id = make_hardware_id(attributes.vendor_id, attributes.product_id, attributes.version);
            std::wstring text;
            if (calls_->get_manufacturer_string(device, text))
                info->manufacturer = utf8_from_wide(text);
            if (calls_->get_product_string(device, text))
                info->product = utf8_from_wide(text);
        }
        // The query handle is closed whether or not the attributes were read.
        calls_->close_handle(device);
        return info;
    }

    std::shared_ptr<Win32_hid_calls> calls_;
};

} // namespace

Win32_hid_platform::Win32_hid_platform(Calls_factory make_calls) : make_calls_(std::move(make_calls)) {}

std::unique_ptr<HID_session> Win32_hid_platform::open_session()
{
    // Each session gets a fresh table from the factory, which the real factory loads the libraries
    // for.
    return std::make_unique<Win32_hid_session>(make_calls_());
}

} // namespace kw
