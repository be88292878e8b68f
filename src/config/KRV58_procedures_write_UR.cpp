/*
 * Changes UR, which lives in SEG_D with its copy URC in SEG_B, and puts kept SEG_D or SEG_B words
 * back on request. write_UR reads SEG_D and checks its CRC, falling back to the words of a
 * CRC-matching kept copy when the check fails. It then reads SEG_B's first pair, keeps a copy,
 * erases both segments, writes the new images and reads them back. restore_segment does the same
 * for a single segment. From the first erase on, each failure goes through fail_after_erase, which
 * uses put_back to return every held image before reporting. Trace lines are written only when a
 * stream is set.
 */
#include "config/KRV58_procedures.hpp"

#include <cstdio>
#include <ostream>

namespace kw {
namespace {

// Word 1 of SEG_D, which is the second word of pair 0, two bytes past the segment base.
constexpr std::size_t UR_word = 1; // word of UR in SEG_D
// Only the first pair of SEG_B is read, so held_B keeps erased_word beyond words 0 and 1.
constexpr std::size_t SEG_B_read_pairs = 1; // URC and CRC_B: what a UR write replaces in SEG_B

constexpr const char* read_failed_text = "Błąd odczytu pamięci. Operacja zapisu zostanie przerwana";
constexpr const char* bad_SEG_D_text =
    "Zapis UR odrzucony: suma kontrolna segmentu D (dane fabryczne, UR, U0) nie zgadza się z odczytanymi "
    "danymi, a nie ma kopii pamięci tej czujki sprzed wcześniejszego zapisu. Nowa suma utrwaliłaby "
    "uszkodzone dane. Przywróć zachowaną kopię pamięci czujki.";
constexpr const char* UR_failed_text = "Błąd zapisu UR (";
constexpr const char* restore_failed_text = "Błąd przywracania pamięci czujki (";
constexpr const char* erase_cause = "błąd kasowania pamięci";
constexpr const char* write_cause = "błąd zapisu pamięci";
constexpr const char* verify_cause = "weryfikacja nie powiodła się";
constexpr const char* words_back_text = "). Poprzednia zawartość pamięci czujki została przywrócona.";
// Also when the detector no longer answers: then nobody can tell what it holds.
constexpr const char* words_lost_text =
    "). UWAGA!!! Nie udało się potwierdzić przywrócenia poprzedniej zawartości pamięci czujki (dane fabryczne, "
    "UR, U0)! Czujka może nie nadawać się do użycia; przywróć zachowaną kopię pamięci.";

std::string hex(std::uint16_t value)
{
    char text[8];
    // Lower-case hex without padding: 0x00ff prints as ff.
    std::snprintf(text, sizeof text, "%x", unsigned(value));
    return text;
}

constexpr std::uint16_t pair_address(std::uint16_t base, std::size_t pair)
{
    return std::uint16_t(base + 4 * pair);
}

constexpr std::size_t crc_word(std::uint16_t base)
{
    // Index of the stored CRC word, the first word past the covered bytes.
    return crc_covered_bytes(base) / 2;
}

} // namespace

void KRV58_procedures::trace(const std::string& text)
{
    if (trace_)
        *trace_ << text << std::flush;
}

void KRV58_procedures::trace_words(const Segment_image& words)
{
    std::string line;
    for (std::uint16_t w : words)
        line += hex(w) + " ";
    trace(line);
}

bool KRV58_procedures::read_segment_quietly(std::uint16_t base, Segment_image& words, std::size_t pairs)
{
    // Words beyond the pairs read stay erased_word, so a partial read still yields a full-size
    // image.
    words.fill(krv58::erased_word);
    for (std::size_t pair = 0; pair < pairs; ++pair) {
        std::uint16_t w1 = 0, w2 = 0;
        // Each pair gets UR_attempts tries. The first pair that fails ends the read, with the
        // earlier words already filled in.
        if (read_pair_with_retries(pair_address(base, pair), w1, w2, UR_attempts) != OK)
            return false;
        words[2 * pair] = w1;
        words[2 * pair + 1] = w2;
    }
    return true;
}

bool KRV58_procedures::read_UR_segment(Segment_image& words)
{
    for (std::size_t pair = 0; pair < krv58::segment_pairs; ++pair) {
        // Counts progress without refreshing the display, unlike advance_progress.
        ++progress_position_;
        std::uint16_t w1 = 0, w2 = 0;
        if (read_pair_with_retries(pair_address(krv58::SEG_D, pair), w1, w2, UR_attempts) != OK) {
            trace("Segment read ERROR\n");
            return false;
        }
        words[2 * pair] = w1;
        words[2 * pair + 1] = w2;
    }
    trace_words(words);
    trace("Segment read OK\n");
    return true;
}

bool KRV58_procedures::erase_UR_segment(const char* what, std::uint16_t base)
{
    // The trace line is finished by OK or by the error line below.
    trace(std::string(what) + ", address = " + std::to_string(base));
    for (int attempt = 0; attempt < UR_attempts; ++attempt) {
        ++progress_position_;
        if (memory_->erase_sector(base) == OK) {
            trace(" OK\n");
            return true;
        }
    }
    trace("\nSegment erase ERROR\n");
    return false;
}

bool KRV58_procedures::write_UR_segment(std::uint16_t base, const Segment_image& image)
{
    for (std::size_t pair = 0; pair < krv58::segment_pairs; ++pair) {
        ++progress_position_;
        if (!write_pair_with_retries(pair_address(base, pair), image[2 * pair], image[2 * pair + 1],
                                     UR_attempts)) {
            trace("Segment write ERROR\n");
            return false;
        }
    }
    trace_words(image);
    trace("Segment write OK\n");
    return true;
}

// The detector acknowledges each write before its flash has taken it; only a read
// back shows a segment that did not take the words.
bool KRV58_procedures::verify_UR_segment(std::uint16_t base, const Segment_image& image)
{
    Segment_image read{};
    // A read error counts as a mismatch, so an unreadable segment fails verification.
    if (!read_segment_quietly(base, read, krv58::segment_pairs) || read != image) {
        trace("Segment verify ERROR\n");
        return false;
    }
    trace("Segment verify OK\n");
    return true;
}

// SEG_D as kept before an earlier write to this detector, when that copy's CRC
// matched: its words inside the CRC's reach (erased where the copy lacks them), the
// words behind it as the detector holds them now.
std::optional<Segment_image> KRV58_procedures::SEG_D_from_copy(const Segment_image& as_read) const
{
    if (!kept_SEG_D_)
        return std::nullopt;
    // Starts from the words read now, so the words behind the CRC keep the detector's current
    // values.
    Segment_image words = as_read;
    for (std::size_t i = 0; i < words.size(); ++i) {
        // Each word the copy has wins, wherever it sits. A word the copy lacks is erased up to and
        // including the CRC word.
        if ((*kept_SEG_D_)[i])
            words[i] = *(*kept_SEG_D_)[i];
        else if (i <= crc_word(krv58::SEG_D))
            words[i] = krv58::erased_word;
    }
    return words;
}

// Rounds of: read the segment; if it holds the words, done; else erase it and write
// them. A detector that had not really erased the segment costs one read.
bool KRV58_procedures::put_back(std::uint16_t base, const Segment_image& held)
{
    // With put_back_rounds at 3, rounds 0..3 give up to four reads and three erase-and-write
    // tries. The last round only checks.
    for (int round = 0; round <= put_back_rounds; ++round) {
        Segment_image now{};
        // A failed read counts as "not back" and leads to another erase.
        if (read_segment_quietly(base, now, krv58::segment_pairs) && now == held)
            return true;
        // A failed erase skips the write, but the next round still reads, in case the segment
        // already holds the words.
        if (round == put_back_rounds || !erase_with_retries(base, UR_attempts))
            continue;
        // A failed pair abandons this round's writing, and the next round's read decides.
        for (std::size_t pair = 0; pair < krv58::segment_pairs; ++pair)
            if (!write_pair_with_retries(pair_address(base, pair), held[2 * pair], held[2 * pair + 1], UR_attempts))
                break;
    }
    return false;
}

int KRV58_procedures::fail_after_erase(const char* what, const char* cause,
                                       std::initializer_list<std::pair<std::uint16_t, const Segment_image*>> held)
{
    // Every held segment is put back even after an earlier one fails. back stays true only if all
    // of them are.
    bool back = true;
    for (const auto& [base, words] : held) {
        const bool this_back = put_back(base, *words);
        trace(std::string(this_back ? "Segment restore OK" : "Segment restore ERROR") + ", address = " +
              std::to_string(base) + "\n");
        back = back && this_back;
    }
    // For example: UR_failed_text + erase_cause + words_back_text, with the closing parenthesis
    // supplied by the last part.
    error_text_ = std::string(what) + cause + (back ? words_back_text : words_lost_text);
    return -1;
}

int KRV58_procedures::write_UR(std::int32_t value)
{
    // Reset before the range check, so a refused value also leaves progress at 0.
    progress_position_ = 0;
    // The range is checked before memory access, so -2 is returned even when no memory is set.
    if (value < krv58::UR_min || value > krv58::UR_max)
        return -2;
    if (!memory_)
        return -1;
    const auto UR = std::uint16_t(value);

    trace("Starting write param procedure...\n");
    trace("Reading UR segment... ");
    ++progress_position_;
    Segment_image d{};
    if (!read_UR_segment(d)) {
        error_text_ = read_failed_text;
        return -1;
    }
    const std::size_t covered = crc_covered_bytes(krv58::SEG_D);
    // held_D is both the image put back after a failure and the base of the new SEG_D.
    Segment_image held_D = d;
    // The stored CRC is compared with one computed over the covered bytes of the words just read.
    if (image_crc(d, covered) == d[covered / 2]) {
        trace("Segment CRC OK\n");
    } else {
        trace("Segment CRC ERROR!\n");
        // The copy supplies the words inside the CRC's reach; the words behind it keep the values
        // just read.
        const auto copy = SEG_D_from_copy(d);
        if (!copy) {
            trace("UR write refused\n");
            error_text_ = bad_SEG_D_text;
            return -1;
        }
        trace("Segment words taken from the copy kept before the first write\n");
        held_D = *copy;
    }
    Segment_image held_B{};
    // Only URC and CRC_B are read. The rest of held_B is erased_word, which put_back writes there
    // after a failure.
    if (!read_segment_quietly(krv58::SEG_B, held_B, SEG_B_read_pairs)) {
        error_text_ = read_failed_text;
        return -1;
    }
    // The copy records SEG_D as read, not held_D, so a segment with a bad CRC is kept the way the
    // detector held it.
    Detector_image now;
    now.SEG_D = known_words(d);
    now.SEG_B = Image_words{held_B[0], held_B[1]};
    // Kept before any erase; if keeping fails, nothing is erased.
    if (!keep_copy("write_UR", now))
        return -1;

    // From the first erase on SEG_D may be gone: every failure puts it back.
    if (!erase_UR_segment("Erase UR segment", krv58::SEG_D))
        return fail_after_erase(UR_failed_text, erase_cause, {{krv58::SEG_D, &held_D}});
    // SEG_D is already erased at this point, so a failure here puts both segments back.
    if (!erase_UR_segment("Erase URC segment", krv58::SEG_B))
        return fail_after_erase(UR_failed_text, erase_cause, {{krv58::SEG_D, &held_D}, {krv58::SEG_B, &held_B}});

    trace("UR old value hex: " + hex(held_D[UR_word]) + "\n");
    trace("UR new value hex: " + hex(UR) + "\n");
    // The other SEG_D words stay as the detector held them.
    Segment_image new_D = held_D;
    // new_D differs from held_D only in UR and in the CRC word recomputed below.
    new_D[UR_word] = UR;
    // Computed after UR is set, over the same covered bytes that were checked at the start.
    new_D[covered / 2] = image_crc(new_D, covered);

    trace("Writing UR segment, address = " + std::to_string(krv58::SEG_D) + "\n");
    if (!write_UR_segment(krv58::SEG_D, new_D))
        return fail_after_erase(UR_failed_text, write_cause, {{krv58::SEG_D, &held_D}, {krv58::SEG_B, &held_B}});

    trace("URc new value hex: " + hex(UR) + "\n");
    // SEG_B's image is built from UR alone.
    const Segment_image new_B = build_SEG_B_image(UR);
    trace("Writing segment, address = " + std::to_string(krv58::SEG_B) + "\n");
    if (!write_UR_segment(krv58::SEG_B, new_B))
        return fail_after_erase(UR_failed_text, write_cause, {{krv58::SEG_D, &held_D}, {krv58::SEG_B, &held_B}});

    // SEG_B is read back only if SEG_D matched. Either mismatch puts both segments back.
    if (!verify_UR_segment(krv58::SEG_D, new_D) || !verify_UR_segment(krv58::SEG_B, new_B))
        return fail_after_erase(UR_failed_text, verify_cause, {{krv58::SEG_D, &held_D}, {krv58::SEG_B, &held_B}});

    // Both segments hold the new images here. A failed backup erase returns -1 without putting
    // anything back.
    return erase_backup() ? 0 : -1;
}

int KRV58_procedures::restore_segment(std::uint16_t base, const Image_words& words, bool& changed)
{
    changed = false;
    // Only SEG_D and SEG_B can be restored. Any other base returns -1 without touching memory or
    // error_text_.
    if (!memory_ || (base != krv58::SEG_D && base != krv58::SEG_B))
        return -1;
    Segment_image held{};
    if (!read_segment_quietly(base, held, krv58::segment_pairs)) {
        error_text_ = read_failed_text;
        return -1;
    }
    Segment_image target = held;
    // Words given by the copy win. Missing ones are erased up to and including the CRC word and
    // kept as held beyond it.
    for (std::size_t i = 0; i < target.size(); ++i) {
        if (words[i])
            target[i] = *words[i];
        else if (i <= crc_word(base))
            target[i] = krv58::erased_word;
    }
    // When the detector already holds the target, changed stays false and no copy is kept.
    if (target == held)
        return 0;
    changed = true;
    Detector_image now;
    *now.segment(base) = known_words(held);
    if (!keep_copy("restore", now))
        return -1;
    // Each failure from the erase on puts the held words back and returns -1.
    const auto failed = [&](const char* cause) {
        return fail_after_erase(restore_failed_text, cause, {{base, &held}});
    };
    if (!erase_with_retries(base, UR_attempts))
        return failed(erase_cause);
    for (std::size_t pair = 0; pair < krv58::segment_pairs; ++pair)
        if (!write_pair_with_retries(pair_address(base, pair), target[2 * pair], target[2 * pair + 1], UR_attempts))
            return failed(write_cause);
    // A read error or any differing word counts as a failed restore.
    Segment_image read{};
    if (!read_segment_quietly(base, read, krv58::segment_pairs) || read != target)
        return failed(verify_cause);
    // The restore counts only if the backup segment is also erased.
    return erase_backup() ? 0 : -1;
}

} // namespace kw
