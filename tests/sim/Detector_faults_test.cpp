/*
 * These tests drive a Detector_model with request frames and turn each reply into one letter
 * through classify, so a whole run becomes a string compared with a pattern. Random faults come
 * from probabilities in Detector_setup faults, replayed from a seed. force_fault pins one fault
 * kind to one exchange, counted from 1, and this overrides the random draw for that exchange
 * without shifting later ones. Further tests cover unplugging after a number of exchanges, flash
 * that ignores writes or erases, and the reported latency.
 */
#include "sim/Detector_factory.hpp"
#include "sim/Detector_model.hpp"
#include "Sim_test_frames.hpp"

#include <gtest/gtest.h>

#include <string>

namespace kw {
namespace {

using test::request;

// One letter per exchange: '.' good, 'n' no answer, 'c' bad CRC, 'e' 0xCE, 'w' wrong echo.
char classify(const std::optional<Sim_frame>& reply, const Sim_frame& req)
{
    // The order of checks decides the letter. A missing reply is tested first, then the CRC, then
    // the 0xCE byte, then the echoed op. So a 0xCE reply with a broken CRC would count as 'c'.
    if (!reply)
        return 'n';
    if (!test::crc_ok(*reply))
        return 'c';
    if ((*reply)[1] == 0xCE)
        return 'e';
    if (test::op(*reply) != test::op(req))
        return 'w';
    return '.';
}

std::string run(Detector_model& d, int exchanges)
{
    std::string trace;
    for (int i = 0; i < exchanges; ++i) {
        // This is a 0xBB read of 0x1040 sent to address 255, which a default detector answers (see
        // Detector_model_test).
        const auto req = request(255, 0xBB, 0x1040);
        trace += classify(d.exchange(req), req);
    }
    return trace;
}

Detector_setup mixed_faults(std::uint64_t seed)
{
    Detector_setup s;
    s.seed = seed;
    s.faults.no_answer = 0.1;
    s.faults.bad_crc = 0.1;
    s.faults.reject_ce = 0.1;
    s.faults.wrong_echo = 0.1;
    return s;
}

TEST(Detector_faults, same_seed_replays_the_same_faults)
{
    // c differs from a and b only in its seed. Its 200-letter trace is expected to differ from
    // theirs, while a and b must match letter for letter.
    Detector_model a(mixed_faults(7)), b(mixed_faults(7)), c(mixed_faults(8));
    const std::string ta = run(a, 200);
    EXPECT_EQ(ta, run(b, 200));
    EXPECT_NE(ta, run(c, 200));
    // At 0.1 per kind over 200 exchanges, about 20 of each fault are expected, so each letter and
    // '.' should appear at least once.
    for (char kind : std::string("ncew."))
        EXPECT_NE(ta.find(kind), std::string::npos) << kind; // every kind shows up
}

TEST(Detector_faults, certain_fault_of_each_kind)
{
    struct Case {
        const char* name;
        // A pointer to member lets one loop set a different probability field to 1.0 in each case.
        double Detector_faults::*field;
        char expected;
        bool executed; // whether the erase took place
    } cases[] = {
        {"no answer", &Detector_faults::no_answer, 'n', false},
        {"bad crc", &Detector_faults::bad_crc, 'c', true},
        {"0xCE", &Detector_faults::reject_ce, 'e', false},
        {"wrong echo", &Detector_faults::wrong_echo, 'w', true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Detector_setup s;
        // The request is an erase of 0x1040. After it, the word reads 0xFFFF only if the erase was
        // carried out: a bad CRC or wrong echo damages only the reply, while no answer and 0xCE
        // leave the flash as it was.
        s.faults.*c.field = 1.0;
        Detector_model d(s);
        const auto req = request(255, 0xDD, 0x1040);
        EXPECT_EQ(classify(d.exchange(req), req), c.expected);
        EXPECT_EQ(d.word(0x1040) == 0xFFFF, c.executed);
    }
}

TEST(Detector_faults, ce_reply_carries_ea_ea)
{
    Detector_setup s;
    s.faults.reject_ce = 1.0;
    Detector_model d(s);
    // The two extra words make this a write request. A 0xCE rejection replaces the data with EA EA
    // yet still carries a valid CRC, which is why classify reports it as 'e' and not 'c'.
    const auto reply = d.exchange(request(255, 0xAA, 0x1040, 1, 2));
    ASSERT_TRUE(reply);
    EXPECT_EQ((*reply)[1], 0xCE);
    EXPECT_EQ((*reply)[2], 0xEA);
    EXPECT_EQ((*reply)[3], 0xEA);
    EXPECT_TRUE(test::crc_ok(*reply));
}

TEST(Detector_faults, wrong_echo_spoils_the_get_info_marker)
{
    Detector_setup s;
    s.faults.wrong_echo = 1.0;
    Detector_model d(s);
    // A healthy get-info reply has 0x85 in byte 2 (see answers_every_command). A wrong echo keeps
    // the op byte and a valid CRC but changes that marker.
    const auto reply = d.exchange(request(255, 0x55, 0));
    ASSERT_TRUE(reply);
    EXPECT_EQ((*reply)[1], 0x55);
    EXPECT_NE((*reply)[2], 0x85);
    EXPECT_TRUE(test::crc_ok(*reply));
}

TEST(Detector_faults, forced_fault_hits_exactly_the_nth_exchange)
{
    for (auto [fault, letter] : {std::pair{Detector_fault::no_answer, 'n'}, {Detector_fault::bad_crc, 'c'},
                                 {Detector_fault::reject_ce, 'e'}, {Detector_fault::wrong_echo, 'w'}}) {
        Detector_model d;
        d.force_fault(3, fault);
        // Forcing exchange 3 out of 5 turns only the third letter into the fault, so each kind
        // yields "..X..".
        EXPECT_EQ(run(d, 5), std::string("..") + letter + "..");
    }
    // Forcing "none" overrides a certain random fault.
    Detector_setup s;
    s.faults.no_answer = 1.0;
    Detector_model d(s);
    // Exchange 2 is forced to none, so it answers even though no_answer is certain. Exchanges 1
    // and 3 still fail, giving "n.n".
    d.force_fault(2, Detector_fault::none);
    EXPECT_EQ(run(d, 3), "n.n");
}

TEST(Detector_faults, forcing_does_not_shift_the_random_sequence)
{
    Detector_model a(mixed_faults(3)), b(mixed_faults(3));
    b.force_fault(5, Detector_fault::no_answer);
    std::string ta = run(a, 50), tb = run(b, 50);
    // ta[4] is the fifth exchange, counted from 0. Apart from that one letter, the traces must
    // match, so forcing does not change which random faults hit the later exchanges.
    ta[4] = 'n';
    EXPECT_EQ(ta, tb);
}

TEST(Detector_faults, unplug_after_n_exchanges)
{
    Detector_setup s;
    s.faults.unplug_after = 3;
    Detector_model d(s);
    // With unplug_after 3, three exchanges answer, then the detector unplugs. exchange_count stays
    // at 3, so frames sent while unplugged are not counted. After plugging back in, it answers
    // three more times and unplugs again.
    EXPECT_EQ(run(d, 5), "...nn");
    EXPECT_FALSE(d.plugged());
    EXPECT_EQ(d.exchange_count(), 3u); // nothing reaches an unplugged detector
    d.set_plugged(true);
    EXPECT_EQ(run(d, 4), "...n");

    s.faults.unplug_after = 0;
    // An unplug_after of 0 makes the detector start out unplugged.
    EXPECT_FALSE(Detector_model(s).plugged());
}

TEST(Detector_faults, flash_that_ignores_writes_or_erases)
{
    Detector_setup s;
    s.faults.ignore_writes = true;
    Detector_model w(s);
    // The write of 0,0 at 0x1040 is answered as if done, but the word keeps its factory value.
    // write_count still counts both words.
    const auto reply = w.exchange(request(255, 0xAA, 0x1040, 0, 0));
    ASSERT_TRUE(reply);
    EXPECT_EQ((*reply)[1], 0xAA); // answers as if written
    EXPECT_EQ(w.word(0x1040), detector_factory::F3);
    EXPECT_EQ(w.write_count(0x1040), 2u);

    s = {};
    s.faults.ignore_erase = true;
    Detector_model e(s);
    // The erase of the 0xFC00 backup leaves its factory content in place, yet backup_erased
    // reports the request.
    e.exchange(request(255, 0xDD, 0xFC00));
    EXPECT_EQ(e.word(0xFC00), detector_factory::F);
    EXPECT_TRUE(e.backup_erased()); // the request is recorded all the same
}

TEST(Detector_faults, latency_is_reported)
{
    Detector_setup s;
    s.faults.latency_ms = 40;
    EXPECT_EQ(Detector_model(s).latency_ms(), 40u);
}

} // namespace
} // namespace kw
