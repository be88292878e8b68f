/*
 * Builds everything a command talks to from the global options: a virtual or real clock, then
 * either the real HID platform or a simulator running a scene on that clock. The image store is
 * set up in every case, and the history is opened only on first use.
 */
#include "cli/Device_context.hpp"

#include "cli/Arguments.hpp"
#include "hid/System_hid_platform.hpp"
#include "platform/Data_folder.hpp"
#include "sim/Scene.hpp"
#include "sim/Sim_platform.hpp"

namespace kw::cli {

namespace {

// An empty path gives the default scene; otherwise a failed load becomes a Usage_error.
Scene scene_of(const Global_options& options)
{
    if (options.scene_path.empty())
        return default_scene();
    Scene scene;
    std::string error;
    if (!load_scene_file(options.scene_path, scene, error))
        throw Usage_error(error.find(options.scene_path) != std::string::npos
                              ? "--simulate: " + error
                              : "--simulate=" + options.scene_path + ": " + error);
    return scene;
}

} // namespace

Device_context::Device_context(const Global_options& options, Context& context)
    : options_(options), context_(context), images_(std::make_unique<Image_store>(detector_images_folder()))
{
    // The clock is made first because the Sim_platform below is given a reference to it.
    if (options.virtual_time)
        clock_ = std::make_unique<Virtual_clock>();
    else
        clock_ = std::make_unique<Real_clock>();

    // With the real platform sim_ stays null, so simulated() reports false.
    if (!options.simulate) {
        platform_ = make_real_platform(context_.console());
        return;
    }
    const Scene scene = scene_of(options); // before anything is built: a bad scene changes nothing
    auto sim = std::make_unique<Sim_platform>(*clock_);
    // The raw pointer is taken before the ownership moves into platform_.
    sim_ = sim.get();
    devices_ = std::make_unique<Scene_devices>(build_scene(scene, *sim));
    platform_ = std::move(sim);
}

Device_context::~Device_context() = default;

std::filesystem::path Device_context::history_path() const
{
    return options_.history_path.empty() ? default_history_path() : std::filesystem::path(options_.history_path);
}

History& Device_context::history()
{
    if (!history_) {
        // The lambda looks up history_warning_ when a warning occurs, so a warning set after the
        // history is opened still applies.
        history_ = std::make_unique<History>(history_path(), station_name(), [this](const std::string& reason) {
            if (history_warning_)
                history_warning_(reason);
        });
    }
    return *history_;
}

std::unique_ptr<HID_platform> make_real_platform(Console& console)
{
    return make_system_hid_platform(console);
}

} // namespace kw::cli
