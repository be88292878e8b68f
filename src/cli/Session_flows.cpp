/*
 * Carries out the main window's read and .cfg write over an already identified road. Each flow
 * talks to the detector, records a visit in the history, prints readable output, and only then
 * runs Flow_finish to end the road before sending its answer. A failure in ending the road turns
 * an otherwise good answer into a failure but keeps its body, and the two failure texts are joined
 * line by line.
 */
#include "cli/Session_flows.hpp"
#include "platform/System_calls.hpp"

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
    // Unread temperatures give null values and ok false; read ones carry the plausibility flag and
    // the raw values.
    if (!t.read)
        return Json{{"T1", nullptr}, {"T2", nullptr}, {"ok", false}};
    return Json{{"T1", t.T1}, {"T2", t.T2}, {"ok", t.plausible}, {"T1_raw", t.T1_raw}, {"T2_raw", t.T2_raw}};
}

void show_config(Output& out, const KRV58_flash_config& c)
{
    // Segments print in the order D, C, B, each indented, then the CRC rows unindented.
    out.line("SEG_D");
    out.rows(SEG_D_rows(c), "  ");
    out.line("SEG_C");
    out.rows(SEG_C_rows(c), "  ");
    out.line("SEG_B");
    out.rows(SEG_B_rows(c), "  ");
    out.rows(crc_rows(c));
}

Flow_end ended(const Flow_finish& finish)
{
    // An empty finish acts as a road that ended well: no fields and no failure.
    return finish ? finish() : Flow_end{};
}

std::string joined(const std::string& first, const std::string& second)
{
    // Joins two failure texts, skipping an empty one: ("a", "") gives "a", and ("a", "b") gives
    // "a\nb".
    if (first.empty())
        return second;
    return second.empty() ? first : first + "\n" + second;
}

// --save: the decoded settings with the working options of this run.
bool save_settings(Editor_model& editor, const Invocation& inv, std::string& error)
{
    // CMPL changes the settings only when given. A negative value checks the auto box. A positive
    // value unchecks it and stores the value. Zero unchecks it and leaves the value as it was.
    if (inv.global.cmpl_given) {
        editor.set_checked("CheckBox_auto_cmpl", inv.global.cmpl < 0);
        if (inv.global.cmpl > 0)
            editor.set_value("CSpinEdit_CL", inv.global.cmpl);
    }
    return save_cfg_file(editor, sys::path_from_text(inv.file), error);
}

} // namespace

int flow_failure(Output& out, std::string text, const Flow_finish& finish)
{
    // The road is ended before the failure is printed, and its fields go into the failure's JSON.
    const Flow_end end = ended(finish);
    return out.failure(joined(text, end.failure), end.fields);
}

std::unique_ptr<MSP430_bootloader> make_dongle_accessor(Device_context& devices, int cmpl)
{
    auto accessor = std::make_unique<MSP430_bootloader_USB>(devices.platform(), devices.clock(), devices.context(), cmpl);
    accessor->set_detector_address(devices.options().address);
    return accessor;
}

int read_flow(Detector_session& session, const Invocation& inv, Output& out, const Recording& recording,
              const Flow_finish& finish)
{
    // A detector that did not identify leaves no visit in the history.
    if (!session.identify())
        return flow_failure(out, session.error(), finish);
    // A failed configuration read is still recorded, without temperature or dirt readings.
    if (!session.read_config()) {
        Visit visit = read_visit(session, recording.road, false, nullptr, nullptr);
        recording.history.record(visit);
        return flow_failure(out, session.error(), finish);
    }
    const KRV58_flash_config config = session.procedures().config();
    Editor_model editor;
    decode_config(editor, config);
    // Temperatures and dirt are read before anything is printed, so the recorded visit holds them.
    const Temperature_reading t = session.read_temperatures(inv.ignore_temperature);
    const Dirt_reading dirt_reading = session.read_dirt();
    const std::optional<int> dirt = dirt_reading.percent;
    Visit visit = read_visit(session, recording.road, true, &t, &dirt_reading);
    recording.history.record(visit);

    out.rows({{"Kod programu", session.code_text()},
              {"Identyfikator produkcyjny", hex4(config.WID) + " " + hex4(config.STATUS)}});
    show_config(out, config);
    out.line(celsius_text("T1", t.read, t.T1));
    out.line(celsius_text("T2", t.read, t.T2));
    out.line("Zabrudzenie: " + (dirt ? std::to_string(*dirt) + "%" : std::string("?")));
    out.line("Zaawansowane");
    for (const std::string& line : settings_lines(editor))
        out.line(line);
    // Warns only when temperatures were read but judged implausible.
    if (t.read && !t.plausible)
        out.warning(session_text::bad_temperature);

    // The road ends after the readable output but before the JSON answer. The body starts from its
    // fields, so keys set below replace any of the same name.
    const Flow_end end = ended(finish);
    Json body = end.fields;
    body["config"] = full_config_json(config);
    body["crc"] = crc_json(config);
    body["settings"] = settings_json(editor);
    body["temperatures"] = temperatures_json(t);
    body["dirt_percent"] = dirt ? Json(*dirt) : Json(nullptr);
    body["detector"] = Json{{"info", session.info()}, {"value", session.value()}, {"code", session.code_text()}};
    if (!inv.file.empty()) {
        std::string error;
        // When saving fails, the answer is a failure that still carries the full read body,
        // without "saved".
        if (!save_settings(editor, inv, error))
            return out.failure(joined("kestrel: " + inv.file + ": cannot be written (" + error +
                                          "); the file is as it was before",
                                      end.failure),
                               body);
        out.line("Zapisano: " + inv.file);
        body["saved"] = inv.file;
    }
    // The read itself went well: its answer stands beside the failure.
    if (!end.failure.empty())
        return out.failure(end.failure, body);
    return out.success(body);
}

Json kept_copy_json(Detector_session& session)
{
    const std::string& path = session.procedures().kept_image_path();
    // Yields an empty object when no copy was kept, so body.update adds nothing.
    return path.empty() ? Json::object() : Json{{"image", path}};
}

Rows kept_copy_rows(Detector_session& session)
{
    const std::string& path = session.procedures().kept_image_path();
    return path.empty() ? Rows{} : Rows{{"Kopia pamięci", path}};
}

// Success only after the read-back matched: with --ignore-crc too, a write that did
// not stick is a failure (exit 1), never the intended values printed as written.
Json changes_json(const std::vector<Config_change>& changes)
{
    Json list = Json::array();
    // Each change becomes one object with the keys control, caption, detector and write.
    for (const Config_change& c : changes)
        list.push_back(Json{{"control", c.control}, {"caption", c.caption}, {"detector", c.detector},
                            {"write", c.written}});
    return list;
}

namespace {

int dry_run_answer(Detector_session& session, const std::vector<Config_change>& changes, Output& out,
                   const Flow_finish& finish)
{
    out.rows({{"Kod programu", session.code_text()}});
    // The JSON answer always carries dry_run true and a changes array, which may be empty.
    if (changes.empty())
        out.line(change_text::nothing);
    else
        out.line(change_text::heading);
    for (const Config_change& c : changes)
        out.line("  " + change_line(c));
    const Flow_end end = ended(finish);
    Json body = end.fields;
    body["dry_run"] = true;
    body["changes"] = changes_json(changes);
    if (!end.failure.empty())
        return out.failure(end.failure, body);
    return out.success(body);
}

} // namespace

int write_flow(Detector_session& session, const Settings_over_read& settings, Output& out,
               const Recording& recording, bool dry_run, const Flow_finish& finish)
{
    // Each failure ends the road first and adds the kept-copy path, so the answer names the image
    // even when the write failed.
    const auto failed = [&] {
        const Flow_end end = ended(finish);
        Json body = end.fields;
        body.update(kept_copy_json(session));
        return out.failure(joined(session.error(), end.failure), body);
    };
    if (!session.identify())
        return failed();
    const bool read = session.read_config();
    // A dry run with an unread configuration fails at once and records no visit; a real write goes
    // on to record an attempt with nothing written.
    if (!read && dry_run)
        return failed();
    // The image as read is taken whether or not the read succeeded, for the visit record.
    const Detector_image before = session.procedures().image_as_read();
    std::vector<Config_change> changes;
    bool written = false;
    if (read) {
        // The file's settings go over the configuration just read, and the changes compare the
        // read configuration with what will actually be written.
        const KRV58_flash_config to_write = Detector_session::as_written(settings(session.procedures().config()));
        changes = config_changes(session.procedures().config(), to_write);
        // A dry run returns before writing and before any visit is recorded.
        if (dry_run)
            return dry_run_answer(session, changes, out, finish);
        written = session.write_config(to_write);
    }
    // The visit is recorded whether or not the write succeeded.
    Visit visit = write_visit(session, recording.road, visit_kind::write, before, written);
    recording.history.record(visit);
    if (!written)
        return failed();
    // The answer shows segment C from the session's configuration after the write.
    const KRV58_flash_config& written_config = session.procedures().config();
    out.rows({{"Kod programu", session.code_text()}});
    out.line("SEG_C");
    out.rows(SEG_C_rows(written_config), "  ");
    out.rows(kept_copy_rows(session));
    out.line("OK");
    const Flow_end end = ended(finish);
    Json body = end.fields;
    body["config"] = SEG_C_json(written_config);
    body["changes"] = changes_json(changes);
    body.update(kept_copy_json(session));
    // The write itself was verified: its answer stands beside the failure.
    if (!end.failure.empty())
        return out.failure(end.failure, body);
    return out.success(body);
}

} // namespace kw::cli
