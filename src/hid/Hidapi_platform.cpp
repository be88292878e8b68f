/*
 * Binds the HID platform interfaces to hidapi through libraries loaded at run time. A session
 * creates one Hidapi_libraries object and shares it by shared_ptr with every handle it opens, so
 * the loaded code stays until the session and all its handles are destroyed. enumerate() copies
 * hidapi's linked list into HID_device_info entries with a built hardware identifier. open() wraps
 * each device in a Hidapi_handle, whose reads return without waiting and whose string queries use
 * a second library that is loaded on first use.
 */
#include "hid/Hidapi_platform.hpp"

#include "hid/Dynamic_HID_DLL_load.hpp"
#include "hid/Hardware_id.hpp"
#include "platform/Wide_text.hpp"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <mutex>

namespace kw {

namespace {

// The libraries one session loaded; handles share them so that a handle never
// outlives the code it calls.
class Hidapi_libraries {
public:
    Hidapi_libraries(Console& console, const std::string& name) : setup(console, name), console_(console), name_(name) {}

    Dynamic_DLL_load setup;

    // The string library is created lazily under the mutex, so handles sharing these libraries
    // create it once even on concurrent first queries; later calls return the same instance.
    Dynamic_HID_DLL_load& strings()
    {
        std::lock_guard lock(mutex_);
        if (!strings_)
            strings_ = std::make_unique<Dynamic_HID_DLL_load>(console_, name_);
        return *strings_;
    }

private:
    Console& console_;
    std::string name_;
    std::mutex mutex_;
    std::unique_ptr<Dynamic_HID_DLL_load> strings_;
};

// Room for the longest USB string descriptor (126 characters) and its terminator.
constexpr std::size_t string_buffer_length = 256;

class Hidapi_handle final : public HID_handle {
public:
    Hidapi_handle(std::shared_ptr<Hidapi_libraries> libs, hid_device* device)
        : libs_(std::move(libs)), device_(device)
    {
    }
    ~Hidapi_handle() override { libs_->setup.hid_close(device_); }

    bool write(const std::uint8_t* report, std::size_t length) override
    {
        return libs_->setup.hid_write(device_, report, length) > 0;
    }

    HID_read_result read(std::uint8_t* dest, std::size_t length) override
    {
        // One byte more than a report, so a device that does send a report number
        // cannot overrun the buffer.
        std::uint8_t buffer[hid_report_size + 1] = {};
        // A timeout of 0 makes the read return at once: a negative count is a failure, 0 means no
        // report has arrived yet.
        const int n = libs_->setup.hid_read_timeout(device_, buffer, sizeof buffer, 0);
        if (n < 0)
            return HID_read_result::error;
        if (n == 0)
            return HID_read_result::pending;
        // dest is zeroed first so a short report leaves its tail zero; a report longer than length
        // is cut to length bytes.
        std::memset(dest, 0, length);
        std::memcpy(dest, buffer, std::min(length, std::size_t(n)));
        return HID_read_result::data;
    }

    std::optional<std::string> manufacturer_string() override
    {
        return query(&Dynamic_HID_DLL_load::hid_get_manufacturer_string);
    }
    std::optional<std::string> product_string() override
    {
        return query(&Dynamic_HID_DLL_load::hid_get_product_string);
    }

private:
    using Query = int (Dynamic_HID_DLL_load::*)(hid_device*, wchar_t*, std::size_t);

    std::optional<std::string> query(Query q)
    {
        wchar_t text[string_buffer_length] = {};
        // A nonzero return from the query counts as failure and gives nullopt.
        if ((libs_->strings().*q)(device_, text, string_buffer_length) != 0)
            return std::nullopt;
        // The last element is forced to a terminator, so the conversion never reads past the
        // buffer even when the library filled it completely.
        text[string_buffer_length - 1] = L'\0';
        return wide_to_utf8(text);
    }

    std::shared_ptr<Hidapi_libraries> libs_;
    hid_device* device_;
};

class Hidapi_session final : public HID_session {
public:
    Hidapi_session(Console& console, const std::string& library)
        : libs_(std::make_shared<Hidapi_libraries>(console, library))
    {
    }

    bool loaded() const override { return !libs_->setup.load_failed(); }

    std::vector<HID_device_info> enumerate() override
    {
        std::vector<HID_device_info> table;
        // Zero vendor and product ids ask hidapi for every device; the list is freed after
        // copying, and a null path becomes an empty one.
        hid_device_info* all = libs_->setup.hid_enumerate(0, 0);
        for (const hid_device_info* d = all; d; d = d->next) {
            HID_device_info info;
            info.path = d->path ? d->path : "";
            info.hardware_id = make_hardware_id(d->vendor_id, d->product_id, d->release_number);
            info.manufacturer = wide_to_utf8(d->manufacturer_string);
            info.product = wide_to_utf8(d->product_string);
            table.push_back(std::move(info));
        }
        if (all)
            libs_->setup.hid_free_enumeration(all);
        return table;
    }

    std::unique_ptr<HID_handle> open(const std::string& path, std::string& error) override
    {
        if (!loaded()) {
            error = "cannot load " + libs_->setup.library_name();
            return nullptr;
        }
        // errno is cleared before the call and saved right after it, so only an errno set during
        // hid_open_path chooses the system text over hidapi's message.
        errno = 0;
        hid_device* device = libs_->setup.hid_open_path(path.c_str());
        const int saved_errno = errno;
        if (device)
            return std::make_unique<Hidapi_handle>(libs_, device);
        // The system's own words ("Permission denied"); hidapi's message when it gave no errno.
        if (saved_errno) {
            error = std::strerror(saved_errno);
        } else {
            error = wide_to_utf8(libs_->setup.hid_error(nullptr));
            if (error.empty() || error == "Success")
                error = "cannot open the device";
        }
        return nullptr;
    }

private:
    std::shared_ptr<Hidapi_libraries> libs_;
};

} // namespace

// A null wide string, as for a device without a manufacturer string, gives empty text.
std::string wide_to_utf8(const wchar_t* text)
{
    return text ? utf8_from_wide(text) : std::string();
}

Hidapi_platform::Hidapi_platform(Console& console, std::string library)
    : console_(console), library_(std::move(library))
{
}

// Each session loads the library anew through its own Hidapi_libraries; sessions share nothing.
std::unique_ptr<HID_session> Hidapi_platform::open_session()
{
    return std::make_unique<Hidapi_session>(console_, library_);
}

} // namespace kw
