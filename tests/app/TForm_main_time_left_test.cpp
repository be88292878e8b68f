// Beside the progress bar, a read or write through the panel tells how long it still
// takes; the quick dongle road does not, and the text goes when the command ends.
#include "TForm_main_fixture.hpp"
#include "panel/Panel_access_provider.hpp"
#include "sim/Detector_model.hpp"
#include "sim/direct/Sim_direct_bootloader.hpp"

namespace kw::test {
namespace {

struct Connected_panel final : Panel_access_provider {
    explicit Connected_panel(Detector_model& detector) : accessor(detector) {}
    bool panel_connected() const override { return true; }
    MSP430_bootloader* panel_accessor() override { return &accessor; }
    Sim_direct_bootloader accessor;
};

class Main_window_time_left_test : public Main_window_test {
protected:
    // The time-left texts shown while the command ran, one per step, in order.
    QStringList shown_during(bool writing)
    {
        QStringList shown;
        auto* bar = find<QProgressBar>("ProgressBar");
        // Queued: read once the step's texts are set, when the step lets events run.
        const auto connection = QObject::connect(
            bar, &QProgressBar::valueChanged, window.get(),
            [&] { shown << label("Label_time_left"); }, Qt::QueuedConnection);
        if (writing)
            write();
        else
            read();
        QObject::disconnect(connection);
        return shown;
    }
    // The seconds in each text; -1 for an empty one.
    static std::vector<int> seconds(const QStringList& texts)
    {
        std::vector<int> out;
        for (const QString& t : texts)
            out.push_back(t.isEmpty() ? -1 : t.section(QLatin1Char(' '), 2, 2).toInt());
        return out;
    }
};

TEST_F(Main_window_time_left_test, the_panel_road_counts_down_the_seconds_left)
{
    struct Case {
        const char* title;
        bool writing;
        int first_seconds;
    };
    // Seen from the second step on (the first one's position is the bar's already):
    // about 17 s of a read and 42 s of a write still to go.
    const Case cases[] = {{"read", false, 17}, {"write", true, 42}};
    for (const Case& c : cases) {
        Detector_model on_the_loop(Detector_setup{});
        Connected_panel panel(on_the_loop);
        open(healthy_scene(), {}, false); // no monitor racing the command for the dongle
        window->set_panel_window(nullptr, &panel);
        on_the_loop.set_plugged(true);
        panel.accessor.open("B");
        if (c.writing) { // both addresses chosen: the address page has what it writes
            combo("ComboBox_address_1_3")->setCurrentIndex(7);
            combo("ComboBox_address_2_3")->setCurrentIndex(8);
        }

        const QStringList shown = shown_during(c.writing);
        ASSERT_TRUE(dialogs.messages.isEmpty()) << c.title << ": " << dialogs.messages.join('\n').toStdString();
        const std::vector<int> left = seconds(shown);
        const auto first = std::find_if(left.begin(), left.end(), [](int s) { return s > 0; });
        ASSERT_NE(first, left.end()) << c.title << ": " << shown.join('|').toStdString();
        EXPECT_EQ(*first, c.first_seconds) << c.title;
        EXPECT_EQ(shown[int(first - left.begin())], QStringLiteral("pozostało ok. %1 s").arg(c.first_seconds));
        EXPECT_TRUE(std::is_sorted(first, left.end(), std::greater<>())) << c.title << ": " << shown.join('|').toStdString();
        EXPECT_EQ(label("Label_time_left"), QString()) << c.title << ": gone when the command ended";
        window.reset();
    }
}

TEST_F(Main_window_time_left_test, the_dongle_road_shows_no_time_left)
{
    open();
    const QStringList shown = shown_during(false);
    ASSERT_TRUE(dialogs.messages.isEmpty()) << dialogs.messages.join('\n').toStdString();
    ASSERT_FALSE(shown.isEmpty());
    for (const QString& text : shown)
        EXPECT_EQ(text, QString());
}

} // namespace
} // namespace kw::test
