#pragma once
// The real main window against the simulator on the virtual clock, with dialogs
// that record their texts and answer for the user.
#include "support/Qt_messages.hpp"
#include "support/Recording_dialogs.hpp"
#include "support/Recording_history.hpp"
#include "support/Scenes.hpp"
#include "widgets/Exception_guard.hpp"
#include "widgets/Dialogs.hpp"
#include "app/Exception_report.hpp"
#include "widgets/Lamp.hpp"
#include "app/TForm_main.hpp"
#include "support/Recording_context.hpp"
#include "memory/MSP430_bootloader_USB.hpp"
#include "platform/Clock.hpp"
#include "production/Process_control.hpp"
#include "sim/Scene.hpp"
#include "sim/Sim_crc.hpp"
#include "sim/Sim_platform.hpp"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>
#include <deque>
#include <gtest/gtest.h>
#include <mutex>

namespace kw::test {

// What the user-interface thread's accessors were built with and sent to.
struct Accessor_use {
    std::int32_t cmpl;
    std::int32_t address; // at open()
};

// A dongle-road accessor that notes its CMPL setting and detector address.
class Noting_accessor final : public MSP430_bootloader {
public:
    Noting_accessor(std::unique_ptr<MSP430_bootloader> inner, std::int32_t cmpl, std::vector<Accessor_use>* uses)
        : inner_(std::move(inner)), cmpl_(cmpl), uses_(uses)
    {
    }
    bool open(const std::string& name) override
    {
        sync();
        // Only the commands' accessors: the monitor's open on the runner thread.
        if (uses_ && QThread::currentThread() == qApp->thread())
            uses_->push_back({cmpl_, detector_address()});
        ready_ = inner_->open(name);
        return ready_;
    }
    bool is_open() override { return inner_->is_open(); }
    int read_2_words(std::int32_t a, std::uint16_t& w1, std::uint16_t& w2) override
    {
        sync();
        return inner_->read_2_words(a, w1, w2);
    }
    int write_2_words(std::int32_t a, std::uint16_t w1, std::uint16_t w2) override
    {
        sync();
        return inner_->write_2_words(a, w1, w2);
    }
    int erase_sector(std::uint32_t a) override
    {
        sync();
        return inner_->erase_sector(a);
    }
    int irq_write() override { return inner_->irq_write(); }
    int get_info(std::int32_t& i, std::int32_t& v) override
    {
        sync();
        return inner_->get_info(i, v);
    }
    int get_info2(std::int32_t& a, std::int32_t& b) override { return inner_->get_info2(a, b); }
    int read_value(std::int32_t n, std::uint16_t& w1, std::uint16_t& w2) override
    {
        sync();
        return inner_->read_value(n, w1, w2);
    }

private:
    void sync() { inner_->set_detector_address(detector_address()); }
    std::unique_ptr<MSP430_bootloader> inner_;
    std::int32_t cmpl_;
    std::vector<Accessor_use>* uses_;
};

// SEG_C words 0x1040.. with a correct CRC, as the scene's words over the factory image.
inline std::vector<std::uint16_t> seg_c_words(std::uint16_t F3, std::uint16_t A1, std::uint16_t A2, std::uint16_t F4,
                                              std::uint16_t ANS, std::uint16_t ALM, std::uint16_t SP,
                                              std::uint16_t HC, std::uint16_t F5, std::uint16_t ST)
{
    std::vector<std::uint16_t> w{F3, A1, A2, F4, ANS, ALM, SP, HC, F5, ST, 0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF};
    std::vector<std::uint8_t> bytes;
    for (std::uint16_t x : w) {
        bytes.push_back(std::uint8_t(x & 0xFF));
        bytes.push_back(std::uint8_t(x >> 8));
    }
    w.push_back(sim_crc::crc16_ccitt_false(bytes.data(), bytes.size()));
    return w;
}

class Main_window_test : public ::testing::Test {
protected:
    void SetUp() override
    {
        qt_warnings().clear();
        // As the program does: unexpected errors are written down and shown.
        report = std::make_unique<Exception_report>(QString(), [this](const QString& text) { dialogs.message(text); });
        Exception_guard::set_reporter(
            [this](const QString& message, const QString& where) { report->report(message, where); });
    }
    void TearDown() override
    {
        window.reset();
        Exception_guard::set_reporter({});
        EXPECT_TRUE(qt_warnings().isEmpty()) << qt_warnings().join('\n').toStdString();
    }

    static Scene healthy_scene(Detector_setup detector = {}) { return default_scene_with_detector(detector); }

    // Builds the window over the scene; shown unless told otherwise (showing starts the monitor).
    void open(const Scene& scene = healthy_scene(), QStringList arguments = {}, bool show = true)
    {
        window.reset();
        platform = std::make_unique<Sim_platform>(clock); // a fresh set of devices
        devices = build_scene(scene, *platform);
        Main_window_services services{
            clock, context, dialogs,
            [this](std::int32_t cmpl) -> std::unique_ptr<MSP430_bootloader> {
                auto inner = std::make_unique<MSP430_bootloader_USB>(*platform, clock, context, cmpl);
                return std::make_unique<Noting_accessor>(std::move(inner), cmpl, &ui_uses);
            },
            arguments, lock_dir.path(), images_dir.path().toStdString(), &history};
        window = std::make_unique<TForm_main>(std::move(services));
        if (show)
            window->show();
    }

    template <typename T>
    T* find(const char* name) const
    {
        T* w = window->findChild<T*>(QString::fromLatin1(name));
        EXPECT_NE(w, nullptr) << name;
        return w;
    }
    QCheckBox* check(const char* name) const { return find<QCheckBox>(name); }
    QRadioButton* radio(const char* name) const { return find<QRadioButton>(name); }
    QComboBox* combo(const char* name) const { return find<QComboBox>(name); }
    QSpinBox* spin(const char* name) const { return find<QSpinBox>(name); }
    Lamp* lamp(const char* name) const { return find<Lamp>(name); }
    QString label(const char* name) const { return find<QLabel>(name)->text(); }

    // Serves the window's events (the monitor's updates among them) until the
    // condition holds; false after 30 s.
    template <typename F>
    bool serve_until(F condition)
    {
        return QTest::qWaitFor(condition, 30000);
    }
    // Opens the window and lets the monitor make its first pass on the address page,
    // where greeting a new detector does nothing: a test that turns to another page
    // next is then not raced by the read or write that greeting would start there.
    void open_settled(const Scene& scene = healthy_scene())
    {
        open(scene);
        ASSERT_TRUE(serve_passes(1));
    }

    // Lets the monitor run a few passes.
    bool serve_passes(int passes)
    {
        const std::int64_t until = clock.now_us() + std::int64_t(passes) * 520'000;
        return serve_until([&] { return clock.now_us() >= until; });
    }

    void read() { window->Button_read_krv58Click(); }
    void write() { window->Button_write_krv58Click(); }
    std::uint16_t word(std::uint16_t address) const { return devices.detector->word(address); }

    Virtual_clock clock;
    Recording_context context;
    std::unique_ptr<Sim_platform> platform;
    Scene_devices devices;
    Recording_dialogs dialogs;
    QTemporaryDir lock_dir;
    QTemporaryDir images_dir; // the copies kept before writes
    Recording_history history; // every read and write attempt
    std::vector<Accessor_use> ui_uses;
    std::unique_ptr<Exception_report> report;
    std::unique_ptr<TForm_main> window;
};

} // namespace kw::test
