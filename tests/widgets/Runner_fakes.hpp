#pragma once
// A scripted dongle road for the runner tests: whether the dongle and a detector
// answer is switched by the test thread while the runner thread asks.
#include "memory/MSP430_bootloader.hpp"

#include <atomic>
#include <cstring>
#include <memory>
#include <pthread.h>
#include <stdexcept>

namespace kw::test {

struct Scripted_line {
    std::atomic<bool> dongle{true};
    std::atomic<bool> detector{true};
    std::atomic<int> opens{0};
    std::atomic<bool> opened_by_named_thread{false}; // the thread was called "process_runner"
    std::atomic<bool> fail_hard{false};               // open() throws, as a broken driver might
};

class Scripted_accessor final : public MSP430_bootloader {
public:
    explicit Scripted_accessor(Scripted_line& line) : line_(line) {}

    bool open(const std::string&) override
    {
        ++line_.opens;
        if (line_.fail_hard)
            throw std::runtime_error("dongle driver failed");
        char name[32] = {};
        pthread_getname_np(pthread_self(), name, sizeof name);
        if (std::strcmp(name, "process_runner") == 0)
            line_.opened_by_named_thread = true;
        ready_ = line_.dongle.load();
        return ready_;
    }
    int read_2_words(std::int32_t, std::uint16_t& w1, std::uint16_t& w2) override { return answer(w1, w2); }
    int write_2_words(std::int32_t, std::uint16_t, std::uint16_t) override { return NO_ANSWER; }
    int erase_sector(std::uint32_t) override { return NO_ANSWER; }
    int irq_write() override { return NO_ANSWER; }
    int get_info(std::int32_t& info, std::int32_t& value) override
    {
        if (!line_.dongle || !line_.detector)
            return NO_ANSWER;
        info = 62;
        value = 0x1234;
        return OK;
    }
    int get_info2(std::int32_t&, std::int32_t&) override { return NO_ANSWER; }
    int read_value(std::int32_t, std::uint16_t& w1, std::uint16_t& w2) override { return answer(w1, w2); }

private:
    int answer(std::uint16_t& w1, std::uint16_t& w2)
    {
        w1 = w2 = 0;
        return line_.dongle && line_.detector ? OK : NO_ANSWER;
    }
    Scripted_line& line_;
};

} // namespace kw::test
