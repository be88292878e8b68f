#pragma once
#include <string>
#include <string_view>
#include <vector>

namespace kw {

// The controls of the main window that hold editor state: their component names
// (the names the .cfg file uses), kinds, captions, item lists, ranges and defaults.
// The window builds its widgets from this table, so each text exists once.

enum class Control_kind { check_box, radio_button, combo_box, spin_edit };

enum class Editor_page {
    advanced,      // TabSheet_adv: the master copy, what files load into and save from
    configuration, // TabSheet_config: a chosen subset, copied to and from the advanced page
    address,       // TabSheet_adr: the two addresses only
    top_panel,     // outside the pages (exchange address)
};

struct Control_info {
    std::string name;
    Control_kind kind;
    Editor_page page;
    int number = 0;       // label number shown beside it on its page, 0 when none
    std::string caption;  // check box / radio text, or the label of a combo box or spin edit
    std::string note;     // second text beside it (spin description, warning, heading), may be empty
    std::vector<std::string> items; // combo box items
    long minimum = 0;     // spin edit range
    long maximum = 0;
    std::string group;    // radio buttons: selecting one clears the others of its group
    // Start-up state.
    bool checked = false;
    int item_index = -1;
    long value = 0;
    bool enabled = true;
};

// Every control, in a fixed order (advanced page, configuration page, address page, top panel).
const std::vector<Control_info>& editor_controls();
// Null when no control has that name (names are case-sensitive).
const Control_info* find_editor_control(std::string_view name);

// Item lists shared by several combo boxes.
const std::vector<std::string>& address_items();      // "0" .. "99"
const std::vector<std::string>& comm_address_items(); // "0" .. "99", "Adres uniwersalny"
inline constexpr int comm_address_universal = 100;     // item index of "Adres uniwersalny"
inline constexpr int universal_detector_address = 255;

} // namespace kw
