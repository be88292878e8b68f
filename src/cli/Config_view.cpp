/*
 * Turns a KRV58_flash_config and an Editor_model into the command line's JSON objects and readable
 * rows. The segment tables list each field's name and a pointer to its member; value_of reads
 * either kind, and add_json and rows_of walk a table in its order. The settings functions go
 * through editor_controls and keep only the advanced page's numbered controls.
 */
#include "cli/Config_view.hpp"

#include "config/Editor_controls.hpp"

namespace kw::cli {

namespace {

// Each table entry sets exactly one of word and byte; value_of reads word when it is set and byte
// otherwise.
struct Field {
    const char* name;
    // Pointers to members let a single table drive both the JSON keys and the row labels.
    std::uint16_t KRV58_flash_config::*word;
    std::uint8_t KRV58_flash_config::*byte;
};

// SEG_C fields in memory order; A1 and A2 are bytes in the record.
const Field SEG_C_fields_of[] = {
    {"F3", &KRV58_flash_config::F3, nullptr}, {"A1", nullptr, &KRV58_flash_config::A1},
    {"A2", nullptr, &KRV58_flash_config::A2}, {"F4", &KRV58_flash_config::F4, nullptr},
    {"ANS", &KRV58_flash_config::ANS, nullptr}, {"ALM", &KRV58_flash_config::ALM, nullptr},
    {"SP", &KRV58_flash_config::SP, nullptr}, {"HC", &KRV58_flash_config::HC, nullptr},
    {"F5", &KRV58_flash_config::F5, nullptr}, {"ST", &KRV58_flash_config::ST, nullptr},
};
// The tables' order is the order of the rows; JSON keys follow the Json object's own ordering.
const Field SEG_D_fields_of[] = {
    {"F", &KRV58_flash_config::F, nullptr},     {"UR", &KRV58_flash_config::UR, nullptr},
    {"SMD", &KRV58_flash_config::SMD, nullptr}, {"F2", &KRV58_flash_config::F2, nullptr},
    {"D", &KRV58_flash_config::D, nullptr},     {"T", &KRV58_flash_config::T, nullptr},
    {"WID", &KRV58_flash_config::WID, nullptr}, {"STATUS", &KRV58_flash_config::STATUS, nullptr},
    {"U0", &KRV58_flash_config::U0, nullptr},
};
const Field SEG_B_fields_of[] = {{"URC", &KRV58_flash_config::URC, nullptr}};

// Both widths are widened to unsigned, so A1 and A2 come out as numbers rather than characters.
unsigned value_of(const KRV58_flash_config& c, const Field& f)
{
    return f.word ? unsigned(c.*(f.word)) : unsigned(c.*(f.byte));
}

// N is deduced from the array reference, so a table of any length works without a size argument.
template <std::size_t N>
void add_json(Json& doc, const KRV58_flash_config& c, const Field (&fields)[N])
{
    for (const Field& f : fields)
        doc[f.name] = value_of(c, f);
}

template <std::size_t N>
Rows rows_of(const KRV58_flash_config& c, const Field (&fields)[N])
{
    Rows rows;
    for (const Field& f : fields) {
        const unsigned v = value_of(c, f);
        // Example: a value of 26 gives the row label "F3" with hex4(26), two spaces, then "26".
        rows.emplace_back(f.name, hex4(v) + "  " + std::to_string(v));
    }
    return rows;
}

// Controls on other pages, and advanced controls with number 0, are not settings and are skipped.
bool is_setting(const Control_info& info)
{
    return info.page == Editor_page::advanced && info.number > 0;
}

} // namespace

Json SEG_C_json(const KRV58_flash_config& c)
{
    Json doc = Json::object();
    add_json(doc, c, SEG_C_fields_of);
    return doc;
}

// Keys are unique across the three tables, so none of them overwrites another.
Json full_config_json(const KRV58_flash_config& c)
{
    Json doc = SEG_C_json(c);
    add_json(doc, c, SEG_D_fields_of);
    add_json(doc, c, SEG_B_fields_of);
    return doc;
}

Json crc_json(const KRV58_flash_config& c)
{
    return Json{{"stored", Json{{"B", c.CRC_B}, {"C", c.CRC_C}, {"D", c.CRC_D}}},
                {"computed", Json{{"B", c.calc_CRC_B}, {"C", c.calc_CRC_C}, {"D", c.calc_CRC_D}}}};
}

Rows SEG_C_rows(const KRV58_flash_config& c) { return rows_of(c, SEG_C_fields_of); }
Rows SEG_D_rows(const KRV58_flash_config& c) { return rows_of(c, SEG_D_fields_of); }
Rows SEG_B_rows(const KRV58_flash_config& c) { return rows_of(c, SEG_B_fields_of); }

Rows crc_rows(const KRV58_flash_config& c)
{
    // The stored CRC goes under the "CRC_F" label and the computed one under "CRC_C"; equal values
    // add "  OK", different ones "  BŁĄD".
    const auto row = [](const char* name, unsigned stored, unsigned computed) {
        return std::make_pair(std::string(name), "CRC_F " + hex4(stored) + "  CRC_C " + hex4(computed)
                                                     + (stored == computed ? "  OK" : "  BŁĄD"));
    };
    return {row("CRC_B", c.CRC_B, c.calc_CRC_B), row("CRC_C", c.CRC_C, c.calc_CRC_C),
            row("CRC_D", c.CRC_D, c.calc_CRC_D)};
}

Json settings_json(const Editor_model& editor)
{
    Json doc = Json::object();
    // Output follows the order of editor_controls, so the lines keep the page's order.
    for (const Control_info& info : editor_controls()) {
        if (!is_setting(info))
            continue;
        switch (info.kind) {
        case Control_kind::check_box:
        case Control_kind::radio_button: doc[info.name] = editor.checked(info.name); break;
        case Control_kind::combo_box: doc[info.name] = editor.item_index(info.name); break;
        case Control_kind::spin_edit: doc[info.name] = editor.value(info.name); break;
        }
    }
    return doc;
}

std::vector<std::string> settings_lines(const Editor_model& editor)
{
    std::vector<std::string> lines;
    for (const Control_info& info : editor_controls()) {
        if (!is_setting(info))
            continue;
        // Right-aligns the number to three characters: 5 gives " 5." and 12 gives "12."; 123 gives
        // "123." with nothing inserted.
        std::string number = std::to_string(info.number) + ".";
        number.insert(0, number.size() < 3 ? 3 - number.size() : 0, ' ');
        std::string text;
        switch (info.kind) {
        case Control_kind::check_box:
        case Control_kind::radio_button:
            text = (editor.checked(info.name) ? "[x] " : "[ ] ") + info.caption;
            break;
        case Control_kind::combo_box: {
            const std::string item = editor.item_text(info.name);
            // A caption that already ends in ':' gets only a space, so the colon is not doubled;
            // an empty item shows "-".
            text = "    " + info.caption + (info.caption.back() == ':' ? " " : ": ") + (item.empty() ? "-" : item);
            break;
        }
        case Control_kind::spin_edit:
            text = "    " + info.caption + " = " + std::to_string(editor.value(info.name));
            break;
        }
        // Every setting gets a line with one space between its number and its text.
        lines.push_back(number + " " + text);
    }
    return lines;
}

} // namespace kw::cli
