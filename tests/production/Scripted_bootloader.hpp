#pragma once
#include <map>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

#include "memory/MSP430_bootloader.hpp"
#include "sim/Detector_model.hpp"
#include "sim/direct/Sim_direct_bootloader.hpp"

namespace kw::test {

// What the fake dongle road does next; shared by every accessor the control makes.
struct Road_script {
    std::shared_ptr<Detector_model> detector;     // the detector in the dongle; swap to replace it
    bool dongle = true;                           // open() answers
    std::optional<std::pair<int, int>> identity;  // get_info answers this instead of the detector
    int get_info_result = OK;                     // non-OK: get_info fails
    std::map<int, int> failing_values;            // value number -> how many next requests fail
    int failing_reads = 0;                        // next read_2_words calls that fail
    int failing_writes = 0;                       // next write_2_words calls that fail

    // What the control asked for.
    int opens = 0;
    int get_infos = 0;
    std::vector<std::int32_t> reads;   // addresses
    std::vector<std::int32_t> writes;  // addresses
    std::vector<std::uint32_t> erases; // addresses
    std::vector<std::int32_t> values;  // value numbers
    std::vector<std::int32_t> accessor_cmpl; // CMPL of each accessor made

    std::size_t device_operations() const { return reads.size() + writes.size() + erases.size() + values.size(); }
    void clear_record() { opens = get_infos = 0; reads.clear(); writes.clear(); erases.clear(); values.clear(); }
};

// The dongle road as a script over a simulated detector: the detector model answers,
// the script can take the dongle away, change the identity and make operations fail.
class Scripted_bootloader final : public MSP430_bootloader {
public:
    explicit Scripted_bootloader(std::shared_ptr<Road_script> script) : script_(std::move(script)) {}

    bool open(const std::string& name) override
    {
        ++script_->opens;
        (void)name;
        ready_ = script_->dongle;
        return ready_;
    }
    int read_2_words(std::int32_t address, std::uint16_t& w1, std::uint16_t& w2) override
    {
        script_->reads.push_back(address);
        if (take(script_->failing_reads))
            return NO_ANSWER;
        return direct().read_2_words(address, w1, w2);
    }
    int write_2_words(std::int32_t address, std::uint16_t w1, std::uint16_t w2) override
    {
        script_->writes.push_back(address);
        if (take(script_->failing_writes))
            return NO_ANSWER;
        return direct().write_2_words(address, w1, w2);
    }
    int erase_sector(std::uint32_t address) override
    {
        script_->erases.push_back(address);
        return direct().erase_sector(address);
    }
    int irq_write() override { return direct().irq_write(); }
    int get_info(std::int32_t& info, std::int32_t& value) override
    {
        ++script_->get_infos;
        if (!ready_)
            return LINK_ERROR;
        if (script_->get_info_result != OK)
            return script_->get_info_result;
        if (script_->identity) {
            info = script_->identity->first;
            value = script_->identity->second;
            return OK;
        }
        return direct().get_info(info, value);
    }
    int get_info2(std::int32_t& a, std::int32_t& b) override { return direct().get_info2(a, b); }
    int read_value(std::int32_t number, std::uint16_t& w1, std::uint16_t& w2) override
    {
        script_->values.push_back(number);
        if (take(script_->failing_values[number]))
            return NO_ANSWER;
        return direct().read_value(number, w1, w2);
    }

private:
    // One exchange straight to whichever detector is plugged in now.
    Sim_direct_bootloader direct()
    {
        Sim_direct_bootloader road(*script_->detector);
        if (ready_)
            road.open("B");
        road.set_detector_address(detector_address_);
        return road;
    }

    static bool take(int& count)
    {
        if (count <= 0)
            return false;
        --count;
        return true;
    }

    std::shared_ptr<Road_script> script_;
};

} // namespace kw::test
