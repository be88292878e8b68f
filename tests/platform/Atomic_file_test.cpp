/*
 * Tests writing a file atomically by swapping the system calls for a `File_system_calls` subclass
 * that can make any one step fail with a chosen `errno`. Each test gets a fresh temporary folder,
 * removed again in `TearDown`. The helpers read a file back, write one plainly and list the
 * folder's names, so every test checks both the content and that nothing else was left. The last
 * test checks which data folder `user_data_folder` picks from the two environment values it is
 * given.
 */
#include "platform/Atomic_file.hpp"
#include "platform/Data_folder.hpp"
#include "system/Test_system.hpp"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <fstream>
#include <sstream>

namespace kw {
namespace {

namespace fs = std::filesystem;

// The system's calls, with one of them failing the way a full or broken disk makes it.
class Failing_calls final : public File_system_calls {
public:
    // `none` lets every call through; any other value makes only that call fail.
    enum class Step { none, open, write, fsync, close, rename, link };
    Step failing = Step::none;
    int error_number = ENOSPC;
    // With a budget of 0 the first write fails at once. With 700, a 4000-byte write first passes
    // 700 bytes and leaves the budget at 0, so the next write fails with `error_number`.
    std::size_t write_budget = 0; // bytes written before a failing write gives up

    int open_new(const char* path, unsigned mode) override
    {
        return failing == Step::open ? fail() : File_system_calls::open_new(path, mode);
    }
    long write(int fd, const void* data, std::size_t size) override
    {
        if (failing != Step::write)
            return File_system_calls::write(fd, data, size);
        if (write_budget == 0)
            return fail();
        const std::size_t n = std::min(size, write_budget); // a short write first, as a filling disk does
        write_budget -= n;
        return File_system_calls::write(fd, data, n);
    }
    int fsync(int fd) override { return failing == Step::fsync ? fail() : File_system_calls::fsync(fd); }
    int close(int fd) override
    {
        // The real close runs first, so the descriptor is released even when a failure is
        // reported; otherwise every close case would leak one.
        const int r = File_system_calls::close(fd);
        return failing == Step::close ? fail() : r;
    }
    int rename(const char* from, const char* to) override
    {
        return failing == Step::rename ? fail() : File_system_calls::rename(from, to);
    }
    int link(const char* from, const char* to) override
    {
        return failing == Step::link ? fail() : File_system_calls::link(from, to);
    }

private:
    // Setting `errno` before returning -1 mimics a real failing call, so the caller's `strerror`
    // text names `error_number`.
    int fail()
    {
        errno = error_number;
        return -1;
    }
};

class AtomicFile : public ::testing::Test {
protected:
    void SetUp() override
    {
        dir_ = test::make_temp_folder("kw-atomic-");
    }
    void TearDown() override
    {
        // The `error_code` overload keeps a failed cleanup from throwing out of `TearDown`.
        std::error_code ignored;
        fs::remove_all(dir_, ignored);
    }
    std::string read(const fs::path& p) const
    {
        std::ifstream in(p, std::ios::binary);
        std::ostringstream s;
        s << in.rdbuf();
        return s.str();
    }
    void write_plain(const fs::path& p, const std::string& content) const
    {
        std::ofstream(p, std::ios::binary) << content;
    }
    std::vector<std::string> names() const
    {
        std::vector<std::string> out;
        for (const auto& e : fs::directory_iterator(dir_))
            out.push_back(e.path().filename().string());
        // Sorted, so comparing with an expected vector does not depend on the folder's listing
        // order.
        std::sort(out.begin(), out.end());
        return out;
    }
    fs::path dir_;
};

// Whichever step fails, the old file stays byte for byte, no temporary is left, and
// the caller learns the system's reason.
TEST_F(AtomicFile, AFailedSaveLeavesTheOldFileWholeAndSaysWhy)
{
    using Step = Failing_calls::Step;
    struct Case {
        Step step;
        int error_number;
        std::size_t write_budget;
    } cases[] = {
        {Step::open, EACCES, 0},   {Step::write, ENOSPC, 0}, {Step::write, ENOSPC, 700},
        {Step::fsync, EIO, 0},     {Step::close, EIO, 0},    {Step::rename, EXDEV, 0},
    };
    const fs::path path = dir_ / "detektor.cfg";
    // 1530 bytes plus CRLF makes 1532; a partial new write of 4000 'n' bytes, or a text-mode
    // newline change, would show up in the byte comparison.
    std::string old(51 * 30, 'o');
    old += "\r\n";
    for (const Case& c : cases) {
        // The trace prints the step's number, from open = 1 to rename = 5, since the enum cannot
        // be streamed by name.
        SCOPED_TRACE(int(c.step));
        write_plain(path, old);
        Failing_calls calls;
        calls.failing = c.step;
        calls.error_number = c.error_number;
        calls.write_budget = c.write_budget;
        std::string error;
        EXPECT_FALSE(write_file_atomically(path, std::string(4000, 'n'), error, Existing_file::replace, calls));
        EXPECT_EQ(error, std::strerror(c.error_number));
        EXPECT_EQ(read(path), old);
        EXPECT_EQ(names(), std::vector<std::string>{"detektor.cfg"}) << "no temporary left behind";
    }
}

TEST_F(AtomicFile, ASaveReplacesTheWholeFileAndKeepsItsPermissions)
{
    const fs::path path = dir_ / "detektor.cfg";
    write_plain(path, std::string(10000, 'z'));
    // Setting the mode is expected to succeed exactly on POSIX systems; elsewhere the mode check
    // below is skipped.
    const bool modes = test::set_file_mode(path, 0640);
    ASSERT_EQ(modes, test::posix_system);
    std::string error;
    ASSERT_TRUE(write_file_atomically(path, "short\r\n", error)) << error;
    EXPECT_EQ(read(path), "short\r\n");
    if (modes) {
        EXPECT_EQ(test::file_mode(path), 0640u);
    }
    EXPECT_EQ(names(), std::vector<std::string>{"detektor.cfg"});

    // Empty content still creates a new, empty file.
    ASSERT_TRUE(write_file_atomically(dir_ / "new.cfg", "", error)) << error;
    EXPECT_EQ(read(dir_ / "new.cfg"), "");
}

// A kept copy is never overwritten, not even by a copy of the same name.
TEST_F(AtomicFile, KeepModeNeverOverwrites)
{
    const fs::path path = dir_ / "copy.json";
    std::string error;
    ASSERT_TRUE(write_file_atomically(path, "first", error, Existing_file::keep)) << error;
    EXPECT_FALSE(write_file_atomically(path, "second", error, Existing_file::keep));
    // The refusal reports `EEXIST`, and the first content stays.
    EXPECT_EQ(error, std::strerror(EEXIST));
    EXPECT_EQ(read(path), "first");

    Failing_calls calls;
    calls.failing = Failing_calls::Step::link;
    // Failing the link with `EEXIST` also has to leave neither `other.json` nor a temporary
    // behind.
    calls.error_number = EEXIST; // another writer got there between the check and the link
    EXPECT_FALSE(write_file_atomically(dir_ / "other.json", "x", error, Existing_file::keep, calls));
    EXPECT_EQ(names(), std::vector<std::string>{"copy.json"});
}

TEST_F(AtomicFile, PathsThatCannotHoldAFileFail)
{
    std::string error;
    // A folder fails with `EISDIR` and a missing parent with `ENOENT`; an empty path only has to
    // give some reason.
    EXPECT_FALSE(write_file_atomically(dir_, "x", error));
    EXPECT_EQ(error, std::strerror(EISDIR));
    EXPECT_FALSE(write_file_atomically(dir_ / "no" / "such" / "folder.cfg", "x", error));
    EXPECT_EQ(error, std::strerror(ENOENT));
    EXPECT_FALSE(write_file_atomically("", "x", error));
    EXPECT_FALSE(error.empty());
}

// The data home counts only when it is set, non-empty and absolute; otherwise the home folder plus
// `.local/share` is used, and a missing or relative home gives an empty path.
TEST(DataFolder, XdgDataHomeThenHomeOtherwiseNothing)
{
    struct Case {
        const char* xdg;
        const char* home;
        const char* folder;
    } cases[] = {
        {"/x/data", "/home/u", "/x/data/kestrelwizard"},
        {nullptr, "/home/u", "/home/u/.local/share/kestrelwizard"},
        {"", "/home/u", "/home/u/.local/share/kestrelwizard"},
        {"relative/data", "/home/u", "/home/u/.local/share/kestrelwizard"},
        {nullptr, nullptr, ""},
        {nullptr, "relative", ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(user_data_folder(c.xdg, c.home), fs::path(c.folder)) << (c.xdg ? c.xdg : "-");
}

} // namespace
} // namespace kw
