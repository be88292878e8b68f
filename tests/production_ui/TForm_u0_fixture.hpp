#pragma once
// The production window and the main window over the simulated dongle, every wait on
// the virtual clock.
#include "widgets/Exception_guard.hpp"
#include "widgets/Dialogs.hpp"
#include "widgets/Lamp.hpp"
#include "app/TForm_main.hpp"
#include "support/Recording_context.hpp"
#include "support/Recording_dialogs.hpp"
#include "support/Recording_history.hpp"
#include "support/Scenes.hpp"
#include "memory/MSP430_bootloader_USB.hpp"
#include "platform/Clock.hpp"
#include "production/Process_control.hpp"
#include "widgets/Process_runner.hpp"
#include "production_ui/TForm_u0.hpp"
#include "sim/Scene.hpp"
#include "sim/Sim_platform.hpp"

#include <QCheckBox>
#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QSettings>
#include <QSpinBox>
#include <QStringList>
#include <QTemporaryDir>
#include <QTimer>
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <optional>
#include <ostream>

inline void PrintTo(const QColor& colour, std::ostream* os)
{
    *os << "rgb(" << colour.red() << ", " << colour.green() << ", " << colour.blue() << ")";
}

namespace kw::test {

inline Detector_setup detector_with(std::uint16_t identity_value)
{
    Detector_setup setup;
    setup.info_byte = 62;
    setup.info_value = identity_value;
    return setup;
}

// A production control and runner made as the main window makes them, but never
// started: pass() runs one control cycle and the runner's two updates on this thread,
// without the waits, so each pass can be checked on its own.
class Stepped_runner {
public:
    Stepped_runner(TForm_u0& form, Process_control::Accessor_factory factory, Clock& clock, Context& context,
                   bool ignore_crc = false)
        : control_(std::make_unique<Process_control>(true, std::move(factory), context))
    {
        control_->assign_plan(form.production_plan());
        control_->set(-1, ignore_crc);
        runner_ = std::make_unique<Process_runner>(*control_, clock, form.production_lamps(), &form.production_view());
        control_->procedures().set_progress_controls(&runner_->progress());
    }

    void cycle() { control_->cycle(); }
    void update_1() { QMetaObject::invokeMethod(runner_.get(), "run_update_1", Qt::DirectConnection); }
    void update_2() { QMetaObject::invokeMethod(runner_.get(), "run_update_2", Qt::DirectConnection); }
    void pass()
    {
        cycle();
        update_1();
        update_2();
    }
    void passes(int n)
    {
        for (int i = 0; i < n; ++i)
            pass();
    }
    Process_control& control() { return *control_; }

private:
    std::unique_ptr<Process_control> control_;
    std::unique_ptr<Process_runner> runner_;
};

class Production_window_fixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        Exception_guard::set_reporter([](const QString& message, const QString& where) {
            ADD_FAILURE() << "unexpected exception in " << where.toStdString() << ": " << message.toStdString();
        });
    }
    void TearDown() override
    {
        if (main)
            main->stop_runner();
        form.reset();
        main.reset();
        Exception_guard::set_reporter({});
    }

    void build_scene_with(const Scene_dongle& dongle, const QStringList& arguments = {})
    {
        devices = build_scene(default_scene_with([&](Scene& scene) { scene.dongle = dongle; }), platform);
        make_windows(arguments);
    }
    void build_one(const Detector_setup& setup = detector_with(0x1234))
    {
        Scene_dongle dongle;
        dongle.detector = setup;
        build_scene_with(dongle);
    }
    void build_line(std::vector<Detector_setup> line)
    {
        Scene_dongle dongle;
        dongle.has_line = true;
        dongle.line = std::move(line);
        build_scene_with(dongle);
    }

    Process_control::Accessor_factory accessor_factory()
    {
        return [this](std::int32_t cmpl) -> std::unique_ptr<MSP430_bootloader> {
            return std::make_unique<MSP430_bootloader_USB>(platform, clock, context, cmpl);
        };
    }

    void make_windows(const QStringList& arguments)
    {
        main = std::make_unique<TForm_main>(
            Main_window_services{clock, context, dialogs, accessor_factory(), arguments, lock_directory.path(), {},
                                 recorder});
        form = std::make_unique<TForm_u0>(*main, dialogs, &settings);
    }

    std::unique_ptr<Stepped_runner> stepped(bool ignore_crc = false)
    {
        return std::make_unique<Stepped_runner>(*form, accessor_factory(), clock, context, ignore_crc);
    }

    // Lets the event loop run (the runner's updates come through it) until done() or
    // a generous real-time limit that only a hang reaches.
    static bool wait_until(const std::function<bool()>& done, int limit_ms = 60000)
    {
        QDeadlineTimer deadline(limit_ms);
        QTimer heartbeat; // wakes the loop should no event come
        heartbeat.start(20);
        while (!done()) {
            if (deadline.hasExpired())
                return false;
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
        }
        return true;
    }

    // Runs body while the production window is shown modally, then closes it.
    void while_open(std::function<void()> body)
    {
        QTimer::singleShot(0, form.get(), [this, body = std::move(body)] {
            body();
            form->close();
        });
    }

    QColor colour(const char* lamp) const
    {
        const Lamp* found = form->findChild<Lamp*>(QString::fromLatin1(lamp));
        EXPECT_NE(found, nullptr) << lamp;
        return found ? found->brush_colour() : QColor();
    }
    QString text(const char* edit) const
    {
        const QLineEdit* found = form->findChild<QLineEdit*>(QString::fromLatin1(edit));
        EXPECT_NE(found, nullptr) << edit;
        return found ? found->text() : QString();
    }

    Virtual_clock clock;
    Recording_context context;
    Sim_platform platform{clock};
    Scene_devices devices;
    Recording_dialogs dialogs;
    Recording_history history;
    History_recorder* recorder = &history; // set before the windows are made
    QTemporaryDir lock_directory;
    QTemporaryDir settings_directory;
    // The window's remembered log path, station and operator, apart from the user's.
    QSettings settings{settings_directory.filePath(QStringLiteral("production.ini")), QSettings::IniFormat};
    std::unique_ptr<TForm_main> main;
    std::unique_ptr<TForm_u0> form;
};

} // namespace kw::test
