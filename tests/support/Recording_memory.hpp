#pragma once
// The memory road of the core tests: the simulator's direct memory access to the
// detector model plugged in now, wrapped so that every call is recorded and calls can
// be made to fail from queues. One Recorded_road is shared by every accessor made on
// it (a control makes a new one for each CMPL setting); the test thread may switch it
// while a runner thread uses it.
#include "memory/MSP430_bootloader.hpp"
#include "sim/Detector_model.hpp"
#include "sim/direct/Sim_direct_bootloader.hpp"

#include <pthread.h>

#include <algorithm>
#include <atomic>
#include <deque>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

namespace kw::test {

class Recorded_road {
public:
    enum class Op { open, read, write, erase, read_value, get_info };
    struct Call {
        Op op;
        std::int32_t argument; // address or value number; 0 for open and get_info
        int result;
        std::string thread;    // the calling thread's name
    };

    explicit Recorded_road(std::shared_ptr<Detector_model> plugged = std::make_shared<Detector_model>())
        : detector(std::move(plugged))
    {
    }

    std::shared_ptr<Detector_model> detector;   // swap to replace it; unplug it to silence it
    std::atomic<bool> dongle{true};             // open() answers
    std::atomic<bool> open_throws{false};       // open() throws, as a broken driver might
    std::optional<std::pair<int, int>> identity; // get_info answers this instead of the detector
    std::vector<std::int32_t> accessor_cmpl;    // the CMPL setting of each accessor made (noted by the maker)

    // The next `times` calls of op, of that address or value number or of any, answer `code`.
    void fail(Op op, int times, int code = NO_ANSWER, std::optional<std::int32_t> argument = std::nullopt)
    {
        std::lock_guard lock(mutex_);
        auto& queue = queues_[{op, argument}];
        for (int i = 0; i < times; ++i)
            queue.push_back(code);
    }
    // Every call of op answers `code` from now on; OK ends it.
    void fail_always(Op op, int code)
    {
        std::lock_guard lock(mutex_);
        always_[op] = code;
    }
    // Drops the failures still queued for op.
    void stop_failing(Op op)
    {
        std::lock_guard lock(mutex_);
        for (auto& [key, queue] : queues_)
            if (key.first == op)
                queue.clear();
    }

    // --- what the accessors were asked ------------------------------------------------
    std::vector<Call> calls() const
    {
        std::lock_guard lock(mutex_);
        return calls_;
    }
    // The addresses (or value numbers) of the calls of op, in order.
    std::vector<std::int32_t> arguments(Op op) const
    {
        std::vector<std::int32_t> out;
        for (const Call& c : calls())
            if (c.op == op)
                out.push_back(c.argument);
        return out;
    }
    int count(Op op) const { return int(arguments(op).size()); }
    // Calls of op with that address or value number.
    int count(Op op, std::int32_t argument) const
    {
        const auto all = arguments(op);
        return int(std::count(all.begin(), all.end(), argument));
    }
    // Reads, writes, erases and value requests: what touches the detector.
    std::size_t device_operations() const
    {
        return arguments(Op::read).size() + arguments(Op::write).size() + arguments(Op::erase).size() +
               arguments(Op::read_value).size();
    }
    bool opened_on_thread(const std::string& name) const
    {
        const auto all = calls();
        return std::any_of(all.begin(), all.end(), [&](const Call& c) { return c.op == Op::open && c.thread == name; });
    }
    void clear_record()
    {
        std::lock_guard lock(mutex_);
        calls_.clear();
    }

    // For the accessors: the code a call answers instead of working, or OK.
    int scripted(Op op, std::int32_t argument)
    {
        std::lock_guard lock(mutex_);
        if (const auto it = always_.find(op); it != always_.end() && it->second != OK)
            return it->second;
        for (const auto& key : {std::pair{op, std::optional(argument)}, std::pair{op, std::optional<std::int32_t>()}}) {
            auto& queue = queues_[key];
            if (!queue.empty()) {
                const int code = queue.front();
                queue.pop_front();
                return code;
            }
        }
        return OK;
    }
    int record(Op op, std::int32_t argument, int result)
    {
        char name[32] = {};
        pthread_getname_np(pthread_self(), name, sizeof name);
        std::lock_guard lock(mutex_);
        calls_.push_back({op, argument, result, name});
        return result;
    }

private:
    mutable std::mutex mutex_;
    std::vector<Call> calls_;
    std::map<std::pair<Op, std::optional<std::int32_t>>, std::deque<int>> queues_;
    std::map<Op, int> always_;
};

// One accessor on the road: each operation is one exchange straight to whichever
// detector is plugged in now, unless a queue makes it fail first.
class Recording_memory final : public MSP430_bootloader {
public:
    using Op = Recorded_road::Op;

    explicit Recording_memory(std::shared_ptr<Recorded_road> road) : road_(std::move(road)) {}

    bool open(const std::string&) override
    {
        if (road_->open_throws)
            throw std::runtime_error("dongle driver failed");
        ready_ = road_->dongle.load();
        road_->record(Op::open, 0, ready_ ? OK : LINK_ERROR);
        return ready_;
    }
    int read_2_words(std::int32_t address, std::uint16_t& w1, std::uint16_t& w2) override
    {
        return run(Op::read, address, [&](Sim_direct_bootloader& d) { return d.read_2_words(address, w1, w2); });
    }
    int write_2_words(std::int32_t address, std::uint16_t w1, std::uint16_t w2) override
    {
        return run(Op::write, address, [&](Sim_direct_bootloader& d) { return d.write_2_words(address, w1, w2); });
    }
    int erase_sector(std::uint32_t address) override
    {
        return run(Op::erase, std::int32_t(address), [&](Sim_direct_bootloader& d) { return d.erase_sector(address); });
    }
    int irq_write() override { return direct().irq_write(); }
    int get_info(std::int32_t& info, std::int32_t& value) override
    {
        if (!ready_)
            return road_->record(Op::get_info, 0, LINK_ERROR);
        return run(Op::get_info, 0, [&](Sim_direct_bootloader& d) {
            if (!road_->identity)
                return d.get_info(info, value);
            info = road_->identity->first;
            value = road_->identity->second;
            return int(OK);
        });
    }
    int get_info2(std::int32_t& a, std::int32_t& b) override { return direct().get_info2(a, b); }
    int read_value(std::int32_t number, std::uint16_t& w1, std::uint16_t& w2) override
    {
        return run(Op::read_value, number, [&](Sim_direct_bootloader& d) { return d.read_value(number, w1, w2); });
    }

private:
    template <typename F> int run(Op op, std::int32_t argument, F&& exchange)
    {
        int result = road_->scripted(op, argument);
        if (result == OK) {
            Sim_direct_bootloader d = direct();
            result = exchange(d);
        }
        return road_->record(op, argument, result);
    }
    Sim_direct_bootloader direct()
    {
        Sim_direct_bootloader road(*road_->detector);
        if (ready_)
            road.open("B");
        road.set_detector_address(detector_address_);
        return road;
    }

    std::shared_ptr<Recorded_road> road_;
};

} // namespace kw::test
