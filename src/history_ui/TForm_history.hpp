#pragma once
#include "history/Visit.hpp"

#include <QWidget>
#include <functional>
#include <string>
#include <vector>

class QLabel;
class QTableWidget;

class QChartView;
class QLineSeries;

namespace kw {

class History_database;

// The "Historia" window: the visits of one detector (or the latest ones of all) in a
// table, oldest first, and a chart of its dirt percentage and temperatures over time.
class TForm_history final : public QWidget {
    Q_OBJECT
public:
    static constexpr const char* caption = "Historia";
    static constexpr int all_visits_shown = 500;

    // database: asked each time the window shows something; null when there is no history.
    explicit TForm_history(std::function<History_database*()> database, QWidget* parent = nullptr);

    // Shows the detector's visits ("WWWW-DDDD-TTTT"), or the latest of all for "".
    void show_detector(const std::string& detector);

    const std::vector<Visit>& visits() const { return visits_; }
    QLineSeries* dirt_series() const { return dirt_; }
    QLineSeries* T1_series() const { return T1_; }
    QLineSeries* T2_series() const { return T2_; }

private:
    void build();
    void fill_table();
    void fill_chart();

    std::function<History_database*()> database_;
    std::vector<Visit> visits_;
    QLabel* Label_detector = nullptr;
    QTableWidget* Table_visits = nullptr;
    QChartView* Chart_view = nullptr;
    QLineSeries* dirt_ = nullptr;
    QLineSeries* T1_ = nullptr;
    QLineSeries* T2_ = nullptr;
};

} // namespace kw
