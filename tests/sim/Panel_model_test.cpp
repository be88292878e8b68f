// The simulated LNK36 module, spoken to from the USB side with frames written out by hand.
#include "sim/Panel_model.hpp"

#include <gtest/gtest.h>

#include <initializer_list>
#include <vector>

namespace kw {
namespace {

// List values are written from byte 0 on, and the rest of the payload stays zero.
Sim_payload bytes(std::initializer_list<int> list)
{
    Sim_payload p{};
    std::size_t i = 0;
    for (int b : list)
        p[i++] = std::uint8_t(b);
    return p;
}

// Frames the tool sends, CRC-16/ARC worked out beforehand.
const Sim_payload v5_switch = bytes({0xF5, 0x00});
// A frame is two 0x10 markers, a length, the letter, its data, and then two CRC bytes. The length
// counts the letter and its data, for example 6 for 0x0C plus five bytes here.
const Sim_payload login_1234 = bytes({0x10, 0x10, 0x06, 0x0C, 0x04, 0x31, 0x32, 0x33, 0x34, 0xD4, 0xE1});
const Sim_payload start_scan_0 = bytes({0x10, 0x10, 0x02, 0x71, 0x00, 0x93, 0x40});
const Sim_payload scan_lock_250 = bytes({0x10, 0x10, 0x02, 0x70, 0xFA, 0x40, 0xC1});
const Sim_payload line_off = bytes({0x10, 0x10, 0x03, 0x76, 0x00, 0x00, 0xCD, 0x22});
const Sim_payload line_on = bytes({0x10, 0x10, 0x03, 0x76, 0xFA, 0xFA, 0x2E, 0xE0});
const Sim_payload fetch = bytes({0x10, 0x10, 0x01, 0x73, 0x70, 0x45});
const Sim_payload scan_result = bytes({0x10, 0x10, 0x01, 0x74, 0xB2, 0x04});
// 'r' with 05 BB 00 10 00 00 00 00 1F: read two words at 0x1000 from detector 5.
const Sim_payload read_at_5 = bytes({0x10, 0x10, 0x0A, 0x72, 0x05, 0xBB, 0x00, 0x10, 0, 0, 0, 0, 0x1F, 0x99, 0x4B});
const Sim_payload refusal = bytes({0xAA});

// Replies of the module.
const Sim_payload password_ok = bytes({0x10, 0x10, 0x02, 0x0C, 0x04, 0x00, 0x60});

class Panel_model_test : public ::testing::Test {
protected:
    Panel_model_test()
    {
        setup.password = "1234";
        setup.revision = "01A7";
        setup.manufacturer = "Kestrel";
        setup.product = "LNK36";
    }

    Panel_model& panel()
    {
        // The model is built on first use, so a test can still change setup before its first send,
        // as short_password_is_compared_with_zero_padding does. Each detector's factory address
        // matches the loop address it is attached at.
        if (!model) {
            model = std::make_shared<Panel_model>(setup);
            for (int address : {1, 5, 17}) {
                Detector_setup d;
                d.factory_address = std::uint8_t(address);
                model->attach_detector(address, std::make_shared<Detector_model>(d));
            }
        }
        return *model;
    }

    // The one reply to a report at the present time, or nullopt.
    std::optional<Sim_payload> send(const Sim_payload& report)
    {
        const auto replies = panel().handle_output(report, now_us);
        // At most one reply per report is allowed, and it must be ready at once. A delayed
        // detector answer shows up through a later fetch, not as a late reply.
        EXPECT_LE(replies.size(), 1u);
        if (replies.empty())
            return std::nullopt;
        EXPECT_LE(replies[0].ready_us, now_us);
        return replies[0].payload;
    }

    void log_in()
    {
        ASSERT_EQ(send(v5_switch), bytes({0xF5}));
        ASSERT_EQ(send(login_1234), password_ok);
    }

    Scene_panel setup;
    std::shared_ptr<Panel_model> model;
    std::int64_t now_us = 1'000'000;
};

TEST_F(Panel_model_test, identifies_itself_as_the_lnk36_module)
{
    const auto id = panel().identity();
    EXPECT_EQ(panel().hardware_id(), "HID\\VID_ABCD&PID_0003&REV_01A7");
    EXPECT_EQ(id.manufacturer, "Kestrel");
    EXPECT_EQ(id.product, "LNK36");
}

TEST_F(Panel_model_test, password_needs_v5_mode_and_the_right_digits)
{
    EXPECT_EQ(send(login_1234), refusal) << "numeric codes only in v5 mode";
    EXPECT_FALSE(panel().logged_in());
    ASSERT_EQ(send(v5_switch), bytes({0xF5}));
    EXPECT_TRUE(panel().v5_mode());

    // The same login with '1235' gets the 0x0C letter back, but with 0x00 where password_ok has
    // 0x04.
    const auto wrong = send(bytes({0x10, 0x10, 0x06, 0x0C, 0x04, 0x31, 0x32, 0x33, 0x35, 0x14, 0x20}));
    ASSERT_TRUE(wrong);
    EXPECT_EQ((*wrong)[3], 0x0C);
    EXPECT_EQ((*wrong)[4], 0x00);
    EXPECT_FALSE(panel().logged_in());

    EXPECT_EQ(send(login_1234), password_ok);
    EXPECT_TRUE(panel().logged_in());
    // The count is 2, not 3: the login refused before v5 mode is not counted as an attempt.
    EXPECT_EQ(panel().login_attempts(), 2u);
}

TEST_F(Panel_model_test, short_password_is_compared_with_zero_padding)
{
    // The panel is not built yet, so the model starts with the two-digit password.
    setup.password = "12";
    ASSERT_EQ(send(v5_switch), bytes({0xF5}));
    // 04 '1' '2' '0' '0'
    EXPECT_EQ(send(bytes({0x10, 0x10, 0x06, 0x0C, 0x04, 0x31, 0x32, 0x30, 0x30, 0xE7, 0xE0})), password_ok);
}

TEST_F(Panel_model_test, refuses_what_it_cannot_take)
{
    EXPECT_EQ(send(start_scan_0), refusal) << "not logged in";
    log_in();
    struct Case {
        const char* name;
        Sim_payload report;
    } cases[] = {
        {"bad_crc", bytes({0x10, 0x10, 0x02, 0x71, 0x00, 0x93, 0x41})},
        {"one_marker", bytes({0x10, 0x11, 0x02, 0x71, 0x00, 0x93, 0x40})},
        {"length_past_report", bytes({0x10, 0x10, 0x3C, 0x71})},
        {"length_zero", bytes({0x10, 0x10, 0x00, 0x00, 0x00})},
        {"all_zero", Sim_payload{}},
        {"letter_with_wrong_data_length", bytes({0x10, 0x10, 0x01, 0x71, 0xB1, 0xC4})},
        {"unknown_code", bytes({0x10, 0x10, 0x01, 0x00, 0x95, 0x04})},
    };
    for (const auto& c : cases)
        EXPECT_EQ(send(c.report), refusal) << c.name;
}

TEST_F(Panel_model_test, scan_finds_the_powered_detectors_once_it_has_run)
{
    log_in();
    // 0xFA is 250. The reply is the 'p' letter with no data.
    ASSERT_EQ(send(scan_lock_250), bytes({0x10, 0x10, 0x01, 0x70, 0x71, 0x05}));
    EXPECT_EQ(panel().scan_lock(), 250);
    ASSERT_EQ(send(start_scan_0), bytes({0x10, 0x10, 0x01, 0x71, 0xB1, 0xC4}));
    EXPECT_FALSE(panel().scan_lock()) << "a new scan releases the lock";

    auto early = send(scan_result);
    ASSERT_TRUE(early);
    // Length 14 is 't' plus a 13-byte bitmap in bytes 4 to 16. Before scan_duration_ms has passed,
    // every bit is clear.
    EXPECT_EQ((*early)[2], 14);
    for (int i = 4; i < 17; ++i)
        EXPECT_EQ((*early)[std::size_t(i)], 0) << "nothing found before the scan has run";

    now_us += Panel_model::scan_duration_ms * 1000;
    const auto done = send(scan_result);
    ASSERT_TRUE(done);
    EXPECT_EQ((*done)[3], 't');
    // Address n is bit n%8 of byte 4 + n/8. Byte 4 gets 0x22 for 1 and 5, and 17 is bit 1 of byte
    // 6.
    EXPECT_EQ((*done)[4], 0x22); // 1 and 5
    EXPECT_EQ((*done)[5], 0x00);
    EXPECT_EQ((*done)[6], 0x02); // 17
}

TEST_F(Panel_model_test, forwards_detector_frames_by_loop_address)
{
    log_in();
    // 'r' is acknowledged with an empty 'r' frame. The detector's answer comes later through a
    // fetch.
    ASSERT_EQ(send(read_at_5), bytes({0x10, 0x10, 0x01, 0x72, 0xB0, 0x84}));
    const auto reply = send(fetch);
    ASSERT_TRUE(reply);
    // Length 10 is 's' plus the nine bytes of detector 5's reply frame.
    EXPECT_EQ((*reply)[2], 10);
    EXPECT_EQ((*reply)[3], 's');
    EXPECT_EQ((*reply)[4], 0x05);
    EXPECT_EQ((*reply)[5], 0xBB);
    EXPECT_EQ((*reply)[6], 0x00);
    EXPECT_EQ((*reply)[7], 0x10);
    EXPECT_EQ(panel().detector(5)->exchange_count(), 1u);
    EXPECT_EQ(panel().detector(1)->exchange_count(), 0u);
    EXPECT_EQ(send(fetch), refusal) << "each answer is handed out once";

    // Detector 6 is not on the loop: 'r' is taken, nothing comes back.
    ASSERT_TRUE(send(bytes({0x10, 0x10, 0x0A, 0x72, 0x06, 0xBB, 0x00, 0x10, 0, 0, 0, 0, 0xDA, 0x3A, 0x9F})));
    EXPECT_EQ(send(fetch), refusal);
}

TEST_F(Panel_model_test, detector_answer_arrives_after_its_latency)
{
    log_in();
    Detector_faults slow;
    slow.latency_ms = 300;
    panel().detector(5)->set_faults(slow);
    ASSERT_TRUE(send(read_at_5));
    // 299 ms is 1 ms short of the 300 ms latency, so the answer is not ready and the fetch is
    // refused.
    now_us += 299'000;
    EXPECT_EQ(send(fetch), refusal);
    ASSERT_TRUE(send(read_at_5));
    now_us += 300'000;
    EXPECT_EQ((*send(fetch))[3], 's');
}

TEST_F(Panel_model_test, switching_the_line_off_silences_the_loop_until_powered_again)
{
    log_in();
    ASSERT_TRUE(send(line_off));
    EXPECT_FALSE(panel().line_powered());
    ASSERT_TRUE(send(read_at_5));
    // With the line off, the read gets no answer, and a full scan afterwards finds no detector.
    EXPECT_EQ(send(fetch), refusal);
    ASSERT_TRUE(send(start_scan_0));
    now_us += Panel_model::scan_duration_ms * 1000;
    const auto nobody = send(scan_result);
    for (int i = 4; i < 17; ++i)
        EXPECT_EQ((*nobody)[std::size_t(i)], 0);

    ASSERT_TRUE(send(line_on));
    EXPECT_EQ(panel().line_voltage(), (std::array<std::uint8_t, 2>{250, 250}));
    ASSERT_TRUE(send(read_at_5));
    EXPECT_EQ((*send(fetch))[3], 's');
}

TEST_F(Panel_model_test, forced_faults_hit_exactly_their_report)
{
    // The forced faults count reports from the first one, and log_in already sent two. So faults 3
    // to 6 land on the next four sends.
    log_in(); // reports 1 and 2
    panel().force_fault(3, Panel_fault::no_answer);
    panel().force_fault(4, Panel_fault::reply_aa);
    panel().force_fault(5, Panel_fault::bad_crc);
    panel().force_fault(6, Panel_fault::wrong_letter);

    EXPECT_FALSE(send(scan_lock_250)) << "lost";
    EXPECT_FALSE(panel().scan_lock());
    EXPECT_EQ(send(scan_lock_250), refusal);
    EXPECT_FALSE(panel().scan_lock()) << "refused, not carried out";

    const auto corrupted = send(scan_lock_250);
    ASSERT_TRUE(corrupted);
    // The damaged answer still has the 'p' letter, but its bytes differ from the good reply, and
    // the lock is set anyway.
    EXPECT_EQ((*corrupted)[3], 'p');
    EXPECT_NE(*corrupted, bytes({0x10, 0x10, 0x01, 0x70, 0x71, 0x05}));
    EXPECT_EQ(panel().scan_lock(), 250) << "carried out, answer damaged";

    const auto other = send(start_scan_0);
    ASSERT_TRUE(other);
    EXPECT_EQ((*other)[3], 'r');
    // The start_scan report gets back the exact 'r' acknowledgement frame, with a valid CRC.
    EXPECT_EQ(*other, bytes({0x10, 0x10, 0x01, 0x72, 0xB0, 0x84})) << "a well-formed frame with the wrong letter";

    EXPECT_EQ(send(scan_lock_250), bytes({0x10, 0x10, 0x01, 0x70, 0x71, 0x05}));
    // The seventh report is clean, and report_count includes the lost, refused and damaged ones.
    EXPECT_EQ(panel().report_count(), 7u);
}

TEST_F(Panel_model_test, a_refused_letter_frame_is_counted_per_letter)
{
    // Refusals count only 'v' frames, so the start_scan sent before does not move the count. The
    // second 'v' is the one refused.
    setup.faults.refuse = {{'v', 2}};
    log_in();
    ASSERT_TRUE(send(start_scan_0));
    EXPECT_NE(send(line_off), refusal) << "the first line-voltage frame is carried out";
    EXPECT_FALSE(panel().line_powered());
    EXPECT_EQ(send(line_on), refusal) << "the second is refused";
    EXPECT_FALSE(panel().line_powered()) << "and not carried out";
    EXPECT_NE(send(line_on), refusal) << "the third is carried out again";
    EXPECT_TRUE(panel().line_powered());
}

TEST_F(Panel_model_test, random_faults_replay_from_the_seed)
{
    setup.faults.no_answer = 0.2;
    setup.faults.bad_crc = 0.2;
    setup.faults.reply_aa = 0.1;
    setup.faults.wrong_letter = 0.1;
    setup.seed = 42;
    const auto run = [&] {
        // Dropping the model makes the next send build a fresh one from seed 42. Both runs of 40
        // then see the same faults.
        model.reset();
        std::vector<std::optional<Sim_payload>> replies;
        for (int i = 0; i < 40; ++i)
            replies.push_back(send(v5_switch));
        return replies;
    };
    const auto first = run();
    EXPECT_EQ(first, run());
    EXPECT_GT(std::count(first.begin(), first.end(), std::nullopt), 0);
    EXPECT_GT(std::count(first.begin(), first.end(), bytes({0xF5})), 0);
}

TEST_F(Panel_model_test, garbage_reports_leave_the_login_alone)
{
    log_in();
    for (int i = 0; i < 200; ++i) {
        Sim_payload junk{};
        for (std::size_t k = 0; k < junk.size(); ++k)
            junk[k] = std::uint8_t((i * 131 + int(k) * 17) ^ 0x10);
        send(junk);
    }
    EXPECT_TRUE(panel().logged_in());
    // After all the junk, a valid command is still accepted and answered as before.
    EXPECT_EQ(send(start_scan_0), bytes({0x10, 0x10, 0x01, 0x71, 0xB1, 0xC4}));
}

} // namespace
} // namespace kw
