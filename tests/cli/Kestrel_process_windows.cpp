// Runs the kestrel binary as a child process: CreateProcessW with two pipes, each
// drained by a reader thread of its own (Windows has no poll on pipes).
#include "Kestrel_process.hpp"

#include "platform/Wide_text.hpp"

#include <gtest/gtest.h>

#include <condition_variable>
#include <cwctype>
#include <map>
#include <mutex>
#include <stdexcept>
#include <thread>
#include <windows.h>

namespace kw::test {

namespace {

// One pipe's text as it arrives, and whether its writer is gone.
struct Stream {
    // Guards text and open; the reader thread appends under it and notify_all wakes read_line,
    // once per chunk and once more at the end.
    std::mutex mutex;
    std::condition_variable changed;
    std::string text;
    bool open = true;
};

void drain(HANDLE pipe, Stream& stream)
{
    char buf[4096];
    DWORD n = 0;
    // Loops until ReadFile fails or reads nothing, which happens once every write handle to the
    // pipe is closed.
    while (ReadFile(pipe, buf, sizeof buf, &n, nullptr) && n > 0) {
        std::lock_guard lock(stream.mutex);
        stream.text.append(buf, n);
        stream.changed.notify_all();
    }
    std::lock_guard lock(stream.mutex);
    stream.open = false;
    stream.changed.notify_all();
}

// The command line as the child's C library splits it back into arguments.
std::wstring quoted(const std::wstring& arg)
{
    // Arguments with no blank, tab or quote go as they are; an empty one still becomes "" so it
    // stays an argument.
    if (!arg.empty() && arg.find_first_of(L" \t\"") == std::wstring::npos)
        return arg;
    std::wstring out = L"\"";
    std::size_t backslashes = 0;
    for (wchar_t c : arg) {
        if (c == L'\\') {
            ++backslashes;
            continue;
        }
        // Backslashes are doubled only before a quote, plus one more to escape that quote; before
        // any other character they are copied unchanged.
        out.append(c == L'"' ? backslashes * 2 + 1 : backslashes, L'\\');
        backslashes = 0;
        out += c;
    }
    out.append(backslashes * 2, L'\\');
    return out + L"\"";
}

std::wstring upper(std::wstring name)
{
    for (auto& c : name)
        c = wchar_t(std::towupper(c));
    return name;
}

// This process's environment with the changes, as CreateProcessW takes it.
std::wstring environment_block(const Environment& changes)
{
    std::map<std::wstring, std::wstring> vars; // by upper-cased name: Windows ignores case
    if (wchar_t* all = GetEnvironmentStringsW()) {
        for (const wchar_t* p = all; *p; p += wcslen(p) + 1) {
            const std::wstring entry = p;
            // The search starts at index 1 because a name may itself begin with '='; an entry with
            // no later '=' is dropped.
            const auto eq = entry.find(L'=', 1);
            if (eq != std::wstring::npos)
                vars[upper(entry.substr(0, eq))] = entry;
        }
        FreeEnvironmentStringsW(all);
    }
    // Changes come after the inherited variables and replace any entry whose name matches in any
    // case; a later change replaces an earlier one.
    for (const auto& [name, value] : changes) {
        const std::wstring wide = wide_from_utf8(name);
        vars[upper(wide)] = wide + L"=" + wide_from_utf8(value);
    }
    std::wstring block;
    // Each entry ends with a NUL and the block with one more, in the map's order of upper-cased
    // names.
    for (const auto& [key, entry] : vars)
        block += entry + L'\0';
    return block + L'\0';
}

} // namespace

// Owns the child's process and thread handles, the two streams and the threads that fill them.
struct Kestrel_process::Running {
    PROCESS_INFORMATION process{};
    Stream out, err;
    std::thread out_reader, err_reader;

    ~Running()
    {
        // Ends a child still running with exit code 137 before joining the readers, whose ReadFile
        // would otherwise wait for it; finish zeroes process, so after it this is skipped.
        if (process.hProcess) {
            TerminateProcess(process.hProcess, 137);
            WaitForSingleObject(process.hProcess, INFINITE);
        }
        if (out_reader.joinable())
            out_reader.join();
        if (err_reader.joinable())
            err_reader.join();
        if (process.hProcess) {
            CloseHandle(process.hProcess);
            CloseHandle(process.hThread);
        }
    }
};

Kestrel_process::Kestrel_process(const std::vector<std::string>& args, const Environment& env)
    : running_(std::make_unique<Running>())
{
    // XDG_DATA_HOME goes first, so a test's own entry for it, applied later in the map, wins.
    Environment changes{{"XDG_DATA_HOME", kestrel_data_home()}};
    changes.insert(changes.end(), env.begin(), env.end());

    SECURITY_ATTRIBUTES inherit{sizeof inherit, nullptr, TRUE};
    HANDLE out_read, out_write, err_read, err_write;
    if (!CreatePipe(&out_read, &out_write, &inherit, 0) || !CreatePipe(&err_read, &err_write, &inherit, 0))
        throw std::runtime_error("CreatePipe failed");
    // Only the write ends stay inheritable, so the child gets nothing of these pipes but its two
    // output handles.
    SetHandleInformation(out_read, HANDLE_FLAG_INHERIT, 0);
    SetHandleInformation(err_read, HANDLE_FLAG_INHERIT, 0);

    std::wstring command = quoted(wide_from_utf8(KESTREL_BINARY));
    for (const auto& a : args)
        command += L" " + quoted(wide_from_utf8(a));
    std::wstring block = environment_block(changes);
    STARTUPINFOW start{};
    start.cb = sizeof start;
    start.dwFlags = STARTF_USESTDHANDLES;
    start.hStdInput = GetStdHandle(STD_INPUT_HANDLE);
    start.hStdOutput = out_write;
    start.hStdError = err_write;
    // CreateProcessW may write into the command buffer, hence data() of a local string;
    // CREATE_UNICODE_ENVIRONMENT because the block is wide text.
    const BOOL started = CreateProcessW(nullptr, command.data(), nullptr, nullptr, TRUE, CREATE_UNICODE_ENVIRONMENT,
                                        block.data(), nullptr, &start, &running_->process);
    // Closed whether or not the start worked: once only the child holds the write ends, its exit
    // ends the readers' loops.
    CloseHandle(out_write);
    CloseHandle(err_write);
    if (!started) {
        // Zeroed so Running's destructor does not act on a failed start; no thread owns the read
        // ends yet, so they are closed here.
        running_->process = {};
        CloseHandle(out_read);
        CloseHandle(err_read);
        throw std::runtime_error("CreateProcessW failed: " + std::to_string(GetLastError()));
    }
    // Each reader owns its read handle and closes it after draining; the threads reach running_,
    // which Running's destructor keeps alive until it joins them.
    running_->out_reader = std::thread([this, out_read] {
        drain(out_read, running_->out);
        CloseHandle(out_read);
    });
    running_->err_reader = std::thread([this, err_read] {
        drain(err_read, running_->err);
        CloseHandle(err_read);
    });
}

Kestrel_process::~Kestrel_process() = default;

bool Kestrel_process::read_line(std::string& line)
{
    Stream& out = running_->out;
    // Under the lock, newly arrived text moves into out_buffer_ and out_all_ and is cleared, so
    // finish adds only what read_line has not taken.
    std::unique_lock lock(out.mutex);
    for (;;) {
        out_buffer_ += out.text;
        out_all_ += out.text;
        out.text.clear();
        const auto end = out_buffer_.find('\n');
        if (end != std::string::npos) {
            line = out_buffer_.substr(0, end);
            out_buffer_.erase(0, end + 1);
            return true;
        }
        if (!out.open)
            return false;
        // Woken on each chunk and at end of stream; the buffer is checked again after every wake.
        out.changed.wait(lock);
    }
}

void Kestrel_process::signal(int)
{
    // Records a non-fatal failure; nothing is sent.
    ADD_FAILURE() << "Windows has no signals to send to another process";
}

Kestrel_run Kestrel_process::finish()
{
    Running& r = *running_;
    // The readers end only when the child's output handles close, so these joins usually wait for
    // the exit; after them the streams need no lock.
    r.out_reader.join();
    r.err_reader.join();
    WaitForSingleObject(r.process.hProcess, INFINITE);
    DWORD code = DWORD(-1);
    GetExitCodeProcess(r.process.hProcess, &code);
    CloseHandle(r.process.hProcess);
    CloseHandle(r.process.hThread);
    r.process = {};
    Kestrel_run run;
    // The raw exit code with no 128 + n mapping, or -1 when GetExitCodeProcess cannot read it.
    run.status = int(code);
    run.out = out_all_ + r.out.text;
    run.err = r.err.text;
    return run;
}

} // namespace kw::test
