#pragma once
#include "config/KRV58_flash_config.hpp"

#include <string>
#include <vector>

namespace kw {

// One setting a write would change, as the advanced page shows it.
struct Config_change {
    std::string control; // component name (the first of a radio group)
    std::string caption; // the control's caption; a radio group's captions joined by " / "
    std::string detector; // the value on the detector
    std::string written;  // the value the write would store
};

// What writing to_write (SEG_C, as the write stores it) over the configuration read
// from the detector would change, control by control in the advanced page's order.
// A SEG_C word that no control shows, and a stored CRC that does not match its
// words, are listed by name too: the write changes them. Empty: nothing changes.
std::vector<Config_change> config_changes(const KRV58_flash_config& detector, const KRV58_flash_config& to_write);

// "tak" / "nie" for a check box.
inline constexpr const char* change_yes = "tak";
inline constexpr const char* change_no = "nie";
inline constexpr const char* change_none = "(brak)"; // a combo box without a selection

namespace change_text {
inline constexpr const char* heading = "Zapis zmieni ustawienia czujki (ustawienie: wartość w czujce → wartość do zapisu):";
inline constexpr const char* nothing = "Zapis niczego nie zmieni: czujka ma już te ustawienia. Nic nie wysłano.";
inline constexpr const char* arrow = " → ";
} // namespace change_text

// "caption: detector → written"
std::string change_line(const Config_change& change);

} // namespace kw
