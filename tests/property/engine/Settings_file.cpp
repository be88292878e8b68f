/*
 * Maps the named controls of a settings file onto the SEG_C fields and draws random settings. The
 * rows table drives it all: cfg_line prints a row's type, name and kind, apply uses its field, bit
 * and inversion to change Settings, and random_settings draws row indices with values in each
 * row's min..max. random_canonical draws a whole Settings value straight, field by field.
 */
#include "property/engine/Settings_file.hpp"

#include <algorithm>

namespace kw::property {

namespace {

enum class Field { F3, F4, A1, A2, ANS, ALM, SP, HC, ST };

// Controls without interlocks, so one line changes one field or bit.
struct Row {
    const char* type;
    const char* name;
    char kind;
    Field field;
    int bit;       // -1: the whole value
    bool inverted; // a ticked box is a clear bit
    long min, max;
};

// Named_setting.row indexes this table, so reordering it changes what every seed's partial files
// name.
constexpr Row rows[] = {
    {"CKB", "CheckBox_blink", 'C', Field::F3, 0, false, 0, 1},
    {"CKB", "CheckBox_relay", 'C', Field::F3, 3, false, 0, 1},
    {"CKB", "CheckBox_optic", 'C', Field::F3, 7, true, 0, 1},
    {"CKB", "CheckBox_thermic", 'C', Field::F3, 8, true, 0, 1},
    {"CKB", "CheckBox_dust", 'C', Field::F3, 9, false, 0, 1},
    {"CKB", "CheckBox_malfunction", 'C', Field::F3, 10, false, 0, 1},
    {"CKB", "CheckBox_ROP", 'C', Field::F3, 14, true, 0, 1},
    {"CKB", "CheckBox_con", 'C', Field::F3, 15, false, 0, 1},
    {"CKB", "CheckBox_overwrite", 'C', Field::F4, 2, false, 0, 1},
    {"CKB", "CheckBox_keep_scan", 'C', Field::F4, 8, false, 0, 1},
    {"CKB", "CheckBox_save_events", 'C', Field::F4, 9, false, 0, 1},
    {"CMB", "ComboBox_address_1", 'I', Field::A1, -1, false, 0, 99},
    {"CMB", "ComboBox_address_2", 'I', Field::A2, -1, false, 0, 99},
    {"CMB", "ComboBox_smoke_profile", 'I', Field::SP, -1, false, 0, 6},
    {"SPE", "CSpinEdit_hc", 'V', Field::HC, -1, false, 0, 250},
    {"SPE", "CSpinEdit_rop_ans", 'V', Field::ANS, -1, false, 1, 1000},
    {"SPE", "CSpinEdit_rop_alm", 'V', Field::ALM, -1, false, 1, 1000},
    {"SPE", "CSpinEdit_st", 'V', Field::ST, -1, false, 1, 65535},
};
constexpr int row_count = int(std::size(rows));

// The smoke-profile combo stores an index 0..6; apply writes the value at that index into SP, and
// random_canonical picks one of these values.
constexpr std::uint16_t profiles[] = {100, 125, 150, 200, 80, 60, 40};

// The return after the switch is reached only for a value outside Field.
std::uint16_t& field(Settings& s, Field f)
{
    switch (f) {
    case Field::F3: return s.F3;
    case Field::F4: return s.F4;
    case Field::A1: return s.A1;
    case Field::A2: return s.A2;
    case Field::ANS: return s.ANS;
    case Field::ALM: return s.ALM;
    case Field::SP: return s.SP;
    case Field::HC: return s.HC;
    case Field::ST: return s.ST;
    }
    return s.F3;
}

} // namespace

std::string cfg_line(const Named_setting& s)
{
    const Row& r = rows[s.row];
    // Check boxes print true or false, other kinds print the number; e.g. row 14 with value 120
    // gives "SPE#CSpinEdit_hc$V=120".
    const std::string value = r.kind == 'C' ? (s.value ? "true" : "false") : std::to_string(s.value);
    return std::string(r.type) + "#" + r.name + "$" + r.kind + "=" + value;
}

void apply(Settings& settings, const Named_setting& s)
{
    const Row& r = rows[s.row];
    std::uint16_t& w = field(settings, r.field);
    if (r.bit < 0) {
        w = r.field == Field::SP ? profiles[s.value] : std::uint16_t(s.value);
        return;
    }
    // A ticked inverted box clears its bit: CheckBox_optic with value 1 clears bit 7 of F3, and
    // with 0 sets it.
    const bool set = (s.value != 0) != r.inverted;
    w = set ? std::uint16_t(w | (1u << r.bit)) : std::uint16_t(w & ~(1u << r.bit));
}

// A row that was already taken is drawn again, so count must be at most row_count (18), or the
// loop never ends.
std::vector<Named_setting> random_settings(Random& random, int count)
{
    std::vector<Named_setting> out;
    while (int(out.size()) < count) {
        const int row = int(random.between(0, row_count - 1));
        if (std::any_of(out.begin(), out.end(), [row](const Named_setting& s) { return s.row == row; }))
            continue;
        out.push_back({row, random.between(rows[row].min, rows[row].max)});
    }
    return out;
}

Settings random_canonical(Random& random)
{
    Settings s;
    s.F3 = std::uint16_t(random.next());
    const bool resettable = random.chance(0.5);
    // Bits 1 and 2 of F3 are always either both set or both clear.
    s.F3 = std::uint16_t((s.F3 & ~0x6u) | (resettable ? 0x6u : 0u));

    // Bits 3..6 and 11..13 are cleared, then set from the draws below; exactly one of bits 11..13
    // ends up set.
    s.F4 = std::uint16_t(random.next() & 0xC7FF & ~0x0078u); // mode bits and the currents drawn below
    s.F4 |= std::uint16_t(1u << random.between(11, 13));
    const long extra_10 = random.between(0, 2); // none, constant, alarm
    const long extra_20 = random.between(0, 2);
    // Each extra current sets at most one bit: the 10 mA one uses bit 3 or 5, the 20 mA one bit 4
    // or 6.
    if (extra_10 == 1)
        s.F4 |= 1u << 3;
    if (extra_10 == 2)
        s.F4 |= 1u << 5;
    if (extra_20 == 1)
        s.F4 |= 1u << 4;
    if (extra_20 == 2)
        s.F4 |= 1u << 6;

    // Only the low five bits are random; bits 5..7 are filled below or stay zero.
    s.F5 = std::uint16_t(random.next() & 0x1F);
    if (extra_10 == 2) // a PWM load only with the +10 mA alarm current
        s.F5 |= std::uint16_t(random.between(0, 7) << 5);

    s.A1 = std::uint16_t(random.between(0, 99));
    s.A2 = std::uint16_t(random.between(0, 99));
    s.ANS = std::uint16_t(random.between(1, 1000));
    s.ALM = std::uint16_t(random.between(1, 1000));
    s.SP = random.pick(profiles);
    s.HC = std::uint16_t(random.between(0, 250));
    s.ST = std::uint16_t(random.between(1, 65535));
    return s;
}

} // namespace kw::property
