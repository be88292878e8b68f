/*
 * Builds test scenes: a fixed detector as JSON text with optional extra keys, a scene file holding
 * that detector in a present dongle, and argument lists that put the scene file and the virtual
 * clock before a test's own arguments.
 */
#include "Scenes.hpp"

namespace kw::test {

std::string detector_json(const std::string& extra)
{
    std::string d = R"({"identity": [62, 4660], "memory": "factory", "dust": 120, "temperatures": [400, 402])";
    if (!extra.empty())
        d += ", " + extra;
    return d + "}";
}

std::string dongle_scene(const Temp_folder& folder, const std::string& detector, const std::string& name)
{
    return folder.write(name, R"({"seed": 7, "dongle": {"present": true, "detector": )" + detector + "}}");
}

std::vector<std::string> sim_args(const std::string& scene_path, std::vector<std::string> rest)
{
    std::vector<std::string> args{"--simulate=" + scene_path, "--virtual-time"};
    args.insert(args.end(), rest.begin(), rest.end());
    return args;
}

} // namespace kw::test
