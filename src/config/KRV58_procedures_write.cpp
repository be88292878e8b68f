/*
 * Rewrites SEG_C from the output configuration. write_config_as keeps a copy, erases the segment
 * and writes every pair in passes. It then reads the whole segment back, compares it word for word
 * with the built image, and erases the backup segment only when all of that succeeded. A failed
 * step leaves its text in error_text_ and stops the sequence before the backup erase. Progress
 * advances once before the erase, once per pair write attempt (again for restarted passes) and
 * once per pair read back.
 */
#include "config/KRV58_procedures.hpp"

namespace kw {
namespace {

constexpr const char* erase_label = "Kasowanie pamięci...";
constexpr const char* write_label = "Zapis pamięci...";
constexpr const char* read_back_label = "Odczyt pamięci...";

constexpr const char* erase_failed_text = "Błąd kasowania pamięci. Operacja zapisu zostanie przerwana";
constexpr const char* write_retry_text =
    "Błąd zapisu pamięci. Upewnij się że czujka jest podłączona poprawnie. Operacja zostanie powtórzona";
constexpr const char* write_broken_text =
    "UWAGA!!! Błąd zapisu pamięci! Czujka KRV58 jest uszkodzona i nie nadaje się do użycia. "
    "Skontaktuj się z serwisem.";
constexpr const char* read_back_failed_text = "Błąd odczytu pamięci. Operacja zapisu zostanie przerwana";
constexpr const char* verification_failed_text = "Błąd zapisu pamięci (weryfikacja nie powiodła się)";
constexpr const char* backup_erase_failed_text = "Błąd operacji kasowania segmentu backup";

constexpr std::uint16_t pair_address(std::uint16_t base, std::size_t pair)
{
    // Each pair is two 16-bit words, four bytes. For example, pair 3 of a segment at base B starts
    // at B + 12.
    return std::uint16_t(base + 4 * pair);
}

} // namespace

bool KRV58_procedures::erase_with_retries(std::uint32_t address, int attempts)
{
    for (int attempt = 0; attempt < attempts; ++attempt)
        if (memory_->erase_sector(address) == OK)
            return true;
    return false;
}

bool KRV58_procedures::write_pair_with_retries(std::uint16_t address, std::uint16_t w1, std::uint16_t w2,
                                               int attempts)
{
    for (int attempt = 0; attempt < attempts; ++attempt)
        if (memory_->write_2_words(address, w1, w2) == OK)
            return true;
    return false;
}

bool KRV58_procedures::erase_backup()
{
    // A single attempt, unlike the other erases, which are retried.
    if (memory_->erase_sector(krv58::SEG_backup) == OK)
        return true;
    error_text_ = backup_erase_failed_text;
    return false;
}

// A pass that loses a pair starts over from pair 0 without a new erase: rewriting
// the same words clears no further bits. The third lost pass gives up.
bool KRV58_procedures::write_SEG_C_passes(const Segment_image& image)
{
    int failed_passes = 0;
    std::size_t pair = 0;
    while (pair < krv58::segment_pairs) {
        advance_progress(write_label);
        // Pair p carries image words 2p and 2p + 1.
        if (write_pair_with_retries(pair_address(krv58::SEG_C, pair), image[2 * pair], image[2 * pair + 1],
                                    read_attempts)) {
            ++pair;
            continue;
        }
        // With write_pass_failures_max at 3, the first two lost passes restart from pair 0, and
        // the third one fails with write_broken_text.
        if (++failed_passes >= write_pass_failures_max) {
            error_text_ = write_broken_text;
            return false;
        }
        // This text stays in error_text_ even when a later pass gets through.
        error_text_ = write_retry_text;
        pair = 0;
    }
    return true;
}

bool KRV58_procedures::read_back_SEG_C(Segment_image& words)
{
    for (std::size_t pair = 0; pair < krv58::segment_pairs; ++pair) {
        advance_progress(read_back_label);
        std::uint16_t w1 = 0, w2 = 0;
        if (read_pair_with_retries(pair_address(krv58::SEG_C, pair), w1, w2, read_attempts) != OK) {
            error_text_ = read_back_failed_text;
            return false;
        }
        words[2 * pair] = w1;
        words[2 * pair + 1] = w2;
    }
    return true;
}

bool KRV58_procedures::write_config()
{
    return write_config_as("write_config");
}

bool KRV58_procedures::write_config_as(const char* before)
{
    if (!memory_)
        return false;
    // Nothing is erased unless the copy was kept, or unless no keeper is set.
    if (!keep_copy(before))
        return false;

    advance_progress(erase_label);
    if (!erase_with_retries(krv58::SEG_C, read_attempts)) {
        error_text_ = erase_failed_text;
        return false;
    }

    // Built from config_, so set_config, set_A1 or set_A2 must come before this call.
    const Segment_image image = build_SEG_C_image(config_);
    if (!write_SEG_C_passes(image))
        return false;

    Segment_image read{};
    if (!read_back_SEG_C(read))
        return false;

    // A read-back that differs is a failed write whatever ignore_crc says: the backup
    // segment stays, and the caller must not report success.
    if (read != image) {
        error_text_ = verification_failed_text;
        return false;
    }
    // The write counts only if the backup segment's erase also succeeds.
    return erase_backup();
}

int KRV58_procedures::write_address(std::uint8_t address)
{
    // Progress restarts at 0 for this operation.
    progress_position_ = 0;
    config_.A1 = address;
    // The flag bit is set alongside the new address, so both go out in the same SEG_C image.
    Bit_operations::set_bit(config_.F3, krv58::F3_bit::main_adr_WEL);
    return write_config_as("write_address") ? 0 : -1;
}

} // namespace kw
