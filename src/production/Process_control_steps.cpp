// The production steps of the control cycle, each run when requested and not done.
#include "production/Process_control.hpp"

#include <cstdlib>

#include "config/KRV58_flash_config.hpp"
#include "platform/Convert.hpp"
#include "production/Config_encoder.hpp"

namespace kw {

namespace {

constexpr std::uint16_t u0_sample_limit = 300;   // a sample of this or more is implausible
constexpr int u0_sample_spread = 50;             // allowed distance from the average
constexpr std::uint16_t sp_replacing_zero = krv58::SP_default;
constexpr int write_ur_out_of_range = -2; // write_UR refused the value without any traffic

} // namespace

void Process_control::step_read_config()
{
    if (!wanted(Process_step::read_config))
        return;
    procedures_->set_progress_max(read_config_progress_max);
    procedures_->set_progress(0, process_text::progress_idle);
    // read_config already answers true for a CRC mismatch under ignore_crc; a read
    // that failed on the link holds no values of this detector and does not count.
    if (procedures_->read_config()) {
        procedures_->set_progress(0, process_text::progress_idle);
        detector_text_ = process_text::config_read_ok;
        detector_state_ = state_present;
        plan_.mark_done(Process_step::read_config);
        config_current_ = true;
        written_crc_c_.reset();
        const KRV58_flash_config& read = procedures_->config();
        production_id_ = Production_id{read.D, read.T, read.WID};
        fill_value_texts();
        note_address(true);
    } else {
        detector_text_ = process_text::config_read_error;
        detector_state_ = state_missing;
    }
    message_text_ = procedures_->error_text();
}

void Process_control::step_write_config()
{
    if (!wanted(Process_step::write_config) || !plan_.done(Process_step::read_config) || !encoder_)
        return;
    KRV58_flash_config values = encoder_->encode();
    if (values.SP == 0)
        values.SP = sp_replacing_zero;
    if (plan_.requested(Process_step::write_address))
        values.A1 = std::uint8_t(plan_.address() & 0xFF);
    // From here the output configuration holds what is to be written, not what was read.
    config_current_ = false;
    procedures_->set_config(values.F3, values.F4, values.F5, values.A1, values.A2, values.ANS,
                            values.ALM, values.SP, values.HC, values.WID, values.STATUS, values.ST);
    procedures_->set_progress_max(write_config_progress_max);
    procedures_->set_progress(0, process_text::progress_idle);
    if (procedures_->write_config()) {
        detector_text_ = process_text::config_write_ok;
        detector_state_ = state_present;
        procedures_->set_progress(0, process_text::progress_idle);
        plan_.mark_done(Process_step::write_config);
        note_seg_c_written();
        note_address(false);
    } else {
        count_failure(Process_step::write_config);
    }
}

void Process_control::step_read_address()
{
    // While the address is to be written it is read in every cycle.
    if (!wanted(Process_step::read_address) && !plan_.requested(Process_step::write_address))
        return;
    if (procedures_->read_address() == 0) {
        plan_.mark_done(Process_step::read_address);
        note_address(true);
    } else {
        note_failure();
    }
}

void Process_control::step_read_ur()
{
    if (!wanted(Process_step::read_ur))
        return;
    if (procedures_->read_UR() == 0)
        plan_.mark_done(Process_step::read_ur);
    else
        note_failure();
}

void Process_control::step_read_u0_flash()
{
    if (!wanted(Process_step::read_u0_flash))
        return;
    if (procedures_->read_U0() == 0)
        plan_.mark_done(Process_step::read_u0_flash);
    else
        note_failure();
}

void Process_control::step_read_t()
{
    if (!plan_.requested(Process_step::read_t))
        return;
    const bool ok = procedures_->read_temperatures() == 0;
    mark(Process_step::read_t, ok);
    if (!ok)
        note_failure();
}

void Process_control::step_write_address()
{
    if (!wanted(Process_step::write_address) || !plan_.done(Process_step::read_config))
        return;
    config_current_ = false;
    if (procedures_->write_address(std::uint8_t(plan_.address() & 0xFF)) == 0) {
        plan_.mark_done(Process_step::write_address);
        note_seg_c_written();
        note_address(false);
    } else {
        count_failure(Process_step::write_address);
    }
}

void Process_control::step_write_u0()
{
    if (!wanted(Process_step::write_u0))
        return;
    if (!u0_samples_complete_) {
        take_u0_sample();
        return;
    }
    if (check_u0_samples(u0_samples_) < 1)
        return;
    config_current_ = false;
    const bool ok = procedures_->request_value_28() == 0;
    mark(Process_step::write_u0, ok);
    if (ok)
        plan_.clear_done(Process_step::read_u0_flash); // read the new stored U0 again
    else
        count_failure(Process_step::write_u0);
}

void Process_control::step_write_ur()
{
    if (!wanted(Process_step::write_ur))
        return;
    const int result = procedures_->write_UR(plan_.ur());
    mark(Process_step::write_ur, result == 0);
    if (result == 0) {
        config_current_ = false;
    } else if (result == write_ur_out_of_range) {
        note_failure(); // nothing was sent: no wear, nothing to count
    } else {
        config_current_ = false;
        count_failure(Process_step::write_ur);
    }
}

// A verified SEG_C write leaves exactly the image built from the output configuration
// on the detector; the rest of what was read stands, unless a UR or U0 write came since.
void Process_control::note_seg_c_written()
{
    written_crc_c_ = image_crc(build_SEG_C_image(procedures_->config()), crc_covered_bytes(krv58::SEG_C));
    config_current_ = plan_.done(Process_step::read_config) && !plan_.done(Process_step::write_ur)
        && !plan_.done(Process_step::write_u0);
    if (!config_current_)
        return;
    // The rows show what the detector now holds, as the record does.
    fill_value_texts();
    value_texts_[vt_CRC_C] = convert::hex4(*written_crc_c_);
    value_texts_[vt_calc_CRC_C] = convert::hex4(*written_crc_c_);
}

std::uint16_t Process_control::crc_c() const
{
    return written_crc_c_.value_or(procedures_->config().CRC_C);
}

// What leaves the station is what the detector holds: once every write is done, a
// configuration the writes left unknown (UR, U0) is read back, and the record and
// the value texts come from that read.
void Process_control::step_read_back()
{
    if (config_current_ || failed_ || !writes() || !plan_.all_requested_done())
        return;
    procedures_->set_progress_max(read_config_progress_max);
    procedures_->set_progress(0, process_text::progress_idle);
    const KRV58_flash_config& c = procedures_->config();
    // A mismatch right after our own write is a failure whatever "Ignoruj CRC" says.
    const bool read = procedures_->read_config() && c.calc_CRC_B == c.CRC_B && c.calc_CRC_C == c.CRC_C
        && c.calc_CRC_D == c.CRC_D;
    procedures_->set_progress(0, process_text::progress_idle);
    if (!read) {
        const int attempts = ++failed_attempts_[process_step_count];
        if (attempts >= max_failed_attempts)
            give_up("read-back after the writes failed " + std::to_string(attempts) + " times: "
                    + procedures_->error_text());
        note_failure();
        return;
    }
    config_current_ = true;
    written_crc_c_.reset();
    fill_value_texts();
    note_address(true);
    message_text_ = procedures_->error_text();
}

void Process_control::take_u0_sample()
{
    const bool ok = procedures_->read_dust() == 0;
    mark(Process_step::read_u0, ok);
    if (!ok)
        note_failure();
    if (u0_sample_count_ >= u0_sample_slots) {
        u0_samples_complete_ = true;
        return;
    }
    // A failed read leaves the previous reading, which is stored all the same.
    u0_samples_[u0_sample_count_++] = procedures_->dust();
}

int Process_control::check_u0_samples(const std::array<std::uint16_t, u0_sample_slots>& samples)
{
    int sum = 0;
    for (int i = 0; i < u0_samples_checked; ++i) {
        if (samples[i] == 0 || samples[i] >= u0_sample_limit)
            return -1;
        sum += samples[i];
    }
    const int average = sum / u0_samples_checked;
    for (int i = 0; i < u0_samples_checked; ++i)
        if (std::abs(int(samples[i]) - average) > u0_sample_spread)
            return -2;
    return average;
}

void Process_control::fill_value_texts()
{
    const KRV58_flash_config& c = procedures_->config();
    const std::array<std::uint16_t, vt_URC_decimal> words{
        c.F3, c.A1, c.A2, c.F4, c.ANS, c.ALM, c.SP, c.HC, c.F5, c.ST,
        c.F, c.UR, c.SMD, c.F2, c.D, c.T, c.WID, c.STATUS, c.U0,
        c.URC,
        c.CRC_B, c.CRC_C, c.CRC_D,
        c.calc_CRC_B, c.calc_CRC_C, c.calc_CRC_D,
    };
    for (int i = 0; i < vt_URC_decimal; ++i)
        value_texts_[i] = convert::hex4(words[i]);
    value_texts_[vt_URC_decimal] = std::to_string(int(c.URC));
}

void Process_control::note_address(bool read)
{
    address_now_ = procedures_->config().A1;
    if (read && address_before_ < 0)
        address_before_ = address_now_;
}

} // namespace kw
