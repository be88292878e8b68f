#pragma once
#include "production_ui/Production_window_client.hpp"
#include "production_ui/Production_window_services.hpp"
#include "production/Process_control.hpp"
#include "production/Production_log.hpp"
#include "production/Detector_tracker.hpp"
#include "production/Shift_counters.hpp"
#include "production/Snapshot_config_encoder.hpp"

#include <QDialog>
#include <array>
#include <memory>
#include <vector>

class QCheckBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QProgressBar;
class QPushButton;
class QRadioButton;
class QScrollArea;
class QSettings;
class QSpinBox;
class QWidget;

namespace kw {

class Dialogs;
class Lamp;

// The production window "KRV58 Produkcja" (Form_u0): the operator picks the production
// steps, and the runner, started in production mode by the main window, runs them on
// every detector plugged into the dongle and shows a lamp for each step. Every finished
// detector can also be written to a production log file.
class TForm_u0 final : public QDialog, public Production_window_client, private Process_runner_view {
    Q_OBJECT
public:
    static constexpr const char* caption = "KRV58 Produkcja";
    static constexpr int client_width = 965;
    static constexpr int client_height = 1005;
    static constexpr int default_address = 1;
    static constexpr int default_ur = 600;
    static constexpr int default_code = 62;

    // Registers itself with the main window, whose runner it drives. The log path, the
    // station and the operator are kept in settings (not owned; null: the program's own).
    TForm_u0(Production_window_services& main, Dialogs& dialogs, QSettings* settings = nullptr,
             QWidget* parent = nullptr);
    ~TForm_u0() override;

    bool shown() const { return shown_; }

    // --- Production_window_client --------------------------------------------------
    Process_plan production_plan() override;
    Runner_lamps production_lamps() override;
    Process_runner_view& production_view() override;
    void paint_lamps_grey() override;
    void show_code(const QString& code, const QString& code2, std::int32_t code_number) override;
    void show_file_label(const QString& text) override;
    void open_production() override;

    // --- event handlers ------------------------------------------------------------
    void CheckBox_thread_activeClick();
    void CheckBox_ignore_CRCClick();
    void Button_log_fileClick();
    void Button_reportClick();

    // --- production log ------------------------------------------------------------
    // Detectors written to the log in this run so far.
    int logged_count() const { return logged_; }
    // Records that could not be written yet; they go out first when the line starts again.
    std::size_t unlogged_count() const { return unlogged_.size(); }
    // The shift so far: every detector finished since the window was made.
    const Shift_counters& counters() const { return counters_; }
    // The limits a finished detector is judged by, as the window sets them.
    Production_limits limits() const;

signals:
    // After each second update of a production run, while the runner waits.
    void updated();
    // A detector of the run is finished (logged when a log is open).
    void detector_finished(const kw::Detector_result& result);

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    // Process_runner_view, production mode (TForm_u0_updates.cpp).
    void update_1(const Process_control& control) override;
    void update_2(Process_control& control, const Process_runner& runner) override;
    void new_detector(Process_control& control, Process_runner& runner) override;
    bool passes(const Process_control& control) const;
    void stop_at_end_of_addresses();
    void lock_config_read();

    // construction (TForm_u0_layout.cpp)
    void build();
    QWidget* build_status(QWidget* parent);
    QWidget* build_address(QWidget* parent);
    QWidget* build_u0(QWidget* parent);
    QWidget* build_ur(QWidget* parent);
    QWidget* build_flash_and_t(QWidget* parent);
    QWidget* build_configuration(QWidget* parent);
    QWidget* build_codes(QWidget* parent);
    QWidget* build_segments(QWidget* parent);
    QWidget* build_log(QWidget* parent);
    QWidget* build_messages(QWidget* parent);
    void connect_handlers();
    void place_on_screen();

    // the runner (TForm_u0.cpp)
    void start_production();
    bool configuration_to_write_is_set();
    void stop_production();
    bool production_running() const;

    // updates (TForm_u0_updates.cpp)
    void show_progress(const Process_runner& runner, const Process_control& control);
    void show_value_texts(const Process_control& control);
    void show_u0_reading(Lamp* lamp, bool requested, bool done, const Process_control& control);

    // production log (TForm_u0_log.cpp)
    bool begin_run();
    void stamp_config_file();
    void end_run(const Process_control* control);
    void record(const Detector_result& result);
    void record_in_history(const Detector_result& result);
    bool open_log(const QString& path);
    bool write_unlogged();
    void take_log_path();
    void stop_line(const QString& text);
    void show_log_state(const QString& text, bool failure);
    void show_counters();
    void load_settings();
    void save_settings();

    Production_window_services& main_;
    Dialogs& dialogs_;
    bool shown_ = false;

    Snapshot_config_encoder encoder_;
    Detector_tracker tracker_;
    Production_log log_;
    bool run_open_ = false;
    int logged_ = 0;
    std::vector<Detector_result> unlogged_;
    Shift_counters counters_;
    Production_run_info run_info_;
    std::int64_t now_ms_ = 0;     // the runner's clock at its last update
    QString stop_reason_;         // put on the record of a detector left when the line stops
    std::unique_ptr<QSettings> own_settings_;
    QSettings* settings_ = nullptr;

public:
    // The controls, named as the window's components (objectName alike).
    QScrollArea* ScrollBox = nullptr;
    // status
    Lamp* Shape_dongle = nullptr;
    QLabel* Label_dev_state = nullptr;
    Lamp* Shape_osd = nullptr;
    QLabel* Label_osd_info = nullptr;
    Lamp* Shape_result = nullptr;
    QLabel* Label_result = nullptr;
    QCheckBox* CheckBox_thread_active = nullptr;
    QCheckBox* CheckBox_ignore_CRC = nullptr;
    QProgressBar* ProgressBar = nullptr;
    QLabel* Label_progress = nullptr;
    // address
    QSpinBox* CSpinEdit_adr = nullptr;
    QCheckBox* CheckBox_increment_adr = nullptr;
    QRadioButton* RadioButton_read_adr = nullptr;
    QRadioButton* RadioButton_write_adr = nullptr;
    QRadioButton* RadioButton_adr_ignore = nullptr;
    Lamp* Shape_adr_read = nullptr;
    Lamp* Shape_adr_write = nullptr;
    // U0
    QLineEdit* Edit_u0 = nullptr;
    QRadioButton* RadioButton_read_u0 = nullptr;
    QRadioButton* RadioButton_write_u0 = nullptr;
    QRadioButton* RadioButton_u0_ignore = nullptr;
    Lamp* Shape_u0_read = nullptr;
    Lamp* Shape_u0_write = nullptr;
    // UR
    QSpinBox* CSpinEdit_ur = nullptr;
    QLineEdit* Edit_urc_dec = nullptr;
    QRadioButton* RadioButton_read_ur = nullptr;
    QRadioButton* RadioButton_write_ur = nullptr;
    QRadioButton* RadioButton_ur_ignore = nullptr;
    Lamp* Shape_ur_read = nullptr;
    Lamp* Shape_ur_write = nullptr;
    // U0 flash, T
    QLineEdit* Edit_u0_flash = nullptr;
    QCheckBox* CheckBox_read_U0F = nullptr;
    Lamp* Shape_u0_flash_read = nullptr;
    QLineEdit* Edit_T1 = nullptr;
    QLineEdit* Edit_T2 = nullptr;
    QCheckBox* CheckBox_read_T = nullptr;
    Lamp* Shape_T_read = nullptr;
    // configuration
    QCheckBox* CheckBox_write_config = nullptr;
    Lamp* Shape_config_write = nullptr;
    QCheckBox* CheckBox_read_config = nullptr;
    Lamp* Shape_config_read = nullptr;
    QLabel* Label_file = nullptr;
    // limits and codes
    QSpinBox* CSpinEdit_u0_min = nullptr;
    QSpinBox* CSpinEdit_u0_max = nullptr;
    QSpinBox* CSpinEdit_t_min = nullptr;
    QSpinBox* CSpinEdit_t_max = nullptr;
    QLineEdit* Edit_code = nullptr;
    QLineEdit* Edit_code2 = nullptr;
    QLineEdit* Edit_code3 = nullptr;
    QCheckBox* CheckBox_code = nullptr;
    QSpinBox* CSpinEdit_code = nullptr;
    QLabel* Label_code = nullptr;
    QCheckBox* CheckBox_limits = nullptr;
    // value rows, in the order of the control's value texts (see value_edit_names)
    std::array<QLineEdit*, value_text_count> value_edits{};
    // production log
    QLineEdit* Edit_log_file = nullptr;
    QPushButton* Button_log_file = nullptr;
    QPushButton* Button_report = nullptr;
    QLabel* Label_log_state = nullptr;
    QLineEdit* Edit_station = nullptr;
    QLineEdit* Edit_operator = nullptr;
    QLabel* Label_counters = nullptr;
    // messages
    QWidget* Panel_msg = nullptr;
    QPlainTextEdit* Memo_msg = nullptr;

    // The thirteen lamps, greyed together.
    std::array<Lamp*, 13> lamps() const;
};

// The edit showing each of the control's value texts ("Edit_c1", ..., "Edit_urc_dec").
const char* value_edit_name(Value_text which);

} // namespace kw
