#include "cli/Arguments.hpp"
#include "platform/System_calls.hpp"
#include "cli/Cfg_input.hpp"
#include "cli/Commands.hpp"
#include "cli/Device_context.hpp"
#include "cli/Interrupt.hpp"
#include "cli/Output.hpp"
#include "cli/Production_record.hpp"
#include "cli/State_watch.hpp"
#include "config/Editor_unset_settings.hpp"
#include "history/Production_visit.hpp"
#include "production/Editor_config_encoder.hpp"
#include "production/File_crc32.hpp"
#include "production/Process_control.hpp"
#include "production/Production_driver.hpp"
#include "production/Production_log.hpp"
#include "production/Production_run.hpp"
#include "production/Shift_counters.hpp"

#include "config/KRV58_flash_config.hpp"

#include <chrono>
#include <filesystem>

namespace kw::cli {

namespace {

// Simulated time after the last finished detector at which a run on the virtual clock gives up.
constexpr std::int64_t simulated_idle_limit_ms = 3'600'000;

// The steps of the production window when it opens: every "read" choice, and the
// configuration read.
Production_options with_window_defaults(Production_options o)
{
    if (o.any_step())
        return o;
    o.read_address = o.read_u0 = o.read_ur = o.read_u0_flash = o.read_t = o.read_config = true;
    return o;
}

std::string joined_names(const std::vector<std::string>& names)
{
    std::string text;
    for (const auto& name : names)
        text += (text.empty() ? "" : "; ") + name;
    return text;
}

Process_plan plan_of(const Production_options& o)
{
    Process_plan plan;
    plan.init(o.read_address, o.write_address.has_value(), o.read_u0, o.write_u0, o.read_ur,
              o.write_ur.has_value(), o.read_u0_flash, o.read_t, o.read_config, !o.write_config.empty(),
              o.write_address.value_or(Process_plan::default_address), o.write_ur.value_or(Process_plan::default_ur));
    return plan;
}

Production_limits limits_of(const Production_options& o)
{
    return Production_limits{o.u0_min, o.u0_max, o.t_min, o.t_max, o.program_code};
}

// The shift's tally as the last line of the readable output.
std::string counters_line(const Shift_counters& c)
{
    const auto ms = [](std::int64_t v) { return v >= 0 ? std::to_string(v) + " ms" : std::string("-"); };
    return "passed " + std::to_string(c.passed()) + "  failed " + std::to_string(c.failed()) + "  incomplete "
        + std::to_string(c.incomplete()) + "  total " + std::to_string(c.total()) + "  time per detector: mean "
        + ms(c.mean_ms()) + ", last " + ms(c.last_ms());
}

Json counters_json(const Shift_counters& c)
{
    const auto ms = [](std::int64_t v) { return v >= 0 ? Json(v) : Json(nullptr); };
    return Json{{"passed", c.passed()},   {"failed", c.failed()},         {"incomplete", c.incomplete()},
                {"total", c.total()},     {"mean_ms", ms(c.mean_ms())}, {"last_ms", ms(c.last_ms())}};
}

void open_log(Production_log& log, const Production_options& o)
{
    std::string message;
    if (!log.open(o.log_path, message))
        throw Usage_error("--log: " + message);
    if (o.write_config.empty())
        return;
    std::uint32_t crc = 0;
    const bool read = file_crc32(o.write_config, crc);
    log.set_config_file(sys::path_text(sys::path_from_text(o.write_config).filename()),
                        read ? std::optional<std::uint32_t>(crc) : std::nullopt);
}

} // namespace

int command_production(const Invocation& inv, Device_context& devices, Output& out)
{
    const Production_options o = with_window_defaults(inv.production);
    std::unique_ptr<Editor_model> editor;
    std::unique_ptr<Editor_config_encoder> encoder;
    if (!o.write_config.empty()) {
        editor = std::move(load_cfg_input(o.write_config, out).editor);
        // Production writes every setting of the file to each detector, over nothing
        // of the detector's own: a file that leaves some out would send placeholders.
        if (const auto unset = unset_settings(*editor, Editor_page::advanced); !unset.empty())
            throw Usage_error("--write-config: " + o.write_config + " does not name every setting; missing: "
                              + joined_names(unset));
        encoder = std::make_unique<Editor_config_encoder>(*editor);
    }
    Production_log log;
    if (!o.log_path.empty())
        open_log(log, o);

    Production_settings settings;
    settings.plan = plan_of(o);
    settings.increment_address = o.auto_increment;
    settings.cmpl_setting = devices.options().cmpl_given || !editor ? devices.options().cmpl : editor->cmpl_setting();
    settings.ignore_crc = devices.options().ignore_crc;
    settings.encoder = encoder.get();
    settings.count = o.count.value_or(0);
    settings.limits = limits_of(o);
    const Production_run_info run_info =
        production_run_info(o.station, o.operator_name, std::chrono::system_clock::now());
    log.set_run_info(run_info);

    Interrupt_guard interrupt;
    Process_control control(true, devices.platform(), devices.clock(), devices.context());
    control.set_image_keeper(&devices.images());
    Production_driver driver(control, devices.clock(), settings);
    Json detectors = Json::array();
    Shift_counters counters;
    bool log_failed = false;
    bool idle = false;
    std::int64_t last_result_ms = devices.clock().now_ms();
    driver.on_result([&](const Detector_result& r) {
        last_result_ms = devices.clock().now_ms();
        counters.add(r);
        out.line(production_line(r));
        detectors.push_back(production_json(r));
        std::string message;
        std::optional<std::int64_t> sequence;
        if (log.is_open()) {
            sequence = log.next_sequence();
            if (!log.append(r, message)) {
                out.warning("kestrel: --log: " + message);
                // The next detectors would leave the station with no record of them.
                log_failed = true;
                interrupt.request_stop();
                sequence.reset();
            }
        }
        // Beside the log, never instead of it: a history that cannot be kept is told once.
        Visit visit = production_visit(r, run_info, sequence);
        devices.history().record(visit);
    });
    State_watch watch;
    const std::int64_t start_ms = devices.clock().now_ms();
    driver.on_pass([&](const Process_control& c) {
        const std::int64_t now_ms = devices.clock().now_ms();
        if (const auto state = watch.change(c); state && !out.json())
            out.warning(State_watch::line(now_ms - start_ms, *state));
        // A simulated line that has run out of detectors would keep the virtual clock
        // spinning for ever: nobody is there to plug in the next one.
        if (devices.options().virtual_time && now_ms - last_result_ms > simulated_idle_limit_ms && !idle) {
            idle = true;
            interrupt.request_stop();
        }
    });

    const int finished = driver.run(interrupt.flag());
    if (!out.json())
        out.line(counters_line(counters));
    Json body{{"finished", finished}, {"interrupted", interrupt.interrupted() && !idle && !log_failed}};
    body.update(counters_json(counters));
    // What each log record is stamped with, also for a run without --log.
    body["station"] = run_info.station;
    body["operator"] = run_info.operator_name.empty() ? Json(nullptr) : Json(run_info.operator_name);
    body["run"] = run_info.run_id;
    body["version"] = run_info.version;
    body["detectors"] = detectors;
    if (log_failed)
        return out.failure("kestrel: --log: the production log could not be written; the line stopped", body);
    if (idle)
        return out.failure("kestrel: production: no further detector came in an hour of simulated time", body);
    if (driver.address_range_ended())
        return out.failure("kestrel: production: the last loop address (" + std::to_string(krv58::address_max)
                               + ") was already given; the line stopped before the next detector",
                           body);
    // A line that let a detector go unfinished has not succeeded, whatever else went well.
    if (counters.passed() != counters.total())
        return out.failure("kestrel: production: " + std::to_string(counters.total() - counters.passed()) + " of "
                               + std::to_string(counters.total()) + " detectors not finished ok",
                           body);
    return out.success(body);
}

} // namespace kw::cli
