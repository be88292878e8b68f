// The copy every write keeps first, and `kestrel restore` writing one back.
#include "Kestrel_process.hpp"
#include "Scenes.hpp"
#include "config/Detector_image.hpp"

#include <gtest/gtest.h>

#include <filesystem>

namespace kw::test {
namespace {

// Checks that commands which write a detector first keep a JSON copy of its memory, and that
// `kestrel restore` writes such a copy back. kept_copy runs set-address 7 on the default simulated
// detector and reads the copy whose path the JSON answer gives under "image". set_word changes one
// word of a copy and recomputes that segment's CRC, and save writes the copy into the test folder
// for restore to read. Other tests check refusals: a copy from another detector, files that are no
// copies, and a data folder where no copy can be kept, which has to stop the write before any
// erase.
class Cli_restore : public ::testing::Test {
protected:
    Temp_folder folder;

    Kestrel_run run_with(const std::string& detector, std::vector<std::string> rest, const Environment& env = {})
    {
        return run_kestrel(sim_args(dongle_scene(folder, detector), std::move(rest)), env);
    }
    // The copy a set-address run keeps of the default detector.
    Detector_image kept_copy()
    {
        const Kestrel_run run = run_with(detector_json(), {"--json", "set-address", "7"});
        EXPECT_EQ(run.status, 0) << run.out << run.err;
        Detector_image image;
        std::string error;
        // On failure read_image_file returns false with error filled; EXPECT lets the test go on
        // with an empty image.
        EXPECT_TRUE(read_image_file(run.json()["image"].get<std::string>(), image, error)) << error;
        return image;
    }
    std::string save(const std::string& name, const Detector_image& image)
    {
        return folder.write(name, image_to_json(image));
    }
};

void set_word(Detector_image& image, std::uint16_t base, std::size_t index, std::uint16_t value)
{
    Image_words& words = **image.segment(base);
    words[index] = value;
    // The CRC word sits right after the bytes it covers: crc_covered_bytes gives a byte count, and
    // halving it gives the index of the first word past them.
    const std::size_t crc = crc_covered_bytes(base) / 2;
    // Recomputing after the edit keeps segment_crc_matches true for the changed copy.
    words[crc] = image_crc(filled_segment(words), crc_covered_bytes(base));
}

TEST_F(Cli_restore, every_write_keeps_the_memory_as_read_in_the_data_folder)
{
    const Detector_image copy = kept_copy();
    // before names the operation the copy was kept for, and info holds 62.
    EXPECT_EQ(copy.before, "write_address");
    EXPECT_EQ(copy.info, 62);
    // The default detector holds address 1 until set-address 7 changes it.
    EXPECT_EQ(copy.word(krv58::address::A1), 1) << "the address before the write";
    EXPECT_TRUE(segment_crc_matches(krv58::SEG_C, *copy.SEG_C));
    EXPECT_TRUE(segment_crc_matches(krv58::SEG_D, *copy.SEG_D));
}

// SEG_C always goes back through the verified write; SEG_D only where it differs.
TEST_F(Cli_restore, restore_writes_a_kept_copy_back_and_reports_each_segment)
{
    Detector_image copy = kept_copy();
    set_word(copy, krv58::SEG_C, 1, 9);      // A1
    set_word(copy, krv58::SEG_D, 8, 0x0077); // U0
    const std::string file = save("copy.json", copy);

    const Kestrel_run run = run_with(detector_json(), {"--json", "restore", file});
    ASSERT_EQ(run.status, 0) << run.out << run.err;
    const auto doc = run.json();
    EXPECT_EQ(doc["file"], file);
    // ordered_json keeps key order, so segments must come as SEG_D, SEG_C, SEG_B; SEG_B was not
    // edited and stays unchanged.
    EXPECT_EQ(doc["segments"],
              (nlohmann::ordered_json{{"SEG_D", "restored"}, {"SEG_C", "restored"}, {"SEG_B", "unchanged"}}));
    EXPECT_EQ(doc["config"]["A1"], 9);
    EXPECT_EQ(doc["config"]["U0"], 0x77);
    // restore itself keeps a copy of the memory it is about to replace.
    EXPECT_TRUE(std::filesystem::exists(doc["image"].get<std::string>())) << "the memory before the restore";

    // Without --json the same restore prints Polish text, checked only for a restored-segment word
    // and OK.
    const Kestrel_run text = run_with(detector_json(), {"restore", file});
    ASSERT_EQ(text.status, 0) << text.err;
    EXPECT_NE(text.out.find("przywrócony"), std::string::npos) << text.out;
    EXPECT_NE(text.out.find("OK"), std::string::npos) << text.out;
}

TEST_F(Cli_restore, a_copy_of_another_detector_is_refused)
{
    const std::string file = save("copy.json", kept_copy());
    // A detector with identity [62, 4661] must not take the copy made from detector_json().
    const Kestrel_run run = run_with(R"({"identity": [62, 4661], "memory": "factory"})", {"--json", "restore", file});
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.json()["error"].get<std::string>().rfind("Kopia pochodzi z innej czujki", 0), 0u);
    // No config in the answer: the refusal comes before anything is written or read back.
    EXPECT_FALSE(run.json().contains("config"));
}

// A file that is no kept copy is wrong usage: nothing is sent to the detector.
TEST_F(Cli_restore, files_that_are_no_copies_are_refused_before_any_exchange)
{
    const std::string good = image_to_json(kept_copy());
    struct Case {
        std::string path;
        std::string reason;
    } cases[] = {
        {folder.path("missing.json"), "not a file"},
        {folder.path(""), "not a file"},
        {folder.write("cut.json", good.substr(0, good.size() / 3)), "not JSON"},
        {folder.write("short.json", R"({"format": "kestrelwizard-detector-image", "version": 1, "SEG_C": [1, 2]})"),
         "SEG_C: not a list of 32 words"},
    };
    for (const Case& c : cases) {
        const Kestrel_run run = run_with(detector_json(), {"--json", "restore", c.path});
        // Status 2 is wrong usage, with the reason after the "kestrel: restore: " prefix.
        EXPECT_EQ(run.status, 2) << c.path;
        EXPECT_EQ(run.err.rfind("kestrel: restore: ", 0), 0u) << run.err;
        EXPECT_NE(run.err.find(c.reason), std::string::npos) << run.err;
    }
}

// No copy, no write: the detector is not erased, and the user learns why.
TEST_F(Cli_restore, a_write_whose_copy_cannot_be_kept_does_not_start)
{
    // A one-line settings file lets write get as far as keeping the copy.
    folder.write("new.cfg", "SPE#CSpinEdit_hc$V=42\r\n");
    // A regular file given as XDG_DATA_HOME, so no folder for copies can be made under it.
    const std::string blocked = folder.write("not-a-folder", "");
    const std::vector<std::vector<std::string>> commands{
        {"write", folder.path("new.cfg")}, {"set-address", "7"}, {"set-ur", "500"}};
    for (const auto& command : commands) {
        std::vector<std::string> args{"--json", "--debug-log", folder.path("debug.log")};
        args.insert(args.end(), command.begin(), command.end());
        const Kestrel_run run = run_with(detector_json(), args, {{"XDG_DATA_HOME", blocked}});
        EXPECT_EQ(run.status, 1) << command[0];
        const std::string error = run.json()["error"].get<std::string>();
        EXPECT_EQ(error.rfind("Nie udało się zachować kopii pamięci czujki przed zapisem: " + blocked, 0), 0u)
            << error;
        EXPECT_NE(error.find("Zapis nie został rozpoczęty."), std::string::npos) << error;
        // The debug log must not show the sector erase text, so the detector kept its memory.
        EXPECT_EQ(folder.read("debug.log").find("ereasing sector"), std::string::npos) << command[0];
    }
}

TEST_F(Cli_restore, help_names_the_command_and_the_copy_format)
{
    const Kestrel_run run = run_kestrel({"--help"});
    EXPECT_EQ(run.status, 0);
    // Help has to name the command, the copy format's name, a segment's shape, the folder for
    // copies and the segments key.
    for (const char* text : {"restore", "kestrelwizard-detector-image", "\"SEG_D\": [32 words]",
                             "kestrelwizard/images", "\"segments\""})
        EXPECT_NE(run.out.find(text), std::string::npos) << text;
}

} // namespace
} // namespace kw::test
