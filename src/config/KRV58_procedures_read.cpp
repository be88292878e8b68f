/*
 * Reads the detector's configuration pair by pair through the memory access object, rebuilds the
 * values and recomputes the three segment CRCs to check them against the stored ones. read_config
 * walks the read_steps table and keeps each step's result code in step_results_ and its two words
 * in step_words_. config_from_words, compute_crcs and both reports index those arrays by step, so
 * the table order fixes what each index means. Only a read where every step answered fills
 * read_image_. Only a verified read, or one accepted under ignore_crc, replaces config_. The short
 * reads ask once each; read_temperatures asks at most twice.
 */
#include "config/KRV58_procedures.hpp"

#include <cstdio>

namespace kw {
namespace {

// One read of the detector: the progress label shown for it and the address of the pair read.
struct Read_step {
    const char* label;
    std::uint16_t address;
};

// The order is also the order of the value report and of the fields in each segment.
constexpr std::array<Read_step, KRV58_procedures::read_step_count> read_steps{{
    {"Odczyt opcji", krv58::address::F3},
    {"Odczyt adresu WEL", krv58::address::A1},
    {"Odczyt adresu ROP", krv58::address::A2},
    {"Odczyt opcji 2", krv58::address::F4},
    {"Odczyt parametru ROP ANS", krv58::address::ANS},
    {"Odczyt parametru ROP ALM", krv58::address::ALM},
    {"Odczyt parametru SP", krv58::address::SP},
    {"Odczyt parametru HC", krv58::address::HC},
    {"Odczyt opcji 3", krv58::address::F5},
    {"Odczyt parametru ST", krv58::address::ST},
    {"Odczyt flag domyślnych ", krv58::address::F},
    {"Odczyt parametru UR", krv58::address::UR},
    {"Odczyt parametru SMD", krv58::address::SMD},
    {"Odczyt flag domyślnych 2", krv58::address::F2},
    {"Odczyt parametru DATE", krv58::address::D},
    {"Odczyt parametru TIME", krv58::address::T},
    {"Odczyt parametru WID", krv58::address::WID},
    {"Odczyt parametru S", krv58::address::STATUS},
    {"Odczyt parametru U0", krv58::address::U0},
    {"Odczyt parametru URC", krv58::address::URC},
    {"Odczyt CRC konfiguracji", krv58::address::CRC_B},
    {"Odczyt CRC konfiguracji", krv58::address::CRC_C},
    {"Odczyt CRC konfiguracji", krv58::address::CRC_D},
}};

// Step indexes of the segments' fields and of the stored CRC words.
constexpr std::size_t first_SEG_C_step = 0, SEG_C_field_count = 10;
// The SEG_D fields are steps 10..18, F through U0. URC alone stands for SEG_B.
constexpr std::size_t first_SEG_D_step = 10, SEG_D_field_count = 9;
constexpr std::size_t URC_step = 19, CRC_B_step = 20, CRC_C_step = 21, CRC_D_step = 22;
constexpr std::size_t SMD_step = 12; // has no entry in the result report

// Result report names, one per step; null for SMD.
constexpr std::array<const char*, KRV58_procedures::read_step_count> result_names{
    "  Odczyt opcji = ", ", odczyt adresu WEL = ", ", odczyt adresu ROP = ", ", odczyt opcji 2 = ",
    ", odczyt ROP ANS = ", ", odczyt ROP ALM = ", ", odczyt SP = ", ", odczyt HC = ",
    ", odczyt opcji 3 = ", ", odczyt TC = ", ", odczyt flag = ", ", odczyt UR = ", nullptr,
    ", odczyt flag 2 = ", ", odczyt DATE = ", ", odczyt TIME = ", ", odczyt WID = ", ", odczyt S = ",
    ", odczyt U0 = ", ", odczyt URC = ", ", odczyt CRC B = ", ", odczyt CRC C = ", ", odczyt CRC D = "};

// Unlike result_names, this array names every step, SMD included.
constexpr std::array<const char*, KRV58_procedures::read_step_count> value_names{
    "  F3 = ", ", A1 = ", ", A2 = ", ", F4 = ", ", ANS = ", ", ALM = ", ", SP = ", ", HC = ",
    ", F5 = ", ", ST = ", ", F = ", ", UR = ", ", SMD = ", ", F2 = ", ", D = ", ", T = ",
    ", WID = ", ", STATUS = ", ", U0 = ", ", URC = ", ", CRC_B = ", ", CRC_C = ", ", CRC_D = "};

constexpr const char* verification_label = "Weryfikacja wartości";
constexpr const char* link_failure_text = "Błąd komunikacji z czujką. ";
constexpr const char* crc_failure_text = "Błąd CRC w konfiguracji! ";

constexpr std::int32_t value_dust = 2;
constexpr std::int32_t value_temperatures = 3;
constexpr std::int32_t value_store_U0 = 28;

std::string format_int(int value)
{
    char text[16];
    // Sixteen bytes hold any int in decimal, with its sign and the terminator.
    std::snprintf(text, sizeof text, "%i", value);
    return text;
}

std::string format_unsigned(std::uint16_t value)
{
    char text[8];
    // A 16-bit value needs at most five digits plus the terminator, so eight bytes are enough.
    std::snprintf(text, sizeof text, "%hu", value);
    return text;
}

std::uint16_t stored_crc_of(const Segment_image& image, std::uint16_t base)
{
    // The stored CRC sits in the word just past the bytes it covers, so crc_covered_bytes(base) /
    // 2 is its index.
    return image[crc_covered_bytes(base) / 2];
}

} // namespace

int KRV58_procedures::read_pair_with_retries(std::uint16_t address, std::uint16_t& w1, std::uint16_t& w2,
                                             int attempts)
{
    // Starts as NO_ANSWER, so a call with 0 attempts reports failure and leaves the words
    // untouched.
    int result = NO_ANSWER;
    for (int attempt = 0; attempt < attempts; ++attempt) {
        result = memory_->read_2_words(address, w1, w2);
        if (result == OK)
            break;
    }
    return result;
}

// Both words of every pair read land in the image of their segment: the second one
// is the memory word behind the field.
void KRV58_procedures::note_read_words()
{
    for (std::size_t i = 0; i < read_steps.size(); ++i) {
        for (std::size_t k = 0; k < 2; ++k) {
            // k = 0 is the field word at the step's address; k = 1 is the memory word two bytes
            // behind it.
            const std::uint16_t address = std::uint16_t(read_steps[i].address + 2 * k);
            // Rounds the address down to its segment's base. A word whose segment read_image_ does
            // not track is skipped.
            const std::uint16_t base = std::uint16_t(address - address % krv58::segment_bytes);
            std::optional<Image_words>* segment = read_image_.segment(base);
            if (!segment)
                continue;
            // The first word that lands in a segment creates that segment's image. The segment's
            // other words stay unset.
            if (!*segment)
                *segment = Image_words{};
            (**segment)[(address - base) / 2] = step_words_[i][k];
        }
    }
}

bool KRV58_procedures::read_config()
{
    // Cleared first, so a false return without memory access leaves no stale text behind.
    error_text_.clear();
    if (!memory_)
        return false;
    // Reset before any step runs, so a read that fails leaves image_as_read with no segments.
    read_image_ = Detector_image{};

    for (std::size_t i = 0; i < read_steps.size(); ++i) {
        advance_progress(read_steps[i].label);
        std::uint16_t w1 = 0, w2 = 0;
        // Every step runs even after an earlier one fails, so the result report can show each
        // step's code.
        step_results_[i] = read_pair_with_retries(read_steps[i].address, w1, w2, read_attempts);
        // A failed step keeps the words of an earlier read in step_words_. Those words are used
        // only in values that are dropped, because any code other than OK returns before
        // note_read_words.
        if (step_results_[i] == OK)
            step_words_[i] = {w1, w2};
    }

    advance_progress(verification_label);
    // The values are built and CRC-checked before the result codes are examined. On a link failure
    // they are simply discarded.
    KRV58_flash_config values = config_from_words();
    compute_crcs(values);

    // Any step that is not OK counts as a link failure. The report then lists the codes of 22
    // steps, leaving out SMD.
    for (int code : step_results_) {
        if (code != OK) {
            error_text_ = link_failure_text + result_report();
            return false;
        }
    }
    // Runs before the CRC check, so a read whose CRCs fail still records its words for the copy
    // kept before a write.
    note_read_words();

    // All three segments must match; a single mismatch fails the whole read.
    const bool crc_ok = values.calc_CRC_B == values.CRC_B && values.calc_CRC_C == values.CRC_C &&
                        values.calc_CRC_D == values.CRC_D;
    // Under ignore_crc, a mismatching read is accepted and replaces config_ just like a good one.
    if (!crc_ok && !ignore_crc_) {
        error_text_ = crc_failure_text + value_report(values);
        return false;
    }
    config_ = values;
    refresh_display();
    return true;
}

KRV58_flash_config KRV58_procedures::config_from_words() const
{
    // Only the first word of each pair is a field value.
    const auto w = [this](std::size_t step) { return step_words_[step][0]; };
    KRV58_flash_config c;
    c.F3 = w(0);
    // A1 and A2 keep only their low byte. Their full words remain only in step_words_, where
    // compute_crcs uses them.
    c.A1 = std::uint8_t(w(1) & 0xFF);
    c.A2 = std::uint8_t(w(2) & 0xFF);
    c.F4 = w(3);
    c.ANS = w(4);
    c.ALM = w(5);
    c.SP = w(6);
    c.HC = w(7);
    c.F5 = w(8);
    c.ST = w(9);
    c.F = w(10);
    c.UR = w(11);
    c.SMD = w(12);
    c.F2 = w(13);
    c.D = w(14);
    c.T = w(15);
    c.WID = w(16);
    c.STATUS = w(17);
    c.U0 = w(18);
    c.URC = w(URC_step);
    c.CRC_B = w(CRC_B_step);
    c.CRC_C = w(CRC_C_step);
    c.CRC_D = w(CRC_D_step);
    return c;
}

// Over images rebuilt from the words read (A1 and A2 with their high bytes), not
// over what the detector holds in the unassigned words.
void KRV58_procedures::compute_crcs(KRV58_flash_config& values) const
{
    // The SEG_C fields in step order: F3, A1, A2, F4, ANS, ALM, SP, HC, F5, ST, with A1 and A2 as
    // full words.
    std::array<std::uint16_t, SEG_C_field_count> c{};
    for (std::size_t i = 0; i < c.size(); ++i)
        c[i] = step_words_[first_SEG_C_step + i][0];
    std::array<std::uint16_t, SEG_D_field_count> d{};
    for (std::size_t i = 0; i < d.size(); ++i)
        d[i] = step_words_[first_SEG_D_step + i][0];
    // Among the read steps, only URC belongs to SEG_B.
    const std::array<std::uint16_t, 1> b{step_words_[URC_step][0]};

    // The calculated CRC is taken from the rebuilt image at the word where a stored CRC sits.
    values.calc_CRC_C = stored_crc_of(build_segment_image(krv58::SEG_C, c), krv58::SEG_C);
    values.calc_CRC_D = stored_crc_of(build_segment_image(krv58::SEG_D, d), krv58::SEG_D);
    values.calc_CRC_B = stored_crc_of(build_segment_image(krv58::SEG_B, b), krv58::SEG_B);
}

std::string KRV58_procedures::result_report() const
{
    std::string report;
    for (std::size_t i = 0; i < result_names.size(); ++i) {
        if (i == SMD_step)
            continue;
        report += result_names[i];
        report += format_int(step_results_[i]);
    }
    return report;
}

std::string KRV58_procedures::value_report(const KRV58_flash_config& values) const
{
    std::string report;
    for (std::size_t i = 0; i < value_names.size(); ++i) {
        report += value_names[i];
        // Prints the raw first words, so A1 and A2 appear with their high bytes, unlike the values
        // in config().
        report += format_unsigned(step_words_[i][0]);
    }
    report += ", calc_CRC_B = " + format_unsigned(values.calc_CRC_B);
    report += ", calc_CRC_C = " + format_unsigned(values.calc_CRC_C);
    report += ", calc_CRC_D = " + format_unsigned(values.calc_CRC_D);
    return report;
}

int KRV58_procedures::read_address()
{
    std::uint16_t w1 = 0, w2 = 0;
    // One attempt and no progress. Only A1 changes, and error_text_ is left as it was.
    if (!memory_ || memory_->read_2_words(krv58::address::A1, w1, w2) != OK)
        return -1;
    config_.A1 = std::uint8_t(w1 & 0xFF);
    return 0;
}

int KRV58_procedures::read_UR()
{
    std::uint16_t w1 = 0, w2 = 0;
    if (!memory_ || memory_->read_2_words(krv58::address::UR, w1, w2) != OK)
        return -1;
    config_.UR = w1;
    return 0;
}

int KRV58_procedures::read_U0()
{
    std::uint16_t w1 = 0, w2 = 0;
    if (!memory_ || memory_->read_2_words(krv58::address::U0, w1, w2) != OK)
        return -1;
    config_.U0 = w1;
    return 0;
}

int KRV58_procedures::read_dust()
{
    std::uint16_t w1 = 0, w2 = 0;
    if (!memory_ || memory_->read_value(value_dust, w1, w2) != OK)
        return -1;
    // Only the first answered word is kept as the dust reading.
    dust_ = w1;
    return 0;
}

int KRV58_procedures::read_temperatures()
{
    // Zeroed first, so a failure leaves 0 in both raw readings.
    T1_raw_ = 0;
    T2_raw_ = 0;
    if (!memory_)
        return -1;
    // A thermistor channel that is still settling answers 0; ask once more.
    for (int attempt = 0; attempt < 2; ++attempt) {
        std::uint16_t t1 = 0, t2 = 0;
        if (memory_->read_value(value_temperatures, t1, t2) != OK)
            return -1;
        // Both channels must answer non-zero. One zero on the first try leads to the second try.
        if (t1 != 0 && t2 != 0) {
            T1_raw_ = t1;
            T2_raw_ = t2;
            return 0;
        }
    }
    // Two tries with a zero still count as success, and T1_raw and T2_raw are left at 0.
    return 0;
}

// The detector then rewrites SEG_D itself (U0 and its CRC): a write like any other,
// so SEG_D is kept first (as read by the configuration read, or read here).
int KRV58_procedures::request_value_28()
{
    if (!memory_)
        return -1;
    Detector_image fresh;
    // SEG_D is read here only when the last read_config recorded none and a keeper is set. Without
    // a keeper, keep_copy keeps nothing anyway.
    if (keeper_ && !read_image_.SEG_D) {
        Segment_image d{};
        if (!read_segment_quietly(krv58::SEG_D, d, krv58::segment_pairs))
            return -1;
        fresh.SEG_D = known_words(d);
    }
    // If the copy cannot be kept, the request stops before value 28 is asked for.
    if (!keep_copy("write_U0", fresh))
        return -1;
    std::uint16_t w1 = 0, w2 = 0;
    // The answered words are not used; only whether the detector answered OK matters.
    if (memory_->read_value(value_store_U0, w1, w2) != OK)
        return -1;
    return 0;
}

} // namespace kw
