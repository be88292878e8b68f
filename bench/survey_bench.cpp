// A loop survey on the real clock: 20 simulated detectors behind the simulated panel,
// each with its own production identifier. Wall time of the survey against the sum of
// the waits the panel road mandates (500 ms per exchange, 250 ms after each word pair),
// per detector, for the short reads and (with --full) for whole configurations.
#include "history/Loop_survey.hpp"
#include "platform/Context.hpp"
#include "sim/Scene.hpp"

#include <chrono>
#include <cstdio>
#include <cstring>

namespace {

using namespace kw;

// The real clock, adding up the panel road's waits (the module link's own 1 ms polls aside).
class Wait_counting_clock final : public Clock {
public:
    void sleep_ms(std::uint32_t ms) override
    {
        if (ms >= 250)
            mandated_ms_ += ms;
        real_.sleep_ms(ms);
    }
    std::int64_t now_us() const override { return real_.now_us(); }
    std::uint64_t mandated_ms() const { return mandated_ms_; }

private:
    Real_clock real_;
    std::uint64_t mandated_ms_ = 0;
};

constexpr int detectors = 20;

} // namespace

int main(int argc, char** argv)
{
    const bool full = argc > 1 && std::strcmp(argv[1], "--full") == 0;
    Scene scene = default_scene();
    const Detector_setup model = scene.panel->loop.begin()->second;
    scene.panel->loop.clear();
    for (int a = 1; a <= detectors; ++a) {
        Detector_setup d = model;
        d.factory_address = std::uint8_t(a);
        d.info_value = std::uint16_t(0x1200 + a);
        // A production identifier of its own; a whole configuration read would fail the
        // SEG_D CRC over it, so --full keeps the factory one.
        if (!full)
            d.words[0x100C] = {std::uint16_t(0x4000 + a)};
        d.dust = std::uint16_t(110 + 7 * a);
        scene.panel->loop[a] = d;
    }
    Wait_counting_clock clock;
    Context context;
    Sim_platform platform(clock);
    const Scene_devices devices = build_scene(scene, platform);
    Panel_connection panel(platform, clock, context, nullptr, {.log = [](const std::string&) {}});
    if (!panel.connect("1234")) {
        std::fprintf(stderr, "connect failed: %s\n", panel.failure().c_str());
        return 1;
    }
    No_history history;
    const std::uint64_t waits_before = clock.mandated_ms();
    const auto start = std::chrono::steady_clock::now();
    Loop_survey survey(panel, clock, history, full, {});
    survey.run();
    const double wall_ms =
        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    const double waits_ms = double(clock.mandated_ms() - waits_before);
    panel.disconnect();
    std::printf("%s survey of %d detectors: %.0f ms wall, %.0f ms mandated panel waits, ratio %.4f "
                "(goal <= 1.02); %.0f ms of waits per detector; %d failed\n",
                full ? "full" : "short", detectors, wall_ms, waits_ms, wall_ms / waits_ms, waits_ms / detectors,
                survey.failures());
    return survey.failures() == 0 ? 0 : 1;
}
