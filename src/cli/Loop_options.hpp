#pragma once
#include <array>
#include <cstdint>

namespace kw::cli {

// The TOV39 option byte as the loop-module window shows it: bit n and the control
// that shows it (set = NC for the two relays, set = ticked for the rest).
struct Loop_option_bit {
    const char* name;    // component name in the loop-module window
    const char* caption; // its caption
    const char* group;   // the relay's group box, or nullptr for a check box
};

inline constexpr std::array<Loop_option_bit, 8> loop_option_bits{{
    {"RadioButton_ALM_NC", "NC (prąd w cewce)", "Przekaźnik ALARM"},
    {"RadioButton_SAB_NC", "NC (prąd w cewce)", "Przekaźnik AWARIA"},
    {"CheckBox_autoreset",
     "Auto reset - reset linii po detekcji alarmu i wyłączenie przekaźnika po ustaniu zadymienia", nullptr},
    {"CheckBox_double_alarm",
     "Licznik do 2 - reset linii po detekcji pierwszego alarmu i włączenie przekaźnika dopiero po drugim "
     "sygnale",
     nullptr},
    {"CheckBox_alarm_delay",
     "Podtrzymanie alarmu - przekaźnik alarmu pozostanie załączony przez 30s po ustąpieniu zadymienia", nullptr},
    {"CheckBox_second_alarm_delay",
     "Opóźnienie licznika - sprawdzanie drugiego sygnału alarmu dopiero po 30s (czas na przewietrzenie dymu)",
     nullptr},
    {"CheckBox_additional_reset",
     "Dodatkowy reset - przed opóźnionym sprawdzeniem drugiego sygnału alarmu TOV wykona dodatkowy reset linii",
     nullptr},
    {"CheckBox_lock_malfunction",
     "Zatrzask awarii - awaria nie zostanie samoczynnie skasowana po ustąpieniu przyczyny", nullptr},
}};

inline constexpr std::uint16_t loop_option_byte_mask = 0x00FF; // the high byte is neither shown nor written

} // namespace kw::cli
