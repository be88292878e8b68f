/*
 * Runs one command's exchange with a detector over the bootloader memory access, passing
 * configuration reads and writes to KRV58_procedures and turning each failure into the user text
 * held in error_. The intended order is open, identify, read_config, then the readings or a write.
 * identify stores the identity that the procedures and still_the_detector_read rely on. Write
 * failures add the path of the copy the procedures kept before writing.
 */
#include "config/Detector_session.hpp"

#include "config/Detector_reading_rules.hpp"
#include "platform/Convert.hpp"

#include <cstdio>

namespace kw {

namespace {
constexpr const char* dongle_device = "B";
} // namespace

Detector_session::Detector_session(MSP430_bootloader& memory, Clock& clock, bool dongle_road, bool ignore_crc,
                                   Progress_display* progress)
    : memory_(memory), clock_(clock), dongle_road_(dongle_road), procedures_(&memory)
{
    procedures_.set_ignore_crc(ignore_crc);
    procedures_.set_progress_controls(progress);
    procedures_.set_progress_max(progress_max);
}

bool Detector_session::fail(const std::string& text)
{
    error_ = text;
    return false;
}

bool Detector_session::open()
{
    // On the dongle road the device is opened here. On the panel road the connection is only
    // checked, because it must already be open.
    const bool open = dongle_road_ ? memory_.open(dongle_device) : memory_.is_open();
    return open || fail(session_text::dongle_not_found);
}

bool Detector_session::identify()
{
    clock_.sleep_ms(settle_ms);
    // Cleared first, so a failed identify leaves the identity at 0 rather than that of an earlier
    // detector.
    info_ = value_ = 0;
    std::int32_t info = 0, value = 0;
    // A zero in either number counts as no detector, even when the exchange itself succeeded.
    if (memory_.get_info(info, value) != OK || info == 0 || value == 0)
        return fail(session_text::no_detector);
    info_ = info;
    value_ = value;
    procedures_.set_identity(info, value);
    return true;
}

std::string Detector_session::code_text() const
{
    return convert::program_code(info_, value_);
}

bool Detector_session::read_config()
{
    return procedures_.read_config() || fail(procedures_.error_text());
}

Temperature_reading Detector_session::read_temperatures(bool skip_check)
{
    Temperature_reading t;
    if (procedures_.read_temperatures() != 0)
        return t;
    t.read = true;
    t.T1_raw = procedures_.T1_raw();
    t.T2_raw = procedures_.T2_raw();
    t.T1 = procedures_.T1_celsius();
    t.T2 = procedures_.T2_celsius();
    // With skip_check the reading counts as plausible whatever the temperatures are.
    t.plausible = skip_check || readings::temperatures_plausible(t.T1, t.T2);
    return t;
}

Dirt_reading Detector_session::read_dirt()
{
    Dirt_reading d;
    if (procedures_.read_dust() != 0)
        return d;
    d.read = true;
    const KRV58_flash_config& c = procedures_.config();
    // The scale comes from the configuration the procedures hold, so the percentage follows the
    // last read_config.
    d.percent = readings::dirt_percent(procedures_.dust(), c.U0, c.UR, c.URC);
    return d;
}

// The user learns what went wrong and where the memory as it was is kept.
bool Detector_session::fail_write(std::string text)
{
    if (text.empty())
        text = session_text::UR_write_failed;
    // The path is added only when the procedures actually kept a copy before this write.
    if (!procedures_.kept_image_path().empty())
        text += std::string("\n") + session_text::kept_copy + procedures_.kept_image_path();
    return fail(text);
}

KRV58_flash_config Detector_session::as_written(const KRV58_flash_config& values)
{
    KRV58_flash_config v = values;
    // An SP of 0 is replaced by the default. WID and STATUS always go out as 0, whatever the
    // caller passed.
    if (v.SP == 0)
        v.SP = krv58::SP_default;
    v.WID = 0;
    v.STATUS = 0;
    return v;
}

bool Detector_session::write_config(const KRV58_flash_config& values)
{
    procedures_.set_config(as_written(values));
    return write_held_config();
}

bool Detector_session::still_the_detector_read()
{
    namespace a = krv58::address;
    const KRV58_flash_config& read = procedures_.config();
    std::int32_t info = 0, value = 0;
    std::uint16_t WID = 0, STATUS = 0, D = 0, T = 0;
    // The && chain stops at the first mismatch or failed exchange, so at most four exchanges run.
    // WID, STATUS, D and T are compared with the configuration the last read left in the
    // procedures.
    const bool same = memory_.get_info(info, value) == OK && info == info_ && value == value_ &&
                      memory_.read_2_words(a::WID, WID, STATUS) == OK && WID == read.WID && STATUS == read.STATUS &&
                      memory_.read_2_words(a::D, D, T) == OK && D == read.D && T == read.T;
    return same || fail(session_text::another_detector);
}

bool Detector_session::write_held_config()
{
    return procedures_.write_config() || fail_write(procedures_.error_text());
}

bool Detector_session::write_address(int address)
{
    return procedures_.write_address(std::uint8_t(address)) == 0 || fail_write(procedures_.error_text());
}

bool Detector_session::read_config_whatever_crc()
{
    // The caller's ignore_crc setting is put back whether or not the read succeeded.
    const bool ignore = procedures_.ignore_crc();
    procedures_.set_ignore_crc(true);
    const bool read = procedures_.read_config();
    procedures_.set_ignore_crc(ignore);
    return read;
}

bool Detector_session::write_UR(int value)
{
    if (procedures_.write_UR(value) != 0)
        return fail_write(procedures_.error_text());
    // The read-back accepts any CRC: only UR and its copy are compared here.
    if (!read_config_whatever_crc())
        return fail(procedures_.error_text());
    const KRV58_flash_config& c = procedures_.config();
    // Both UR and its copy URC must now equal the value asked for. A read that succeeds but shows
    // the old value fails as verify_failed.
    if (c.UR != value || c.URC != value)
        return fail_write(session_text::verify_failed);
    return true;
}

} // namespace kw
