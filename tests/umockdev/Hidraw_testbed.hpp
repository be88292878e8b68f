#pragma once
// The fixture of the hidapi tests under umockdev: a testbed per test, simulated
// devices behind emulated hidraw nodes, and a clock for the link's pauses.
#include "umockdev/Fake_hidraw.hpp" // GLib before anything that may pull in Qt

#include "platform/Clock.hpp"
#include "sim/Sim_device.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <memory>
#include <thread>

namespace kw::test {

// Keeps the link's pauses in virtual time (recorded, assertable), but lets each
// pause pass up to 1 ms of real time: the emulated device answers on umockdev's
// worker thread, and the link's polls must give it the time to do so.
class Hidraw_clock final : public Clock {
public:
    void sleep_ms(std::uint32_t ms) override
    {
        virtual_.sleep_ms(ms);
        std::this_thread::sleep_for(std::chrono::milliseconds(std::min<std::uint32_t>(ms, 1)));
    }
    std::int64_t now_us() const override { return virtual_.now_us(); }
    const Virtual_clock& waits() const { return virtual_; }

private:
    Virtual_clock virtual_;
};

// A simulated device's firmware behind an emulated /dev/hidrawN: every output report
// goes to the model, every report the model answers becomes an input report.
class Sim_hidraw {
public:
    Sim_hidraw(UMockdevTestbed* testbed, int n, std::shared_ptr<Sim_device> device, Clock& clock)
        : device_(std::move(device)), clock_(clock), node_(testbed, n, identity_of(*device_))
    {
        node_.on_output = [this](Fake_hidraw& node, const Hidraw_report& r) { answer(node, r); };
    }

    // The device is pulled out on receiving output report n + 1 (counting from 1),
    // instead of answering it.
    void unplug_after(std::size_t n) { unplug_after_ = n; }

    Fake_hidraw& node() { return node_; }
    Sim_device& device() { return *device_; }

private:
    static Hidraw_identity identity_of(const Sim_device& d)
    {
        const auto id = d.identity();
        Hidraw_identity h;
        h.vendor_id = id.vendor_id;
        h.product_id = id.product_id;
        h.release = id.release;
        h.manufacturer = id.manufacturer.value_or("");
        h.product = id.product.value_or("");
        return h;
    }

    void answer(Fake_hidraw& node, const Hidraw_report& r)
    {
        if (++outputs_ > unplug_after_) {
            node.unplug();
            return;
        }
        if (r.empty() || r[0] != 0)
            return; // the devices have no numbered reports
        Sim_payload payload{};
        std::copy_n(r.begin() + 1, std::min(r.size() - 1, payload.size()), payload.begin());
        for (const auto& in : device_->handle_output(payload, clock_.now_us()))
            node.push_input(Hidraw_report(in.payload.begin(), in.payload.end()));
    }

    std::shared_ptr<Sim_device> device_;
    Clock& clock_;
    std::atomic<std::size_t> outputs_{0};
    std::atomic<std::size_t> unplug_after_{SIZE_MAX};
    Fake_hidraw node_;
};

class Hidraw_test : public ::testing::Test {
protected:
    UMockdevTestbed* testbed = nullptr;

    void SetUp() override
    {
        testbed = umockdev_testbed_new(); // sets $UMOCKDEV_DIR
        if (!umockdev_in_mock_environment()) // answers right only after a testbed exists
            GTEST_SKIP() << "not running under umockdev-wrapper";
    }
    void TearDown() override { g_clear_object(&testbed); }
};

} // namespace kw::test
