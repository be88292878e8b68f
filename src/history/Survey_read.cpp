/*
 * Reads one detector for a survey through the bootloader. get_info comes first, then word pairs at
 * fixed flash addresses and two numbered values. Each read is tried up to attempts times. The
 * first read that fails every attempt ends the visit, leaving what was read so far and an error
 * naming the step and the last result code. UR is read only when URC cannot stand for it. The dirt
 * percent is worked out from dust, U0, UR or URC, and URC.
 */
#include "history/Survey_read.hpp"

#include "config/Adc_temperature.hpp"
#include "config/Detector_reading_rules.hpp"
#include "config/Detector_session.hpp"
#include "config/KRV58_flash_config.hpp"

namespace kw {

namespace {
constexpr std::int32_t value_dust = 2;
constexpr std::int32_t value_temperatures = 3;
} // namespace

bool Survey_read::failed(Visit& visit, const char* what, int code)
{
    visit.ok = false;
    // The error names the step and the code the last attempt returned.
    visit.error = std::string("Błąd komunikacji z czujką. ") + what + " = " + std::to_string(code);
    return false;
}

bool Survey_read::pair(std::uint16_t address, std::uint16_t& w1, std::uint16_t& w2, const char* what, Visit& visit)
{
    int result = OK;
    // The loop returns on the first OK; otherwise result holds the last attempt's code for the
    // error.
    for (int attempt = 0; attempt < attempts; ++attempt)
        if ((result = memory_.read_2_words(address, w1, w2)) == OK)
            return true;
    return failed(visit, what, result);
}

bool Survey_read::value(std::int32_t number, std::uint16_t& w1, std::uint16_t& w2, const char* what, Visit& visit)
{
    int result = OK;
    for (int attempt = 0; attempt < attempts; ++attempt)
        if ((result = memory_.read_value(number, w1, w2)) == OK)
            return true;
    return failed(visit, what, result);
}

Visit Survey_read::read()
{
    namespace a = krv58::address;
    Visit v;
    v.kind = visit_kind::survey;
    std::int32_t info = 0, code = 0;
    // A zero info or code is taken to mean that no detector answered, the same as a failed
    // get_info.
    if (memory_.get_info(info, code) != OK || info == 0 || code == 0) {
        v.error = session_text::no_detector;
        return v;
    }
    v.info = info;
    v.value = code;
    std::uint16_t w1 = 0, w2 = 0;
    if (!pair(a::WID, w1, w2, "Odczyt WID", v))
        return v;
    v.WID = w1;
    v.STATUS = w2;
    if (!pair(a::D, w1, w2, "Odczyt DATE", v))
        return v;
    v.D = w1;
    v.T = w2;
    if (!pair(a::U0, w1, w2, "Odczyt U0", v))
        return v;
    v.U0 = w1;
    if (!pair(a::URC, w1, w2, "Odczyt URC", v))
        return v;
    v.URC = w1;
    v.CRC_B = w2;
    // The dirt rule takes URC for UR when it is below 900: UR is needed only otherwise.
    if (*v.URC >= readings::urc_valid_below) {
        if (!pair(a::UR, w1, w2, "Odczyt UR", v))
            return v;
        v.UR = w1;
    }
    if (!value(value_dust, w1, w2, "Odczyt zabrudzenia", v))
        return v;
    v.dust = w1;
    v.dirt_percent = readings::dirt_percent(*v.dust, *v.U0, v.UR.value_or(*v.URC), *v.URC);
    if (!value(value_temperatures, w1, w2, "Odczyt temperatur", v))
        return v;
    // A zero in either word leaves both temperatures unset, while the visit still counts as ok.
    if (w1 != 0 && w2 != 0) {
        v.T1 = Adc_temperature::to_celsius(w1);
        v.T2 = Adc_temperature::to_celsius(w2);
    }
    // ok is set only here, after every step has gone through.
    v.ok = true;
    return v;
}

} // namespace kw
