/*
 * Keeps the live state of every editor control in states_, indexed like editor_controls(), plus
 * each control's value origin and three free text fields. Each setter finds the index by name,
 * rejects unknown names or wrong kinds, stores only real changes, tags the origin with
 * current_origin_, then runs the interlock rules, which may call setters again. Changed names
 * collect in pending_ and are handed to listeners from end_batch once batch_depth_ falls back to
 * zero. So one user action produces one round of notifications, however many controls its rules
 * touch.
 */
#include "config/Editor_model.hpp"

#include <algorithm>
#include <map>
#include <utility>

namespace kw {
namespace {

// The keys are string_views into the static control table, which lives for the whole program.
// std::less<> lets lookups use a string_view without building a std::string, and emplace keeps the
// first index if a name repeats.
const std::map<std::string_view, int, std::less<>>& name_index()
{
    static const auto index = [] {
        std::map<std::string_view, int, std::less<>> m;
        const auto& all = editor_controls();
        for (int i = 0; i < int(all.size()); ++i)
            m.emplace(all[i].name, i);
        return m;
    }();
    return index;
}

// Returned by reference for unknown text names, so it needs static storage.
const std::string empty_text;

// Controls copied between the advanced page and the configuration page, in copy order.
struct Page_pair {
    std::string_view advanced;
    std::string_view configuration;
};
// Neither set of controls in these pairs has a check or combo rule, so copying touches only the
// listed controls. Radio pairs may be copied in either order, because setting one to false never
// clears its group and setting one to true does. For example, with NC ticked, NO2 is set false and
// then NC2 set true, which also clears NO2.
constexpr Page_pair page_pairs[] = {
    {"CheckBox_malfunction", "CheckBox_malfunction2"},
    {"CheckBox_dust", "CheckBox_dust2"},
    {"CheckBox_blink", "CheckBox_blink2"},
    {"CheckBox_relay", "CheckBox_relay2"},
    {"RadioButton_NO", "RadioButton_NO2"},
    {"RadioButton_NC", "RadioButton_NC2"},
    {"ComboBox_address_1", "ComboBox_address_1_2"},
    {"ComboBox_address_2", "ComboBox_address_2_2"},
    {"CheckBox_optic", "CheckBox_optic2"},
    {"CheckBox_autocompensation", "CheckBox_autocompensation2"},
    {"CheckBox_thermic", "CheckBox_thermic2"},
    {"ComboBox_smoke_profile", "ComboBox_smoke_profile2"},
    {"RadioButton_WZ_NC", "RadioButton_WZ_NC2"},
    {"RadioButton_WZ_NO", "RadioButton_WZ_NO2"},
    {"RadioButton_reset", "RadioButton_reset2"},
    {"RadioButton_lock", "RadioButton_lock2"},
};

} // namespace

Editor_model::Editor_model()
{
    // states_ follows editor_controls() one for one, so one index serves both.
    for (const auto& c : editor_controls()) {
        Control_state s;
        s.checked = c.checked;
        s.enabled = c.enabled;
        s.item_index = c.item_index;
        s.value = c.value;
        states_.push_back(s);
    }
    origins_.assign(states_.size(), Value_origin::start_up);
    for (auto name : {edit_code, edit_code2, edit_code3})
        texts_.emplace_back(std::string(name), "0x0000");
    // Auto CMPL starts ticked, so the CMPL spin edit starts disabled.
    run_check_rule("CheckBox_auto_cmpl");
    pending_.clear();
}

// --- reading -----------------------------------------------------------------------

int Editor_model::index_of(std::string_view name) const
{
    // -1 for a name no control has.
    const auto& index = name_index();
    const auto it = index.find(name);
    return it == index.end() ? -1 : it->second;
}

const Control_info* Editor_model::info(std::string_view name) const
{
    const int i = index_of(name);
    return i < 0 ? nullptr : &editor_controls()[i];
}

Control_state Editor_model::state(std::string_view name) const
{
    const int i = index_of(name);
    // An unknown name reads as unticked, disabled, with no selection and value 0.
    if (i < 0)
        return Control_state{false, false, -1, 0};
    return states_[i];
}

bool Editor_model::checked(std::string_view name) const { return state(name).checked; }
bool Editor_model::enabled(std::string_view name) const { return state(name).enabled; }
int Editor_model::item_index(std::string_view name) const { return state(name).item_index; }
long Editor_model::value(std::string_view name) const { return state(name).value; }

std::string Editor_model::item_text(std::string_view name) const
{
    // Empty for an unknown name, no selection (-1), or an index past the item list.
    const Control_info* c = info(name);
    const int i = item_index(name);
    if (!c || i < 0 || i >= int(c->items.size()))
        return {};
    return c->items[i];
}

Value_origin Editor_model::origin(std::string_view name) const
{
    const int i = index_of(name);
    // Unknown names report start_up.
    return i < 0 ? Value_origin::start_up : origins_[std::size_t(i)];
}

const std::string& Editor_model::text(std::string_view name) const
{
    // Only the three names set up in the constructor exist; anything else reads as empty_text.
    for (const auto& [n, t] : texts_)
        if (n == name)
            return t;
    return empty_text;
}

// --- setting -----------------------------------------------------------------------

Control_state* Editor_model::find(std::string_view name, Control_kind kind)
{
    // Null for an unknown name or when the control is of another kind.
    const int i = index_of(name);
    if (i < 0 || editor_controls()[i].kind != kind)
        return nullptr;
    return &states_[i];
}

void Editor_model::store(int index, const Control_state& next)
{
    // Compares the whole state, so setting an identical value produces no notification.
    if (states_[index] == next)
        return;
    states_[index] = next;
    changed(editor_controls()[index].name);
}

bool Editor_model::set_checked(std::string_view name, bool checked)
{
    const int i = index_of(name);
    if (i < 0)
        return false;
    const Control_info& c = editor_controls()[i];
    if (c.kind != Control_kind::check_box && c.kind != Control_kind::radio_button)
        return false;
    Batch batch(*this);
    Control_state next = states_[i];
    next.checked = checked;
    store(i, next);
    // The origin is updated even when the state did not change, so re-setting a value still claims
    // it for current_origin_.
    origins_[std::size_t(i)] = current_origin_;
    if (c.kind == Control_kind::radio_button) {
        if (checked) {
            const auto& all = editor_controls();
            for (int j = 0; j < int(all.size()); ++j) {
                // Matches on group string across every page, which is why the two pages use
                // different group names.
                if (j != i && all[j].kind == Control_kind::radio_button && all[j].group == c.group) {
                    Control_state other = states_[j];
                    other.checked = false;
                    store(j, other);
                    origins_[std::size_t(j)] = current_origin_;
                }
            }
        }
    } else {
        // Interlocks run after the new state is stored, because exclude reads it back through
        // checked().
        run_check_rule(name);
    }
    return true;
}

bool Editor_model::set_item_index(std::string_view name, int index)
{
    const int i = index_of(name);
    if (i < 0 || editor_controls()[i].kind != Control_kind::combo_box)
        return false;
    Batch batch(*this);
    Control_state next = states_[i];
    // Out-of-range indexes become -1, no selection. For example, advancing past the last address
    // item clears the combo box instead of wrapping.
    next.item_index = (index >= 0 && index < int(editor_controls()[i].items.size())) ? index : -1;
    store(i, next);
    origins_[std::size_t(i)] = current_origin_;
    run_combo_rule(name);
    return true;
}

bool Editor_model::set_value(std::string_view name, long value)
{
    const int i = index_of(name);
    if (i < 0 || editor_controls()[i].kind != Control_kind::spin_edit)
        return false;
    const Control_info& c = editor_controls()[i];
    Batch batch(*this);
    Control_state next = states_[i];
    // Out-of-range values are clamped, not rejected. For example, 40 given to CSpinEdit_CL (1..31)
    // stores 31.
    next.value = std::clamp(value, c.minimum, c.maximum);
    store(i, next);
    origins_[std::size_t(i)] = current_origin_;
    return true;
}

// Leaves the origin untouched: enabling describes the control, not its value.
bool Editor_model::set_enabled(std::string_view name, bool enabled)
{
    const int i = index_of(name);
    if (i < 0)
        return false;
    Batch batch(*this);
    Control_state next = states_[i];
    next.enabled = enabled;
    store(i, next);
    return true;
}

// Returns true for a known name even when the text is unchanged; no notification is sent in that
// case.
bool Editor_model::set_text(std::string_view name, std::string text)
{
    for (auto& [n, t] : texts_) {
        if (n == name) {
            if (t != text) {
                Batch batch(*this);
                t = std::move(text);
                changed(n);
            }
            return true;
        }
    }
    return false;
}

// --- rules ---------------------------------------------------------------------------

// The rule of a "ticked" control over its partner: ticked unticks and disables the
// partner, unticked enables it again.
void Editor_model::exclude(std::string_view ticked, std::string_view other)
{
    // Unticking the partner runs the partner's own rule, which re-enables this control. That
    // recursion ends because an unticked control only enables.
    if (checked(ticked)) {
        set_checked(other, false);
        set_enabled(other, false);
    } else {
        set_enabled(other, true);
    }
}

// CheckBox_iso_active reruns the +20 mA constant exclusion, which is still decided by
// CheckBox_const_add_20m's state. For example, ticking CheckBox_const_add_10m unticks and disables
// CheckBox_alarm_add_10m, and that control's rule then re-enables CheckBox_const_add_10m.
void Editor_model::run_check_rule(std::string_view name)
{
    if (name == "CheckBox_const_add_10m")
        exclude(name, "CheckBox_alarm_add_10m");
    else if (name == "CheckBox_const_add_20m" || name == "CheckBox_iso_active")
        exclude("CheckBox_const_add_20m", "CheckBox_alarm_add_20m");
    else if (name == "CheckBox_alarm_add_10m")
        exclude(name, "CheckBox_const_add_10m");
    else if (name == "CheckBox_alarm_add_20m")
        exclude(name, "CheckBox_const_add_20m");
    else if (name == "CheckBox_auto_cmpl")
        set_enabled("CSpinEdit_CL", !checked(name));
}

void Editor_model::run_combo_rule(std::string_view name)
{
    // A PWM choice above 0 ticks the +10 mA alarm current, and that control's rule in turn unticks
    // and disables the +10 mA constant current.
    if (name == "ComboBox_PWM") {
        if (item_index(name) > 0)
            set_checked("CheckBox_alarm_add_10m", true);
    } else if (name == "ComboBox_address_1_3" || name == "ComboBox_address_2_3") {
        // Both addresses are copied whichever one changed, so the advanced page always mirrors the
        // whole address page.
        copy_item("ComboBox_address_1_3", "ComboBox_address_1");
        copy_item("ComboBox_address_2_3", "ComboBox_address_2");
    }
}

// --- page operations -----------------------------------------------------------------

void Editor_model::copy_checked(std::string_view from, std::string_view to)
{
    // The target takes the source's origin, not the caller's, so a copied value still shows where
    // it first came from.
    Origin_scope scope(*this, origin(from));
    set_checked(to, checked(from));
}

void Editor_model::copy_item(std::string_view from, std::string_view to)
{
    Origin_scope scope(*this, origin(from));
    set_item_index(to, item_index(from));
}

void Editor_model::copy_advanced_to_configuration()
{
    // One batch for all pairs, so listeners hear each changed name once, after the whole copy.
    Batch batch(*this);
    for (const auto& p : page_pairs) {
        if (info(p.advanced)->kind == Control_kind::combo_box)
            copy_item(p.advanced, p.configuration);
        else
            copy_checked(p.advanced, p.configuration);
    }
}

void Editor_model::copy_configuration_to_advanced()
{
    Batch batch(*this);
    for (const auto& p : page_pairs) {
        if (info(p.advanced)->kind == Control_kind::combo_box)
            copy_item(p.configuration, p.advanced);
        else
            copy_checked(p.configuration, p.advanced);
    }
}

void Editor_model::show_addresses_on_address_page()
{
    // Both at once: going through set_item_index would copy the half-updated
    // address page back into the advanced page.
    Batch batch(*this);
    for (auto [from, to] : {std::pair{"ComboBox_address_1", "ComboBox_address_1_3"},
                            std::pair{"ComboBox_address_2", "ComboBox_address_2_3"}}) {
        const int i = index_of(to);
        // Writes states_ through store directly, so run_combo_rule is skipped and nothing is
        // copied back.
        Control_state next = states_[i];
        next.item_index = item_index(from);
        store(i, next);
        origins_[std::size_t(i)] = origin(from);
    }
}

void Editor_model::set_configuration_page_enabled(bool enabled)
{
    // Only enabled flags change; values and origins stay.
    Batch batch(*this);
    const auto& all = editor_controls();
    for (int i = 0; i < int(all.size()); ++i)
        if (all[i].page == Editor_page::configuration)
            set_enabled(all[i].name, enabled);
}

void Editor_model::advance_primary_address()
{
    // The next address is worked out from the current one: it keeps that one's origin.
    Origin_scope scope(*this, origin("ComboBox_address_1"));
    set_item_index("ComboBox_address_1", item_index("ComboBox_address_1") + 1);
}

int Editor_model::cmpl_setting() const
{
    // -1 stands for automatic CMPL; otherwise it is the spin value, 1..31.
    return checked("CheckBox_auto_cmpl") ? -1 : int(value("CSpinEdit_CL"));
}

int Editor_model::exchange_address() const
{
    // No selection (-1) or the universal item (index 100) gives 255; an ordinary item such as 42
    // gives 42.
    const int i = item_index("ComboBox_comm_adr");
    return (i < 0 || i >= comm_address_universal) ? universal_detector_address : i;
}

// --- notification ----------------------------------------------------------------------

int Editor_model::subscribe(Listener listener)
{
    // Ids only grow, so an id is never reused after unsubscribe.
    const int id = next_listener_id_++;
    listeners_.emplace_back(id, std::move(listener));
    return id;
}

void Editor_model::unsubscribe(int id)
{
    // An unknown id does nothing.
    std::erase_if(listeners_, [id](const auto& l) { return l.first == id; });
}

void Editor_model::changed(const std::string& name)
{
    // Each name is queued once per round, in the order of its first change.
    if (std::find(pending_.begin(), pending_.end(), name) == pending_.end())
        pending_.push_back(name);
}

void Editor_model::end_batch()
{
    // Only the outermost batch notifies; inner batches just count down.
    if (--batch_depth_ > 0 || pending_.empty())
        return;
    // A listener may set controls again; that opens a batch of its own.
    const auto names = std::exchange(pending_, {});
    // Listeners are iterated over a copy, so subscribing or unsubscribing inside a callback cannot
    // invalidate the loop. A listener removed mid-round still receives the rest of that round's
    // names.
    const auto listeners = listeners_;
    // Each name goes to every listener before the next name is sent.
    for (const auto& name : names)
        for (const auto& [id, listener] : listeners)
            listener(name);
}

} // namespace kw
