// The main window's side of the connection monitor: starting and stopping the
// runner, the monitor-mode updates, the on-connect actions and the title refresh.
#include "widgets/Lamp.hpp"
#include "app/TForm_main.hpp"
#include "production_ui/Production_window_client.hpp"
#include "platform/Clock.hpp"

#include <QLabel>
#include <QProgressBar>
#include <QTimer>

namespace kw {

// Builds a new Process_control and Process_runner and starts the runner. Any runner still going is
// stopped first, so at most one exists. Production mode is used only when asked and a production
// window exists; then its plan, lamps and view are used, otherwise an empty plan, this window's
// lamps and labels, and this window as the view.
void TForm_main::start_runner(bool production_mode)
{
    if (runner_)
        stop_runner();
    const bool production = production_mode && production_;
    const Process_plan plan = production ? production_->production_plan() : Process_plan{};

    // The control gets the accessor factory rather than an accessor; the CMPL setting and the CRC
    // box are passed as they stand at this call.
    control_ = std::make_unique<Process_control>(production, services_.make_dongle_accessor, services_.context);
    control_->set_image_keeper(&images_);
    control_->assign_plan(plan);
    control_->set(model_.cmpl_setting(), model_.checked("CheckBox_ignore_crc"));

    Runner_lamps lamps;
    Process_runner_view* view = nullptr;
    if (production) {
        lamps = production_->production_lamps();
        view = &production_->production_view();
    } else {
        lamps = Runner_lamps{Shape_dongle, Shape_osd, Label_dev_state, Label_osd_info};
        view = this;
    }
    // The runner holds a reference to *control_, so control_ must outlive it; stop_runner resets
    // them in that order.
    runner_ = std::make_unique<Process_runner>(*control_, services_.clock, lamps, view);
    // The procedures report progress on the runner thread; the updates show it.
    control_->procedures().set_progress_controls(&runner_->progress());
    runner_->start();
}

// Waits for the runner to end before destroying it, then destroys the control it referred to. The
// lamps turn grey even when no runner was running.
void TForm_main::stop_runner()
{
    if (runner_) {
        runner_->stop_and_wait();
        runner_.reset();
        control_.reset();
    }
    paint_lamps_grey();
}

void TForm_main::paint_lamps_grey()
{
    Shape_dongle->set_colour(lamp_colour::grey);
    Shape_osd->set_colour(lamp_colour::grey);
    if (production_)
        production_->paint_lamps_grey();
}

void TForm_main::update_1(const Process_control&)
{
    // The runner itself paints the lamps and the two status labels.
}

// Copies the progress position and the code text into the window, passes the codes and the code
// number to the production window if there is one, and refreshes the title.
void TForm_main::update_2(Process_control& control, const Process_runner&)
{
    ProgressBar->setValue(control.procedures().progress_position());
    model_.set_text(Editor_model::edit_code, control.code_text());
    if (production_) {
        production_->show_code(QString::fromStdString(model_.text(Editor_model::edit_code)),
                               QString::fromStdString(model_.text(Editor_model::edit_code2)), control.code_number());
    }
    refresh_title();
}

// Called on a new detector: steps the primary address if asked, then chooses the automatic command
// by the page shown. The configuration page always reads; the advanced page reads or sends by its
// radio buttons; on the address page nothing more happens.
void TForm_main::new_detector(Process_control&, Process_runner& runner)
{
    if (model_.checked("CheckBox_address_increment"))
        model_.advance_primary_address();
    const Editor_page page = current_page();
    const bool advanced = page == Editor_page::advanced;
    // The command needs the dongle, so the monitor ends itself before the timer fires.
    if (page == Editor_page::configuration || (advanced && model_.checked("RadioButton_read_on_connect"))) {
        runner.request_termination();
        Timer_read->start();
    }
    if (advanced && model_.checked("RadioButton_send_on_connect")) {
        runner.request_termination();
        Timer_write->start();
    }
}

// Asks the file state for the title for the current model. The caption is set only when one comes
// back; the modified flag is kept for editor_file.
void TForm_main::refresh_title()
{
    const QString base = base_caption_.isEmpty() ? QString::fromUtf8(start_caption) : base_caption_;
    const Editor_title title = file_state_.refresh(model_, base.toStdString());
    file_modified_ = title.modified;
    if (title.caption)
        setWindowTitle(QString::fromStdString(*title.caption));
    if (production_)
        production_->show_file_label(QString::fromStdString(title.file_label));
}

// File name, full path and the modified flag from the last title refresh.
Editor_file_info TForm_main::editor_file() const
{
    return Editor_file_info{QString::fromStdString(file_state_.file_name()),
                            QString::fromStdString(file_state_.full_path()), file_modified_};
}

void TForm_main::show_progress_position(int position)
{
    ProgressBar->setValue(position);
}

} // namespace kw
