// The production window's share of the runner's two synchronised updates. Each runs
// on the user-interface thread while the runner thread waits, so the control may be
// read freely here and nowhere else.
#include "widgets/Lamp.hpp"
#include "config/Editor_model.hpp"
#include "config/Editor_codec.hpp"
#include "production_ui/TForm_u0.hpp"
#include "config/KRV58_flash_config.hpp"
#include "platform/Clock.hpp"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QSpinBox>
#include <QTimer>

namespace kw {

namespace {

using S = Process_step;

enum class Step_look { not_requested, pending, done };

Step_look look_of(const Process_plan& plan, S step)
{
    if (!plan.requested(step))
        return Step_look::not_requested;
    return plan.done(step) ? Step_look::done : Step_look::pending;
}

// Paints a step's lamp: grey not requested, red requested, green done.
Step_look show_step(Lamp* lamp, const Process_plan& plan, S step)
{
    const Step_look look = look_of(plan, step);
    lamp->set_colour(look == Step_look::not_requested ? lamp_colour::grey
                     : look == Step_look::done        ? lamp_colour::green
                                                      : lamp_colour::red);
    return look;
}

const QString not_measured = QString::number(-1);

} // namespace

void TForm_u0::update_1(const Process_control& control)
{
    const Process_plan plan = control.plan();
    const KRV58_procedures& procedures = control.procedures();
    const KRV58_flash_config& config = procedures.config();

    Memo_msg->setPlainText(QString::fromStdString(control.message_text()));

    // The detector's address as read or written and verified: after a failed write the
    // output configuration holds what was to be written, not what the detector has.
    const bool address_shown = show_step(Shape_adr_read, plan, S::read_address) == Step_look::done;
    if ((show_step(Shape_adr_write, plan, S::write_address) == Step_look::done || address_shown)
        && control.address_now() >= 0)
        CSpinEdit_adr->setValue(control.address_now());

    show_u0_reading(Shape_u0_read, plan.requested(S::read_u0), plan.done(S::read_u0), control);

    show_step(Shape_config_read, plan, S::read_config);
    show_step(Shape_config_write, plan, S::write_config);

    if (show_step(Shape_ur_read, plan, S::read_ur) == Step_look::done) {
        CSpinEdit_ur->setValue(config.UR);
        Edit_urc_dec->setText(QString::number(config.URC));
    }
    // A UR write leaves the values read before it: show the value written to UR and URC,
    // or the box would hand a stale UR to the next start.
    if (show_step(Shape_ur_write, plan, S::write_ur) == Step_look::done) {
        CSpinEdit_ur->setValue(plan.ur());
        Edit_urc_dec->setText(QString::number(plan.ur()));
    }

    const Step_look flash = show_step(Shape_u0_flash_read, plan, S::read_u0_flash);
    if (flash != Step_look::not_requested)
        Edit_u0_flash->setText(flash == Step_look::done ? QString::number(config.U0) : not_measured);

    const Step_look t = show_step(Shape_T_read, plan, S::read_t);
    if (t != Step_look::not_requested) {
        Edit_T1->setText(t == Step_look::done ? QString::number(procedures.T1_raw()) : not_measured);
        Edit_T2->setText(t == Step_look::done ? QString::number(procedures.T2_raw()) : not_measured);
    }

    // Writing U0 samples the dust reading first: the read-U0 lamp shows the sampling.
    if (show_step(Shape_u0_write, plan, S::write_u0) != Step_look::not_requested)
        show_u0_reading(Shape_u0_read, true, plan.done(S::read_u0), control);

    Shape_result->set_colour(passes(control) ? lamp_colour::green : lamp_colour::red);
}

// Green only over a detector that will be recorded as passed: every requested step
// done (the configuration steps too), what was written read back, within the limits.
bool TForm_u0::passes(const Process_control& control) const
{
    if (!control.detector_done())
        return false;
    return limits().violation(Detector_result::from_control(control, 0, Detector_outcome::ok)).empty();
}

void TForm_u0::show_u0_reading(Lamp* lamp, bool requested, bool done, const Process_control& control)
{
    if (!requested) {
        lamp->set_colour(lamp_colour::grey);
        return;
    }
    lamp->set_colour(done ? lamp_colour::green : lamp_colour::red);
    Edit_u0->setText(done ? QString::number(control.procedures().dust()) : not_measured);
}

void TForm_u0::update_2(Process_control& control, const Process_runner& runner)
{
    show_progress(runner, control);

    Editor_model& editor = main_.editor();
    editor.set_text(Editor_model::edit_code, control.code_text());
    show_code(QString::fromStdString(editor.text(Editor_model::edit_code)),
              QString::fromStdString(editor.text(Editor_model::edit_code2)), control.code_number());
    main_.refresh_title();

    show_value_texts(control);

    // The settings the next cycle writes: the editor as it stands now.
    encoder_.store(encode_config(editor));
    control.set_config_encoder(&encoder_);

    now_ms_ = runner.clock().now_ms();
    if (run_open_) {
        if (auto result = tracker_.follow(control, now_ms_))
            record(*result);
    }
    emit updated();
}

void TForm_u0::show_progress(const Process_runner& runner, const Process_control& control)
{
    const Runner_progress& progress = runner.progress();
    if (progress.maximum())
        ProgressBar->setMaximum(*progress.maximum());
    ProgressBar->setValue(progress.position());
    if (!progress.label().empty())
        Label_progress->setText(QString::fromStdString(progress.label()));
    main_.show_progress_position(control.procedures().progress_position());
}

void TForm_u0::show_value_texts(const Process_control& control)
{
    for (int i = 0; i < value_text_count; ++i)
        value_edits[i]->setText(QString::fromStdString(control.value_text(Value_text(i))));
}

void TForm_u0::new_detector(Process_control& control, Process_runner& runner)
{
    if (!CheckBox_increment_adr->isChecked())
        return;
    if (CSpinEdit_adr->value() >= krv58::address_max) {
        // Two detectors must never leave with the same address.
        if (!control.plan().requested(S::write_address))
            return;
        runner.request_termination(); // no cycle runs on it
        QTimer::singleShot(0, this, [this] { stop_at_end_of_addresses(); });
        return;
    }
    CSpinEdit_adr->setValue(CSpinEdit_adr->value() + 1);
    control.set_plan_address(CSpinEdit_adr->value());
}

} // namespace kw
