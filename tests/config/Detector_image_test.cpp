// The file format of the copies kept before writes, and the folder that keeps them.
#include "config/Detector_image.hpp"
#include "config/Image_store.hpp"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include "system/Test_system.hpp"

namespace kw {
namespace {

namespace fs = std::filesystem;

// Builds one image with SEG_D fully set and a matching CRC in word 15, SEG_C only partly read with
// a CRC that does not match, and no SEG_B; tests compare results against fresh calls, so it must
// give the same image each time.
Detector_image sample()
{
    Detector_image image;
    image.taken = "2024-05-01T12:00:00.123Z";
    image.before = "write_config";
    image.info = 62;
    image.value = 4660;
    Segment_image d{};
    // Words not set below read as 0xFFFF, so the CRC in word 15 is computed over a segment that is
    // otherwise erased.
    d.fill(0xFFFF);
    d[0] = 0x1111;
    d[6] = 0xBEEF; // WID
    d[7] = 0x0042; // STATUS
    d[15] = image_crc(d, 30);
    // Stored as Image_words, whose entries can each be unset, as the CRC test later shows by
    // resetting some of them.
    image.SEG_D = known_words(d);
    // Value-initialised, so every SEG_C word is unset except the three assigned; this is why word
    // 2 is still absent after the round trip.
    Image_words c{};
    c[0] = 0x4E01;
    c[1] = 12;
    c[15] = 0x1234; // not matching: kept as read
    image.SEG_C = c;
    return image;
}

// Each test gets a fresh temporary folder, which is removed afterwards; the error code is
// swallowed so a failed cleanup never fails the test.
struct Folder : ::testing::Test {
    void SetUp() override
    {
        dir = test::make_temp_folder("kw-images-");
    }
    void TearDown() override
    {
        std::error_code ignored;
        fs::remove_all(dir, ignored);
    }
    fs::path write(const std::string& name, const std::string& text) const
    {
        // The temporary stream is closed at the end of the statement, so the file is complete
        // before its path is returned.
        std::ofstream(dir / name, std::ios::binary) << text;
        return dir / name;
    }
    fs::path dir;
};

TEST(Detector_image, RoundTripKeepsEveryWordAndEveryGap)
{
    const Detector_image image = sample();
    Detector_image back;
    std::string error;
    ASSERT_TRUE(image_from_json(image_to_json(image), back, error)) << error;
    EXPECT_EQ(back.taken, image.taken);
    EXPECT_EQ(back.before, image.before);
    EXPECT_TRUE(back.same_memory(image));
    EXPECT_FALSE(back.SEG_B.has_value());
    // word() looks up a byte address across the segments and gives nullopt both for a word that
    // was not read and for a segment that is absent.
    EXPECT_EQ(back.word(krv58::address::WID), 0xBEEF);
    EXPECT_EQ(back.word(0x1044), std::nullopt) << "SEG_C word 2 was not read";
    EXPECT_EQ(back.word(krv58::address::URC), std::nullopt) << "no SEG_B at all";
}

TEST(Detector_image, CrcMatchTakesUnreadCoveredWordsAsErased)
{
    const Detector_image image = sample();
    // SEG_C's word 15 holds 0x1234 rather than its CRC, so only SEG_D matches.
    EXPECT_TRUE(segment_crc_matches(krv58::SEG_D, *image.SEG_D));
    EXPECT_FALSE(segment_crc_matches(krv58::SEG_C, *image.SEG_C));
    Image_words d = *image.SEG_D;
    d[10].reset(); // was 0xFFFF: the same to the CRC
    EXPECT_TRUE(segment_crc_matches(krv58::SEG_D, d));
    d[15].reset();
    EXPECT_FALSE(segment_crc_matches(krv58::SEG_D, d)) << "no CRC word, nothing to match";
}

// An image with one segment: the given JSON value, then zeros up to `words` words.
std::string with_segment(const char* name, const std::string& first, int words = 32)
{
    // With words = 31 the list has 31 entries, first followed by 30 zeros, and 33 gives one too
    // many; the length cases need exactly this.
    std::string list = first;
    for (int i = 1; i < words; ++i)
        list += ", 0";
    return R"({"format": "kestrelwizard-detector-image", "version": 1, ")" + std::string(name) + R"(": [)" + list +
           "]}";
}

TEST(Detector_image, TextThatIsNoImageIsRefusedWithTheReason)
{
    const std::string good = image_to_json(sample());
    struct Case {
        const char* name;
        std::string text;
        const char* reason;
    } cases[] = {
        {"cut short", good.substr(0, good.size() / 2), "not JSON (cut short or damaged)"},
        {"empty", "", "not JSON (cut short or damaged)"},
        {"another JSON", R"({"seed": 1})", "not a detector image"},
        {"a list", "[1, 2]", "not a detector image"},
        {"later version", R"({"format": "kestrelwizard-detector-image", "version": 2})", "version: only version 1"},
        {"31 words", with_segment("SEG_C", "0", 31), "SEG_C: not a list of 32 words"},
        {"33 words", with_segment("SEG_D", "0", 33), "SEG_D: not a list of 32 words"},
        {"word too big", with_segment("SEG_B", "65536"), "SEG_B[0]: not a word"},
        {"word negative", with_segment("SEG_B", "-1"), "SEG_B[0]: not a word"},
        {"word not a number", with_segment("SEG_B", "\"1\""), "SEG_B[0]: not a word"},
        {"not a list", R"({"format": "kestrelwizard-detector-image", "version": 1, "SEG_B": 1})",
         "SEG_B: not a list of 32 words"},
        {"typo", R"({"format": "kestrelwizard-detector-image", "version": 1, "SEG_E": []})", "unknown key \"SEG_E\""},
        {"identity not a number", R"({"format": "kestrelwizard-detector-image", "version": 1,
                                     "detector": {"info": "x"}})",
         "detector.info: not a number"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Detector_image image = sample();
        std::string error;
        EXPECT_FALSE(image_from_json(c.text, image, error));
        // rfind at position 0 checks that the error starts with the reason, which leaves the
        // parser free to add detail after it.
        EXPECT_EQ(error.rfind(c.reason, 0), 0u) << error;
        // image starts as the sample, so a parse that fails must leave its output untouched, not
        // half filled.
        EXPECT_TRUE(image.same_memory(sample())) << "a refused text changes nothing";
    }
}

TEST_F(Folder, FilesThatCannotBeReadAsImagesSayWhy)
{
    const std::string good = image_to_json(sample());
    struct Case {
        fs::path path;
        std::string reason;
    } cases[] = {
        {dir / "missing.json", "not a file"},
        {dir, "not a file"},
        {write("cut.json", good.substr(0, 40)), "not JSON"},
        {write("empty.json", ""), "not JSON"},
    };
    for (const Case& c : cases) {
        Detector_image image;
        std::string error;
        EXPECT_FALSE(read_image_file(c.path, image, error)) << c.path;
        // The expected string is rebuilt from the error's own tail, so this only checks that the
        // error begins with the path and ": "; a path that exists but is a folder is refused as
        // not a file too.
        EXPECT_EQ(error, c.path.string() + ": " + error.substr(c.path.string().size() + 2));
        EXPECT_NE(error.find(c.reason), std::string::npos) << error;
    }
    Detector_image image;
    std::string error;
    EXPECT_TRUE(read_image_file(write("good.json", good), image, error)) << error;
}

TEST_F(Folder, TheStoreNamesCopiesByProductionIdentifierAndTimeAndNeverOverwrites)
{
    const auto at = std::chrono::system_clock::time_point(std::chrono::milliseconds(1714564800123));
    // A fixed clock makes the names predictable; the folder below dir does not exist yet, so keep
    // has to create it.
    Image_store store(dir / "kestrelwizard" / "images", [at] { return at; });
    std::vector<std::string> paths;
    for (int i = 0; i < 3; ++i) {
        Detector_image image = sample();
        image.taken.clear();
        std::string where, error;
        ASSERT_TRUE(store.keep(image, where, error)) << error;
        // keep fills an empty taken from the clock, in milliseconds and in UTC.
        EXPECT_EQ(image.taken, "2024-05-01T12:00:00.123Z");
        paths.push_back(where);
    }
    const fs::path folder = dir / "kestrelwizard" / "images";
    // A name joins krv58, WID and STATUS as four lowercase hex digits (beef and 0042 from the
    // sample) and the time; a name already in use gets -2, then -3, and is never overwritten.
    EXPECT_EQ(paths, (std::vector<std::string>{(folder / "krv58-beef-0042-20240501T120000.123Z.json").string(),
                                               (folder / "krv58-beef-0042-20240501T120000.123Z-2.json").string(),
                                               (folder / "krv58-beef-0042-20240501T120000.123Z-3.json").string()}));
    Detector_image back;
    std::string error;
    ASSERT_TRUE(read_image_file(paths[0], back, error)) << error;
    EXPECT_TRUE(back.same_memory(sample()));

    Detector_image no_D = sample();
    no_D.SEG_D.reset();
    std::string where;
    ASSERT_TRUE(store.keep(no_D, where, error));
    // Without SEG_D neither WID nor STATUS is known, so both are written as xxxx.
    EXPECT_EQ(fs::path(where).filename(), "krv58-xxxx-xxxx-20240501T120000.123Z.json");
}

TEST_F(Folder, AStoreThatCannotWriteSaysWhy)
{
    // A file in the place of the store's parent folder makes folder creation fail, and the
    // system's message reaches the error.
    write("kestrelwizard", "a file where the folder should be");
    Image_store blocked(dir / "kestrelwizard" / "images");
    Detector_image image = sample();
    std::string where, error;
    EXPECT_FALSE(blocked.keep(image, where, error));
    EXPECT_NE(error.find("Not a directory"), std::string::npos) << error;

    // With an empty folder path, keep fails and its error names XDG_DATA_HOME.
    Image_store nowhere{fs::path()};
    EXPECT_FALSE(nowhere.keep(image, where, error));
    EXPECT_NE(error.find("XDG_DATA_HOME"), std::string::npos) << error;
}

} // namespace
} // namespace kw
