#pragma once
#include <QDialog>
#include <QStringList>
#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "hid/Loop_module_command.hpp"

class QAction;
class QCheckBox;
class QGroupBox;
class QLabel;
class QListWidget;
class QMenu;
class QPlainTextEdit;
class QProgressBar;
class QPushButton;
class QRadioButton;
class QStatusBar;

namespace kw {

class Clock;
class Context;
class HID_platform;
struct Tov_options;

// The loop-module window ("TOV"): the module's in-system and present address tables
// over a check list of the loop addresses 00..99, and the TOV39 option byte. Each
// command opens its own dongle connection, makes one request and logs the outcome.
class TForm_tov final : public QDialog {
    Q_OBJECT
public:
    static constexpr const char* caption = "TOV";
    static constexpr int client_width = 833;
    static constexpr int client_height = 651;
    static constexpr int min_client_width = 575;
    static constexpr int min_client_height = 275;
    static constexpr int list_width = 185;
    static constexpr int address_count = 100;

    using Flags = Loop_flags;

    TForm_tov(HID_platform& platform, Clock& clock, Context& context, QWidget* parent = nullptr);
    ~TForm_tov() override;

    // Selection menu (PopupMenu_adr) and the list.
    void SelAllClick();
    void Sel0049Click();
    void Sel5099Click();
    void DeSelAllClick();
    void SelSelClick();
    void DeSelSelClick();
    void CheckListBoxClick();
    // Commands.
    void Button_read_presentClick();
    void Button_read_in_sysClick();
    void Button_write_in_sysClick();
    void Button_read_optionsClick();
    void Button_write_optionsClick();

    Flags checked_flags() const;
    QStringList log_lines() const;
    QString status_text(int panel) const;
    Tov_options options_shown() const;

private:
    // Tov_config_layout.cpp
    void build();
    QWidget* build_list(QWidget* parent);
    QWidget* build_options(QWidget* parent);
    QWidget* build_commands(QWidget* parent);
    void build_menu();
    void connect_handlers();

    // A command with the window's log: the separator, then the command's own lines.
    Loop_outcome run_command(Loop_command command, const Flags& flags = {}, std::uint16_t options = 0);
    void log(const QString& line);
    void log(const char* utf8_line);
    void log_lines(const std::vector<std::string>& lines);
    void set_checked_range(int first, int last, bool checked);
    void set_checked_where_selected(bool checked);
    void show_options(const Tov_options& options);

    HID_platform& platform_;
    Clock& clock_;
    Context& context_;
    bool setting_checks_ = false; // checks set by the program, not by a click

    QListWidget* CheckListBox = nullptr;
    QMenu* PopupMenu_adr = nullptr;
    QStatusBar* StatusBar1 = nullptr;
    std::array<QLabel*, 4> status_panels_{};
    QPushButton* Button_read_in_sys = nullptr;
    QPushButton* Button_write_in_sys = nullptr;
    QPushButton* Button_read_present = nullptr;
    QPushButton* Button_read_dust = nullptr;
    QPushButton* Button_read_options = nullptr;
    QPushButton* Button_write_options = nullptr;
    QGroupBox* GroupBox_alarm = nullptr;
    QRadioButton* RadioButton_ALM_NC = nullptr;
    QRadioButton* RadioButton_ALM_NO = nullptr;
    QGroupBox* GroupBox1 = nullptr;
    QRadioButton* RadioButton_SAB_NC = nullptr;
    QRadioButton* RadioButton_SAB_NO = nullptr;
    QCheckBox* CheckBox_autoreset = nullptr;
    QCheckBox* CheckBox_double_alarm = nullptr;
    QCheckBox* CheckBox_alarm_delay = nullptr;
    QCheckBox* CheckBox_second_alarm_delay = nullptr;
    QCheckBox* CheckBox_additional_reset = nullptr;
    QCheckBox* CheckBox_lock_malfunction = nullptr;
    QLabel* Label1 = nullptr;
    QProgressBar* ProgressBar1 = nullptr;
    QPlainTextEdit* Memo_log = nullptr;
};

} // namespace kw
