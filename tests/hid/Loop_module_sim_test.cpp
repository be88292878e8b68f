// The loop-module commands end to end on the simulated dongle and TOV module.
#include "hid/PIC16F1455_bootloader.hpp"
#include "sim/Scene.hpp"
#include "support/Recording_context.hpp"

#include <gtest/gtest.h>

namespace kw {
namespace {

// Each test gets a fresh virtual clock, simulated platform and default scene: in system 1 and 2,
// present 1 to 3, options 5.
struct Sim_loop_module : ::testing::Test {
    Virtual_clock clock;
    test::Recording_context context;
    Sim_platform platform{clock};
    Scene_devices devices = build_scene(default_scene(), platform);

    // One command object per command, as the loop-module window does.
    template <class F>
    bool command(F f)
    {
        PIC16F1455_bootloader cmd(platform, clock, context);
        // connect runs first and && short-circuits, so f never runs without a dongle. Either
        // failure returns false.
        return cmd.connect("B") && f(cmd);
    }
};

TEST_F(Sim_loop_module, TablesAndOptionsRoundTrip)
{
    std::uint8_t flags[100];
    ASSERT_TRUE(command([&](auto& c) { return c.read_in_system(flags); }));
    for (int i = 0; i < 100; ++i)
        EXPECT_EQ(flags[i], (i == 1 || i == 2) ? 1 : 0) << i;
    ASSERT_TRUE(command([&](auto& c) { return c.read_present(flags); }));
    for (int i = 0; i < 100; ++i)
        EXPECT_EQ(flags[i], (i >= 1 && i <= 3) ? 1 : 0) << i;
    std::uint16_t options = 0;
    ASSERT_TRUE(command([&](auto& c) { return c.read_options(&options); }));
    EXPECT_EQ(options, 5);

    // Writes a new table and option word, checks both in the module itself, then reads the table
    // back through a fresh command.
    std::uint8_t wanted[100] = {};
    for (int i : {0, 7, 8, 50, 96, 99})
        wanted[i] = std::uint8_t(i + 1); // any nonzero byte sets the flag
    ASSERT_TRUE(command([&](auto& c) { return c.write_in_system(wanted); }));
    // Called directly, write_options passes the whole word, and the module keeps all of 0xBEEF.
    ASSERT_TRUE(command([&](auto& c) { return c.write_options(0xBEEF); }));
    const auto in_system = devices.loop_module->in_system();
    for (int i = 0; i < 100; ++i)
        EXPECT_EQ(in_system[i], wanted[i] != 0) << i;
    EXPECT_EQ(devices.loop_module->options(), 0xBEEF);

    ASSERT_TRUE(command([&](auto& c) { return c.read_in_system(flags); }));
    for (int i = 0; i < 100; ++i)
        EXPECT_EQ(flags[i], wanted[i] != 0 ? 1 : 0) << i;
}

TEST_F(Sim_loop_module, ModuleFaultsAreFailures)
{
    // Faults are keyed to module command numbers. The next read meets a wrong echo and zeroes the
    // table. The one after gets no answer and leaves the 5s alone. The third read succeeds.
    const auto next = devices.loop_module->command_count() + 1;
    devices.loop_module->force_fault(next, Loop_module_fault::wrong_echo);
    devices.loop_module->force_fault(next + 1, Loop_module_fault::no_answer);
    std::uint8_t flags[100];
    std::fill(std::begin(flags), std::end(flags), 5);
    EXPECT_FALSE(command([&](auto& c) { return c.read_present(flags); }));
    EXPECT_TRUE(std::all_of(std::begin(flags), std::end(flags), [](auto f) { return f == 0; }));
    std::fill(std::begin(flags), std::end(flags), 5);
    EXPECT_FALSE(command([&](auto& c) { return c.read_present(flags); }));
    EXPECT_TRUE(std::all_of(std::begin(flags), std::end(flags), [](auto f) { return f == 5; }));
    EXPECT_TRUE(command([&](auto& c) { return c.read_present(flags); }));
}

TEST_F(Sim_loop_module, NoDongleNoCommand)
{
    // With the dongle gone, connect fails, so read_options is never sent.
    devices.dongle->set_present(false);
    std::uint16_t options = 0;
    EXPECT_FALSE(command([&](auto& c) { return c.read_options(&options); }));
}

} // namespace
} // namespace kw
