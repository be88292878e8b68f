#include "cli/Session_flows.hpp"

#include "cli/Config_view.hpp"
#include "cli/Device_context.hpp"
#include "config/Cfg_file.hpp"
#include "config/Editor_codec.hpp"
#include "memory/MSP430_bootloader_USB.hpp"

#include <cstdio>

namespace kw::cli {

namespace {

std::string celsius_text(const char* name, bool read, double value)
{
    if (!read)
        return std::string(name) + " = ???";
    char buf[48];
    std::snprintf(buf, sizeof buf, "%s = %.1f°C", name, value);
    return buf;
}

Json temperatures_json(const Temperature_reading& t)
{
    if (!t.read)
        return Json{{"T1", nullptr}, {"T2", nullptr}, {"ok", false}};
    return Json{{"T1", t.T1}, {"T2", t.T2}, {"ok", t.plausible}, {"T1_raw", t.T1_raw}, {"T2_raw", t.T2_raw}};
}

void show_config(Output& out, const KRV58_flash_config& c)
{
    out.line("SEG_D");
    out.rows(SEG_D_rows(c), "  ");
    out.line("SEG_C");
    out.rows(SEG_C_rows(c), "  ");
    out.line("SEG_B");
    out.rows(SEG_B_rows(c), "  ");
    out.rows(crc_rows(c));
}

Json finished(const Flow_finish& finish)
{
    return finish ? finish() : Json::object();
}

// --save: the decoded settings with the working options of this run.
bool save_settings(Editor_model& editor, const Invocation& inv)
{
    if (inv.global.cmpl_given) {
        editor.set_checked("CheckBox_auto_cmpl", inv.global.cmpl < 0);
        if (inv.global.cmpl > 0)
            editor.set_value("CSpinEdit_CL", inv.global.cmpl);
    }
    return save_cfg_file(editor, inv.file);
}

} // namespace

std::unique_ptr<MSP430_bootloader> make_dongle_accessor(Device_context& devices, int cmpl)
{
    auto accessor = std::make_unique<MSP430_bootloader_USB>(devices.platform(), devices.clock(), devices.context(), cmpl);
    accessor->set_detector_address(devices.options().address);
    return accessor;
}

int read_flow(Detector_session& session, const Invocation& inv, Output& out, const Flow_finish& finish)
{
    if (!session.identify() || !session.read_config())
        return out.failure(session.error(), finished(finish));
    const KRV58_flash_config config = session.procedures().config();
    Editor_model editor;
    decode_config(editor, config);
    const Temperature_reading t = session.read_temperatures(inv.ignore_temperature);
    const std::optional<int> dirt = session.read_dirt().percent;

    out.rows({{"Kod programu", session.code_text()},
              {"Identyfikator produkcyjny", hex4(config.WID) + " " + hex4(config.STATUS)}});
    show_config(out, config);
    out.line(celsius_text("T1", t.read, t.T1));
    out.line(celsius_text("T2", t.read, t.T2));
    out.line("Zabrudzenie: " + (dirt ? std::to_string(*dirt) + "%" : std::string("?")));
    out.line("Zaawansowane");
    for (const std::string& line : settings_lines(editor))
        out.line(line);
    if (t.read && !t.plausible)
        out.warning(session_text::bad_temperature);

    Json body = finished(finish);
    body["config"] = full_config_json(config);
    body["crc"] = crc_json(config);
    body["settings"] = settings_json(editor);
    body["temperatures"] = temperatures_json(t);
    body["dirt_percent"] = dirt ? Json(*dirt) : Json(nullptr);
    body["detector"] = Json{{"info", session.info()}, {"value", session.value()}, {"code", session.code_text()}};
    if (!inv.file.empty()) {
        if (!save_settings(editor, inv))
            return out.failure("kestrel: " + inv.file + ": cannot be written", body);
        out.line("Zapisano: " + inv.file);
        body["saved"] = inv.file;
    }
    return out.success(body);
}

int write_flow(Detector_session& session, const KRV58_flash_config& values, Output& out,
               const Flow_finish& finish)
{
    if (!session.identify() || !session.read_config() || !session.write_config(values))
        return out.failure(session.error(), finished(finish));
    const KRV58_flash_config& written = session.procedures().config();
    out.rows({{"Kod programu", session.code_text()}});
    out.line("SEG_C");
    out.rows(SEG_C_rows(written), "  ");
    out.line("OK");
    Json body = finished(finish);
    body["config"] = SEG_C_json(written);
    if (!session.warning().empty()) {
        out.warning(session.warning());
        body["warning"] = session.warning();
    }
    return out.success(body);
}

} // namespace kw::cli
