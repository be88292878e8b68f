// One copy at a time: a running holder blocks a second one; a lock left behind by a
// process that died does not.
#include "app/Single_instance.hpp"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

namespace kw {
namespace {

TEST(Single_instance, a_second_copy_is_refused_while_the_first_holds_the_lock)
{
    QTemporaryDir dir;
    Single_instance first(dir.path());
    Single_instance second(dir.path());
    ASSERT_TRUE(first.acquire());
    EXPECT_TRUE(first.acquire()); // asking again changes nothing
    EXPECT_FALSE(second.acquire());
    EXPECT_TRUE(first.lock_path().endsWith(
        QStringLiteral("Yioccf_byxvdbsqx_sfrlaomdnbxrapr_ahxtwwhk_tbpglltkaortk.lock")));
}

TEST(Single_instance, the_lock_is_free_again_when_its_holder_is_gone)
{
    QTemporaryDir dir;
    {
        Single_instance first(dir.path());
        ASSERT_TRUE(first.acquire());
    }
    Single_instance next(dir.path());
    EXPECT_TRUE(next.acquire());
}

TEST(Single_instance, a_stale_lock_of_a_dead_process_does_not_block)
{
    QTemporaryDir dir;
    const QString path = Single_instance(dir.path()).lock_path();
    // A child takes the lock and dies without releasing it.
    const pid_t child = fork();
    ASSERT_NE(child, -1);
    if (child == 0) {
        Single_instance holder(dir.path());
        _exit(holder.acquire() ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    ASSERT_EQ(WEXITSTATUS(status), 0);
    ASSERT_TRUE(QFile::exists(path));

    Single_instance next(dir.path());
    EXPECT_TRUE(next.acquire());
}

} // namespace
} // namespace kw
