// The time left shown beside the progress of a panel-road read or write: at every
// step it matches what the road's waits then still take, measured on the virtual clock
// over the simulated panel and detector.
#include "config/Detector_session.hpp"
#include "support/Recording_context.hpp"
#include "config/Panel_time_left.hpp"
#include "memory/MSP430_bootloader_WEL.hpp"
#include "platform/Clock.hpp"
#include "sim/Scene.hpp"
#include "sim/Sim_platform.hpp"

#include <gtest/gtest.h>

#include <cstdlib>
#include <vector>

namespace kw {
namespace {

// Notes when each progress position begins.
class Timing_display final : public Progress_display {
public:
    explicit Timing_display(const Clock& clock) : clock_(clock) {}
    struct Mark {
        int position;
        std::int64_t at_ms;
    };
    std::vector<Mark> marks;

    void set_maximum(int) override {}
    void set_position(int position) override { marks.push_back({position, clock_.now_us() / 1000}); }
    void set_label(const std::string&) override {}
    void process_events() override {}

private:
    const Clock& clock_;
};

class Panel_time_left : public ::testing::Test {
protected:
    void SetUp() override
    {
        devices = build_scene(default_scene(), platform);
        USB_protocol& p = *wel.protocol();
        ASSERT_TRUE(p.open_module());
        ASSERT_TRUE(wel.check_password("1234"));
        ASSERT_TRUE(p.start_scan(0));
        Loop_presence present{};
        ASSERT_TRUE(p.read_scan_result(present));
        wel.mark_ready();
        wel.set_detector_address(5);
    }

    // Every position's estimate against the time that really followed it.
    void expect_estimates_hold(Panel_command command, const Timing_display& display, std::int64_t end_ms)
    {
        ASSERT_FALSE(display.marks.empty());
        for (const auto& mark : display.marks) {
            const std::int64_t actual = end_ms - mark.at_ms;
            const std::int64_t estimate = panel_time_left_ms(command, mark.position);
            // The waits are known exactly; the module's polls add a few ms per exchange.
            EXPECT_LE(std::llabs(estimate - actual), 20 + actual / 50)
                << "position " << mark.position << ": estimate " << estimate << " ms, took " << actual << " ms";
        }
    }

    Virtual_clock clock;
    test::Recording_context context;
    Sim_platform platform{clock};
    Scene_devices devices;
    MSP430_bootloader_WEL wel{nullptr, platform, clock, context};
};

TEST_F(Panel_time_left, a_read_with_its_temperatures)
{
    Timing_display display(clock);
    Detector_session session(wel, clock, false, false, &display);
    const std::int64_t start_ms = clock.now_us() / 1000;
    ASSERT_TRUE(session.read_config()) << session.error();
    ASSERT_TRUE(session.read_temperatures(false).read);
    const std::int64_t end_ms = clock.now_us() / 1000;
    expect_estimates_hold(Panel_command::read, display, end_ms);
    EXPECT_EQ(panel_seconds_left(Panel_command::read, 0), int((end_ms - start_ms + 999) / 1000));
    EXPECT_EQ(panel_seconds_left(Panel_command::read, 0), 18);
}

TEST_F(Panel_time_left, a_write_from_its_first_read_to_the_backup_erase)
{
    Timing_display display(clock);
    Detector_session session(wel, clock, false, false, &display);
    const std::int64_t start_ms = clock.now_us() / 1000;
    ASSERT_TRUE(session.read_config()) << session.error();
    KRV58_flash_config values = session.procedures().config();
    values.HC = 42;
    ASSERT_TRUE(session.write_config(values)) << session.error();
    const std::int64_t end_ms = clock.now_us() / 1000;
    expect_estimates_hold(Panel_command::write, display, end_ms);
    EXPECT_EQ(panel_seconds_left(Panel_command::write, 0), int((end_ms - start_ms + 999) / 1000));
    EXPECT_EQ(panel_seconds_left(Panel_command::write, 0), 43);
}

TEST(Panel_time_left_text, says_the_seconds_left_and_nothing_at_the_end)
{
    EXPECT_EQ(time_left_text(17), "pozostało ok. 17 s");
    EXPECT_EQ(time_left_text(1), "pozostało ok. 1 s");
    EXPECT_EQ(time_left_text(0), "");
    // Past the last step only the tail is left; never a negative time.
    EXPECT_EQ(panel_seconds_left(Panel_command::write, 500), 1);
}

} // namespace
} // namespace kw
