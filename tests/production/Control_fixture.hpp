#pragma once
#include <gtest/gtest.h>

#include <memory>

#include "production/Process_control.hpp"
#include "sim/Detector_model.hpp"
#include "support/Recording_memory.hpp"
#include "support/Recording_context.hpp"

namespace kw::test {

inline Process_plan plan_of(std::initializer_list<Process_step> steps, std::int32_t address = 1,
                            std::int32_t ur = 600)
{
    Process_plan plan;
    plan.init(false, false, false, false, false, false, false, false, false, false, address, ur);
    for (auto s : steps)
        plan.set_requested(s, true);
    return plan;
}

inline Detector_setup detector_setup(std::uint8_t info = 62, std::uint16_t value = 0x1234)
{
    Detector_setup setup;
    setup.info_byte = info;
    setup.info_value = value;
    return setup;
}

// A control in production (or monitor) mode over the scripted road.
class Control_fixture : public ::testing::Test {
protected:
    std::unique_ptr<Process_control> make_control(bool production = true)
    {
        auto s = script;
        return std::make_unique<Process_control>(
            production,
            [s](std::int32_t cmpl) {
                s->accessor_cmpl.push_back(cmpl);
                return std::unique_ptr<MSP430_bootloader>(std::make_unique<Recording_memory>(s));
            },
            context);
    }

    // Runs cycles, acknowledging a new detector after each as the window does.
    void cycles_acknowledged(Process_control& control, int n)
    {
        for (int i = 0; i < n; ++i) {
            control.cycle();
            if (context.detector_flags().new_detector())
                context.detector_flags().acknowledge();
        }
    }

    std::shared_ptr<Detector_model> plug(const Detector_setup& setup = detector_setup())
    {
        script->detector = std::make_shared<Detector_model>(setup);
        return script->detector;
    }

    Recording_context context;
    using Op = Recorded_road::Op;
    // The dongle road of every accessor the control makes, a factory detector plugged in.
    std::shared_ptr<Recorded_road> script = std::make_shared<Recorded_road>(std::make_shared<Detector_model>(detector_setup()));
};

} // namespace kw::test
