#pragma once
#include "cli/Output.hpp"
#include "config/Editor_model.hpp"
#include "config/KRV58_flash_config.hpp"

#include <string>
#include <vector>

namespace kw::cli {

// A configuration as the command line shows it: JSON objects keyed by the record's
// field names, and aligned readable rows in the production window's "0x%04x" form.
Json SEG_C_json(const KRV58_flash_config& c);  // F3 .. ST
Json full_config_json(const KRV58_flash_config& c); // F3 .. ST, F .. U0, URC
Json crc_json(const KRV58_flash_config& c);     // {"stored": {B, C, D}, "computed": {B, C, D}}

Rows SEG_C_rows(const KRV58_flash_config& c);
Rows SEG_D_rows(const KRV58_flash_config& c);
Rows SEG_B_rows(const KRV58_flash_config& c);
// One row per segment: "CRC_B", stored, computed, and whether they agree.
Rows crc_rows(const KRV58_flash_config& c);

// The advanced page's numbered detector settings, by component name: check boxes
// and radio buttons as booleans, combo boxes as item indexes, spin edits as values.
Json settings_json(const Editor_model& editor);
// The same as the page shows them: number, "[x]" or "[ ]" and caption; caption and
// the chosen item; caption = value.
std::vector<std::string> settings_lines(const Editor_model& editor);

} // namespace kw::cli
