/*
 * Tests the real hidapi loaders and platform on a POSIX machine. A library name that fails to load
 * forces each loader onto its error path. The tests check the console lines written on load and
 * unload, the failure values that forwarding calls return when the library or its functions are
 * absent, and that a platform without hidapi neither finds nor opens a device. They also cover the
 * hardware identifier formatter and the wide-to-UTF-8 conversion.
 */
#include "hid/Dynamic_DLL_load.hpp"
#include "hid/Dynamic_HID_DLL_load.hpp"
#include "hid/HID_communication.hpp"
#include "hid/Hardware_id.hpp"
#include "hid/Hidapi_platform.hpp"
#include "support/Recording_context.hpp"

#include <gtest/gtest.h>

namespace kw {
namespace {

// A library name that fails to load, so the loaders and the platform built with it take their
// error paths.
constexpr const char* missing_library = "libkestrel-no-such-hidapi.so.0";

TEST(Loader, ConsoleLinesNameTheLibrary)
{
    test::Recording_context context;
    {
        // The load lines follow each other with no newline between them. On leaving the scope, the
        // loaders unload in reverse order of construction, each unload line starting with a
        // newline.
        Dynamic_DLL_load setup(context.console(), missing_library);
        Dynamic_HID_DLL_load strings(context.console(), missing_library);
        EXPECT_TRUE(setup.load_failed());
        EXPECT_TRUE(strings.load_failed());
    }
    EXPECT_EQ(context.console_text(),
              std::string("Dynamic DLL load, ") + missing_library + "...Error" + "Dynamic HID DLL load, " +
                  missing_library + "...Error" + "\nDynamic HID DLL unload\nDynamic DLL unload");
}

TEST(Loader, LoadsTheInstalledHidapi)
{
    test::Recording_context context;
    {
        // The default library is libhidapi-hidraw.so.0, so this test passes only where it is
        // installed.
        Dynamic_DLL_load setup(context.console());
        EXPECT_FALSE(setup.load_failed());
    }
    EXPECT_EQ(context.console_text(),
              "Dynamic DLL load, libhidapi-hidraw.so.0...OK\nDynamic DLL unload");
}

// A library that loads but lacks every hidapi function, and one that does not load:
// each forwarding call makes no call and fails.
TEST(Loader, MissingFunctionsFailWithoutACall)
{
    // libm.so.6 loads but exports none of the hidapi functions. The missing library does not load
    // at all.
    for (const char* lib : {"libm.so.6", missing_library}) {
        SCOPED_TRACE(lib);
        test::Recording_context context;
        {
        Dynamic_DLL_load setup(context.console(), lib);
        Dynamic_HID_DLL_load strings(context.console(), lib);
        unsigned char buf[65] = {};
        wchar_t text[8] = {};
        EXPECT_EQ(setup.hid_enumerate(0, 0), nullptr);
        EXPECT_EQ(setup.hid_open_path("/dev/hidraw0"), nullptr);
        // Calls that return a pointer give nullptr, and calls that return a count give -1.
        EXPECT_EQ(setup.hid_write(nullptr, buf, 65), -1);
        EXPECT_EQ(setup.hid_read_timeout(nullptr, buf, 65, 0), -1);
        EXPECT_EQ(setup.hid_error(nullptr), nullptr);
        setup.hid_close(nullptr);
        setup.hid_free_enumeration(nullptr);
        EXPECT_EQ(strings.hid_get_manufacturer_string(nullptr, text, 8), -1);
        EXPECT_EQ(strings.hid_get_product_string(nullptr, text, 8), -1);
        }
    }
}

TEST(Loader, MachineWithoutHidapiFindsNoDongle)
{
    test::Recording_context context;
    Hidapi_platform platform(context.console(), missing_library);
    Virtual_clock clock;
    {
        auto session = platform.open_session();
        EXPECT_FALSE(session->loaded());
        EXPECT_TRUE(session->enumerate().empty());
        std::string error;
        EXPECT_EQ(session->open("/dev/hidraw0", error), nullptr);
        // The open error names the library that failed to load.
        EXPECT_NE(error.find(missing_library), std::string::npos);

        HID_communication comm(platform, clock, context);
        // Connecting fails, and the link's device then fails both send and receive.
        EXPECT_FALSE(comm.connect("B"));
        std::uint8_t payload[64] = {};
        EXPECT_FALSE(comm.device()->send(payload, true));
        EXPECT_FALSE(comm.device()->receive(payload, true));
    }
    const std::string& out = context.console_text();
    EXPECT_NE(out.find(std::string("Dynamic DLL load, ") + missing_library + "...Error"), std::string::npos);
    // The failed connect writes its recreation line to the console.
    EXPECT_NE(out.find("Error! Recreating device B..."), std::string::npos);
    EXPECT_TRUE(context.contains("HID device table load..."));
}

TEST(Hardware_id, WindowsFormUpperCaseFourDigits)
{
    // Each field is upper-case hex padded to four digits: 0x100 becomes "0100" and 0x1 becomes
    // "0001".
    EXPECT_EQ(make_hardware_id(0xabcd, 0xbbbb, 0x100), "HID\\VID_ABCD&PID_BBBB&REV_0100");
    EXPECT_EQ(make_hardware_id(0x1, 0x3, 0xffff), "HID\\VID_0001&PID_0003&REV_FFFF");
}

TEST(Wide_text, ConvertsToUtf8)
{
    EXPECT_EQ(wide_to_utf8(L"Za\u017c\u00f3\u0142\u0107 \U0001F525"), "Zażółć 🔥");
    EXPECT_EQ(wide_to_utf8(nullptr), "");
    // A lone surrogate 0xD800 and 0x110000, past the last code point, each become U+FFFD, which is
    // EF BF BD in UTF-8.
    const wchar_t bad[] = {wchar_t(0xD800), wchar_t(0x110000), 0};
    EXPECT_EQ(wide_to_utf8(bad), "\xEF\xBF\xBD\xEF\xBF\xBD");
}

} // namespace
} // namespace kw
