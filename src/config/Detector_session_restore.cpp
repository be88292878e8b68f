// Writing a kept image of a detector's memory back.
#include "config/Detector_session.hpp"

#include <cstdio>

namespace kw {

namespace {

constexpr const char* other_detector_text =
    "Kopia pochodzi z innej czujki (inny kod programu niż podłączonej czujki). Przywracanie przerwane.";
constexpr const char* nothing_usable_text =
    "Kopia nie zawiera segmentu, który można przywrócić (brak danych albo suma kontrolna w kopii nie zgadza się).";
constexpr const char* restore_verify_text = "Błąd przywracania pamięci (weryfikacja nie powiodła się)";


// Any base other than SEG_D or SEG_C selects SEG_B.
Restore_step& step_of(Restore_report& report, std::uint16_t base)
{
    return base == krv58::SEG_D ? report.SEG_D : base == krv58::SEG_C ? report.SEG_C : report.SEG_B;
}

// The settings of a SEG_C image as write_config takes them.
KRV58_flash_config SEG_C_values(const Segment_image& w)
{
    // The SEG_C words in memory order are F3, A1, A2, F4, ANS, ALM, SP, HC, F5, ST. A1 and A2 keep
    // only the low byte of their word.
    KRV58_flash_config c;
    c.F3 = w[0];
    c.A1 = std::uint8_t(w[1]);
    c.A2 = std::uint8_t(w[2]);
    c.F4 = w[3];
    c.ANS = w[4];
    c.ALM = w[5];
    c.SP = w[6];
    c.HC = w[7];
    c.F5 = w[8];
    c.ST = w[9];
    return c;
}

// Every word the image holds inside the CRC's reach (CRC included) that the read also
// gave is the same.
bool covered_words_agree(std::uint16_t base, const Image_words& kept, const std::optional<Image_words>& read)
{
    // No segment read back means no agreement.
    if (!read)
        return false;
    // The index runs up to and including crc_covered_bytes / 2, which reaches the CRC word after
    // the covered words. A word missing from either side is skipped rather than counted as a
    // mismatch.
    for (std::size_t i = 0; i <= crc_covered_bytes(base) / 2; ++i)
        if (kept[i] && (*read)[i] && *kept[i] != *(*read)[i])
            return false;
    return true;
}

} // namespace

const char* restore_step_name(Restore_step step)
{
    switch (step) {
    case Restore_step::absent: return "absent";
    case Restore_step::unusable: return "unusable";
    case Restore_step::unchanged: return "unchanged";
    case Restore_step::restored: return "restored";
    }
    // Reached only for a value outside the four enumerators.
    return "absent";
}

bool Detector_session::restore_usable(const Detector_image& image, Restore_report& report)
{
    // Only identity numbers the image actually holds are compared. An image without info or value
    // passes that part.
    if ((image.info && *image.info != info_) || (image.value && *image.value != value_))
        return fail(other_detector_text);
    bool any = false;
    for (std::uint16_t base : {krv58::SEG_D, krv58::SEG_C, krv58::SEG_B}) {
        const auto& words = *image.segment(base);
        if (!words)
            continue;
        const bool usable = segment_crc_matches(base, *words);
        // A usable segment starts as unchanged, which later steps read as "to be written". A
        // segment absent from the image stays absent.
        step_of(report, base) = usable ? Restore_step::unchanged : Restore_step::unusable;
        any = any || usable;
    }
    // Fails only when not one present segment gives its stored CRC.
    return any || fail(nothing_usable_text);
}

bool Detector_session::restore_factory_segment(std::uint16_t base, const Image_words& words, Restore_step& step)
{
    // Absent and unusable segments are left alone and do not stop the restore.
    if (step != Restore_step::unchanged)
        return true;
    bool changed = false;
    if (procedures_.restore_segment(base, words, changed) != 0)
        return fail_write(procedures_.error_text());
    // The procedures report whether the detector's words differed. Equal memory stays unchanged.
    step = changed ? Restore_step::restored : Restore_step::unchanged;
    return true;
}

bool Detector_session::restore_verified(const Detector_image& image, const Restore_report& report)
{
    if (!procedures_.read_config())
        return fail_write(procedures_.error_text());
    // The image of what this read gave, compared segment by segment with the kept one.
    const Detector_image read = procedures_.image_as_read();
    for (std::uint16_t base : {krv58::SEG_D, krv58::SEG_C, krv58::SEG_B}) {
        const Restore_step step = base == krv58::SEG_D ? report.SEG_D : base == krv58::SEG_C ? report.SEG_C
                                                                                              : report.SEG_B;
        // Only segments the restore worked on are checked. A restored or unchanged step is set
        // only when the image holds that segment, so the dereference has something to read.
        if ((step == Restore_step::restored || step == Restore_step::unchanged) &&
            !covered_words_agree(base, **image.segment(base), *read.segment(base)))
            return fail_write(restore_verify_text);
    }
    return true;
}

bool Detector_session::restore(const Detector_image& image, Restore_report& report)
{
    // Cleared so nothing from an earlier restore remains in the caller's report.
    report = Restore_report{};
    if (!restore_usable(image, report))
        return false;
    // The memory as it is now, whatever its CRCs say: the copy kept before writing.
    if (!read_config_whatever_crc())
        return fail(procedures_.error_text());

    // SEG_D goes before SEG_B. A failure in SEG_D stops the restore before SEG_B is touched.
    if ((image.SEG_D && !restore_factory_segment(krv58::SEG_D, *image.SEG_D, report.SEG_D)) ||
        (image.SEG_B && !restore_factory_segment(krv58::SEG_B, *image.SEG_B, report.SEG_B)))
        return false;
    // A usable SEG_C is always written, even when it matches, through write_config_as with
    // "restore" as the kept copy's reason. filled_segment turns words never read into 0xFFFF
    // before they become settings.
    if (report.SEG_C == Restore_step::unchanged) {
        procedures_.set_config(SEG_C_values(filled_segment(*image.SEG_C)));
        if (!procedures_.write_config_as("restore"))
            return fail_write(procedures_.error_text());
        // Marked restored without a comparison here. restore_verified then compares it like the
        // others.
        report.SEG_C = Restore_step::restored;
    }
    return restore_verified(image, report);
}

} // namespace kw
