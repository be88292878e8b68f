/*
 * Shows a window with the history of one detector, or the latest visits of all, as a table and a
 * trend chart. build creates the widgets and chart axes once. show_detector asks the database
 * callback for the history anew each time, reloads visits_ and sets a heading that reports any
 * failure. fill_table and fill_chart then redraw from visits_. The chart is shown only when all
 * the listed visits appear to be of one detector.
 */
#include "history_ui/TForm_history.hpp"

#include "history/History_database.hpp"
#include "history/Visit_table.hpp"

#include <QChart>
#include <QChartView>
#include <QDateTime>
#include <QDateTimeAxis>
#include <QHeaderView>
#include <QLabel>
#include <QLineSeries>
#include <QTableWidget>
#include <QValueAxis>
#include <QVBoxLayout>

namespace kw {

namespace {

// The order here must match the cells returned by cells().
const char* const headings[] = {"Czas", "Stanowisko", "Droga", "Rodzaj", "Wynik", "Kod", "Zabrudzenie [%]",
                                "T1 [°C]", "T2 [°C]"};

QString or_dash(const std::string& text)
{
    return text.empty() ? QStringLiteral("-") : QString::fromStdString(text);
}

QStringList cells(const Visit& v)
{
    // The loop address, when known, follows the road name, e.g. "panel 12".
    const QString road = QString::fromStdString(v.road) +
                         (v.loop_address ? QStringLiteral(" ") + QString::number(*v.loop_address) : QString());
    // Missing station, code, dirt and temperatures show as "-"; a failed visit shows its error in
    // the result column.
    return {QString::fromStdString(v.time),
            or_dash(v.station),
            road,
            QString::fromStdString(v.kind),
            v.ok ? QStringLiteral("OK") : QString::fromStdString(v.error),
            or_dash(v.code()),
            v.dirt_percent ? QString::number(*v.dirt_percent) : QStringLiteral("-"),
            or_dash(celsius_text(v.T1)),
            or_dash(celsius_text(v.T2))};
}

// Parses the stored UTC time, milliseconds included, into the chart's x value.
qint64 time_ms(const Visit& v)
{
    return QDateTime::fromString(QString::fromStdString(v.time), Qt::ISODateWithMs).toMSecsSinceEpoch();
}

} // namespace

// Qt::Window makes this a separate top-level window even though it has a parent.
TForm_history::TForm_history(std::function<History_database*()> database, QWidget* parent)
    : QWidget(parent, Qt::Window), database_(std::move(database))
{
    build();
}

void TForm_history::build()
{
    setObjectName(QStringLiteral("Form_history"));
    setWindowTitle(QString::fromUtf8(caption));
    auto* column = new QVBoxLayout(this);
    Label_detector = new QLabel(this);
    Label_detector->setObjectName(QStringLiteral("Label_detector"));
    Label_detector->setWordWrap(true);
    column->addWidget(Label_detector);

    // The column count is taken from headings, so the table and cells() stay in step.
    Table_visits = new QTableWidget(0, int(std::size(headings)), this);
    Table_visits->setObjectName(QStringLiteral("Table_visits"));
    QStringList labels;
    for (const char* h : headings)
        labels << QString::fromUtf8(h);
    Table_visits->setHorizontalHeaderLabels(labels);
    Table_visits->setEditTriggers(QAbstractItemView::NoEditTriggers);
    Table_visits->horizontalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
    column->addWidget(Table_visits, 1);

    // The layout is one shared time axis at the bottom, a 0–100 percent axis on the left for dirt,
    // and a °C axis on the right for T1 and T2.
    auto* chart = new QChart;
    dirt_ = new QLineSeries(chart);
    dirt_->setName(QStringLiteral("Zabrudzenie [%]"));
    T1_ = new QLineSeries(chart);
    T1_->setName(QStringLiteral("T1 [°C]"));
    T2_ = new QLineSeries(chart);
    T2_->setName(QStringLiteral("T2 [°C]"));
    for (QLineSeries* s : {dirt_, T1_, T2_}) {
        s->setPointsVisible(true);
        chart->addSeries(s);
    }
    auto* time = new QDateTimeAxis(chart);
    time->setFormat(QStringLiteral("yyyy-MM-dd"));
    auto* percent = new QValueAxis(chart);
    percent->setRange(0, 100);
    percent->setTitleText(QStringLiteral("%"));
    auto* celsius = new QValueAxis(chart);
    celsius->setTitleText(QStringLiteral("°C"));
    chart->addAxis(time, Qt::AlignBottom);
    chart->addAxis(percent, Qt::AlignLeft);
    chart->addAxis(celsius, Qt::AlignRight);
    for (QLineSeries* s : {dirt_, T1_, T2_})
        s->attachAxis(time);
    dirt_->attachAxis(percent);
    T1_->attachAxis(celsius);
    T2_->attachAxis(celsius);
    Chart_view = new QChartView(chart, this);
    Chart_view->setObjectName(QStringLiteral("Chart_history"));
    Chart_view->setMinimumHeight(220);
    column->addWidget(Chart_view, 1);
    resize(820, 600);
}

void TForm_history::show_detector(const std::string& detector)
{
    // visits_ is cleared first, so a missing database or failed query leaves an empty table and a
    // hidden chart.
    visits_.clear();
    // The callback is asked every time and may return null.
    History_database* database = database_ ? database_() : nullptr;
    std::string error;
    QString heading = detector.empty() ? QStringLiteral("Ostatnie wizyty wszystkich czujek")
                                       : QStringLiteral("Czujka ") + QString::fromStdString(detector);
    if (!database) {
        heading += QString::fromUtf8(": historia niedostępna");
    } else if (!database->visits({.detector = detector,
                                  .limit = detector.empty() ? std::optional<int>(all_visits_shown) : std::nullopt},
                                 visits_, error)) {
        heading += QString::fromUtf8(": nie odczytano historii (") + QString::fromStdString(error) + QLatin1Char(')');
    }
    Label_detector->setText(heading);
    fill_table();
    fill_chart();
}

void TForm_history::fill_table()
{
    // Resizing to the new count drops any rows left from the previous detector before the cells
    // are refilled.
    Table_visits->setRowCount(int(visits_.size()));
    for (int row = 0; row < int(visits_.size()); ++row) {
        const QStringList values = cells(visits_[std::size_t(row)]);
        for (int col = 0; col < values.size(); ++col)
            Table_visits->setItem(row, col, new QTableWidgetItem(values[col]));
    }
}

// Only one detector's visits make a trend.
void TForm_history::fill_chart()
{
    // Points from the previous detector are removed before anything is decided, so a hidden chart
    // is left empty.
    for (QLineSeries* s : {dirt_, T1_, T2_})
        s->clear();
    // Only the first and last visits are compared, and an unknown detector key counts as not one
    // detector.
    const bool one_detector = !visits_.empty() && !visits_.front().detector().empty() &&
                              visits_.front().detector() == visits_.back().detector();
    Chart_view->setVisible(one_detector);
    if (!one_detector)
        return;
    qint64 first = 0, last = 0;
    // The °C range starts at 0–40 and only widens, e.g. T1 readings of -5 and 45 give -5 to 45.
    double low = 0, high = 40;
    for (const Visit& v : visits_) {
        const qint64 t = time_ms(v);
        // first is 0 until the first visit sets it, after which it keeps the minimum.
        first = first ? std::min(first, t) : t;
        last = std::max(last, t);
        if (v.dirt_percent)
            dirt_->append(double(t), *v.dirt_percent);
        if (v.T1) {
            T1_->append(double(t), *v.T1);
            low = std::min(low, *v.T1);
            high = std::max(high, *v.T1);
        }
        if (v.T2) {
            T2_->append(double(t), *v.T2);
            low = std::min(low, *v.T2);
            high = std::max(high, *v.T2);
        }
    }
    QChart* chart = Chart_view->chart();
    const auto axes = chart->axes();
    for (QAbstractAxis* axis : axes) {
        if (auto* time = qobject_cast<QDateTimeAxis*>(axis))
            time->setRange(QDateTime::fromMSecsSinceEpoch(first - 3600000), QDateTime::fromMSecsSinceEpoch(last + 3600000));
        else if (axis->alignment() == Qt::AlignRight)
            axis->setRange(low, high);
    }
}

} // namespace kw
