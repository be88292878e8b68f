#pragma once
#include "app/Single_instance.hpp"
#include "config/Editor_file_state.hpp"
#include "config/Editor_model.hpp"
#include "config/Image_store.hpp"
#include "config/KRV58_flash_config.hpp"
#include "production/Process_control.hpp"
#include "production_ui/Production_window_services.hpp"
#include "widgets/Process_runner.hpp"

#include <QPointer>
#include <QStringList>
#include <QWidget>
#include <filesystem>
#include <functional>
#include <memory>

class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QScrollArea;
class QStackedWidget;
class QDialog;
class QTimer;

namespace kw {

class Clock;
class Context;
class Combo_box;
class Detector_session;
class Dialogs;
class Editor_view;
class Lamp;
class Page_button;
class Panel_access_provider;
class Production_window_client;
class History_recorder;
struct Visit;
struct Visit_road;
struct Temperature_reading;
struct Dirt_reading;

// What the main window works with, handed in by the program (or a test).
struct Main_window_services {
    Clock& clock;
    Context& context; // the program's, outliving the window
    Dialogs& dialogs;
    // A new dongle-road accessor (not yet opened) for a CMPL setting, -1 for automatic.
    Process_control::Accessor_factory make_dongle_accessor;
    // The command-line parameters after the program path.
    QStringList arguments;
    // Folder of the single-instance lock; empty for the user's runtime folder.
    QString lock_directory;
    // Where every write first keeps the detector's memory; empty for the user's data folder.
    std::filesystem::path images_folder = {};
    // Where every read and write attempt is recorded; null records nothing. Not owned.
    History_recorder* history = nullptr;
};

// The main window: status lamps, the read and write commands, the three editing
// pages over the editor model, configuration files, and the connection monitor.
class TForm_main final : public QWidget, public Production_window_services, private Process_runner_view {
    Q_OBJECT
public:
    static constexpr const char* start_caption = "KRV58 Vavurizodude v20";
    static constexpr int start_width = 832;
    static constexpr int start_height = 673;
    static constexpr int min_width = 530;
    static constexpr int min_height = 500;
    static constexpr int read_progress_max = 24;
    static constexpr int write_progress_max = 60;
    static constexpr int settle_ms = 100;       // the pauses around a command's exchanges
    static constexpr int timer_interval_ms = 100;
    static constexpr int wheel_moves = 5;       // a wheel step scrolls the page 5 x 4 pixels
    static constexpr int wheel_move_pixels = 4;

    explicit TForm_main(Main_window_services services, QWidget* parent = nullptr);
    ~TForm_main() override;

    Editor_model& editor() override { return model_; }
    const Editor_model& editor() const { return model_; }

    // --- the connection monitor and the production runner -----------------------------
    void start_runner(bool production_mode) override;
    void stop_runner() override;
    Process_runner* runner() const override { return runner_.get(); }
    Process_control* control() const override { return control_.get(); }

    // --- the later windows hook in here -----------------------------------------------
    // The panel connection window: shown by Button_wel; its provider lends the
    // panel-road accessor to the read and write commands while connected.
    void set_panel_window(QWidget* window, Panel_access_provider* provider);
    // The loop-module window, shown modally by SpeedButton_tov with the monitor stopped.
    void set_loop_module_window(QDialog* window);
    void set_production_window(Production_window_client* client) override;
    // The history window, shown by Button_history for the detector read last (its
    // production identifier, "" before any read).
    void set_history_window(std::function<void(const std::string& detector)> show);
    const std::string& last_detector() const { return last_detector_; }

    // --- commands (the click handlers) -------------------------------------------------
    void Button_read_krv58Click();
    void Button_write_krv58Click();
    void Button_openClick();
    void Button_saveClick();
    void Button_welClick();
    void SpeedButton_tovClick();
    void Button_productionClick();
    void Button_historyClick();
    void show_page(Editor_page page);
    Editor_page current_page() const;
    bool busy() const { return busy_; }
    // Where the reads and writes are recorded; the other windows record there too.
    History_recorder* history() const override { return services_.history; }

    // Caption and production-window file label from the editor's "modified" mark.
    void refresh_title() override;
    QString base_caption() const { return base_caption_; }
    Editor_file_info editor_file() const override;
    void show_progress_position(int position) override;

    // True once the single-instance check let this copy run (also when the lock could
    // not be made at all: only a running copy stops this one).
    bool instance_ok() const { return instance_ok_; }

signals:
    // A command finished (read or write, successful or not); for tests and scripts.
    void command_finished();

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // Process_runner_view, monitor mode.
    void update_1(const Process_control& control) override;
    void update_2(Process_control& control, const Process_runner& runner) override;
    void new_detector(Process_control& control, Process_runner& runner) override;

    // construction (Main_window_layout.cpp, Main_window_pages.cpp)
    void build();
    QWidget* build_top_panel();
    QWidget* build_left_panel();
    QWidget* build_address_page();
    QWidget* build_configuration_page();
    QWidget* build_advanced_page();
    QWidget* build_working_options();
    QWidget* make_control(const Control_info& info, QWidget* parent);
    QWidget* make_row(const std::vector<const Control_info*>& controls, QWidget* parent);
    QScrollArea* make_scroll_box(const QString& name, QWidget* content);
    void connect_handlers();

    void first_show();
    void apply_switches();
    void paint_lamps_grey();
    void set_command_buttons_enabled(bool enabled);
    void wheel_scroll(int steps);
    bool address_combo_has_focus() const;
    void on_editor_changed(const QString& name);

    // commands (Main_window_commands.cpp)
    void read_detector(Detector_session& session);
    void write_detector(Detector_session& session, Editor_page page);
    // The page merged into what was read, as the write would store it.
    KRV58_flash_config page_values(Detector_session& session, Editor_page page);
    bool write_values(Detector_session& session, Editor_page page, const KRV58_flash_config& values);
    // Shows what the write changes and asks; says so when nothing changes (false).
    bool confirm_changes(const KRV58_flash_config& detector, const KRV58_flash_config& to_write);
    Visit_road visit_road() const;
    void record(Visit& visit);
    Temperature_reading show_temperatures(Detector_session& session);
    Dirt_reading show_dirt(Detector_session& session);
    bool detector_answers(Detector_session& session, const char* label);
    void run_command(int maximum, bool let_events,
                     const std::function<void(Detector_session&, bool dongle_road)>& exchange);
    bool begin_command(int maximum, bool let_events);
    std::unique_ptr<MSP430_bootloader> new_dongle_accessor();
    void close_display();
    void end_command(bool dongle_road);
    void let_events_run();
    bool panel_road() const;

    // files (Main_window_files.cpp)
    void load_file(const QString& path);

    Main_window_services services_;
    Editor_model model_;
    Editor_view* view_ = nullptr;
    Editor_file_state file_state_;
    Single_instance instance_;
    Image_store images_;
    bool instance_ok_ = false;
    bool first_shown_ = false;
    bool busy_ = false;
    bool close_requested_ = false;
    bool file_modified_ = false; // as the last title refresh found it
    int wheel_accumulator_ = 0;
    QString base_caption_;
    QString last_directory_;

    std::unique_ptr<Process_control> control_;
    std::unique_ptr<Process_runner> runner_;

    QPointer<QWidget> panel_window_;
    Panel_access_provider* panel_provider_ = nullptr;
    QPointer<QDialog> loop_module_window_;
    Production_window_client* production_ = nullptr;
    std::function<void(const std::string&)> show_history_;
    std::string last_detector_;

    // Top panel
    Lamp* Shape_dongle = nullptr;
    Lamp* Shape_osd = nullptr;
    QLabel* Label_dev_state = nullptr;
    QLabel* Label_osd_info = nullptr;
    Combo_box* ComboBox_comm_adr = nullptr;
    QProgressBar* ProgressBar = nullptr;
    QLabel* Label_progress = nullptr;
    QLabel* Label_time_left = nullptr; // on the panel road: the time a command still takes
    QLabel* Label_T1 = nullptr;
    QLabel* Label_T2 = nullptr;
    QPushButton* Button_read_krv58 = nullptr;
    QPushButton* Button_write_krv58 = nullptr;
    // Left panel
    Page_button* SpeedButton_adr = nullptr;
    Page_button* SpeedButton_config = nullptr;
    Page_button* SpeedButton_adv = nullptr;
    QPushButton* Button_wel = nullptr;
    QPushButton* SpeedButton_tov = nullptr;
    QPushButton* Button_history = nullptr;
    QPushButton* Button_production = nullptr;
    // Pages
    QStackedWidget* PageControl = nullptr;
    QWidget* TabSheet_adr = nullptr;
    QWidget* TabSheet_config = nullptr;
    QWidget* TabSheet_adv = nullptr;
    QScrollArea* ScrollBox_adr = nullptr;
    QScrollArea* ScrollBox_config = nullptr;
    QScrollArea* ScrollBox_adv = nullptr;
    QLineEdit* Edit_file = nullptr;
    QPushButton* Button_open = nullptr;
    QPushButton* Button_save = nullptr;
    QProgressBar* ProgressBar_dirt = nullptr;
    QProgressBar* ProgressBar_dirt2 = nullptr;
    QTimer* Timer_read = nullptr;
    QTimer* Timer_write = nullptr;
};

} // namespace kw
