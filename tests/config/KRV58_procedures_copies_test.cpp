// The copy of the detector's memory that every write keeps before it erases anything.
#include <gtest/gtest.h>

#include <functional>

#include "config/Procedures_fixture.hpp"
#include "config/Recording_keeper.hpp"

namespace kw::test {
namespace {

using Op = Fake_bootloader::Op;

// The refusal returned by the keeper, here "disk full", appears word for word inside the error
// text.
const std::string refused_copy_text =
    "Nie udało się zachować kopii pamięci czujki przed zapisem: disk full. Zapis nie został rozpoczęty.";
// The text expected when a write needs a copy of the configuration but no read has supplied one.
const std::string nothing_read_text =
    "Nie można zachować kopii pamięci czujki: konfiguracja nie została odczytana. Zapis nie został rozpoczęty.";

class Copies : public Procedures {
protected:
    // Every test starts from a detector with the factory configuration stored, a recording keeper
    // attached and the identity that each copy records.
    void SetUp() override
    {
        store_config(fake, factory_config());
        fake.flash[0x1060] = 0x0C0C; // SEG_C word 16, behind the CRC: read with the CRC pair
        procedures.set_image_keeper(&keeper);
        procedures.set_identity(62, 0x1234);
    }
    // Counts erase requests in the fake's log, whether they succeeded or not.
    std::size_t erases() const { return fake.calls_of(Op::erase).size(); }
    Recording_keeper keeper;
};

TEST_F(Copies, AConfigurationWriteKeepsTheMemoryAsReadBeforeItErases)
{
    ASSERT_TRUE(procedures.read_config());
    // 99 is a value erase counting cannot reach here, so the check below fails if keep is never
    // called.
    std::size_t erases_when_kept = 99;
    // Wraps the recording keeper to snapshot the erase count at the moment keep runs; a count of 0
    // proves the copy is taken before anything is erased.
    struct Watching final : Image_keeper {
        std::function<void()> on_keep;
        Recording_keeper* inner;
        bool keep(Detector_image& i, std::string& w, std::string& e) override
        {
            on_keep();
            return inner->keep(i, w, e);
        }
    } watching;
    watching.inner = &keeper;
    watching.on_keep = [&] { erases_when_kept = erases(); };
    procedures.set_image_keeper(&watching);
    procedures.set_A1(77);
    ASSERT_TRUE(procedures.write_config()) << procedures.error_text();
    EXPECT_EQ(erases_when_kept, 0u);
    EXPECT_EQ(procedures.kept_image_path(), "/kept/1.json");

    ASSERT_EQ(keeper.kept.size(), 1u);
    const Detector_image& copy = keeper.kept[0];
    EXPECT_EQ(copy.before, "write_config");
    EXPECT_EQ(copy.info, 62);
    EXPECT_EQ(copy.value, 0x1234);
    const KRV58_flash_config f = factory_config();
    // set_A1(77) changed the value to be written, yet the copy still holds the value read from
    // flash.
    EXPECT_EQ(copy.word(krv58::address::A1), f.A1) << "as read, not as about to be written";
    EXPECT_EQ(copy.word(krv58::address::CRC_C), build_SEG_C_image(f)[15]);
    EXPECT_EQ(copy.word(0x1060), 0x0C0C);
    EXPECT_EQ(copy.word(krv58::address::WID), f.WID);
    EXPECT_EQ(copy.word(krv58::address::CRC_D), build_SEG_D_image(f)[15]);
    EXPECT_EQ(copy.word(krv58::address::URC), f.URC);
    // 0x1084 comes in the same two-word read as CRC_B at 0x1082, so it is known and still erased.
    EXPECT_EQ(copy.word(0x1084), 0xFFFF) << "the word behind CRC_B";
    // 0x1070 is word 24 of SEG_C; no read step reaches it, so the copy has no value for it.
    EXPECT_EQ(copy.word(0x1070), std::nullopt) << "never read";
    // Each segment stored in the copy still passes its own CRC check.
    EXPECT_TRUE(segment_crc_matches(krv58::SEG_C, *copy.SEG_C));
    EXPECT_TRUE(segment_crc_matches(krv58::SEG_D, *copy.SEG_D));
    EXPECT_TRUE(segment_crc_matches(krv58::SEG_B, *copy.SEG_B));
}

// No copy, no write: nothing is erased, and the user is told why.
TEST_F(Copies, AWriteWhoseCopyCannotBeKeptDoesNotStart)
{
    // Each refusal case is run with both kinds of write. In every one the write must fail with the
    // expected text, keep no file and never erase or write.
    struct Case {
        const char* name;
        bool read_first;
        const char* refusal;
        std::string text;
    } cases[] = {
        {"copy refused", true, "disk full", refused_copy_text},
        {"nothing read", false, "", nothing_read_text},
    };
    const std::pair<const char*, std::function<bool(KRV58_procedures&)>> writes[] = {
        {"write_config", [](KRV58_procedures& p) { return p.write_config(); }},
        {"write_address", [](KRV58_procedures& p) { return p.write_address(9) == 0; }},
    };
    for (const Case& c : cases) {
        for (const auto& [name, write] : writes) {
            SCOPED_TRACE(std::string(c.name) + ", " + name);
            // Starting each case afresh means the "nothing read" case really has no configuration.
            procedures.forget_detector();
            if (c.read_first)
                ASSERT_TRUE(procedures.read_config());
            // An empty refusal lets the keeper accept; that case fails only because nothing was
            // read.
            keeper.refusal = c.refusal;
            fake.calls.clear();
            EXPECT_FALSE(write(procedures));
            EXPECT_EQ(procedures.error_text(), c.text);
            EXPECT_EQ(procedures.kept_image_path(), "");
            EXPECT_EQ(erases(), 0u);
            EXPECT_TRUE(fake.calls_of(Op::write).empty());
        }
    }
    // A UR write reads what it needs itself, so after a refusal it answers -1 with the refusal
    // text and UR in flash stays unchanged.
    keeper.refusal = "disk full";
    fake.calls.clear();
    EXPECT_EQ(procedures.write_UR(500), -1);
    EXPECT_EQ(procedures.error_text(), refused_copy_text);
    EXPECT_EQ(erases(), 0u);
    EXPECT_EQ(fake.word(krv58::address::UR), factory_config().UR);
}

// A UR write keeps SEG_D as it reads it, word for word, and the part of SEG_B it replaces.
TEST_F(Copies, AUrWriteKeepsTheWholeSegDItRead)
{
    // Word 20 of SEG_D is no field and lies past CRC_D. The copy holds it, which shows that the UR
    // write reads the whole segment and not only its fields.
    fake.flash[0x1028] = 0x0BAD; // SEG_D word 20, behind the CRC
    ASSERT_EQ(procedures.write_UR(500), 0) << procedures.error_text();
    ASSERT_EQ(keeper.kept.size(), 1u);
    const Detector_image& copy = keeper.kept[0];
    EXPECT_EQ(copy.before, "write_UR");
    Segment_image before = build_SEG_D_image(factory_config());
    before[20] = 0x0BAD;
    EXPECT_EQ(copy.SEG_D, known_words(before));
    EXPECT_EQ(copy.word(krv58::address::URC), factory_config().URC);
    EXPECT_EQ(copy.word(krv58::address::CRC_B), build_SEG_B_image(factory_config().URC)[1]);
    EXPECT_FALSE(copy.SEG_C.has_value()) << "no configuration read: none in the copy";
}

// A write retried over and over on the same memory keeps one file, not one per try.
TEST_F(Copies, TheSameMemoryIsKeptOnce)
{
    // With every SEG_C erase failing, each write_config keeps its copy and then fails, and the
    // retries reuse the first file.
    ASSERT_TRUE(procedures.read_config());
    fake.fail_always(Op::erase, krv58::SEG_C);
    for (int i = 0; i < 3; ++i) {
        EXPECT_FALSE(procedures.write_config());
        EXPECT_EQ(procedures.kept_image_path(), "/kept/1.json");
    }
    EXPECT_EQ(keeper.kept.size(), 1u);

    // Changing the recorded identity makes the same flash count as other memory, so a second copy
    // is kept.
    procedures.set_identity(62, 0x9999); // another detector's memory is another copy
    EXPECT_FALSE(procedures.write_config());
    EXPECT_EQ(keeper.kept.size(), 2u);
}

// Value 28 makes the detector rewrite SEG_D (U0 and its CRC) itself: SEG_D is kept
// first, read for the purpose when no configuration read gave it.
TEST_F(Copies, StoringU0KeepsSegDFirst)
{
    // No configuration was read, so request_value_28 reads SEG_D itself and keeps it as "write_U0"
    // before asking for the value.
    ASSERT_EQ(procedures.request_value_28(), 0);
    ASSERT_EQ(keeper.kept.size(), 1u);
    EXPECT_EQ(keeper.kept[0].before, "write_U0");
    EXPECT_EQ(keeper.kept[0].SEG_D, known_words(build_SEG_D_image(factory_config())));

    keeper.refusal = "disk full";
    procedures.forget_detector();
    fake.calls.clear();
    // After forget_detector and a refused copy, the request stops before value 28 is asked for and
    // answers -1.
    EXPECT_EQ(procedures.request_value_28(), -1);
    EXPECT_EQ(procedures.error_text(), refused_copy_text);
    EXPECT_TRUE(fake.calls_of(Op::read_value).empty()) << "value 28 was not asked for";
}

} // namespace
} // namespace kw::test
