#pragma once
// A scripted HID platform for unit tests: devices with chosen hardware identifiers,
// opens that fail, reads that stay pending for a number of polls, and an optional
// responder that answers every written report, as a device's firmware would.
#include "hid/HID_platform.hpp"

#include <algorithm>
#include <array>
#include <cstring>
#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace kw::test {

using Payload = std::array<std::uint8_t, hid_payload_size>;
using Report = std::array<std::uint8_t, hid_report_size>;

// One scripted answer to read attempts: pending for `pending_polls` attempts, then
// the payload (or an error).
struct Scripted_read {
    Payload payload{};
    int pending_polls = 0;
    bool error = false;
};

struct Scripted_device {
    HID_device_info info;
    std::string open_error;     // non-empty: every open fails with this system error
    bool write_fails = false;
    std::vector<Report> written;              // every report written, report number included
    std::deque<Scripted_read> reads;          // answered in order; empty: nothing arrives
    int read_attempts = 0;
    int live_handles = 0;
    int opens = 0;
    // Called on every successful write; may queue reads (a device answering).
    std::function<void(Scripted_device&, const Report&)> on_write;

    void answer(const Payload& p, int pending_polls = 0) { reads.push_back({p, pending_polls, false}); }
    void fail_next_read(int pending_polls = 0) { reads.push_back({{}, pending_polls, true}); }
};

class Scripted_handle final : public HID_handle {
public:
    explicit Scripted_handle(std::shared_ptr<Scripted_device> d) : d_(std::move(d)) { ++d_->live_handles; }
    ~Scripted_handle() override { --d_->live_handles; }

    bool write(const std::uint8_t* report, std::size_t length) override
    {
        if (d_->write_fails || length != hid_report_size)
            return false;
        Report r{};
        std::memcpy(r.data(), report, hid_report_size);
        d_->written.push_back(r);
        if (d_->on_write)
            d_->on_write(*d_, r);
        return true;
    }
    HID_read_result read(std::uint8_t* dest, std::size_t length) override
    {
        ++d_->read_attempts;
        if (d_->reads.empty())
            return HID_read_result::pending;
        Scripted_read& next = d_->reads.front();
        if (next.pending_polls > 0) {
            --next.pending_polls;
            return HID_read_result::pending;
        }
        const Scripted_read r = next;
        d_->reads.pop_front();
        if (r.error)
            return HID_read_result::error;
        std::memcpy(dest, r.payload.data(), std::min(length, r.payload.size()));
        return HID_read_result::data;
    }
    std::optional<std::string> manufacturer_string() override { return d_->info.manufacturer; }
    std::optional<std::string> product_string() override { return d_->info.product; }

private:
    std::shared_ptr<Scripted_device> d_;
};

class Scripted_platform final : public HID_platform {
public:
    bool library_present = true;
    std::vector<std::shared_ptr<Scripted_device>> devices;
    int sessions_opened = 0;
    int live_sessions = 0;

    std::shared_ptr<Scripted_device> add(const std::string& hardware_id, const std::string& path = {})
    {
        auto d = std::make_shared<Scripted_device>();
        d->info.hardware_id = hardware_id;
        d->info.path = path.empty() ? "/dev/hidraw" + std::to_string(devices.size()) : path;
        d->info.manufacturer = "Acme";
        d->info.product = "Dongle";
        devices.push_back(d);
        return d;
    }

    std::unique_ptr<HID_session> open_session() override;
};

class Scripted_session final : public HID_session {
public:
    explicit Scripted_session(Scripted_platform& p) : p_(p) { ++p_.sessions_opened; ++p_.live_sessions; }
    ~Scripted_session() override { --p_.live_sessions; }
    bool loaded() const override { return p_.library_present; }
    std::vector<HID_device_info> enumerate() override
    {
        std::vector<HID_device_info> out;
        if (p_.library_present)
            for (auto& d : p_.devices)
                out.push_back(d->info);
        return out;
    }
    std::unique_ptr<HID_handle> open(const std::string& path, std::string& error) override
    {
        for (auto& d : p_.devices) {
            if (d->info.path != path)
                continue;
            if (!d->open_error.empty()) {
                error = d->open_error;
                return nullptr;
            }
            ++d->opens;
            return std::make_unique<Scripted_handle>(d);
        }
        error = "No such file or directory";
        return nullptr;
    }

private:
    Scripted_platform& p_;
};

inline std::unique_ptr<HID_session> Scripted_platform::open_session()
{
    return std::make_unique<Scripted_session>(*this);
}

} // namespace kw::test
