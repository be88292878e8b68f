/*
 * Test fixture that builds a simulated panel scene on a virtual clock and a panel window over it,
 * with the main window's side replaced by fields that the window's callbacks write into or read.
 * make() rebuilds the platform, devices and window together, so a test that changes the scene or
 * the recorder calls it again. The helpers below find controls by object name, return only the log
 * lines written since the last new_log(), and keep only waits longer than 1 ms. The list functions
 * give the exact log of a connect, a scan, a lock and a disconnect, and tests join them into the
 * log they expect.
 */
#pragma once
#include "support/Recording_dialogs.hpp"
#include "support/Recording_history.hpp"
#include "panel/TForm_wel.hpp"
#include "platform/Clock.hpp"
#include "support/Recording_context.hpp"
#include "sim/Panel_model.hpp"
#include "sim/Scene.hpp"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <gtest/gtest.h>

#include <memory>
#include <ostream>
#include <vector>

// Readable texts in the failure reports.
inline void PrintTo(const QString& text, std::ostream* out)
{
    *out << '"' << text.toStdString() << '"';
}

namespace kw::test {

// The panel window over the simulated panel module on the virtual clock, with a
// stand-in for the main window's side.
class Panel_window : public ::testing::Test {
protected:
    void SetUp() override { make(default_scene()); }
    void TearDown() override { window.reset(); }

    void make(const Scene& scene)
    {
        // The old window goes first because it was built over the platform that the next line
        // replaces and destroys.
        window.reset();
        platform = std::make_unique<Sim_platform>(clock);
        devices = build_scene(scene, *platform);
        // This is nullptr when the scene's panel is not a Panel_model.
        model = std::dynamic_pointer_cast<Panel_model>(devices.panel);
        // The callbacks capture this, so host_busy is read at each call and a test may flip it at
        // any time. Chosen addresses and monitor restarts are recorded for the tests.
        Panel_window_services services{
            *platform,
            clock,
            context,
            dialogs,
            [this](int address) { selected_in_main.push_back(address); },
            [this] { ++monitor_restarts; },
            [this] { return host_busy; },
            recorder,
        };
        window = std::make_unique<TForm_wel>(std::move(services));
    }

    template <typename T>
    T* control(const char* name) const
    {
        T* found = window->findChild<T*>(QString::fromUtf8(name));
        EXPECT_TRUE(found) << name;
        return found;
    }
    QPushButton* connect_button() const { return control<QPushButton>("Button_connect"); }
    QPushButton* disconnect_button() const { return control<QPushButton>("Button_disconnect"); }
    QComboBox* addresses() const { return control<QComboBox>("ComboBox_adr"); }
    QTimer* countdown_timer() const { return control<QTimer>("Timer_config_time"); }
    QString seconds_label() const { return control<QLabel>("Label_sec")->text(); }

    void type_password(const QString& digits)
    {
        auto* edit = control<QLineEdit>("medt_check_password");
        edit->clear();
        edit->insert(digits);
    }

    // The log lines written since the last call.
    QStringList new_log()
    {
        const QStringList all = window->log_lines();
        // The result is empty when nothing was logged since the last call. Tests that call make()
        // again reset log_seen to 0, so that the new window's first lines are not skipped.
        const QStringList fresh = all.mid(log_seen);
        log_seen = int(all.size());
        return fresh;
    }

    void connect_with(const QString& password)
    {
        type_password(password);
        // Calls the handler directly, so it runs whatever the Connect button's enabled state.
        window->Button_connectClick();
    }

    // Waits longer than the 1 ms polls of the HID link.
    std::vector<std::uint32_t> long_waits() const
    {
        std::vector<std::uint32_t> out;
        // For example, waits of 1, 1000 and 1 ms give {1000}.
        for (auto w : clock.waits())
            if (w > 1)
                out.push_back(w);
        return out;
    }

    Virtual_clock clock;
    Recording_context context;
    std::unique_ptr<Sim_platform> platform;
    Scene_devices devices;
    std::shared_ptr<Panel_model> model;
    Recording_dialogs dialogs;
    Recording_history history;
    History_recorder* recorder = &history; // what the window records into
    // Stands for a main-window command in progress; while it is true, the window holds off
    // whatever would take its accessor.
    bool host_busy = false;
    int monitor_restarts = 0;
    // Holds the addresses the window passed on to the main window, in order.
    std::vector<int> selected_in_main;
    std::unique_ptr<TForm_wel> window;
    int log_seen = 0;
};

// These are the eight lines of finding and opening the module, ending with the product verdict,
// before the password is judged.
inline QStringList connect_log_until_password()
{
    return {
        "Wyszukowanie LNK36...",
        "OK! Połączono z urządzeniem interfejsu HID!",
        "Połączono z urządzeniem USB ORB",
        "Wykryto urządzenie seri TARN/TORV/LNK/TELK",
        "Rewizja: 0100",
        "Producent: Kestrel",
        "Kod produktu: LNK36",
        "OK podłączono urządzenie TORV/LNK",
    };
}

inline QStringList scan_log_until_result()
{
    return {
        "Hasło konfiguracyjne WEL36 OK",
        "Wyszukowanie podłączonych adresów...",
        "Uruchomienie skanowania WEL36 OK",
        "Oczekiwanie na odpowiedź adresów...",
    };
}

inline QStringList lock_log()
{
    return {"Blokowanie skanowania...", "Blokada skanowania OK"};
}

// Five lines, then one per second from 1 s z 10 to 10 s z 10, then four more: 19 in all, with the
// seconds at positions 5 to 14.
inline QStringList disconnect_log()
{
    QStringList lines{"Wyszukowanie LNK36...", "Połączenie LNK36 OK", "Resetowanie linii...", "Reset linii OK",
                      "Oczekiwanie na ponowne włączenie..."};
    for (int n = 1; n <= 10; ++n)
        lines << QStringLiteral("%1 s z 10").arg(n);
    lines << "Włączanie domyślnego napięcia..." << "Napięcie linii OK" << "Uruchomienie skanowania..."
          << "Start skanowania OK";
    return lines;
}

} // namespace kw::test
