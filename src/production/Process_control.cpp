#include "production/Process_control.hpp"

#include <atomic>
#include <cstdio>
#include <cstdlib>

#include "config/Detector_session.hpp"
#include "config/KRV58_flash_config.hpp"
#include "memory/MSP430_bootloader_USB.hpp"
#include "platform/Convert.hpp"
#include "production/Config_encoder.hpp"

namespace kw {

namespace {

constexpr const char* dongle_device_name = "B";

} // namespace

Process_control::Process_control(bool production_mode, HID_platform& platform, Clock& clock, Context& context)
    : Process_control(production_mode,
                      [&platform, &clock, &context](std::int32_t cmpl) {
                          return std::unique_ptr<MSP430_bootloader>(
                              std::make_unique<MSP430_bootloader_USB>(platform, clock, context, cmpl));
                      },
                      context)
{
}

Process_control::Process_control(bool production_mode, Accessor_factory make_accessor, Context& context)
    : context_(context), make_accessor_(std::move(make_accessor)), production_mode_(production_mode)
{
    reset();
    procedures_ = std::make_unique<KRV58_procedures>();
    procedures_->set_trace_stream(&context_.trace());
    replace_accessor(-1);
    procedures_->set_ignore_crc(false);
}

Process_control::~Process_control()
{
    procedures_.reset();
    accessor_.reset();
}

void Process_control::replace_accessor(std::int32_t cmpl)
{
    // The old accessor (and the dongle it holds) goes before the new one opens it.
    procedures_->set_memory_access(nullptr);
    accessor_.reset();
    accessor_ = make_accessor_(cmpl);
    accessor_->set_detector_address(detector_address::universal);
    accessor_cmpl_ = cmpl;
    procedures_->set_memory_access(accessor_.get());
}

void Process_control::set(std::int32_t cmpl_setting, bool ignore_crc)
{
    cmpl_setting_ = cmpl_setting;
    procedures_->set_ignore_crc(ignore_crc);
    if (cmpl_setting != accessor_cmpl_)
        replace_accessor(cmpl_setting);
}

void Process_control::assign_plan(const Process_plan& plan)
{
    plan_ = plan;
    if (plan_.requested(Process_step::write_address) || plan_.requested(Process_step::write_config))
        plan_.set_requested(Process_step::read_config, true);
}

void Process_control::reset()
{
    // The CMPL setting is kept: the accessor works with it, and a dongle pulled out
    // for a moment must not switch a line set to a fixed level to automatic.
    for (int i = 0; i < value_text_count; ++i)
        value_texts_[i].clear();
    value_texts_[vt_URC_decimal] = "-1";
    plan_.clear_all_done();
    u0_samples_complete_ = false;
    u0_sample_count_ = 0;
    u0_samples_.fill(0);
    address_before_ = -1;
    address_now_ = -1;
    failed_attempts_.fill(0);
    failed_ = false;
    failure_reason_.clear();
    config_current_ = false;
    written_crc_c_.reset();
    // The copies kept and the words read belong to the detector that was there.
    if (procedures_)
        procedures_->forget_detector();
}

void Process_control::cycle()
{
    if (!accessor_->open(dongle_device_name)) {
        report_dongle_missing();
        return;
    }
    dongle_text_ = process_text::dongle_present;
    dongle_state_ = state_present;

    if (!detector_answers())
        return;
    if (!detector_flags().acknowledged())
        return; // the window greets a new detector before any step runs
    run_steps();
}

void Process_control::report_dongle_missing()
{
    reset();
    answer_gap_ = true;
    dongle_text_ = process_text::dongle_missing;
    dongle_state_ = state_missing;
    detector_text_ = process_text::detector_missing;
    detector_state_ = state_missing;
    code_text_ = process_text::no_code;
    code_value_ = 0;
    code_number_ = 0; // no dongle, no detector: "Kod programu nieznany", not a stale match
}

bool Process_control::detector_answers()
{
    std::int32_t info = 0;
    std::int32_t value = 0;
    const int result = accessor_->get_info(info, value);
    if (result != OK || info == 0 || value == 0) {
        code_number_ = 0;
        code_value_ = 0;
        detector_text_ = process_text::detector_missing;
        detector_state_ = state_missing;
        code_text_ = process_text::no_code;
        answer_gap_ = true;
        if (++missed_answers_ >= missed_answers_for_removal)
            detector_flags().clear();
        return false;
    }
    const std::uint32_t identity = (std::uint32_t(info & 0xFF) << 16) | std::uint16_t(value);
    // Another identity where one was seen: the detector was swapped between two looks
    // (or while the dongle was away).
    if (detector_flags().seen() && detector_flags().identity() != identity)
        detector_flags().clear();
    if (answer_gap_ && detector_flags().seen() && production_id_) {
        std::optional<bool> same = same_detector_after_gap();
        if (!same) { // cannot tell yet: as if it had not answered
            if (++missed_answers_ >= missed_answers_for_removal)
                detector_flags().clear();
            return false;
        }
        if (!*same)
            detector_flags().clear();
    }
    answer_gap_ = false;
    missed_answers_ = 0;
    if (!detector_flags().seen())
        production_id_.reset();
    // In production every detector is programmed afresh: what was done on the
    // previous one must not show as done on this one.
    if (production_mode_ && !detector_flags().seen())
        reset();
    if (failed_) {
        detector_text_ = process_text::detector_failed;
        detector_state_ = state_missing;
    } else if (detector_state_ == state_missing) {
        detector_text_ = process_text::detector_present;
        detector_state_ = state_present;
    }
    code_text_ = convert::program_code(info, value);
    code_number_ = info;
    code_value_ = value;
    procedures_->set_identity(info, value);
    detector_flags().see(identity);
    return true;
}

// The detector's DATE, TIME and W_ID against those of the detector whose configuration
// was read: nullopt when they cannot be read now.
std::optional<bool> Process_control::same_detector_after_gap()
{
    Production_id now;
    std::uint16_t status = 0;
    if (accessor_->read_2_words(krv58::address::D, now.d, now.t) != OK ||
        accessor_->read_2_words(krv58::address::WID, now.wid, status) != OK)
        return std::nullopt;
    return now == *production_id_;
}

void Process_control::run_steps()
{
    if (failed_)
        return; // given up: nothing more is tried on this detector
    step_read_config();
    step_write_config();
    step_read_address();
    if (plan_.requested(Process_step::read_u0))
        take_u0_sample();
    step_read_ur();
    step_read_u0_flash();
    step_read_t();
    step_write_address();
    step_write_u0();
    step_write_ur();
    step_read_back();
}

bool Process_control::writes() const
{
    for (Process_step step : {Process_step::write_address, Process_step::write_u0, Process_step::write_ur,
                              Process_step::write_config})
        if (plan_.requested(step))
            return true;
    return false;
}

bool Process_control::detector_done() const
{
    return !failed_ && plan_.all_requested_done() && (!writes() || config_current_);
}

void Process_control::mark(Process_step step, bool ok)
{
    ok ? plan_.mark_done(step) : plan_.clear_done(step);
}

// The operator reads why the last step failed, and where the memory as it was is kept.
void Process_control::note_failure()
{
    message_text_ = procedures_->error_text();
    if (!procedures_->kept_image_path().empty())
        message_text_ += std::string("\n") + session_text::kept_copy + procedures_->kept_image_path();
    if (failed_)
        message_text_ += std::string("\n") + failure_reason_;
}

void Process_control::count_failure(Process_step step)
{
    const int attempts = ++failed_attempts_[static_cast<std::size_t>(step)];
    if (attempts >= max_failed_attempts)
        give_up(std::string(process_step_name(step)) + " failed " + std::to_string(attempts) + " times: "
                + procedures_->error_text());
    note_failure();
}

void Process_control::give_up(const std::string& reason)
{
    failed_ = true;
    failure_reason_ = reason;
    detector_text_ = process_text::detector_failed;
    detector_state_ = state_missing;
}

} // namespace kw
