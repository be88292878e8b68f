// The panel connection's sequences on their own, against the simulated panel: the
// hooks a window puts in, and the connection a locked panel keeps without a scan result.
#include "memory/Panel_connection.hpp"
#include "platform/Clock.hpp"
#include "sim/Panel_model.hpp"
#include "sim/Scene.hpp"

#include "support/Recording_context.hpp"
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

namespace kw {
namespace {

constexpr std::uint64_t scan_result_report = 4;

class Panel_connection_test : public ::testing::Test {
protected:
    void SetUp() override
    {
        devices = build_scene(default_scene(), platform);
        model = std::dynamic_pointer_cast<Panel_model>(devices.panel);
        ASSERT_TRUE(model);
    }
    bool logged(const std::string& line) const { return std::find(lines.begin(), lines.end(), line) != lines.end(); }

    Virtual_clock clock;
    test::Recording_context context;
    Sim_platform platform{clock};
    Scene_devices devices;
    std::shared_ptr<Panel_model> model;
    std::vector<std::string> lines;
    std::vector<std::string> events_run_after; // the log line before each "let events run"
    std::vector<std::uint32_t> hook_waits;
    Panel_connection connection{platform, clock, context, nullptr,
                                {.log = [this](const std::string& line) { lines.push_back(line); },
                                 .let_events_run = [this] { events_run_after.push_back(lines.back()); },
                                 .wait = [this](std::uint32_t ms) { hook_waits.push_back(ms); }}};
};

TEST_F(Panel_connection_test, connects_and_gives_the_panel_its_scanning_back_through_the_hooks)
{
    ASSERT_TRUE(connection.connect("1234")) << connection.failure();
    EXPECT_EQ(connection.addresses(), (std::vector<int>{1, 5, 17}));
    EXPECT_TRUE(connection.locked());
    EXPECT_EQ(model->scan_lock(), 250);
    EXPECT_EQ(events_run_after, std::vector<std::string>{"Oczekiwanie na odpowiedź adresów..."})
        << "events run once, before the wait for the scan result";
    EXPECT_EQ(lines.back(), "Blokada skanowania OK");

    connection.select(5);
    EXPECT_EQ(connection.accessor()->detector_address(), 5);
    EXPECT_EQ(lines.back(), "Wybrano adres: 5");

    EXPECT_EQ(connection.disconnect(), Panel_connection::Ending::scan_restarted);
    EXPECT_EQ(hook_waits, std::vector<std::uint32_t>(10, 1000)) << "the repower wait goes through the hook";
    EXPECT_TRUE(logged("10 s z 10"));
    EXPECT_EQ(lines.back(), "Start skanowania OK");
    EXPECT_FALSE(model->scan_lock());
    EXPECT_FALSE(connection.has_connection());
    EXPECT_FALSE(connection.connected());
    EXPECT_EQ(connection.disconnect(), Panel_connection::Ending::nothing);
}

// A locked panel does not scan its loop: without a scan result the connection stays
// so that a disconnect can release it.
TEST_F(Panel_connection_test, locked_panel_without_a_scan_result_can_still_be_released)
{
    model->force_fault(scan_result_report, Panel_fault::reply_aa);
    EXPECT_FALSE(connection.connect("1234"));
    EXPECT_EQ(connection.failure(), "Błąd podczas odczytu wyniku skanowania!");
    EXPECT_FALSE(connection.connected());
    EXPECT_TRUE(connection.locked());
    ASSERT_TRUE(connection.has_connection());
    EXPECT_EQ(connection.disconnect(), Panel_connection::Ending::scan_restarted);
    EXPECT_FALSE(model->scan_lock());
}

// Each step of the disconnect that can fail leaves the panel unrestored; the ending
// says so and failure() names the step, so that no caller reports it as done.
TEST_F(Panel_connection_test, a_disconnect_that_fails_names_the_step)
{
    struct Case {
        const char* title;
        std::function<void(Panel_model&)> fault; // after the connect
        std::string failure;
    };
    const Case cases[] = {
        {"module gone", [](Panel_model& m) { m.set_present(false); }, "Błąd podczas komunikacji z LNK36"},
        {"line reset refused", [](Panel_model& m) { m.force_fault(m.report_count() + 1, Panel_fault::reply_aa); },
         "Błąd resetowania linii!"},
        {"repower refused", [](Panel_model& m) { m.force_fault(m.report_count() + 2, Panel_fault::reply_aa); },
         "Błąd zasilania linii!"},
        {"scan restart refused", [](Panel_model& m) { m.force_fault(m.report_count() + 3, Panel_fault::no_answer); },
         "WEL36 start scan ERROR"},
    };
    for (const Case& c : cases) {
        Sim_platform own_platform{clock};
        const Scene_devices own = build_scene(default_scene(), own_platform);
        auto& panel = dynamic_cast<Panel_model&>(*own.panel);
        Panel_connection fresh{own_platform, clock, context, nullptr, {.log = [](const std::string&) {}}};
        ASSERT_TRUE(fresh.connect("1234")) << c.title;
        c.fault(panel);
        EXPECT_EQ(fresh.disconnect(), Panel_connection::Ending::ended) << c.title;
        EXPECT_EQ(fresh.failure(), c.failure) << c.title;
        EXPECT_FALSE(fresh.has_connection()) << c.title;
    }
    // A disconnect that restarts the scan leaves no failure behind, not even the connect's.
    model->force_fault(scan_result_report, Panel_fault::reply_aa);
    EXPECT_FALSE(connection.connect("1234"));
    EXPECT_EQ(connection.disconnect(), Panel_connection::Ending::scan_restarted);
    EXPECT_EQ(connection.failure(), "");
}

TEST_F(Panel_connection_test, wrong_password_leaves_nothing_to_end)
{
    EXPECT_FALSE(connection.connect("4321"));
    EXPECT_EQ(connection.failure(), "Błędne hasło WEL36 lub brak łączności z WEL36 ");
    EXPECT_EQ(lines.back(), connection.failure());
    EXPECT_FALSE(connection.has_connection());
    EXPECT_EQ(connection.disconnect(), Panel_connection::Ending::nothing);
    EXPECT_TRUE(hook_waits.empty());
}

} // namespace
} // namespace kw
