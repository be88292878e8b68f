/*
 * Implements the commands that reach a detector through the dongle: info, read, write,
 * set-address, set-ur and restore. Each one builds a Dongle_exchange, which creates the accessor
 * for the chosen CMPL setting and a Detector_session over it. The command then opens the session,
 * and the set and restore commands identify the detector before changing it. Commands that change
 * the detector hold an Interrupt_guard for the whole exchange. Their JSON answers are extended
 * with the session's kept copy. set-address, set-ur and restore record their attempt through
 * record_write once the detector is identified.
 */
#include "cli/Cfg_input.hpp"
#include "platform/System_calls.hpp"
#include "cli/Commands.hpp"
#include "cli/Config_view.hpp"
#include "cli/Device_context.hpp"
#include "cli/Interrupt.hpp"
#include "cli/Output.hpp"
#include "cli/Session_flows.hpp"
#include "cli/Arguments.hpp"
#include "config/Editor_codec.hpp"
#include "production/Process_control.hpp"

namespace kw::cli {

namespace {

// The caller's list arrives as a copy, so appending leaves the original untouched.
Rows with_rows(Rows rows, const Rows& more)
{
    rows.insert(rows.end(), more.begin(), more.end());
    return rows;
}

// One command's exchange on the dongle road: its accessor and session.
struct Dongle_exchange {
    // Declared before session so that it is built first: session's initializer dereferences it,
    // and members are initialized in declaration order.
    std::unique_ptr<MSP430_bootloader> accessor;
    Detector_session session;

    Dongle_exchange(Device_context& devices, int cmpl, Output& out)
        : accessor(make_dongle_accessor(devices, cmpl)),
          session(*accessor, devices.clock(), true, devices.options().ignore_crc, out.progress())
    {
        // The image keeper and the trace stream both come from the device context, not from the
        // exchange.
        session.set_image_keeper(&devices.images());
        session.procedures().set_trace_stream(&devices.context().trace());
    }
};

// The write attempt in the history; before: the memory as read first, when the
// command read it (set-ur and restore read only what they need).
void record_write(Device_context& devices, Detector_session& session, const char* kind,
                  const Detector_image& before, bool ok)
{
    // The empty braces give write_visit a default road, where panel commands record a Visit_road
    // with the panel road and the loop address. The visit is recorded whether the write succeeded
    // or not, and ok tells which.
    Visit visit = write_visit(session, {}, kind, before, ok);
    devices.history().record(visit);
}

} // namespace

// Reports one of three outcomes: no dongle, a dongle with no detector, or both present. All three
// answer through out.success, so a missing dongle or detector is reported rather than treated as a
// failure.
int command_info(const Invocation&, Device_context& devices, Output& out)
{
    Dongle_exchange x(devices, devices.options().cmpl, out);
    // The detector's code, info and value are asked for only after identify succeeds.
    if (!x.session.open()) {
        out.rows({{"Dongle", process_text::dongle_missing}});
        return out.success(Json{{"dongle", false}, {"detector", nullptr}});
    }
    if (!x.session.identify()) {
        out.rows({{"Dongle", process_text::dongle_present}, {"Czujka", process_text::detector_missing}});
        return out.success(Json{{"dongle", true}, {"detector", nullptr}});
    }
    out.rows({{"Dongle", process_text::dongle_present},
              {"Czujka", process_text::detector_present},
              {"Kod programu", x.session.code_text()},
              {"Informacja", std::to_string(x.session.info())},
              {"Wartość", std::to_string(x.session.value())}});
    return out.success(Json{{"dongle", true},
                            {"detector", Json{{"info", x.session.info()},
                                              {"value", x.session.value()},
                                              {"code", x.session.code_text()}}}});
}

int command_read(const Invocation& inv, Device_context& devices, Output& out)
{
    // The save path is checked before the exchange opens the dongle.
    if (!inv.file.empty())
        check_writable(inv.file, "read --save");
    Dongle_exchange x(devices, devices.options().cmpl, out);
    if (!x.session.open())
        return out.failure(x.session.error());
    return read_flow(x.session, inv, out, Recording{devices.history(), {}});
}

int command_write(const Invocation& inv, Device_context& devices, Output& out)
{
    // A write cut off half way leaves the detector without a valid configuration:
    // Ctrl-C waits for it to end (a second Ctrl-C does not).
    const Interrupt_guard finish_the_write;
    // The file is loaded before the dongle exchange, so a bad file stops the command before any
    // device access.
    const Cfg_input file = load_cfg_input(inv.file, out);
    // The file's CMPL lines are the main window's CMPL after loading it; --cmpl wins.
    const int cmpl = devices.options().cmpl_given ? devices.options().cmpl : file.editor->cmpl_setting();
    Dongle_exchange x(devices, cmpl, out);
    if (!x.session.open())
        return out.failure(x.session.error());
    // The lambda builds what is written from the file's settings laid over the configuration that
    // write_flow has just read from the detector.
    return write_flow(
        x.session, [&](const KRV58_flash_config& read) { return settings_over(file, read); }, out,
        Recording{devices.history(), {}}, inv.dry_run);
}

int command_set_address(const Invocation& inv, Device_context& devices, Output& out)
{
    // A write cut off half way leaves the detector without a valid configuration:
    // Ctrl-C waits for it to end (a second Ctrl-C does not).
    const Interrupt_guard finish_the_write;
    Dongle_exchange x(devices, devices.options().cmpl, out);
    // open and identify short-circuit: a failed open skips identify, and error() reports whichever
    // step failed.
    if (!x.session.open() || !x.session.identify())
        return out.failure(x.session.error(), kept_copy_json(x.session));
    // The configuration is read first. The image as read is taken even if the read failed, so the
    // history always gets a before state.
    const bool read = x.session.read_config();
    const Detector_image before = x.session.procedures().image_as_read();
    // When the read failed, written is false and no address write is attempted.
    const bool written = read && x.session.write_address(inv.number);
    // Recorded before the result is checked, so failed attempts appear in the history too.
    record_write(devices, x.session, visit_kind::write_address, before, written);
    if (!written)
        return out.failure(x.session.error(), kept_copy_json(x.session));
    const KRV58_flash_config& c = x.session.procedures().config();
    Rows rows{{"Kod programu", x.session.code_text()}, {"A1", std::to_string(c.A1)}, {"F3", hex4(c.F3)}};
    out.rows(with_rows(rows, kept_copy_rows(x.session)));
    out.line("OK");
    Json body{{"config", SEG_C_json(c)}};
    body.update(kept_copy_json(x.session));
    return out.success(body);
}

int command_set_ur(const Invocation& inv, Device_context& devices, Output& out)
{
    // A write cut off half way leaves the detector without a valid configuration:
    // Ctrl-C waits for it to end (a second Ctrl-C does not).
    const Interrupt_guard finish_the_write;
    Dongle_exchange x(devices, devices.options().cmpl, out);
    if (!x.session.open() || !x.session.identify())
        return out.failure(x.session.error(), kept_copy_json(x.session));
    // No configuration read precedes this write, so the history gets an empty before image, as the
    // comment on record_write says.
    const bool written = x.session.write_UR(inv.number);
    record_write(devices, x.session, visit_kind::write_UR, {}, written);
    if (!written)
        return out.failure(x.session.error(), kept_copy_json(x.session));
    const KRV58_flash_config& c = x.session.procedures().config();
    Rows rows{{"Kod programu", x.session.code_text()}, {"UR", std::to_string(c.UR)}, {"URC", std::to_string(c.URC)}};
    out.rows(with_rows(rows, kept_copy_rows(x.session)));
    out.line("OK");
    Json body{{"config", Json{{"UR", c.UR}, {"URC", c.URC}}}};
    body.update(kept_copy_json(x.session));
    return out.success(body);
}

namespace {

// Readable text for each restore step, used in the rows; the JSON uses restore_step_name instead.
const char* restore_step_text(Restore_step step)
{
    switch (step) {
    case Restore_step::absent: return "brak w kopii";
    case Restore_step::unusable: return "pominięty (suma kontrolna w kopii nie zgadza się)";
    case Restore_step::unchanged: return "bez zmian";
    case Restore_step::restored: return "przywrócony";
    }
    // Reached only for a value outside the four listed steps.
    return "";
}

Json restore_json(const Restore_report& r)
{
    return Json{{"SEG_D", restore_step_name(r.SEG_D)},
                {"SEG_C", restore_step_name(r.SEG_C)},
                {"SEG_B", restore_step_name(r.SEG_B)}};
}

} // namespace

int command_restore(const Invocation& inv, Device_context& devices, Output& out)
{
    Detector_image image;
    std::string error;
    // The image file is read before the guard and the dongle are set up, and a bad file becomes a
    // usage error rather than a device failure.
    if (!read_image_file(sys::path_from_text(inv.file), image, error))
        throw Usage_error("restore: " + error);
    // From here on Ctrl-C waits for the restore to finish, as it does for the other commands that
    // write.
    const Interrupt_guard finish_the_write;
    Dongle_exchange x(devices, devices.options().cmpl, out);
    Restore_report report;
    // Both flags short-circuit. restore runs only on an identified detector, and report stays
    // default-constructed when it never runs.
    const bool identified = x.session.open() && x.session.identify();
    const bool restored = identified && x.session.restore(image, report);
    // History is written only once the detector has answered identify; a restore that never
    // reached a detector leaves no visit.
    if (identified)
        record_write(devices, x.session, visit_kind::restore, {}, restored);
    if (!restored) {
        // The failure body still carries each segment's step as restore left it in report.
        Json body{{"file", inv.file}, {"segments", restore_json(report)}};
        body.update(kept_copy_json(x.session));
        return out.failure(x.session.error(), body);
    }
    const KRV58_flash_config& c = x.session.procedures().config();
    Rows rows{{"Kod programu", x.session.code_text()},
              {"SEG_D", restore_step_text(report.SEG_D)},
              {"SEG_C", restore_step_text(report.SEG_C)},
              {"SEG_B", restore_step_text(report.SEG_B)}};
    out.rows(with_rows(rows, kept_copy_rows(x.session)));
    out.line("OK");
    Json body{{"file", inv.file}, {"segments", restore_json(report)}, {"config", full_config_json(c)}};
    body.update(kept_copy_json(x.session));
    return out.success(body);
}

} // namespace kw::cli
