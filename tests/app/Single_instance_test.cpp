// One copy at a time: a running holder blocks a second one; a lock left behind by a
// process that died does not, and a lock that cannot be made is reported as what it is.
#include "app/Single_instance.hpp"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <functional>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace kw {
namespace {

// Two objects on one folder stand for two copies. Asking again on the holder keeps this_copy. The
// refused copy has an empty problem(), because another copy running is an outcome rather than a
// failure.
TEST(Single_instance, a_second_copy_is_refused_while_the_first_holds_the_lock)
{
    QTemporaryDir dir;
    Single_instance first(dir.path());
    Single_instance second(dir.path());
    ASSERT_EQ(first.acquire(), Single_instance::Outcome::this_copy);
    EXPECT_EQ(first.acquire(), Single_instance::Outcome::this_copy); // asking again changes nothing
    EXPECT_EQ(second.acquire(), Single_instance::Outcome::another_copy);
    EXPECT_TRUE(second.problem().isEmpty());
    // The lock file name is fixed, so any copy given the same folder looks at the same file.
    EXPECT_TRUE(first.lock_path().endsWith(
        QStringLiteral("Yioccf_byxvdbsqx_sfrlaomdnbxrapr_ahxtwwhk_tbpglltkaortk.lock")));
}

TEST(Single_instance, the_lock_is_free_again_when_its_holder_is_gone)
{
    QTemporaryDir dir;
    {
        Single_instance first(dir.path());
        ASSERT_EQ(first.acquire(), Single_instance::Outcome::this_copy);
    }
    Single_instance next(dir.path());
    EXPECT_EQ(next.acquire(), Single_instance::Outcome::this_copy);
}

TEST(Single_instance, a_stale_lock_of_a_dead_process_does_not_block)
{
    QTemporaryDir dir;
    // A temporary object is used only for its lock_path(); it never acquires.
    const QString path = Single_instance(dir.path()).lock_path();
    // A child takes the lock and dies without releasing it.
    const pid_t child = fork();
    ASSERT_NE(child, -1);
    if (child == 0) {
        Single_instance holder(dir.path());
        _exit(holder.acquire() == Single_instance::Outcome::this_copy ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    ASSERT_EQ(WEXITSTATUS(status), 0);
    // The file is still there, so the next acquire meets a leftover file and must still succeed
    // because no process holds it.
    ASSERT_TRUE(QFile::exists(path));

    Single_instance next(dir.path());
    EXPECT_EQ(next.acquire(), Single_instance::Outcome::this_copy);
}

// What sits in the lock's place when no copy runs.
struct Blocked_case {
    const char* title;
    // Runs on the lock path before acquire() and puts in the lock's place whatever the case
    // describes.
    std::function<void(const QString& lock_path)> prepare;
    Single_instance::Outcome outcome;
    const char* problem; // empty when the lock is taken
    // Set for a case whose prepare step only root can carry out.
    bool needs_root = false;
};

TEST(Single_instance, only_a_running_holder_stops_a_start)
{
    // A folder or a FIFO in the lock's place fails with a problem naming what is there. A file
    // this user owns is taken over, whether it is empty or holds text that is not a lock. Another
    // user's file fails.
    const Blocked_case cases[] = {
        {"a folder", [](const QString& p) { QDir().mkpath(p); }, Single_instance::Outcome::lock_failed,
         "w jego miejscu jest folder"},
        {"a FIFO", [](const QString& p) { ::mkfifo(QFile::encodeName(p).constData(), 0600); },
         Single_instance::Outcome::lock_failed, "w jego miejscu jest plik specjalny"},
        {"our file that is no lock",
         [](const QString& p) {
             QFile f(p);
             ASSERT_TRUE(f.open(QIODevice::WriteOnly));
             f.write("not a lock\n");
         },
         Single_instance::Outcome::this_copy, ""},
        {"our empty file", [](const QString& p) { QFile f(p); ASSERT_TRUE(f.open(QIODevice::WriteOnly)); },
         Single_instance::Outcome::this_copy, ""},
        {"another user's file",
         [](const QString& p) {
             QFile f(p);
             ASSERT_TRUE(f.open(QIODevice::WriteOnly));
             f.write("1\nkestrelwizard\nhost\n");
             f.close();
             // Giving a file to another uid and gid needs root, which is why this case sets
             // needs_root.
             ASSERT_EQ(::chown(QFile::encodeName(p).constData(), 65534, 65534), 0);
         },
         Single_instance::Outcome::lock_failed, "plik należy do innego użytkownika", true},
    };
    for (const Blocked_case& c : cases) {
        if (c.needs_root && ::getuid() != 0)
            continue; // a file of another owner takes root to make
        QTemporaryDir dir;
        Single_instance instance(dir.path());
        c.prepare(instance.lock_path());
        EXPECT_EQ(instance.acquire(), c.outcome) << c.title;
        const QString expected = QString::fromUtf8(c.problem);
        // Problems are matched by their start, so text after the reason does not matter. An empty
        // expectation requires no problem at all.
        EXPECT_TRUE(expected.isEmpty() ? instance.problem().isEmpty() : instance.problem().startsWith(expected))
            << c.title << ": " << instance.problem().toStdString();
        // held() must match the outcome in every case that runs.
        EXPECT_EQ(instance.held(), c.outcome == Single_instance::Outcome::this_copy) << c.title;
    }
}

TEST(Single_instance, a_folder_without_write_permission_is_named)
{
    if (::getuid() == 0)
        GTEST_SKIP() << "root writes anywhere";
    QTemporaryDir dir;
    // The folder loses write permission, so the lock file cannot be created in it.
    QFile::setPermissions(dir.path(), QFile::ReadOwner | QFile::ExeOwner);
    Single_instance instance(dir.path());
    EXPECT_EQ(instance.acquire(), Single_instance::Outcome::lock_failed);
    // The problem ends with the folder's path, so the user can tell which folder to fix.
    EXPECT_EQ(instance.problem(), QStringLiteral("brak uprawnień do zapisu w folderze ") + dir.path());
    // Restoring write permission lets QTemporaryDir remove the folder when the test ends.
    QFile::setPermissions(dir.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
}

} // namespace
} // namespace kw
