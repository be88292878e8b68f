#pragma once
#include <array>
#include <cstdint>

namespace kw {

// The TOV39 option byte: the low byte of the module's option word, bit 0 first.
struct Tov_options {
    static constexpr std::uint16_t byte_mask = 0x00FF; // the high byte is neither shown nor written

    bool alarm_relay_nc = false; // clear: NO
    bool fault_relay_nc = false; // clear: NO
    bool auto_reset = false;
    bool double_alarm = false;
    bool alarm_delay = false;
    bool second_alarm_delay = false;
    bool additional_reset = false;
    bool lock_malfunction = false;

    // Only the low byte counts; the high byte is not shown.
    static Tov_options from_word(std::uint16_t word);
    // The word the module is sent: the option byte, high byte 0.
    std::uint16_t word() const;

    bool operator==(const Tov_options&) const = default;
};

// Bit n of the option byte and the loop-module window's control that shows it
// (set = NC for the two relays, set = ticked for the rest).
struct Tov_option_bit {
    bool Tov_options::*field;
    const char* name;    // component name in the loop-module window
    const char* caption; // its caption
    const char* group;   // the relay's group box title, or nullptr for a check box
};

inline constexpr std::array<Tov_option_bit, 8> tov_option_bits{{
    {&Tov_options::alarm_relay_nc, "RadioButton_ALM_NC", "NC (prąd w cewce)", "Przekaźnik ALARM"},
    {&Tov_options::fault_relay_nc, "RadioButton_SAB_NC", "NC (prąd w cewce)", "Przekaźnik AWARIA"},
    {&Tov_options::auto_reset, "CheckBox_autoreset",
     "Auto reset - reset linii po detekcji alarmu i wyłączenie przekaźnika po ustaniu zadymienia", nullptr},
    {&Tov_options::double_alarm, "CheckBox_double_alarm",
     "Licznik do 2 - reset linii po detekcji pierwszego alarmu i włączenie przekaźnika dopiero po drugim "
     "sygnale",
     nullptr},
    {&Tov_options::alarm_delay, "CheckBox_alarm_delay",
     "Podtrzymanie alarmu - przekaźnik alarmu pozostanie załączony przez 30s po ustąpieniu zadymienia", nullptr},
    {&Tov_options::second_alarm_delay, "CheckBox_second_alarm_delay",
     "Opóźnienie licznika - sprawdzanie drugiego sygnału alarmu dopiero po 30s (czas na przewietrzenie dymu)",
     nullptr},
    {&Tov_options::additional_reset, "CheckBox_additional_reset",
     "Dodatkowy reset - przed opóźnionym sprawdzeniem drugiego sygnału alarmu TOV wykona dodatkowy reset linii",
     nullptr},
    {&Tov_options::lock_malfunction, "CheckBox_lock_malfunction",
     "Zatrzask awarii - awaria nie zostanie samoczynnie skasowana po ustąpieniu przyczyny", nullptr},
}};

// The entry of one option.
constexpr const Tov_option_bit& tov_option_bit(bool Tov_options::*field)
{
    for (const Tov_option_bit& bit : tov_option_bits)
        if (bit.field == field)
            return bit;
    return tov_option_bits.front(); // every field has an entry
}

} // namespace kw
