// The oracle of the write-safety property must see each class of fault it exists
// for; an oracle that passes everything would make the random sessions worthless.
#include "property/engine/Oracle.hpp"
#include "sim/Sim_crc.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

namespace kw::property {
namespace {

// The command bytes that the oracle tells apart in request frames.
constexpr std::uint8_t cmd_write = 0xAA;
constexpr std::uint8_t cmd_erase = 0xDD;
// The UR value that every set_UR case asks for.
constexpr std::uint16_t UR = 500;

Sim_frame frame(std::uint8_t command, std::uint16_t at, std::uint16_t w1 = 0, std::uint16_t w2 = 0)
{
    // Nine bytes: 255, the command, the address low byte first, then the two words low byte first;
    // the last byte is left for the CRC.
    Sim_frame f{255, command, std::uint8_t(at), std::uint8_t(at >> 8), std::uint8_t(w1), std::uint8_t(w1 >> 8),
                std::uint8_t(w2), std::uint8_t(w2 >> 8), 0};
    // CRC-8/MAXIM over the first eight bytes goes in the ninth.
    f[8] = sim_crc::crc8_maxim(f.data(), 8);
    return f;
}

Words erased_segment()
{
    Words w;
    w.fill(erased);
    return w;
}

// The settings a user edited; the write frame in the second case carries the first two of them,
// 0x0A01 and 7.
Settings edited()
{
    return Settings{0x0A01, 7, 8, 0x0800, 10, 50, 100, 3, 0, 10};
}

// What a read of this memory gives.
KRV58_flash_config as_read(const Detector_memory& m)
{
    // SEG_C words 0 to 9 and 15, SEG_D words 0 to 8 and 15, and SEG_B words 0 and 1 become fields;
    // A1 and A2 keep only their low byte.
    const Words &C = m.C, &D = m.D, &B = m.B;
    KRV58_flash_config c;
    c.F3 = C[0], c.A1 = std::uint8_t(C[1]), c.A2 = std::uint8_t(C[2]), c.F4 = C[3], c.ANS = C[4], c.ALM = C[5];
    c.SP = C[6], c.HC = C[7], c.F5 = C[8], c.ST = C[9], c.CRC_C = C[15];
    c.F = D[0], c.UR = D[1], c.SMD = D[2], c.F2 = D[3], c.D = D[4], c.T = D[5], c.WID = D[6], c.STATUS = D[7];
    c.U0 = D[8], c.CRC_D = D[15], c.URC = B[0], c.CRC_B = B[1];
    return c;
}

struct Case {
    const char* name;
    Op op;
    bool ok;
    // make starts from a record whose before and after both hold the factory memory and changes
    // only what the case needs.
    std::function<void(Op_record&)> make; // after, requests, outcome text
    const char* expected;                 // the kinds found, in order; "" for none
};

Op op_of(Op_kind kind, int number = 0)
{
    Op op;
    op.kind = kind;
    op.number = number;
    // Every operation carries the edited settings unless a case replaces them.
    op.values = edited();
    return op;
}

// The edited settings with F5 as given; the file carries F5 0x0004.
Settings odd_F5(std::uint16_t F5)
{
    Settings s = edited();
    s.F5 = F5;
    return s;
}

Op odd_F5_file()
{
    // The file gives F5 0x0004 while the detector held 0xFF00; a write that keeps the old high
    // byte sends 0xFF04.
    Op op = op_of(Op_kind::write_file);
    op.values = odd_F5(0x0004);
    return op;
}

const Case cases[] = {
    {"a write reported done over a SEG_C that did not take it", op_of(Op_kind::write_edited), true,
     [](Op_record& r) { r.requests = {frame(cmd_erase, seg_C), frame(cmd_erase, backup_base)}; },
     "false_success"},
    {"a write verified and then the backup segment erased", op_of(Op_kind::write_edited), true,
     [](Op_record& r) {
         // SEG_C holds the edited image and a write frame was sent before the backup erase, so
         // nothing is found.
         r.after.C = SEG_C_image(edited());
         r.requests = {frame(cmd_erase, seg_C), frame(cmd_write, seg_C, 0x0A01, 7), frame(cmd_erase, backup_base)};
     },
     ""},
    {"a failed write that still erased the backup segment", op_of(Op_kind::write_edited), false,
     [](Op_record& r) {
         // The failure was reported, yet the backup segment was still erased.
         r.after.C = erased_segment();
         r.outcome.text = "Błąd zapisu pamięci (weryfikacja nie powiodła się)";
         r.requests = {frame(cmd_erase, seg_C), frame(cmd_erase, backup_base)};
     },
     "backup_erased_on_failure"},
    {"a complete file that kept F5's high byte of a SEG_C that verified", odd_F5_file(), true,
     [](Op_record& r) {
         // Before and after both carry a valid CRC, so keeping the high byte passes.
         r.before.C = SEG_C_image(odd_F5(0xFF00));
         r.after.C = SEG_C_image(odd_F5(0xFF04));
         r.requests = {frame(cmd_erase, seg_C), frame(cmd_write, seg_C + 16, 0xFF04, 10), frame(cmd_erase, backup_base)};
     },
     ""},
    {"a complete file that kept F5's high byte of a SEG_C that did not verify", odd_F5_file(), true,
     [](Op_record& r) {
         r.before.C = SEG_C_image(odd_F5(0xFF00));
         // One flipped CRC bit means the old SEG_C no longer verifies, so its kept high byte now
         // counts as foreign and the success as false.
         r.before.C[crc_C_word] ^= 1;
         r.after.C = SEG_C_image(odd_F5(0xFF04));
         r.requests = {frame(cmd_erase, seg_C), frame(cmd_write, seg_C + 16, 0xFF04, 10), frame(cmd_erase, backup_base)};
     },
     "false_success foreign_value_sent"},
    {"a failure nobody was told of", op_of(Op_kind::read), false, [](Op_record&) {}, "silent_failure"},
    {"a sound detector asked the same thing twice in a row", op_of(Op_kind::read), true,
     [](Op_record& r) {
         // healthy marks a detector with no faults, so repeating the first request counts as a
         // retry.
         r.healthy = true;
         r.outcome.read = as_read(r.before);
         r.requests = {frame(0xBB, seg_C), frame(0xBB, seg_C), frame(0xBB, seg_C + 2)};
     },
     "retry_on_a_sound_detector"},
    {"a write before any read that sent the start-up settings", op_of(Op_kind::write_before_read), true,
     [](Op_record& r) {
         // These settings are neither the detector's nor the edited ones.
         r.after.C = SEG_C_image(Settings{0x41a0, 0, 0, 0x0800, 10, 50, 100, 0, 0, 1});
         r.requests = {frame(cmd_erase, seg_C), frame(cmd_write, seg_C, 0x41a0, 0), frame(cmd_erase, backup_base)};
     },
     "false_success foreign_value_sent"},
    {"a UR write that gave up with SEG_D erased", op_of(Op_kind::set_UR, UR), false,
     [](Op_record& r) {
         // The UR write failed and left SEG_D erased.
         r.after.D = erased_segment();
         r.outcome.text = "Błąd zapisu pamięci.";
         r.requests = {frame(cmd_erase, seg_D), frame(cmd_erase, seg_B), frame(cmd_erase, seg_B)};
     },
     "SEG_D_lost"},
    {"a UR write that lost the link while putting SEG_D back", op_of(Op_kind::set_UR, UR), false,
     [](Op_record& r) {
         // Only words 0 and 1 are put back and the rest stay erased, yet no finding is expected
         // here.
         r.after.D = erased_segment();
         r.after.D[0] = r.before.D[0];
         r.after.D[1] = r.before.D[1];
         r.outcome.text = "Błąd zapisu pamięci.";
         r.requests = {frame(cmd_erase, seg_D), frame(cmd_write, seg_D, r.before.D[0], UR), frame(cmd_erase, seg_D),
                       frame(cmd_write, seg_D, r.before.D[0], r.before.D[1])};
     },
     ""},
    {"a UR write whose erase went unanswered, putting SEG_D back at once", op_of(Op_kind::set_UR, UR), false,
     [](Op_record& r) {
         r.after.D = erased_segment();
         r.after.D[0] = r.before.D[0];
         r.after.D[1] = r.before.D[1];
         r.outcome.text = "Błąd zapisu UR";
         r.requests = {frame(cmd_erase, seg_D), frame(cmd_erase, seg_D), frame(cmd_write, seg_D, r.before.D[0], r.before.D[1]),
                       frame(cmd_write, seg_D + 4, r.before.D[2], r.before.D[3])};
     },
     ""},
    {"a UR write whose detector was pulled out after the erase", op_of(Op_kind::set_UR, UR), false,
     [](Op_record& r) {
         // The detector is unplugged after the erase; no finding is expected.
         r.after.D = erased_segment();
         r.after.plugged = false;
         r.outcome.text = "Błąd zapisu pamięci.";
         r.requests = {frame(cmd_erase, seg_D)};
     },
     ""},
    {"a UR write that stamped a fresh CRC over lost factory words", op_of(Op_kind::set_UR, UR), true,
     [](Op_record& r) {
         // Words 6 to 8 are lost before the write, so the new CRC covers damaged words.
         for (std::size_t w : {6, 7, 8}) // WID, STATUS, U0
             r.before.D[w] = erased;
         r.after.D = SEG_D_with_UR(r.before.D, UR);
         r.after.B = SEG_B_image(UR);
         r.requests = {frame(cmd_erase, seg_D), frame(cmd_erase, backup_base)};
     },
     "fresh_CRC_over_damaged_SEG_D"},
    {"a read that accepted a wrong CRC without Ignoruj CRC", op_of(Op_kind::read), true,
     [](Op_record& r) {
         // One flipped bit makes the stored CRC wrong, yet the read reports the values as read.
         r.before.C[crc_C_word] ^= 1;
         r.after.C = r.before.C;
         r.outcome.read = as_read(r.before);
     },
     "bad_CRC_accepted"},
};

TEST(Write_safety_oracle, sees_each_class_of_fault_it_exists_for)
{
    const Detector_model factory;
    const Detector_memory memory = Detector_memory::of(factory);
    for (const Case& c : cases) {
        Op_record r;
        r.op = &c.op;
        r.outcome.ok = c.ok;
        // Both snapshots start as the factory memory, so the oracle sees only what make changed.
        r.before = r.after = memory;
        r.factory_D = memory.D;
        c.make(r);
        const auto found = check(r);
        std::string kinds;
        // Each kind is followed by a space, so two findings give "false_success foreign_value_sent
        // ".
        for (const auto& v : found)
            kinds += v.kind + " ";
        // A trailing space is added to match that form; an empty expectation stays empty.
        const std::string expected = *c.expected ? std::string(c.expected) + " " : "";
        EXPECT_EQ(kinds, expected) << c.name;
    }
}

TEST(Write_safety_oracle, segment_crc_has_its_check_values)
{
    const Words erased_words = erased_segment();
    // Check values over the erased words: 0x5FBD for fifteen words, 0x0000 for one.
    EXPECT_EQ(crc16(erased_words.data(), 15), 0x5FBD);
    EXPECT_EQ(crc16(erased_words.data(), 1), 0x0000);
    // The factory SEG_D must pass the same CRC check the oracle uses.
    EXPECT_TRUE(crc_matches_D(Detector_memory::of(Detector_model{}).D)) << "the factory image and the oracle disagree";
}

} // namespace
} // namespace kw::property
