// The history window over a history file: one detector's visits in the table and its
// trend in the chart; the latest visits of all without a chart.
#include "history/History.hpp"
#include "history_ui/TForm_history.hpp"

#include <QLabel>
#include <QLineSeries>
#include <QTableWidget>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace kw {
namespace {

// The window holds no database of its own; it calls back into this fixture's History each time it
// needs one.
class History_window : public ::testing::Test {
protected:
    // Every visit uses the same loop address, D and T; only WID varies, so detector_key picks
    // visits by WID. A failed visit gets an error text and no dirt or T1, and T2 always mirrors
    // T1.
    void add(std::uint16_t WID, const char* time, std::optional<int> dirt, std::optional<double> T1, bool ok = true)
    {
        Visit v;
        v.time = time;
        v.road = road_panel;
        v.loop_address = 4;
        v.kind = visit_kind::survey;
        v.ok = ok;
        v.error = ok ? "" : "Błąd komunikacji z czujką.";
        v.WID = WID;
        v.D = 0x2401;
        v.T = 0x0930;
        v.dirt_percent = dirt;
        v.T1 = T1;
        v.T2 = T1;
        history.record(v);
    }

    QTemporaryDir folder;
    History history{folder.filePath(QStringLiteral("h.sqlite")).toStdString(), "station", {}};
    TForm_history window{[this] { return history.database(); }};
};

TEST_F(History_window, shows_one_detectors_visits_and_their_trend)
{
    add(1, "2025-01-10T08:00:00.000Z", 10, 21.0);
    add(2, "2025-02-10T08:00:00.000Z", 80, 22.0);
    add(1, "2025-06-10T08:00:00.000Z", 25, 23.5);
    add(1, "2026-01-10T08:00:00.000Z", std::nullopt, std::nullopt, false);
    // Three of the four visits belong to WID 1, one of them failed; the WID 2 visit must be left
    // out.
    window.show_detector(detector_key(1, 0x2401, 0x0930));

    auto* table = window.findChild<QTableWidget*>(QStringLiteral("Table_visits"));
    ASSERT_TRUE(table);
    // Rows run oldest first, so row 1 is the June visit with dirt 25.
    ASSERT_EQ(table->rowCount(), 3);
    EXPECT_EQ(table->item(0, 0)->text(), "2025-01-10T08:00:00.000Z");
    EXPECT_EQ(table->item(1, 6)->text(), "25");
    EXPECT_EQ(table->item(2, 4)->text(), QString::fromUtf8("Błąd komunikacji z czujką."));
    // The failed visit shows its error in column 4 and a dash where dirt is missing.
    EXPECT_EQ(table->item(2, 6)->text(), "-");

    // Points come only from visits that carry a value, and x grows with the visit time.
    ASSERT_EQ(window.dirt_series()->count(), 2) << "a failed visit has no point";
    EXPECT_EQ(window.dirt_series()->at(1).y(), 25);
    EXPECT_LT(window.dirt_series()->at(0).x(), window.dirt_series()->at(1).x());
    EXPECT_EQ(window.T1_series()->count(), 2);
    EXPECT_DOUBLE_EQ(window.T1_series()->at(1).y(), 23.5);
    // The key is shown as WID, D and T in four-digit hex, so WID 1 appears as 0001.
    EXPECT_TRUE(window.findChild<QLabel*>(QStringLiteral("Label_detector"))->text().contains("0001-2401-0930"));
}

TEST_F(History_window, without_a_detector_lists_the_latest_of_all_and_draws_no_trend)
{
    add(1, "2025-01-10T08:00:00.000Z", 10, 21.0);
    add(2, "2025-02-10T08:00:00.000Z", 80, 22.0);
    // An empty key lists every detector's latest visit and leaves the chart series empty.
    window.show_detector("");
    EXPECT_EQ(window.findChild<QTableWidget*>(QStringLiteral("Table_visits"))->rowCount(), 2);
    EXPECT_EQ(window.dirt_series()->count(), 0);
}

} // namespace
} // namespace kw
