/*
 * Implements the simulated HID platform. A shared State holds the device list, the clock and weak
 * references to every open handle's input queue, all guarded by one mutex. A session enumerates
 * present devices and opens handles, each with its own Input_queue stamped with the device's plug
 * generation at open time. A write runs the device firmware synchronously and copies its answers
 * into every live queue of that device and generation; a read pops from the handle's own queue
 * once the head report is due. Sessions and handles hold State by shared_ptr, so they keep working
 * after the platform object is destroyed.
 */
#include "sim/Sim_platform.hpp"

#include <algorithm>
#include <deque>
#include <mutex>

namespace kw {

namespace {

struct Input_queue {
    std::shared_ptr<Sim_device> device;
    // The plug generation seen at open; once the device's generation moves on, this queue is dead
    // for good.
    std::uint64_t generation = 0;
    std::deque<Sim_input_report> reports;
};

} // namespace

struct Sim_platform::State {
    explicit State(Clock& c) : clock(c) {}

    Clock& clock;
    mutable std::mutex mutex;
    std::vector<std::pair<std::string, std::shared_ptr<Sim_device>>> devices;
    // Weak, so a queue disappears as soon as its handle is destroyed; expired entries are pruned
    // in deliver and skipped when counting.
    std::vector<std::weak_ptr<Input_queue>> queues;

    // Linear search, returning nullptr for an unknown path; callers hold the mutex.
    std::shared_ptr<Sim_device> find(const std::string& path) const
    {
        for (const auto& [p, d] : devices)
            if (p == path)
                return d;
        return nullptr;
    }
};

namespace {

// Both tests are needed: after an unplug and a replug the device is present again, but the
// generation differs, so handles opened before stay dead.
bool alive(const Input_queue& q) { return q.device->present() && q.device->plug_generation() == q.generation; }

class Sim_handle final : public HID_handle {
public:
    Sim_handle(std::shared_ptr<Sim_platform::State> state, std::shared_ptr<Input_queue> queue)
        : state_(std::move(state)), queue_(std::move(queue))
    {
    }

    bool write(const std::uint8_t* report, std::size_t length) override
    {
        // Byte 0 is the report number and must be 0; the remaining length-1 bytes become the
        // payload, zero-padded, so a 3-byte report gives a payload with two bytes set.
        if (!report || length == 0 || length > hid_report_size || report[0] != 0)
            return false; // the devices have no numbered reports
        Sim_payload payload{};
        std::copy(report + 1, report + length, payload.begin());
        std::lock_guard lock(state_->mutex);
        if (!alive(*queue_))
            return false;
        // The firmware runs under the platform mutex, so output reports from all handles and
        // devices are processed one at a time.
        const auto answers = queue_->device->handle_output(payload, state_->clock.now_us());
        deliver(answers);
        return true;
    }

    HID_read_result read(std::uint8_t* dest, std::size_t length) override
    {
        std::lock_guard lock(state_->mutex);
        if (!alive(*queue_))
            return HID_read_result::error;
        auto& reports = queue_->reports;
        // A report whose ready_us equals now is already readable; an empty queue or a future head
        // gives pending.
        if (reports.empty() || reports.front().ready_us > state_->clock.now_us())
            return HID_read_result::pending;
        // At most one payload is copied; a shorter dest receives a truncated report, and the
        // report is consumed anyway.
        std::copy_n(reports.front().payload.begin(), std::min(length, hid_payload_size), dest);
        reports.pop_front();
        return HID_read_result::data;
    }

    std::optional<std::string> manufacturer_string() override
    {
        // A dead handle answers nullopt, the same result as a device whose string query fails.
        if (!live())
            return std::nullopt;
        return queue_->device->identity().manufacturer;
    }

    std::optional<std::string> product_string() override
    {
        if (!live())
            return std::nullopt;
        return queue_->device->identity().product;
    }

private:
    bool live() const
    {
        std::lock_guard lock(state_->mutex);
        return alive(*queue_);
    }

    // Like hidraw, every open handle of the device gets its own copy; a full
    // queue drops the newer reports.
    void deliver(const std::vector<Sim_input_report>& answers)
    {
        // Runs under the mutex taken in write; expired queues are pruned first, so the list does
        // not grow with closed handles.
        auto& queues = state_->queues;
        queues.erase(std::remove_if(queues.begin(), queues.end(), [](const auto& q) { return q.expired(); }),
                     queues.end());
        for (const auto& weak : queues) {
            auto q = weak.lock();
            // Queues of other devices, and queues of this device from an earlier plug generation,
            // are skipped; the writer's own queue is included.
            if (!q || q->device != queue_->device || q->generation != queue_->generation)
                continue;
            for (const auto& a : answers)
                if (q->reports.size() < Sim_platform::max_queued_reports)
                    q->reports.push_back(a);
        }
    }

    std::shared_ptr<Sim_platform::State> state_;
    std::shared_ptr<Input_queue> queue_;
};

class Sim_session final : public HID_session {
public:
    explicit Sim_session(std::shared_ptr<Sim_platform::State> state) : state_(std::move(state)) {}

    bool loaded() const override { return true; }

    std::vector<HID_device_info> enumerate() override
    {
        std::lock_guard lock(state_->mutex);
        std::vector<HID_device_info> found;
        for (const auto& [path, device] : state_->devices) {
            if (!device->present())
                continue;
            const auto id = device->identity();
            // A missing manufacturer or product string is listed as empty in enumeration.
            found.push_back({path, sim_hardware_id(id), id.manufacturer.value_or(""), id.product.value_or("")});
        }
        return found;
    }

    std::unique_ptr<HID_handle> open(const std::string& path, std::string& error) override
    {
        std::lock_guard lock(state_->mutex);
        const auto device = state_->find(path);
        // An unknown path and an unplugged device give the same error text.
        if (!device || !device->present()) {
            error = "No such device";
            return nullptr;
        }
        if (!device->openable()) {
            error = device->open_error();
            return nullptr;
        }
        auto queue = std::make_shared<Input_queue>();
        queue->device = device;
        queue->generation = device->plug_generation();
        // The queue is registered before the handle is returned, so the handle receives answers to
        // its own writes and to writes from other handles of the same device.
        state_->queues.push_back(queue);
        return std::make_unique<Sim_handle>(state_, std::move(queue));
    }

private:
    std::shared_ptr<Sim_platform::State> state_;
};

} // namespace

Sim_platform::Sim_platform(Clock& clock) : state_(std::make_shared<State>(clock)) {}

Sim_platform::~Sim_platform() = default;

std::string Sim_platform::add_device(std::shared_ptr<Sim_device> device)
{
    std::lock_guard lock(state_->mutex);
    // The index is the device count before adding, so paths run sim:0, sim:1 and so on; no code
    // here removes devices, so paths stay unique.
    std::string path = "sim:" + std::to_string(state_->devices.size());
    state_->devices.emplace_back(path, std::move(device));
    return path;
}

std::vector<std::shared_ptr<Sim_device>> Sim_platform::devices() const
{
    std::lock_guard lock(state_->mutex);
    std::vector<std::shared_ptr<Sim_device>> all;
    for (const auto& entry : state_->devices)
        all.push_back(entry.second);
    return all;
}

std::shared_ptr<Sim_device> Sim_platform::device(const std::string& path) const
{
    std::lock_guard lock(state_->mutex);
    return state_->find(path);
}

std::unique_ptr<HID_session> Sim_platform::open_session() { return std::make_unique<Sim_session>(state_); }

std::size_t Sim_platform::open_handle_count() const
{
    std::lock_guard lock(state_->mutex);
    // Counts every handle not yet destroyed, including handles of unplugged devices.
    return std::size_t(std::count_if(state_->queues.begin(), state_->queues.end(),
                                     [](const auto& q) { return !q.expired(); }));
}

Clock& Sim_platform::clock() const { return state_->clock; }

} // namespace kw
