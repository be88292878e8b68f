/*
 * These tests check the CRC helpers against known check values, then the simulated detector's
 * flash and commands. Each Detector_model here starts from factory memory, or from an erased base
 * with words laid over it. Its replies to request frames are compared byte by byte. Flash follows
 * its own rules: a write can only clear bits, an erase sets a whole segment to 0xFFFF, and each
 * segment keeps its own erase and write counts. The loop address is read from memory at power-up
 * and kept until the detector is unplugged and plugged in again.
 */
#include "sim/Detector_factory.hpp"
#include "sim/Detector_model.hpp"
#include "sim/Sim_crc.hpp"
#include "Sim_test_frames.hpp"

#include <gtest/gtest.h>

#include <cstring>

namespace kw {
namespace {

using test::request;

TEST(Sim_crc, check_values)
{
    const char* digits = "123456789";
    const auto* data = reinterpret_cast<const std::uint8_t*>(digits);
    // "123456789" is the standard CRC check input. 0xA1 is the published CRC-8/MAXIM check value
    // and 0x29B1 the CRC-16/CCITT-FALSE one.
    EXPECT_EQ(sim_crc::crc8_maxim(data, 9), 0xA1);
    EXPECT_EQ(sim_crc::crc16_ccitt_false(data, 9), 0x29B1);
    std::uint8_t erased[30];
    std::memset(erased, 0xFF, sizeof erased);
    // These two values pin the CRC over erased flash (all 0xFF), which is what a segment CRC word
    // is compared with on a blank segment.
    EXPECT_EQ(sim_crc::crc16_ccitt_false(erased, 30), 0x5FBD);
    EXPECT_EQ(sim_crc::crc16_ccitt_false(erased, 2), 0x0000);
    // A request frame the tool must send byte for byte.
    const Sim_frame f = request(5, 0xBB, 0x1000);
    // Byte 8 of a request is the CRC-8 over bytes 0 to 7, as with_crc builds it below.
    EXPECT_EQ(f[8], 0x1F);
}

TEST(Detector_model, factory_memory_is_a_healthy_configuration)
{
    Detector_model d;
    namespace fd = detector_factory;
    EXPECT_EQ(d.word(0x1040), fd::F3);
    EXPECT_EQ(d.word(0x1042), 1);
    EXPECT_EQ(d.word(0x1048), fd::ANS);
    EXPECT_EQ(d.word(0x1052), fd::ST);
    EXPECT_EQ(d.word(0x1002), fd::UR);
    EXPECT_EQ(d.word(0x1010), fd::U0);
    EXPECT_EQ(d.word(0x1080), fd::URC);
    EXPECT_EQ(d.word(0x1054), 0xFFFF); // unassigned words are erased flash
    EXPECT_EQ(d.word(0x1084), 0xFFFF);
    // Each segment ends in a CRC word over the words before it. For the 0x1000 segment that word
    // sits at 0x101E; for the 0x1040 segment it is at 0x105E.
    EXPECT_EQ(d.word(0x101E), test::segment_crc(d, 0x1000, 0x101E));
    EXPECT_EQ(d.word(0x105E), test::segment_crc(d, 0x1040, 0x105E));
    EXPECT_EQ(d.word(0x1082), test::segment_crc(d, 0x1080, 0x1082));
    EXPECT_NE(d.word(0x10F8), 0xFFFF); // SEG_A calibration
    EXPECT_EQ(d.word(0xFC00), fd::F);  // backup copy of the configuration
    EXPECT_EQ(d.loop_address(), 1);
    EXPECT_FALSE(d.backup_erased());
}

TEST(Detector_model, erased_base_with_words_written_over_it)
{
    Detector_setup setup;
    setup.base = Detector_memory_base::erased;
    // The listed words fill consecutive addresses starting at 0x1040: 4096 at 0x1040, 5 at 0x1042,
    // 7 at 0x1044. Every other address stays 0xFFFF, the backup copy included.
    setup.words[0x1040] = {4096, 5, 7};
    Detector_model d(setup);
    EXPECT_EQ(d.word(0x1040), 4096);
    EXPECT_EQ(d.word(0x1042), 5);
    EXPECT_EQ(d.word(0x1044), 7);
    EXPECT_EQ(d.word(0x1046), 0xFFFF);
    EXPECT_EQ(d.word(0x1000), 0xFFFF);
    EXPECT_EQ(d.word(0xFC00), 0xFFFF);
    EXPECT_EQ(d.loop_address(), 5); // latched from A1 at power-up
}

struct Command_case {
    const char* name;
    Sim_frame request;
    Sim_frame expected; // crc filled in by the test
};

Sim_frame with_crc(Sim_frame f)
{
    // The expected replies are written with a 0 in byte 8, and this fills in their CRC-8 over the
    // first eight bytes.
    f[8] = sim_crc::crc8_maxim(f.data(), 8);
    return f;
}

TEST(Detector_model, answers_every_command)
{
    namespace fd = detector_factory;
    // Addresses and data words are sent low byte first; for example 0x1048 goes out as 0x48, 0x10.
    // A read answers with the two words from that address on. A write echoes its data and an erase
    // echoes zeros. A request with a broken CRC is answered with CE EA EA.
    const Command_case cases[] = {
        {"read", request(255, 0xBB, 0x1048), with_crc({255, 0xBB, 0x48, 0x10, fd::ANS, 0, fd::ALM, 0, 0})},
        {"read at loop address", request(1, 0xBB, 0x1084), with_crc({1, 0xBB, 0x84, 0x10, 0xFF, 0xFF, 0xFF, 0xFF, 0})},
        {"read outside the flash", request(255, 0xBB, 0x0200), with_crc({255, 0xBB, 0x00, 0x02, 0xFF, 0x3F, 0xFF, 0x3F, 0})},
        {"write", request(255, 0xAA, 0x1054, 0x1234, 0x5678), with_crc({255, 0xAA, 0x54, 0x10, 0x34, 0x12, 0x78, 0x56, 0})},
        {"erase", request(255, 0xDD, 0x1040), with_crc({255, 0xDD, 0x40, 0x10, 0, 0, 0, 0, 0})},
        {"dust", request(255, 0xE1, 2), with_crc({255, 0xE1, 2, 0, 120, 0, 0, 0, 0})},
        {"temperatures", request(255, 0xE1, 3), with_crc({255, 0xE1, 3, 0, 0x90, 0x01, 0x92, 0x01, 0})},
        {"unknown value", request(255, 0xE1, 10, 7, 8), with_crc({255, 0xE1, 10, 0, 0, 0, 0, 0, 0})},
        {"get info", request(255, 0x55, 0), with_crc({255, 0x55, 0x85, 62, 0x34, 0x12, 0, 0, 0})},
        {"irq write", request(255, 0xCC, 0), with_crc({255, 0xCC, 0, 0, 0, 0, 0, 0, 0})},
        {"corrupted request", [] { auto f = request(255, 0xBB, 0x1040); f[8] ^= 1; return f; }(),
         with_crc({255, 0xCE, 0xEA, 0xEA, 0, 0, 0, 0, 0})},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Detector_model d;
        const auto reply = d.exchange(c.request);
        ASSERT_TRUE(reply.has_value());
        EXPECT_EQ(*reply, c.expected);
    }
}

TEST(Detector_model, silent_cases)
{
    struct Case {
        const char* name;
        Sim_frame request;
    } cases[] = {
        {"another detector's address", request(7, 0xBB, 0x1040)},
        {"secondary address is not answered", request(2, 0xBB, 0x1040)},
        {"broadcast 250", request(250, 0xBB, 0x1040)},
        {"broadcast 251", request(251, 0x55, 0)},
        {"broadcast 254", request(254, 0xBB, 0x1040)},
        {"unknown command", request(255, 0x12, 0)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Detector_model d;
        EXPECT_FALSE(d.exchange(c.request).has_value());
    }
}

TEST(Detector_model, broadcast_commands_are_carried_out_without_answer)
{
    Detector_model d;
    // Address 254 gets no reply, but the erase is still done and counted once.
    EXPECT_FALSE(d.exchange(request(254, 0xDD, 0x1040)).has_value());
    EXPECT_EQ(d.word(0x1040), 0xFFFF);
    EXPECT_EQ(d.erase_count(0x1040), 1u);
}

TEST(Detector_model, corrupted_request_changes_nothing)
{
    Detector_model d;
    auto f = request(255, 0xDD, 0x1040);
    // The erase frame has a broken CRC, so it is rejected before anything is done: no erase is
    // counted and the word keeps its factory value.
    f[8] ^= 0x80;
    d.exchange(f);
    EXPECT_EQ(d.erase_count(0x1040), 0u);
    EXPECT_EQ(d.word(0x1040), detector_factory::F3);
}

TEST(Detector_model, flash_write_only_clears_bits)
{
    Detector_model d;
    // Without erase the old bits stay cleared: factory F3 AND the new word.
    d.exchange(request(255, 0xAA, 0x1040, 0xFFFF, 0x00F0));
    EXPECT_EQ(d.word(0x1040), detector_factory::F3);
    EXPECT_EQ(d.word(0x1042), 1 & 0x00F0);
    d.exchange(request(255, 0xAA, 0x1040, 0x8001, 0x0003));
    EXPECT_EQ(d.word(0x1040), detector_factory::F3 & 0x8001);

    // After the erase the whole 64-byte segment reads 0xFFFF and the write lands.
    d.exchange(request(255, 0xDD, 0x1046)); // any address inside the segment
    // An erase at 0x1046 clears the 64-byte segment 0x1040 to 0x107F and nothing else. The
    // segments at 0x1000 and 0x1080 keep their content.
    for (std::uint16_t a = 0x1040; a < 0x1080; a += 2)
        ASSERT_EQ(d.word(a), 0xFFFF) << std::hex << a;
    EXPECT_EQ(d.word(0x1000), detector_factory::F); // neighbours untouched
    EXPECT_EQ(d.word(0x1080), detector_factory::URC);
    d.exchange(request(255, 0xAA, 0x1040, 0x1234, 0x0007));
    EXPECT_EQ(d.word(0x1040), 0x1234);
    EXPECT_EQ(d.word(0x1042), 7);
    EXPECT_EQ(d.erase_count(0x1040), 1u);
    // Counts are kept per segment. Any address from 0x1040 to 0x107F reports the six words from
    // three two-word writes, while the 0x1000 segment has none.
    EXPECT_EQ(d.write_count(0x105E), 6u); // words, three frames of two
    EXPECT_EQ(d.write_count(0x1000), 0u);
}

TEST(Detector_model, main_flash_segments_are_512_bytes)
{
    Detector_model d;
    // Zeroing both sides of the 0xC200 boundary shows that an erase at 0xC000 reaches 0xC1FE but
    // not 0xC200.
    d.poke_word(0xC1FE, 0x0000);
    d.poke_word(0xC200, 0x0000);
    d.exchange(request(255, 0xDD, 0xC000));
    EXPECT_EQ(d.word(0xC1FE), 0xFFFF);
    EXPECT_EQ(d.word(0xC200), 0x0000);
    // 0xFC10 lies in the same 512-byte segment as 0xFC00, so erasing it wipes the backup copy.
    d.exchange(request(255, 0xDD, 0xFC10));
    EXPECT_TRUE(d.backup_erased());
    EXPECT_EQ(d.word(0xFC00), 0xFFFF);
}

TEST(Detector_model, value_28_stores_dust_as_u0_with_new_crc)
{
    Detector_model d;
    d.set_dust(321);
    // Value 28 rewrites the 0x1000 segment: it is erased once, 0x1010 now holds the dust, the
    // other words are written back, and the CRC at 0x101E is recomputed. The 0x1040 segment is not
    // erased.
    const auto reply = d.exchange(request(255, 0xE1, 28));
    ASSERT_TRUE(reply.has_value());
    EXPECT_EQ((*reply)[1], 0xE1);
    EXPECT_EQ(test::w1(*reply), 321);
    EXPECT_EQ(d.word(0x1010), 321);
    EXPECT_EQ(d.word(0x1002), detector_factory::UR); // the rest of SEG_D kept
    EXPECT_EQ(d.word(0x101E), test::segment_crc(d, 0x1000, 0x101E));
    EXPECT_EQ(d.erase_count(0x1000), 1u);
    EXPECT_EQ(d.erase_count(0x1040), 0u);
}

TEST(Detector_model, identity_and_readings_can_change)
{
    Detector_model d;
    // Setting the identity to 0,0 shows up in byte 3 and the first data word of the get-info
    // reply. The temperatures come back as the two words of value 3.
    d.set_identity(0, 0);
    d.set_temperatures(0, 500);
    const auto info = d.exchange(request(255, 0x55, 0));
    EXPECT_EQ((*info)[3], 0);
    EXPECT_EQ(test::w1(*info), 0);
    const auto t = d.exchange(request(255, 0xE1, 3));
    EXPECT_EQ(test::w1(*t), 0);
    EXPECT_EQ(test::w2(*t), 500);
}

TEST(Detector_model, loop_address_is_latched_at_power_up)
{
    Detector_setup setup;
    setup.factory_address = 17;
    Detector_model d(setup);
    // factory_address 17 makes the detector answer at 17. The erase and then the write of 9 at
    // 0x1042 change memory, but the latched address stays 17 until the detector is unplugged.
    EXPECT_TRUE(d.exchange(request(17, 0xDD, 0x1040)).has_value());
    // SEG_C is erased now, but the detector keeps its address until unplugged.
    EXPECT_TRUE(d.exchange(request(17, 0xAA, 0x1040, 0x0000, 0x0009)).has_value());
    d.set_plugged(false);
    EXPECT_FALSE(d.exchange(request(17, 0xBB, 0x1040)).has_value());
    d.set_plugged(true);
    // After plugging back in, the address is read again from 0x1042. So 17 falls silent and 9
    // answers.
    EXPECT_FALSE(d.exchange(request(17, 0xBB, 0x1040)).has_value());
    EXPECT_TRUE(d.exchange(request(9, 0xBB, 0x1040)).has_value());
}

} // namespace
} // namespace kw
