/*
 * Decodes a configuration file without touching any device. The loaded editor model is encoded
 * into the flash configuration, printed as SEG_C rows followed by the advanced settings lines, and
 * returned as JSON.
 */
#include "cli/Cfg_input.hpp"
#include "cli/Commands.hpp"
#include "cli/Config_view.hpp"
#include "cli/Output.hpp"
#include "config/Editor_codec.hpp"

namespace kw::cli {

int command_cfg_decode(const Invocation& inv, Output& out)
{
    const auto editor = std::move(load_cfg_input(inv.file, out).editor);
    const KRV58_flash_config values = encode_config(*editor);
    out.line("Plik: " + inv.file);
    out.line("SEG_C");
    out.rows(SEG_C_rows(values), "  ");
    out.line("Zaawansowane");
    for (const std::string& line : settings_lines(*editor))
        out.line(line);
    return out.success(Json{{"config", SEG_C_json(values)}, {"settings", settings_json(*editor)}});
}

} // namespace kw::cli
