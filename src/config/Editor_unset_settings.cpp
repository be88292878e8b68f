/*
 * Lists the labels of the settings that a write from one page would send while they still hold
 * their start-up value. It walks editor_controls() in order and keeps only the controls sent from
 * the page. Radio buttons of one group fold into a single setting: its label joins the buttons'
 * labels, and it counts as unset if any button is unset. The result follows each setting's first
 * appearance in editor_controls().
 */
#include "config/Editor_unset_settings.hpp"

#include "config/Editor_codec.hpp"

#include <algorithm>
#include <map>

namespace kw {
namespace {

// A control counts when it sits on the page. On the advanced page it must also be named in
// encoded_controls(), since other advanced controls are never sent.
bool sent_from(const Control_info& c, Editor_page page)
{
    if (c.page != page)
        return false;
    if (page != Editor_page::advanced)
        return true;
    const auto& encoded = encoded_controls();
    return std::find(encoded.begin(), encoded.end(), c.name) != encoded.end();
}

// The address page's captions are only "1." and "2."; its notes say what they are.
std::string label_of(const Control_info& c)
{
    std::string text = c.page == Editor_page::address ? c.note : c.caption;
    // Trailing spaces and colons are dropped, so a caption ending in ": " loses both characters.
    while (!text.empty() && (text.back() == ' ' || text.back() == ':'))
        text.pop_back();
    // A positive number becomes a prefix, e.g. number 1 and text "Optyczna" give "1. Optyczna".
    return c.number > 0 ? std::to_string(c.number) + ". " + text : text;
}

struct Setting {
    std::string label;
    bool unset = false;
};

} // namespace

std::vector<std::string> unset_settings(const Editor_model& model, Editor_page page)
{
    std::vector<Setting> settings;
    std::map<std::string, std::size_t> group_at; // radio group -> its setting
    for (const Control_info& c : editor_controls()) {
        if (!sent_from(c, page))
            continue;
        const bool unset = model.origin(c.name) == Value_origin::start_up;
        if (c.kind == Control_kind::radio_button) {
            // emplace stores the index of the group's first button. A later button finds it taken,
            // appends its label after " / " and ORs its unset flag in.
            const auto [it, first] = group_at.emplace(c.group, settings.size());
            if (!first) {
                Setting& group = settings[it->second];
                group.label += " / " + label_of(c);
                group.unset = group.unset || unset;
                continue;
            }
        }
        settings.push_back({label_of(c), unset});
    }
    std::vector<std::string> labels;
    // Filtering happens after grouping, so a group is listed whole even when only one of its
    // buttons is unset.
    for (const Setting& s : settings)
        if (s.unset)
            labels.push_back(s.label);
    return labels;
}

} // namespace kw
