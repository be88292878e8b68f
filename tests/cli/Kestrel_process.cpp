/*
 * Shared helpers for the command-line tests on every platform: a finished run's captured streams
 * as lines or as one JSON document, one data folder shared by all runs in this test process, a
 * one-call run that waits for the result, and a temporary folder with whole-file read and write.
 */
#include "Kestrel_process.hpp"

#include <gtest/gtest.h>

#include "platform/System_calls.hpp"
#include "system/Test_system.hpp"

#include <filesystem>
#include <fstream>
#include <sstream>

namespace kw::test {

namespace {

std::vector<std::string> lines_of(const std::string& text)
{
    std::vector<std::string> lines;
    std::istringstream in(text);
    // getline splits on '\n' only, so "a\nb\n" gives {"a", "b"} with no empty last line, and a CR
    // before a newline stays at the end of its line.
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    return lines;
}

} // namespace

nlohmann::ordered_json Kestrel_run::json() const
{
    nlohmann::ordered_json doc;
    try {
        doc = nlohmann::ordered_json::parse(out);
    } catch (const std::exception& e) {
        // A non-fatal failure: the test goes on with the null document returned below.
        ADD_FAILURE() << "standard output is not one JSON document: " << e.what() << "\n" << out;
    }
    return doc;
}

std::vector<std::string> Kestrel_run::err_lines() const { return lines_of(err); }
std::vector<std::string> Kestrel_run::out_lines() const { return lines_of(out); }

const std::string& kestrel_data_home()
{
    // Built on the first call and shared by every later run; its destructor removes the folder
    // when the process exits.
    static const Temp_folder folder;
    static const std::string path = folder.path("data");
    return path;
}

std::string kestrel_images_folder()
{
    return (std::filesystem::path(kestrel_data_home()) / "kestrelwizard" / "images").string();
}

Kestrel_run run_kestrel(const std::vector<std::string>& args, const Environment& env)
{
    Kestrel_process process(args, env);
    return process.finish();
}

Temp_folder::Temp_folder() : folder_(make_temp_folder("kestrel-test-").string()) {}

Temp_folder::~Temp_folder()
{
    std::error_code ec;
    // The error_code overload keeps a failed removal from throwing out of the destructor.
    std::filesystem::remove_all(folder_, ec);
}

std::string Temp_folder::write(const std::string& name, const std::string& content) const
{
    const std::string p = path(name);
    // The temporary stream is flushed and closed at the end of this statement, so the file is
    // whole before its path is returned.
    std::ofstream(sys::path_from_text(p), std::ios::binary) << content;
    return p;
}

std::string Temp_folder::read(const std::string& name) const
{
    std::ifstream in(sys::path_from_text(path(name)), std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

} // namespace kw::test
