#pragma once
#include "panel/Panel_access_provider.hpp"
#include "history/History_recorder.hpp"
#include "memory/Panel_connection.hpp"

#include <QStringList>
#include <QWidget>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QTimer;
class QToolButton;

namespace kw {

class Clock;
class Context;
class Debug_pane;
class Dialogs;
class HID_platform;

// What the panel window works with: the devices, the clock every wait goes through,
// the dialogs, and the main window's side of the panel road.
struct Panel_window_services {
    HID_platform& platform;
    Clock& clock;
    Context& context;
    Dialogs& dialogs;
    // Selects the item of the main window's ComboBox_comm_adr for a loop address (0..99).
    std::function<void(int address)> select_comm_address;
    // Starts the main window's connection monitor again (monitor mode).
    std::function<void()> restart_monitor;
    // True while a main-window command runs; it may be using the accessor lent to it.
    std::function<bool()> host_busy;
    // Where the survey and the dirt reading record each detector; null keeps nothing.
    History_recorder* history = nullptr;
};

// The panel connection window ("WEL36"): opens the LNK36 module, logs in, scans the
// loop, locks the panel's own scanning, lets the operator choose the detector that
// the main window's commands reach, and on disconnect resets and repowers the line.
//
// A sequence never runs inside another: requests that arrive while one runs (through
// the events it lets through), or while a main-window command may be using the
// accessor, are ignored; the countdown tries again on its next tick and a close
// waits for the sequence to end. "Wybierz" is held off the same way: a detector
// address changed under a running write would send the rest of it to another detector.
class TForm_wel final : public QWidget, public Panel_access_provider {
    Q_OBJECT
public:
    static constexpr const char* caption = "WEL36";
    static constexpr int client_width = 842;
    static constexpr int client_height = 432;
    static constexpr int left_column_width = 273;
    static constexpr int top_panel_height = 153;
    static constexpr int expand_strip_width = 16;
    static constexpr int debug_shown_width = 640;

    static constexpr int countdown_seconds = 250;
    static constexpr int countdown_interval_ms = 1000;
    static constexpr int password_length = 4;

    explicit TForm_wel(Panel_window_services services, QWidget* parent = nullptr);
    ~TForm_wel() override;

    // Panel_access_provider: the main window's commands use the accessor while connected.
    bool panel_connected() const override;
    MSP430_bootloader* panel_accessor() override;
    // The address choice is held off while a command uses the accessor.
    void accessor_in_use(bool in_use) override;

    // Event handlers.
    void Button_connectClick();
    void Button_disconnectClick();
    void Button_editClick();
    void Panel_expandClick();
    void Timer_config_timeTimer();
    // The loop survey: connects when not connected, reads every detector found (short
    // reads, or whole configurations with the tick box), records each, and always ends
    // with the disconnect sequence. Stop ends it between detectors.
    void Button_surveyClick();
    void Button_survey_stopClick();
    // The chosen detector's dirt level by the survey's short read, into the log.
    void Button_read_dustClick();
    // The report of the last survey as a PDF file the operator names.
    void Button_survey_reportClick();
    bool survey_running() const { return survey_running_; }

    int selected_address() const { return selected_address_; }
    int seconds_left() const { return seconds_left_; }
    bool sequence_running() const { return sequence_running_; }
    bool debug_pane_shown() const;
    bool auto_size() const { return auto_size_; }
    // The password box's text: four positions, a blank where nothing was typed.
    QString password_text() const;
    QStringList log_lines() const;

protected:
    void showEvent(QShowEvent* event) override;   // FormShow
    void closeEvent(QCloseEvent* event) override; // FormCloseQuery, then FormClose

private:
    // Wel_connection_layout.cpp
    void build();
    QWidget* build_top_panel(QWidget* parent);
    void connect_handlers();
    void set_auto_size(bool on);

    // Wel_connection_sequences.cpp
    Panel_connection::Hooks connection_hooks();
    void connect_sequence();
    void show_addresses(const std::vector<int>& addresses);
    void disconnect_sequence();
    void wait_letting_events(std::uint32_t ms);

    // TForm_wel_survey.cpp
    QWidget* build_survey_panel(QWidget* parent);
    void survey();
    void record(Visit& visit);

    void log(const QString& line);
    void log(const char* utf8_line);
    void let_events_run();
    // A request must wait: a sequence runs, or the main window may be using the accessor.
    bool must_wait() const;
    void sequence_ended();

    Panel_window_services services_;
    int selected_address_ = 0;
    int seconds_left_ = 0;
    std::unique_ptr<Panel_connection> connection_; // after build(): it logs to the window

    bool sequence_running_ = false;
    bool close_pending_ = false; // a close arrived while a sequence ran
    bool closing_ = false;       // the close's own disconnect is running
    bool auto_size_ = false;
    No_history no_history_; // when the program keeps no history
    bool survey_running_ = false;
    bool survey_stop_ = false;
    std::int64_t last_survey_ = 0; // id of the last survey recorded, 0 for none

    QLabel* Label1 = nullptr;
    QLabel* Label2 = nullptr;
    QLabel* Label3 = nullptr;
    QLabel* Label4 = nullptr;
    QLabel* Label5 = nullptr;
    QLabel* Label6 = nullptr;
    QLabel* Label_sec = nullptr;
    QLineEdit* medt_check_password = nullptr;
    QPushButton* Button_connect = nullptr;
    QPushButton* Button_disconnect = nullptr;
    QComboBox* ComboBox_adr = nullptr;
    QPushButton* Button_edit = nullptr;
    QPlainTextEdit* Memo_log = nullptr;
    QToolButton* Panel_expand = nullptr;
    Debug_pane* RichEdit_debug = nullptr;
    QTimer* Timer_config_time = nullptr;
    QPushButton* Button_survey = nullptr;
    QCheckBox* CheckBox_survey_full = nullptr;
    QPushButton* Button_survey_stop = nullptr;
    QPushButton* Button_read_dust = nullptr;
    QPushButton* Button_survey_report = nullptr;
    QLabel* Label_survey = nullptr;
    QWidget* left_column_ = nullptr;
};

} // namespace kw
