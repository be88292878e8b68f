#include "Kestrel_process.hpp"

#include <gtest/gtest.h>

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <poll.h>
#include <sstream>
#include <sys/wait.h>
#include <unistd.h>

namespace kw::test {

namespace {

std::vector<std::string> lines_of(const std::string& text)
{
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    return lines;
}

// Reads whatever is there (blocking once); false at end of stream.
bool read_some(int fd, std::string& into)
{
    char buf[4096];
    for (;;) {
        const ssize_t n = ::read(fd, buf, sizeof buf);
        if (n > 0) {
            into.append(buf, std::size_t(n));
            return true;
        }
        if (n < 0 && errno == EINTR)
            continue;
        return false;
    }
}

int exit_status_of(int wait_status)
{
    if (WIFEXITED(wait_status))
        return WEXITSTATUS(wait_status);
    if (WIFSIGNALED(wait_status))
        return 128 + WTERMSIG(wait_status);
    return -1;
}

} // namespace

nlohmann::ordered_json Kestrel_run::json() const
{
    nlohmann::ordered_json doc;
    try {
        doc = nlohmann::ordered_json::parse(out);
    } catch (const std::exception& e) {
        ADD_FAILURE() << "standard output is not one JSON document: " << e.what() << "\n" << out;
    }
    return doc;
}

std::vector<std::string> Kestrel_run::err_lines() const { return lines_of(err); }
std::vector<std::string> Kestrel_run::out_lines() const { return lines_of(out); }

const std::string& kestrel_data_home()
{
    static const Temp_folder folder;
    static const std::string path = folder.path("data");
    return path;
}

std::string kestrel_images_folder()
{
    return kestrel_data_home() + "/kestrelwizard/images";
}

Kestrel_process::Kestrel_process(const std::vector<std::string>& args, const Environment& env)
{
    const std::string& data_home = kestrel_data_home();
    int out_pipe[2], err_pipe[2];
    if (::pipe(out_pipe) != 0 || ::pipe(err_pipe) != 0)
        throw std::runtime_error("pipe failed");
    pid_ = ::fork();
    if (pid_ == 0) {
        ::dup2(out_pipe[1], 1);
        ::dup2(err_pipe[1], 2);
        ::close(out_pipe[0]);
        ::close(err_pipe[0]);
        ::close(out_pipe[1]);
        ::close(err_pipe[1]);
        ::setenv("XDG_DATA_HOME", data_home.c_str(), 1);
        for (const auto& [name, value] : env)
            ::setenv(name.c_str(), value.c_str(), 1);
        std::vector<char*> argv;
        argv.push_back(const_cast<char*>(KESTREL_BINARY));
        for (const auto& a : args)
            argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        ::execv(KESTREL_BINARY, argv.data());
        ::_exit(127);
    }
    ::close(out_pipe[1]);
    ::close(err_pipe[1]);
    out_fd_ = out_pipe[0];
    err_fd_ = err_pipe[0];
}

Kestrel_process::~Kestrel_process()
{
    if (pid_ > 0) {
        ::kill(pid_, SIGKILL);
        ::waitpid(pid_, nullptr, 0);
    }
    if (out_fd_ >= 0)
        ::close(out_fd_);
    if (err_fd_ >= 0)
        ::close(err_fd_);
}

bool Kestrel_process::read_line(std::string& line)
{
    for (;;) {
        const auto end = out_buffer_.find('\n');
        if (end != std::string::npos) {
            line = out_buffer_.substr(0, end);
            out_buffer_.erase(0, end + 1);
            return true;
        }
        std::string more;
        if (!read_some(out_fd_, more))
            return false;
        out_buffer_ += more;
        out_all_ += more;
    }
}

void Kestrel_process::signal(int number)
{
    ::kill(pid_, number);
}

Kestrel_run Kestrel_process::finish()
{
    Kestrel_run run;
    std::string out_rest, err_all;
    bool out_open = true, err_open = true;
    while (out_open || err_open) {
        pollfd fds[2] = {{out_fd_, POLLIN, 0}, {err_fd_, POLLIN, 0}};
        if (::poll(fds, 2, -1) < 0) {
            if (errno == EINTR)
                continue;
            break;
        }
        if (out_open && (fds[0].revents & (POLLIN | POLLHUP)))
            out_open = read_some(out_fd_, out_rest);
        if (err_open && (fds[1].revents & (POLLIN | POLLHUP)))
            err_open = read_some(err_fd_, err_all);
    }
    int status = 0;
    ::waitpid(pid_, &status, 0);
    pid_ = -1;
    run.status = exit_status_of(status);
    run.out = out_all_ + out_rest;
    run.err = err_all;
    return run;
}

Kestrel_run run_kestrel(const std::vector<std::string>& args, const Environment& env)
{
    Kestrel_process process(args, env);
    return process.finish();
}

Temp_folder::Temp_folder()
{
    std::string pattern = (std::filesystem::temp_directory_path() / "kestrel-test-XXXXXX").string();
    if (!::mkdtemp(pattern.data()))
        throw std::runtime_error("mkdtemp failed");
    folder_ = pattern;
}

Temp_folder::~Temp_folder()
{
    std::error_code ec;
    std::filesystem::remove_all(folder_, ec);
}

std::string Temp_folder::write(const std::string& name, const std::string& content) const
{
    const std::string p = path(name);
    std::ofstream(p, std::ios::binary) << content;
    return p;
}

std::string Temp_folder::read(const std::string& name) const
{
    std::ifstream in(path(name), std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

} // namespace kw::test
