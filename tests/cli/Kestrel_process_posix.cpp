// Runs the kestrel binary as a child process: fork, execv, pipes and poll.
#include "Kestrel_process.hpp"

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <poll.h>
#include <stdexcept>
#include <sys/wait.h>
#include <unistd.h>

namespace kw::test {

// The child's pid and the read ends of its output and error pipes; -1 marks one not yet set, or a
// child already reaped.
struct Kestrel_process::Running {
    pid_t pid = -1;
    int out_fd = -1;
    int err_fd = -1;
};

namespace {

// Reads whatever is there (blocking once); false at end of stream.
bool read_some(int fd, std::string& into)
{
    char buf[4096];
    for (;;) {
        // One read of up to 4096 bytes, retried only when a signal interrupts it; end of stream
        // (0) and any other error both return false.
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
    // A child ended by signal n reports 128 + n, e.g. SIGKILL (9) gives 137; any other wait status
    // gives -1.
    if (WIFSIGNALED(wait_status))
        return 128 + WTERMSIG(wait_status);
    return -1;
}

} // namespace

Kestrel_process::Kestrel_process(const std::vector<std::string>& args, const Environment& env)
    : running_(std::make_unique<Running>())
{
    // Taken before fork, so the folder is made once in the parent and every child is given the
    // same path.
    const std::string& data_home = kestrel_data_home();
    int out_pipe[2], err_pipe[2];
    if (::pipe(out_pipe) != 0 || ::pipe(err_pipe) != 0)
        throw std::runtime_error("pipe failed");
    running_->pid = ::fork();
    if (running_->pid == 0) {
        ::dup2(out_pipe[1], 1);
        ::dup2(err_pipe[1], 2);
        ::close(out_pipe[0]);
        ::close(err_pipe[0]);
        ::close(out_pipe[1]);
        ::close(err_pipe[1]);
        ::setenv("XDG_DATA_HOME", data_home.c_str(), 1);
        // Set after XDG_DATA_HOME, so a test that names its own data folder overrides the default.
        for (const auto& [name, value] : env)
            ::setenv(name.c_str(), value.c_str(), 1);
        std::vector<char*> argv;
        argv.push_back(const_cast<char*>(KESTREL_BINARY));
        for (const auto& a : args)
            argv.push_back(const_cast<char*>(a.c_str()));
        // argv[0] is the binary's path; execv returns only on failure, and _exit(127) then ends
        // the child without running the test framework's code or any destructors.
        argv.push_back(nullptr);
        ::execv(KESTREL_BINARY, argv.data());
        ::_exit(127);
    }
    ::close(out_pipe[1]);
    ::close(err_pipe[1]);
    // The parent's copies of the write ends are closed just above, so once the child exits the
    // reads here see end of stream.
    running_->out_fd = out_pipe[0];
    running_->err_fd = err_pipe[0];
}

Kestrel_process::~Kestrel_process()
{
    // A child still running because finish was not called is killed and reaped, so no process
    // outlives the test.
    if (running_->pid > 0) {
        ::kill(running_->pid, SIGKILL);
        ::waitpid(running_->pid, nullptr, 0);
    }
    if (running_->out_fd >= 0)
        ::close(running_->out_fd);
    if (running_->err_fd >= 0)
        ::close(running_->err_fd);
}

bool Kestrel_process::read_line(std::string& line)
{
    for (;;) {
        const auto end = out_buffer_.find('\n');
        if (end != std::string::npos) {
            // The returned line excludes its newline; text after it stays buffered for the next
            // call.
            line = out_buffer_.substr(0, end);
            out_buffer_.erase(0, end + 1);
            return true;
        }
        std::string more;
        // At end of stream an unterminated last line is not returned, though out_all_ already
        // holds it for finish.
        if (!read_some(running_->out_fd, more))
            return false;
        out_buffer_ += more;
        out_all_ += more;
    }
}

void Kestrel_process::signal(int number)
{
    ::kill(running_->pid, number);
}

Kestrel_run Kestrel_process::finish()
{
    Kestrel_run run;
    std::string out_rest, err_all;
    bool out_open = true, err_open = true;
    // Both pipes are drained together until each reaches its end, so a child blocked writing one
    // pipe cannot stall the read of the other; a poll error other than EINTR stops the loop.
    while (out_open || err_open) {
        pollfd fds[2] = {{running_->out_fd, POLLIN, 0}, {running_->err_fd, POLLIN, 0}};
        if (::poll(fds, 2, -1) < 0) {
            if (errno == EINTR)
                continue;
            break;
        }
        if (out_open && (fds[0].revents & (POLLIN | POLLHUP)))
            out_open = read_some(running_->out_fd, out_rest);
        if (err_open && (fds[1].revents & (POLLIN | POLLHUP)))
            err_open = read_some(running_->err_fd, err_all);
    }
    int status = 0;
    ::waitpid(running_->pid, &status, 0);
    // Marks the child reaped so the destructor does not kill it again.
    running_->pid = -1;
    run.status = exit_status_of(status);
    // out_all_ holds what read_line already took, so the result carries the whole standard output.
    run.out = out_all_ + out_rest;
    run.err = err_all;
    return run;
}

} // namespace kw::test
