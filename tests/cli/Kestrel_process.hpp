#pragma once
#include <nlohmann/json.hpp>

#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace kw::test {

// What one run of the kestrel binary gave.
struct Kestrel_run {
    int status = -1; // exit status; 128 + n when ended by signal n
    std::string out;
    std::string err;

    nlohmann::ordered_json json() const; // standard output as one JSON document (fails the test otherwise)
    std::vector<std::string> err_lines() const;
    std::vector<std::string> out_lines() const;
};

// Environment variables set for one run, over the test's own.
using Environment = std::vector<std::pair<std::string, std::string>>;

// The data folder every run gets as XDG_DATA_HOME unless the test names another: the
// copies kept before writes go below it, never into the user's own.
const std::string& kestrel_data_home();
// Where the runs keep their copies of detector memory.
std::string kestrel_images_folder();

// Runs the binary with the arguments (always add --simulate and --virtual-time in tests).
Kestrel_run run_kestrel(const std::vector<std::string>& args, const Environment& env = {});

// A running kestrel, for the tests that interrupt it.
class Kestrel_process {
public:
    explicit Kestrel_process(const std::vector<std::string>& args, const Environment& env = {});
    ~Kestrel_process();
    Kestrel_process(const Kestrel_process&) = delete;
    Kestrel_process& operator=(const Kestrel_process&) = delete;

    // Blocks until a whole line has arrived on standard output; false at its end.
    bool read_line(std::string& line);
    // POSIX only: Windows has no signals to send to another process.
    void signal(int number);
    // Reads the rest of both streams and waits for the exit.
    Kestrel_run finish();

private:
    struct Running; // the system's process and its two pipes
    std::unique_ptr<Running> running_;
    std::string out_buffer_;
    std::string out_all_;
};

// A folder of its own for one test's files, removed afterwards.
class Temp_folder {
public:
    Temp_folder();
    ~Temp_folder();
    std::string path(const std::string& name) const { return folder_ + "/" + name; }
    std::string write(const std::string& name, const std::string& content) const;
    std::string read(const std::string& name) const;

private:
    std::string folder_;
};

} // namespace kw::test
