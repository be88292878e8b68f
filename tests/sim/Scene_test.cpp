/*
 * Checks that scene JSON is parsed into a Scene, that build_scene puts the matching simulated
 * devices on a Sim_platform, and that every rejected input yields a message beginning with the
 * dotted path of the offending key. Two helpers wrap parse_scene: parsed expects success and
 * returns the scene, and error_of expects failure and returns the message. Later tests build
 * scenes on a Virtual_clock, so that timing and seeded faults repeat exactly. They then observe
 * the result through enumeration, opened handles and the returned device pointers.
 */
#include "sim/Detector_factory.hpp"
#include "sim/Scene.hpp"
#include "Sim_test_frames.hpp"

#include <gtest/gtest.h>

#include <set>

#include <fstream>

namespace kw {
namespace {

// Records a test failure with the parser's message if parse_scene rejects the text, yet still
// returns the scene so the caller's own checks can run.
Scene parsed(const std::string& text)
{
    Scene scene;
    std::string error;
    EXPECT_TRUE(parse_scene(text, scene, error)) << error;
    return scene;
}

// The failing text itself is attached to the expectation, because the returned message alone may
// not show which case of a table it came from.
std::string error_of(const std::string& text)
{
    Scene scene;
    std::string error;
    EXPECT_FALSE(parse_scene(text, scene, error)) << text;
    return error;
}

TEST(Scene, default_scene_is_healthy)
{
    Scene scene;
    std::string error;
    ASSERT_TRUE(parse_scene(default_scene_json(), scene, error)) << error;
    ASSERT_TRUE(scene.dongle);
    ASSERT_TRUE(scene.dongle->detector);
    // These are the default scene's identity pair for the dongle's detector, which the built
    // detector later reports.
    EXPECT_EQ(scene.dongle->detector->info_byte, 62);
    EXPECT_EQ(scene.dongle->detector->info_value, 4660);
    ASSERT_TRUE(scene.dongle->loop_module);
    ASSERT_TRUE(scene.panel);
    EXPECT_EQ(scene.panel->password, "1234");
    EXPECT_GE(scene.panel->loop.size(), 2u);
    // Each loop detector has a production identifier of its own, or the history takes
    // them for one detector.
    std::set<std::uint16_t> wids{scene.dongle->detector->factory_wid};
    // The dongle's detector already seeded the set, so the set can only reach loop size plus one
    // if no two identifiers coincide.
    for (const auto& [address, detector] : scene.panel->loop)
        wids.insert(detector.factory_wid);
    EXPECT_EQ(wids.size(), scene.panel->loop.size() + 1);

    Virtual_clock clock;
    Sim_platform platform(clock);
    // This builds from default_scene() rather than from the scene parsed above, so it checks what
    // the program itself would build.
    const auto devices = build_scene(default_scene(), platform);
    auto list = platform.open_session()->enumerate();
    ASSERT_GE(list.size(), 2u);
    // Enumeration lists the dongle first, then the panel, with the product ids below telling the
    // two apart.
    EXPECT_EQ(list[0].hardware_id, "HID\\VID_ABCD&PID_BBBB&REV_0100");
    EXPECT_EQ(list[1].hardware_id, "HID\\VID_ABCD&PID_AAAA&REV_0100");
    ASSERT_TRUE(devices.detector);
    EXPECT_EQ(devices.detector->word(0x1040), detector_factory::F3);
    EXPECT_EQ(devices.dongle->detector_at(0), devices.detector);
    // The loop module from the default scene has options 5 and address 3 present but not in the
    // system. Any list a test in this suite reads from it depends on those values.
    EXPECT_EQ(devices.loop_module->options(), 5);
    EXPECT_TRUE(devices.loop_module->present()[3]);
    EXPECT_FALSE(devices.loop_module->in_system()[3]);
    for (const auto& [address, detector] : devices.panel_loop)
        EXPECT_EQ(detector->loop_address(), address); // each answers at its loop address
}

TEST(Scene, every_key_is_read)
{
    // Sets every key the parser knows at least once, with values away from the defaults, so that a
    // key read into the wrong field or dropped shows up.
    const Scene s = parsed(R"({
      "seed": 42,
      "dongle": {
        "present": false,
        "open_error": "Permission denied",
        "line": [
          {"identity": [61, 17], "memory": "erased", "dust": 90, "temperatures": [300, 301],
           "faults": {"no_answer": 0.25, "bad_crc": 0.125, "reject_ce": 0.0625, "wrong_echo": 0.03125,
                      "unplug_after": 12, "ignore_writes": true, "ignore_erase": true, "latency_ms": 40}},
          {"memory": {"base": "factory", "words": {"0x1040": [4096, 5], "4098": [7]}},
           "faults": {"unplug_after": null}, "address": 9, "wid": 4661}
        ],
        "plugged_ms": 3000, "gap_ms": 500,
        "loop_module": {"in_system": [0, 99], "present": [5], "options": 65535,
                        "faults": {"no_answer": 0.5, "wrong_echo": 0.5}}
      },
      "panel": {"present": true, "open_error": "Busy", "password": "9876", "manufacturer": "M", "product": "P", "revision": "0a1F",
                "loop": {"5": {}, "99": {"address": 3}},
                "faults": {"no_answer": 0.1, "bad_crc": 0.2, "wrong_letter": 0.3, "reply_aa": 0.4,
                           "refuse": {"v": 2, "q": 1}}}
    })");
    EXPECT_EQ(s.seed, 42u);
    ASSERT_TRUE(s.dongle);
    const auto& d = *s.dongle;
    EXPECT_FALSE(d.present);
    EXPECT_EQ(d.open_error, "Permission denied");
    // Giving a line leaves the single detector unset, and has_line records that a line was given.
    EXPECT_FALSE(d.detector);
    ASSERT_TRUE(d.has_line);
    ASSERT_EQ(d.line.size(), 2u);
    const auto& first = d.line[0];
    EXPECT_EQ(first.info_byte, 61);
    EXPECT_EQ(first.info_value, 17);
    EXPECT_EQ(first.base, Detector_memory_base::erased);
    EXPECT_EQ(first.dust, 90);
    EXPECT_EQ(first.temperatures[1], 301);
    EXPECT_DOUBLE_EQ(first.faults.no_answer, 0.25);
    EXPECT_DOUBLE_EQ(first.faults.bad_crc, 0.125);
    EXPECT_DOUBLE_EQ(first.faults.reject_ce, 0.0625);
    EXPECT_DOUBLE_EQ(first.faults.wrong_echo, 0.03125);
    EXPECT_EQ(first.faults.unplug_after, std::optional<std::uint64_t>(12));
    EXPECT_TRUE(first.faults.ignore_writes);
    EXPECT_TRUE(first.faults.ignore_erase);
    EXPECT_EQ(first.faults.latency_ms, 40u);
    const auto& second = d.line[1];
    EXPECT_EQ(second.base, Detector_memory_base::factory);
    EXPECT_EQ(second.words.at(0x1040), (std::vector<std::uint16_t>{4096, 5}));
    EXPECT_EQ(second.words.at(4098), (std::vector<std::uint16_t>{7}));
    // An explicit null for unplug_after reads as an empty optional, the same as leaving the key
    // out.
    EXPECT_FALSE(second.faults.unplug_after);
    EXPECT_EQ(second.factory_address, 9);
    EXPECT_EQ(second.factory_wid, 4661);
    // Each line entry gets a seed of its own, so two detectors with identical faults still fail at
    // different exchanges.
    EXPECT_NE(first.seed, second.seed);
    EXPECT_EQ(d.plugged_ms, 3000u);
    EXPECT_EQ(d.gap_ms, 500u);
    ASSERT_TRUE(d.loop_module);
    EXPECT_TRUE(d.loop_module->in_system[0]);
    // Index 99 is accepted. The wrong-values table shows that 100 is refused for the present list.
    EXPECT_TRUE(d.loop_module->in_system[99]);
    EXPECT_TRUE(d.loop_module->present[5]);
    EXPECT_EQ(d.loop_module->options, 65535);
    EXPECT_DOUBLE_EQ(d.loop_module->faults.wrong_echo, 0.5);
    ASSERT_TRUE(s.panel);
    EXPECT_EQ(s.panel->password, "9876");
    EXPECT_EQ(s.panel->open_error, "Busy");
    EXPECT_EQ(s.panel->manufacturer, "M");
    EXPECT_EQ(s.panel->product, "P");
    EXPECT_EQ(s.panel->revision, "0a1F");
    // A loop entry with no address takes its key as the factory address. Entry "99" shows that an
    // explicit address overrides the key.
    EXPECT_EQ(s.panel->loop.at(5).factory_address, 5);
    EXPECT_EQ(s.panel->loop.at(99).factory_address, 3);
    EXPECT_DOUBLE_EQ(s.panel->faults.reply_aa, 0.4);
    // Refusal letters are keyed by char, so the map compares in letter order whatever the JSON
    // order.
    EXPECT_EQ(s.panel->faults.refuse, (std::map<char, std::uint64_t>{{'q', 1}, {'v', 2}}));
}

TEST(Scene, unknown_keys_are_named_with_their_place)
{
    // Each case has one misspelled or unknown key at a different depth. The message must match in
    // full, including the quoted key and the path form used for array indices and object keys.
    const struct {
        const char* json;
        const char* message;
    } cases[] = {
        {R"({"seeds": 1})", "scene: unknown key \"seeds\""},
        {R"({"dongle": {"detecotr": null}})", "dongle: unknown key \"detecotr\""},
        {R"({"dongle": {"detector": {"dusty": 1}}})", "dongle.detector: unknown key \"dusty\""},
        {R"({"dongle": {"line": [{}, {"faults": {"no_anwser": 0.1}}]}})",
         "dongle.line[1].faults: unknown key \"no_anwser\""},
        {R"({"dongle": {"detector": {"memory": {"base": "erased", "word": {}}}}})",
         "dongle.detector.memory: unknown key \"word\""},
        {R"({"dongle": {"loop_module": {"option": 5}}})", "dongle.loop_module: unknown key \"option\""},
        {R"({"panel": {"pasword": "1"}})", "panel: unknown key \"pasword\""},
        {R"({"panel": {"loop": {"7": {"temps": [1, 2]}}}})", "panel.loop[\"7\"]: unknown key \"temps\""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(error_of(c.json), c.message);
}

TEST(Scene, wrong_values_are_named_with_their_place)
{
    // Only the start of each message is checked, since the text after the path is free. Examples:
    // 256 does not fit a byte; 65536 does not fit a word; 0.6 and 0.6 are each valid but are
    // refused together at the faults level; a detector and a line together are refused at the
    // line; refuse letters need a known letter and a count above zero.
    const struct {
        const char* json;
        const char* where;
    } cases[] = {
        {R"([])", "scene: expected an object"},
        {R"({"seed": -1})", "seed: "},
        {R"({"dongle": {"present": 1}})", "dongle.present: "},
        {R"({"dongle": {"detector": {"identity": [256, 1]}}})", "dongle.detector.identity[0]: "},
        {R"({"dongle": {"detector": {"identity": [1]}}})", "dongle.detector.identity: "},
        {R"({"dongle": {"detector": {"memory": "blank"}}})", "dongle.detector.memory: "},
        {R"({"dongle": {"detector": {"memory": {"words": {"0x1041": [1]}}}}})", "dongle.detector.memory.words[\"0x1041\"]: "},
        {R"({"dongle": {"detector": {"memory": {"words": {"0x1040": [65536]}}}}})",
         "dongle.detector.memory.words[\"0x1040\"][0]: "},
        {R"({"dongle": {"detector": {"dust": "a lot"}}})", "dongle.detector.dust: "},
        {R"({"dongle": {"detector": {"faults": {"bad_crc": 1.5}}}})", "dongle.detector.faults.bad_crc: "},
        {R"({"dongle": {"detector": {"faults": {"no_answer": 0.6, "bad_crc": 0.6}}}})", "dongle.detector.faults: "},
        {R"({"dongle": {"detector": {}, "line": []}})", "dongle.line: "},
        {R"({"dongle": {"line": [], "plugged_ms": 0}})", "dongle.plugged_ms: "},
        {R"({"dongle": {"loop_module": {"present": [100]}}})", "dongle.loop_module.present[0]: "},
        {R"({"panel": {"revision": "01000"}})", "panel.revision: "},
        {R"({"panel": {"loop": {"100": {}}}})", "panel.loop[\"100\"]: "},
        {R"({"panel": {"faults": {"refuse": {"x": 1}}}})", "panel.faults.refuse.x: "},
        {R"({"panel": {"faults": {"refuse": {"v": 0}}}})", "panel.faults.refuse.v: "},
    };
    for (const auto& c : cases) {
        const std::string error = error_of(c.json);
        // rfind with position 0 can only match at the start, so this reads as "the message begins
        // with the path".
        EXPECT_EQ(error.rfind(c.where, 0), 0u) << c.json << " -> " << error;
    }
}

TEST(Scene, invalid_json_gives_the_position)
{
    // The literal tru sits on the third line of the text, so the message must carry both the parse
    // failure and that line.
    const std::string error = error_of("{\n  \"seed\": 1,\n  \"dongle\": {\"present\": tru}\n}");
    EXPECT_NE(error.find("invalid JSON"), std::string::npos) << error;
    EXPECT_NE(error.find("line 3"), std::string::npos) << error;
    // Comments, as in the documented example, are accepted.
    parsed("{\"seed\": 3 // the seed\n}");
}

// Covers a device given as null, which builds nothing, and a device marked absent, which is built
// but not enumerated until set_present(true).
TEST(Scene, missing_devices_and_absent_ones)
{
    Virtual_clock clock;
    {
        Sim_platform platform(clock);
        build_scene(parsed(R"({"dongle": null, "panel": null})"), platform);
        EXPECT_TRUE(platform.open_session()->enumerate().empty());
    }
    Sim_platform platform(clock);
    const auto devices = build_scene(parsed(R"({"dongle": {"present": false}})"), platform);
    EXPECT_TRUE(platform.open_session()->enumerate().empty());
    // Without a detector or a line the dongle has nothing attached, so no detector pointer comes
    // back.
    EXPECT_EQ(devices.detector, nullptr); // an empty line
    devices.dongle->set_present(true);
    EXPECT_EQ(platform.open_session()->enumerate().size(), 1u);

    Sim_platform locked(clock);
    build_scene(parsed(R"({"dongle": {"open_error": "Permission denied"}})"), locked);
    auto session = locked.open_session();
    std::string error;
    // The open error is given to open, not to enumeration, so the device still lists and only
    // opening fails with the exact text.
    EXPECT_EQ(session->open(session->enumerate().at(0).path, error), nullptr);
    EXPECT_EQ(error, "Permission denied");
}

// The clock is moved on before the build so that a schedule counted from zero would fail. Trace:
// line[0] is plugged from now to now+100 ms, the gap runs to now+150 ms, and at now+120 ms no
// detector answers.
TEST(Scene, line_starts_at_the_present_clock_time)
{
    Virtual_clock clock;
    clock.sleep_ms(1000);
    Sim_platform platform(clock);
    const auto devices =
        build_scene(parsed(R"({"dongle": {"line": [{}, {}], "plugged_ms": 100, "gap_ms": 50}})"), platform);
    ASSERT_EQ(devices.line.size(), 2u);
    EXPECT_EQ(devices.dongle->detector_at(clock.now_us()), devices.line[0]);
    EXPECT_EQ(devices.dongle->detector_at(clock.now_us() + 120'000), nullptr);
    EXPECT_EQ(devices.dongle->detector_at(clock.now_us() + 150'000), devices.line[1]);
}

// Each of the 100 requests is sent to address 255 and logged as '.' when answered or 'n' when not,
// giving a string that captures the whole drawn fault sequence.
std::string fault_trace(const Scene& scene)
{
    Virtual_clock clock;
    Sim_platform platform(clock);
    const auto devices = build_scene(scene, platform);
    std::string trace;
    for (int i = 0; i < 100; ++i)
        trace += devices.detector->exchange(test::request(255, 0x55, 0)) ? '.' : 'n';
    return trace;
}

TEST(Scene, faults_replay_from_the_seed)
{
    // With no_answer at 0.3, about 30 of 100 exchanges drop. The same seed must give the identical
    // string and seeds 5 and 6 must differ.
    const char* text = R"({"seed": %d, "dongle": {"detector": {"faults": {"no_answer": 0.3}}}})";
    char a[200], b[200];
    std::snprintf(a, sizeof a, text, 5);
    std::snprintf(b, sizeof b, text, 6);
    EXPECT_EQ(fault_trace(parsed(a)), fault_trace(parsed(a)));
    EXPECT_NE(fault_trace(parsed(a)), fault_trace(parsed(b)));
}

// load_scene_file must name the path when the file cannot be opened and pass the parser's message
// through otherwise.
TEST(Scene, files)
{
    Scene scene;
    std::string error;
    EXPECT_FALSE(load_scene_file("/nonexistent/scene.json", scene, error));
    EXPECT_NE(error.find("/nonexistent/scene.json"), std::string::npos);

    const std::string path = ::testing::TempDir() + "kw_scene_test.json";
    // Each temporary ofstream truncates the file on opening, so the later write replaces this
    // content and does not append to it.
    std::ofstream(path) << R"({"seed": 9, "dongle": {"detectr": {}}})";
    EXPECT_FALSE(load_scene_file(path, scene, error));
    EXPECT_NE(error.find("unknown key \"detectr\""), std::string::npos) << error;
    std::ofstream(path) << R"({"seed": 9})";
    ASSERT_TRUE(load_scene_file(path, scene, error)) << error;
    EXPECT_EQ(scene.seed, 9u);
    // A scene file without a dongle key leaves the dongle unset.
    EXPECT_FALSE(scene.dongle);
    std::remove(path.c_str());
}

} // namespace
} // namespace kw
