/*
 * Lists the settings a configuration write would change. Both configurations are decoded into
 * editor models and compared control by control, limited to the controls named by
 * encoded_controls. Radio buttons are compared as a group, by the caption of the checked member.
 * Raw SEG_C words are compared only when no control differs. A detector CRC_C that differs from
 * its calculated value is always added, paired with the CRC of the image to be written.
 */
#include "config/Config_changes.hpp"

#include "config/Editor_codec.hpp"
#include "platform/Convert.hpp"

#include <algorithm>
#include <set>

namespace kw {

namespace {

// A combo box without item text shows change_none. Radio buttons give an empty text here because
// add_control_changes compares them by group instead.
std::string shown_value(const Editor_model& model, const Control_info& control)
{
    switch (control.kind) {
    case Control_kind::check_box: return model.checked(control.name) ? change_yes : change_no;
    case Control_kind::combo_box: {
        const std::string text = model.item_text(control.name);
        return text.empty() ? change_none : text;
    }
    case Control_kind::spin_edit: return std::to_string(model.value(control.name));
    case Control_kind::radio_button: break;
    }
    return {};
}

// The radio group as one setting: the captions of its members, and the one chosen.
std::vector<const Control_info*> group_of(const Control_info& radio)
{
    std::vector<const Control_info*> members;
    // Members are the radio buttons with the same page and group, in editor_controls order.
    for (const Control_info& c : editor_controls())
        if (c.kind == Control_kind::radio_button && c.page == radio.page && c.group == radio.group)
            members.push_back(&c);
    return members;
}

std::string chosen_caption(const Editor_model& model, const std::vector<const Control_info*>& group)
{
    // The first checked member wins; when none is checked the result is change_none.
    for (const Control_info* c : group)
        if (model.checked(c->name))
            return c->caption;
    return change_none;
}

void add_control_changes(const Editor_model& before, const Editor_model& after, std::vector<Config_change>& out)
{
    const auto& encoded = encoded_controls();
    std::set<std::string> groups_done;
    for (const Control_info& c : editor_controls()) {
        // Each radio group is compared once, under the name of its first encoded member in
        // editor_controls order.
        if (std::find(encoded.begin(), encoded.end(), c.name) == encoded.end())
            continue;
        if (c.kind != Control_kind::radio_button) {
            const std::string a = shown_value(before, c), b = shown_value(after, c);
            if (a != b)
                out.push_back({c.name, c.caption, a, b});
            continue;
        }
        // insert returns false for a group already seen, so each group yields at most one change.
        if (!groups_done.insert(c.group).second)
            continue;
        const auto group = group_of(c);
        const std::string a = chosen_caption(before, group), b = chosen_caption(after, group);
        if (a == b)
            continue;
        std::string caption;
        for (const Control_info* member : group)
            caption += (caption.empty() ? "" : " / ") + member->caption;
        out.push_back({c.name, caption, a, b});
    }
}

} // namespace

std::string change_line(const Config_change& change)
{
    return change.caption + ": " + change.detector + change_text::arrow + change.written;
}

std::vector<Config_change> config_changes(const KRV58_flash_config& detector, const KRV58_flash_config& to_write)
{
    Editor_model before, after;
    decode_config(before, detector);
    decode_config(after, to_write);
    std::vector<Config_change> changes;
    add_control_changes(before, after, changes);

    // What the controls cannot tell apart still changes on the detector.
    if (changes.empty()) {
        const auto a = SEG_C_fields(detector), b = SEG_C_fields(to_write);
        // Names for the words SEG_C_fields returns, in its order; the values are shown through
        // convert::hex4.
        static constexpr const char* names[] = {"F3", "A1", "A2", "F4", "ANS", "ALM", "SP", "HC", "F5", "ST"};
        for (std::size_t i = 0; i < a.size(); ++i)
            if (a[i] != b[i])
                changes.push_back({names[i], names[i], convert::hex4(a[i]), convert::hex4(b[i])});
    }
    // Listed whenever the stored CRC differs from calc_CRC_C, next to any other change. The new
    // value is the CRC computed over the SEG_C image built from to_write.
    if (detector.CRC_C != detector.calc_CRC_C)
        changes.push_back({"CRC_C", "CRC SEG_C", convert::hex4(detector.CRC_C),
                           convert::hex4(image_crc(build_SEG_C_image(to_write), crc_covered_bytes(krv58::SEG_C)))});
    return changes;
}

} // namespace kw
