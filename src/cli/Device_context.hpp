#pragma once
#include "cli/Cli_options.hpp"
#include "config/Image_store.hpp"
#include "history/History.hpp"
#include "hid/HID_platform.hpp"
#include "platform/Clock.hpp"
#include "platform/Context.hpp"

#include <memory>

namespace kw {
class Sim_platform;
struct Scene_devices;
} // namespace kw

namespace kw::cli {

// The devices a command talks to: the real HID platform on the real clock, or the
// simulator's devices on the real or the virtual clock.
class Device_context {
public:
    // Throws Usage_error for a scene file that cannot be read or is not a valid scene.
    // The context (kestrel's, outliving this object) goes to every layer below.
    Device_context(const Global_options& options, Context& context);
    ~Device_context();
    Device_context(const Device_context&) = delete;
    Device_context& operator=(const Device_context&) = delete;

    HID_platform& platform() { return *platform_; }
    // Where every write first keeps the detector's memory: the user's data folder.
    Image_store& images() { return *images_; }
    // Where every read and write attempt is recorded: --history FILE or the user's data
    // folder, opened at the first use. A history that cannot be kept is told once
    // through the warning set here, and the work goes on.
    History& history();
    // The history file, without opening it.
    std::filesystem::path history_path() const;
    void set_history_warning(History::Warn warn) { history_warning_ = std::move(warn); }
    Clock& clock() { return *clock_; }
    Context& context() { return context_; }
    bool simulated() const { return sim_ != nullptr; }
    const Global_options& options() const { return options_; }

private:
    Global_options options_;
    Context& context_;
    std::unique_ptr<Clock> clock_;
    Sim_platform* sim_ = nullptr; // the platform below, when simulated
    std::unique_ptr<HID_platform> platform_;
    std::unique_ptr<Scene_devices> devices_;
    std::unique_ptr<Image_store> images_;
    History::Warn history_warning_;
    std::unique_ptr<History> history_;
};

// The HID platform for the real devices (hidapi on Linux, hid.dll on Windows, loaded at run time).
std::unique_ptr<HID_platform> make_real_platform(Console& console);

} // namespace kw::cli
