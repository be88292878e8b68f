#pragma once
#include <functional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "config/Editor_controls.hpp"

namespace kw {

// State of one control, as the window shows it.
struct Control_state {
    bool checked = false; // check boxes and radio buttons
    bool enabled = true;
    int item_index = -1;  // combo boxes, -1 for no selection
    long value = 0;       // spin edits, always inside the range
    bool operator==(const Control_state&) const = default;
};

// Where a control's value came from. A write may send only values that came from a
// detector or from the user; a start-up placeholder never reaches a detector.
enum class Value_origin {
    start_up, // the value the window starts with
    detector, // decoded from a configuration read
    file,     // set by a line of a loaded .cfg file
    user,     // edited by the user (the default for every setter)
};

// The main window's editor state without any toolkit, keyed by component name
// (see editor_controls()). Every setter runs the rules tied to that control at
// once, whoever calls it (a click, code, a .cfg line):
//  - the current interlocks: a ticked constant extra current (+10/+20 mA) unticks
//    and disables the alarm extra current of the same size and vice versa;
//    CheckBox_iso_active re-runs the +20 mA constant rule;
//  - ComboBox_PWM on any load other than "Ignoruj" ticks CheckBox_alarm_add_10m;
//  - CheckBox_auto_cmpl ticked disables CSpinEdit_CL;
//  - selecting a radio button clears the others of its group;
//  - a change of an address-page combo box copies both address-page addresses
//    into the advanced page.
// Listeners hear the name of every control whose state changed, once per name,
// after the whole chain of rules has run.
//
// Each value also keeps its origin: a setter marks its control (and what the
// control's rules set in turn) with the origin of the Origin_scope around it, or
// "user" outside any; selecting a radio button marks its whole group, since that
// settles the group. Copies between pages carry the origin of the value copied.
class Editor_model {
public:
    using Listener = std::function<void(const std::string& name)>;

    // Read-only text fields the decode fills ("0x%04x").
    static constexpr std::string_view edit_code = "Edit_code";   // program code, put by the connection monitor
    static constexpr std::string_view edit_code2 = "Edit_code2"; // WID
    static constexpr std::string_view edit_code3 = "Edit_code3"; // STATUS

    Editor_model(); // start-up state: defaults, configuration page disabled
    Editor_model(const Editor_model&) = delete;
    Editor_model& operator=(const Editor_model&) = delete;

    // --- reading ------------------------------------------------------------------
    bool has(std::string_view name) const { return index_of(name) >= 0; }
    const Control_info* info(std::string_view name) const; // null for unknown names
    // Unknown names answer the neutral value (false, -1, 0, "").
    bool checked(std::string_view name) const;
    bool enabled(std::string_view name) const;
    int item_index(std::string_view name) const;
    long value(std::string_view name) const;
    std::string item_text(std::string_view name) const; // text of the selected item, "" for none
    Control_state state(std::string_view name) const;
    const std::string& text(std::string_view name) const;
    // Start-up for unknown names.
    Value_origin origin(std::string_view name) const;

    // --- setting: false for an unknown name or a control of another kind ------------
    bool set_checked(std::string_view name, bool checked);    // check boxes and radio buttons
    bool set_item_index(std::string_view name, int index);    // outside the items: no selection
    bool set_value(std::string_view name, long value);        // brought to the nearest end of the range
    bool set_enabled(std::string_view name, bool enabled);
    bool set_text(std::string_view name, std::string text);   // the Edit_code fields only

    // --- page operations ----------------------------------------------------------
    void copy_advanced_to_configuration();
    void copy_configuration_to_advanced();
    // After a read: the address page shows the advanced page's two addresses.
    void show_addresses_on_address_page();
    void set_configuration_page_enabled(bool enabled);
    // On-connect address increment: the next item of ComboBox_address_1; past "99"
    // no item is selected (which later encodes as address 0).
    void advance_primary_address();

    // --- derived settings -----------------------------------------------------------
    // CMPL of the dongle road: CSpinEdit_CL, or -1 (automatic) while Auto CMPL is ticked.
    int cmpl_setting() const;
    // Detector address of the exchange: the item index of ComboBox_comm_adr, 255 for
    // "Adres uniwersalny" or no selection.
    int exchange_address() const;

    // --- change notification ----------------------------------------------------------
    int subscribe(Listener listener); // returns an id for unsubscribe
    void unsubscribe(int id);

    // Values set while it lives take this origin (decode: detector, .cfg lines: file).
    class Origin_scope {
    public:
        Origin_scope(Editor_model& model, Value_origin origin)
            : model_(model), previous_(std::exchange(model.current_origin_, origin))
        {
        }
        ~Origin_scope() { model_.current_origin_ = previous_; }
        Origin_scope(const Origin_scope&) = delete;
        Origin_scope& operator=(const Origin_scope&) = delete;
    private:
        Editor_model& model_;
        Value_origin previous_;
    };

    // Holds notifications back until the outermost batch ends (decode, file load).
    class Batch {
    public:
        explicit Batch(Editor_model& model) : model_(model) { ++model_.batch_depth_; }
        ~Batch() { model_.end_batch(); }
        Batch(const Batch&) = delete;
        Batch& operator=(const Batch&) = delete;
    private:
        Editor_model& model_;
    };

private:
    int index_of(std::string_view name) const;
    Control_state* find(std::string_view name, Control_kind kind);
    void store(int index, const Control_state& next);
    void changed(const std::string& name);
    void end_batch();

    void run_check_rule(std::string_view name);
    void run_combo_rule(std::string_view name);
    void exclude(std::string_view ticked, std::string_view other);
    void copy_checked(std::string_view from, std::string_view to);
    void copy_item(std::string_view from, std::string_view to);

    std::vector<Control_state> states_; // parallel to editor_controls()
    std::vector<Value_origin> origins_; // likewise
    Value_origin current_origin_ = Value_origin::user;
    std::vector<std::pair<std::string, std::string>> texts_;
    std::vector<std::pair<int, Listener>> listeners_;
    std::vector<std::string> pending_;
    int next_listener_id_ = 1;
    int batch_depth_ = 0;
};

} // namespace kw
