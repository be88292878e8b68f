// Runs the hidapi tests only inside umockdev-wrapper; elsewhere the whole binary
// reports "skipped" (exit code 77) instead of failing.
#include <umockdev.h>

#include <gtest/gtest.h>

#include <cstdio>

int main(int argc, char** argv)
{
    ::testing::InitGoogleTest(&argc, argv);
    UMockdevTestbed* probe = umockdev_testbed_new();
    const bool mocked = umockdev_in_mock_environment();
    g_object_unref(probe);
    if (!mocked) {
        std::fprintf(stderr, "not running under umockdev-wrapper: hidapi tests skipped\n");
        return 77;
    }
    return RUN_ALL_TESTS();
}
