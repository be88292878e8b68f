// The progress line is for a person at a terminal: shown on standard error when both
// streams are a terminal and no JSON is asked for, with the time left on the panel road.
#include <gtest/gtest.h>

#include <cerrno>
#include <poll.h>
#include <pty.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace kw::test {
namespace {

// Reads both streams (pipes, or terminals' other ends) until their writer is gone.
void drain(int out_fd, int err_fd, std::string& out, std::string& err)
{
    bool open[2] = {true, true};
    while (open[0] || open[1]) {
        pollfd fds[2] = {{open[0] ? out_fd : -1, POLLIN, 0}, {open[1] ? err_fd : -1, POLLIN, 0}};
        if (::poll(fds, 2, -1) < 0) {
            if (errno == EINTR)
                continue;
            return;
        }
        for (int i = 0; i < 2; ++i) {
            if (!open[i] || !(fds[i].revents & (POLLIN | POLLHUP | POLLERR)))
                continue;
            char buf[4096];
            const ssize_t n = ::read(fds[i].fd, buf, sizeof buf);
            if (n > 0)
                (i == 0 ? out : err).append(buf, std::size_t(n));
            else if (!(n < 0 && errno == EINTR))
                open[i] = false; // end, or EIO once the terminal's last user has gone
        }
    }
}

struct Streams {
    std::string out, err;
};

// Runs kestrel with standard output and standard error each on a terminal or a pipe.
Streams run_on(bool out_terminal, bool err_terminal, const std::vector<std::string>& args)
{
    int out_read = -1, out_write = -1, err_read = -1, err_write = -1;
    int fds[2];
    if (out_terminal)
        EXPECT_EQ(::openpty(&out_read, &out_write, nullptr, nullptr, nullptr), 0);
    else if (::pipe(fds) == 0)
        out_read = fds[0], out_write = fds[1];
    if (err_terminal)
        EXPECT_EQ(::openpty(&err_read, &err_write, nullptr, nullptr, nullptr), 0);
    else if (::pipe(fds) == 0)
        err_read = fds[0], err_write = fds[1];
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::dup2(out_write, 1);
        ::dup2(err_write, 2);
        std::vector<char*> argv{const_cast<char*>(KESTREL_BINARY)};
        for (const auto& a : args)
            argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        ::execv(KESTREL_BINARY, argv.data());
        ::_exit(127);
    }
    ::close(out_write);
    ::close(err_write);
    Streams s;
    drain(out_read, err_read, s.out, s.err);
    ::close(out_read);
    ::close(err_read);
    int status = 0;
    ::waitpid(pid, &status, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << s.err;
    return s;
}

struct Progress_case {
    const char* title;
    bool out_terminal, err_terminal;
    std::vector<std::string> args; // after --simulate --virtual-time
    const char* expected;          // in standard error, or null for no progress line at all
};

TEST(Cli_progress, a_line_only_for_a_person_at_a_terminal)
{
    const std::vector<std::string> panel_read = {"panel", "--password", "1234", "read", "--address", "5"};
    auto with_json = panel_read;
    with_json.push_back("--json");
    const Progress_case cases[] = {
        {"panel read at a terminal", true, true, panel_read, "Odczyt opcji  1/60  pozostało ok. 18 s"},
        {"dongle read at a terminal", true, true, {"read"}, "Odczyt opcji  1/60\r"},
        {"JSON at a terminal", true, true, with_json, nullptr},
        {"answer into a file or pipe", false, true, panel_read, nullptr},
        {"errors into a file", true, false, panel_read, nullptr},
    };
    for (const Progress_case& c : cases) {
        std::vector<std::string> args = {"--simulate", "--virtual-time"};
        args.insert(args.end(), c.args.begin(), c.args.end());
        const Streams s = run_on(c.out_terminal, c.err_terminal, args);
        if (c.expected) {
            EXPECT_NE(s.err.find(c.expected), std::string::npos) << c.title << ":\n" << s.err;
        } else {
            EXPECT_EQ(s.err.find("\r\033[K"), std::string::npos) << c.title << ":\n" << s.err;
            EXPECT_EQ(s.err.find("pozostało"), std::string::npos) << c.title;
        }
        EXPECT_EQ(s.out.find("pozostało"), std::string::npos) << c.title << ": the answer stays clean";
    }
}

} // namespace
} // namespace kw::test
