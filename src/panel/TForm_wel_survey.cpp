// The loop survey and the chosen detector's dirt reading: the panel's detectors read
// by the short reads of the history's survey, each recorded, everything in the log.
#include "history/Loop_survey.hpp"
#include "history/Survey_read.hpp"
#include "history/Visit_table.hpp"
#include "panel/TForm_wel.hpp"
#include "report/Survey_pdf.hpp"
#include "widgets/Dialogs.hpp"
#include "panel/TForm_wel_texts.hpp"

#include <QCheckBox>
#include <QComboBox>
#include <QFrame>
#include <QGridLayout>
#include <QLabel>
#include <QPushButton>

namespace kw {

namespace {

QPushButton* survey_button(const char* name, const char* text, QWidget* parent)
{
    auto* button = new QPushButton(QString::fromUtf8(text), parent);
    button->setObjectName(QString::fromUtf8(name));
    return button;
}

// Builds one log line per visit. A missing loop address prints as -1, a failed visit shows only
// its error text, and any missing dirt or temperature prints as "?". For example, address 5 with
// 12% dirt gives "5: " followed by detector, code, "12%" and the temperatures.
QString survey_line(const Visit& v)
{
    QString line = QStringLiteral("%1: ").arg(v.loop_address.value_or(-1));
    if (!v.ok)
        return line + QString::fromStdString(v.error);
    line += QString::fromStdString(v.detector()) + QStringLiteral("  ") + QString::fromStdString(v.code());
    line += QString::fromUtf8("  zabrudzenie ") +
            (v.dirt_percent ? QString::number(*v.dirt_percent) + QLatin1Char('%') : QStringLiteral("?"));
    line += QStringLiteral("  T1 ") + (v.T1 ? QString::fromStdString(celsius_text(v.T1)) : QStringLiteral("?"));
    line += QStringLiteral("  T2 ") + (v.T2 ? QString::fromStdString(celsius_text(v.T2)) : QStringLiteral("?"));
    return line;
}

} // namespace

// Stop and the report button start disabled. The survey click enables Stop while it runs, and
// enables the report only once a survey id exists.
QWidget* TForm_wel::build_survey_panel(QWidget* parent)
{
    auto* panel = new QFrame(parent);
    panel->setObjectName(QStringLiteral("Panel_survey"));
    panel->setFrameShape(QFrame::StyledPanel);
    auto* grid = new QGridLayout(panel);
    grid->setContentsMargins(4, 4, 4, 4);
    grid->setSpacing(2);
    Button_survey = survey_button("Button_survey", wel_text::survey_button, panel);
    Button_survey_stop = survey_button("Button_survey_stop", wel_text::survey_stop, panel);
    Button_survey_stop->setEnabled(false);
    CheckBox_survey_full = new QCheckBox(QString::fromUtf8(wel_text::survey_full), panel);
    CheckBox_survey_full->setObjectName(QStringLiteral("CheckBox_survey_full"));
    Button_read_dust = survey_button("Button_read_dust", wel_text::read_dust_button, panel);
    Button_survey_report = survey_button("Button_survey_report", wel_text::report_button, panel);
    Button_survey_report->setEnabled(false);
    Label_survey = new QLabel(panel);
    Label_survey->setObjectName(QStringLiteral("Label_survey"));
    Label_survey->setWordWrap(true);
    grid->addWidget(Button_survey, 0, 0);
    grid->addWidget(Button_survey_stop, 0, 1);
    grid->addWidget(CheckBox_survey_full, 1, 0, 1, 2);
    grid->addWidget(Button_read_dust, 2, 0);
    grid->addWidget(Button_survey_report, 2, 1);
    grid->addWidget(Label_survey, 3, 0, 1, 2);
    return panel;
}

// Without a history service the visit is dropped without a message.
void TForm_wel::record(Visit& visit)
{
    if (services_.history)
        services_.history->record(visit);
}

// Only sets the flag. The survey notices it in stop_requested, which lets events run first, and
// that is how this click gets delivered mid-survey.
void TForm_wel::Button_survey_stopClick()
{
    survey_stop_ = true;
}

void TForm_wel::Button_surveyClick()
{
    // Events run during a survey, so this click can arrive again; must_wait and the running flag
    // turn such re-entries away.
    if (must_wait() || survey_running_)
        return;
    survey_running_ = true;
    survey_stop_ = false;
    Button_survey->setEnabled(false);
    Button_survey_stop->setEnabled(true);
    Button_read_dust->setEnabled(false);
    try {
        survey();
    } catch (...) {
        survey_running_ = false;
        sequence_running_ = false;
        throw;
    }
    survey_running_ = false;
    Button_survey->setEnabled(true);
    Button_survey_stop->setEnabled(false);
    Button_read_dust->setEnabled(true);
    // last_survey_ of zero means no survey id yet, which leaves nothing to report.
    Button_survey_report->setEnabled(last_survey_ != 0);
    Label_survey->clear();
}

// Needs a history database and a finished survey. A cancelled save dialog ends the handler
// quietly, and a failure in either the report query or the PDF writing is logged with its error
// text.
void TForm_wel::Button_survey_reportClick()
{
    History_database* database = services_.history ? services_.history->database() : nullptr;
    if (!database || last_survey_ == 0)
        return;
    const auto path = services_.dialogs.save_file_name({QStringLiteral("PDF (*.pdf)"), QStringLiteral("pdf"), {}});
    if (!path)
        return;
    Survey_report report;
    std::string error;
    if (!survey_report(*database, last_survey_, report, error) ||
        !write_survey_pdf(report, "", path->toStdString(), error)) {
        log(QString::fromUtf8(wel_text::report_failed).arg(QString::fromStdString(error)));
        return;
    }
    log(QString::fromUtf8(wel_text::report_saved).arg(*path));
}

// The connect sequence when there is no connection yet; the disconnect sequence at
// the end whatever happened, so the panel gets its line and its scanning back.
void TForm_wel::survey()
{
    // The connect attempt may fail, which is why the connection is tested again on the next line.
    if (!connection_->connected())
        connect_sequence();
    if (connection_->connected()) {
        log(wel_text::survey_start);
        bool stopped = false;
        {
            sequence_running_ = true; // nothing else may use the connection meanwhile
            Loop_survey::Hooks hooks;
            // The index is zero-based, so it is shown plus one. Remaining time is rounded up to
            // whole seconds: 1500 ms gives (1500+999)/1000 = 2, 1000 ms gives 1, and 0 gives 0.
            hooks.starting = [this](const Loop_survey::Progress& p) {
                const QString line = QString::fromUtf8(wel_text::survey_detector)
                                         .arg(p.address)
                                         .arg(p.index + 1)
                                         .arg(p.total)
                                         .arg((p.remaining_ms + 999) / 1000);
                log(line);
                Label_survey->setText(line);
                // Lets the label repaint and a Stop click be handled between detectors.
                let_events_run();
            };
            hooks.done = [this](const Visit& v, const Loop_survey::Progress&) { log(survey_line(v)); };
            // Events must run before the flag is read, or a Stop click could never be processed
            // during the pass.
            hooks.stop_requested = [this] {
                let_events_run();
                return survey_stop_;
            };
            // Without a history service the pass records into no_history_. The full-configuration
            // checkbox is read once, at the start of the pass.
            Loop_survey pass(*connection_, services_.clock,
                             services_.history ? *services_.history : static_cast<History_recorder&>(no_history_),
                             CheckBox_survey_full->isChecked(), hooks);
            const Survey done = pass.run();
            sequence_running_ = false;
            last_survey_ = done.id;
            stopped = done.stopped;
            // Successful reads are the visits minus the failures. For example, 10 visits with 2
            // failures are logged as 8 of done.detectors.
            log(stopped ? QString::fromUtf8(wel_text::survey_stopped)
                        : QString::fromUtf8(wel_text::survey_done)
                              .arg(int(pass.visits().size()) - pass.failures())
                              .arg(done.detectors));
        }
    }
    // Reached even when connecting failed; disconnect_sequence returns at once when there is no
    // connection.
    disconnect_sequence();
}

void TForm_wel::Button_read_dustClick()
{
    // Same guard as the survey button, because a read could otherwise start while a sequence or
    // survey holds the connection.
    if (must_wait() || survey_running_)
        return;
    if (!panel_connected()) {
        log(wel_text::not_connected);
        return;
    }
    sequence_running_ = true;
    Visit visit = Survey_read(*connection_->accessor()).read();
    sequence_running_ = false;
    // The fields are set after the read: a short read, on the panel road, at the accessor's
    // detector address, which the log line below dereferences.
    visit.kind = visit_kind::short_read;
    visit.road = road_panel;
    visit.loop_address = connection_->accessor()->detector_address();
    record(visit);
    const QString value = !visit.ok ? QString::fromStdString(visit.error)
                          : visit.dirt_percent ? QString::number(*visit.dirt_percent) + QLatin1Char('%')
                                               : QStringLiteral("?");
    log(QString::fromUtf8(wel_text::dirt_line).arg(*visit.loop_address).arg(value));
}

} // namespace kw
