#pragma once
#include <array>
#include <cstdint>
#include <initializer_list>
#include <iosfwd>
#include <optional>
#include <string>
#include <utility>

#include "config/Detector_image.hpp"
#include "config/KRV58_flash_config.hpp"
#include "config/Progress_display.hpp"
#include "memory/MSP430_bootloader.hpp"

namespace kw {

class Image_keeper;

// Reads, verifies and writes a detector's configuration over whichever memory road
// it is given. Holds the values last read (the output configuration), progress, and
// a Polish text for the user after a failed operation. One caller thread at a time.
class KRV58_procedures {
public:
    static constexpr int read_step_count = 23;
    static constexpr int read_attempts = 3;         // per read step, and per erase, pair write and pair read of write_config
    static constexpr int write_pass_failures_max = 3;
    static constexpr int UR_attempts = 2;           // per pair and per erase in write_UR
    static constexpr int put_back_rounds = 3;       // erase-and-write rounds that put held words back
    static constexpr std::size_t packed_SEG_C_size = 32;
    using Packed_SEG_C = std::array<std::uint8_t, packed_SEG_C_size>;

    // Neither the memory access object nor the progress display is owned; either may be null.
    explicit KRV58_procedures(MSP430_bootloader* memory = nullptr);

    void set_memory_access(MSP430_bootloader* memory) { memory_ = memory; }
    MSP430_bootloader* memory_access() const { return memory_; }

    // --- progress -------------------------------------------------------------
    // The on-screen progress bar and label, as one display; null detaches.
    void set_progress_controls(Progress_display* display) { display_ = display; }
    void set_progress_max(int maximum);
    // Stores position and label and refreshes the display.
    void set_progress(int position, const std::string& label);
    int progress_position() const { return progress_position_; }
    const std::string& progress_label() const { return progress_label_; }

    // --- options and result text ------------------------------------------------
    void set_ignore_crc(bool ignore) { ignore_crc_ = ignore; }
    bool ignore_crc() const { return ignore_crc_; }
    const std::string& error_text() const { return error_text_; }

    // Where write_UR writes its trace lines (the context's trace stream); null, the default, discards.
    void set_trace_stream(std::ostream* trace) { trace_ = trace; }

    // --- copies kept before writing ------------------------------------------------
    // Every write first keeps the detector's memory as read, and who it is, with the
    // keeper; a write whose copy cannot be kept does not start (error_text says why).
    // Without a keeper nothing is kept. Not owned.
    void set_image_keeper(Image_keeper* keeper) { keeper_ = keeper; }
    void set_identity(std::int32_t info, std::int32_t value);
    // Another detector: what was read from the last one, and its copies, no longer apply.
    void forget_detector();
    // The file of the copy kept before the last write; empty when none was kept.
    const std::string& kept_image_path() const { return kept_path_; }
    // What the last read_config whose every step answered gave, word by word, and the
    // identity; no segments when there was no such read.
    Detector_image image_as_read() const;

    // --- reads ------------------------------------------------------------------
    // 23 steps of up to 3 attempts, then the three segment CRCs. True when read and
    // verified, or verification failed under ignore_crc. Replaces the output
    // configuration only when it answers true.
    bool read_config();
    // Short reads: one attempt each, 0 on success, -1 on failure or with no memory access.
    int read_address();      // sets A1 (low byte of the word at 0x1042)
    int read_UR();           // sets UR
    int read_U0();           // sets U0
    int read_dust();         // value number 2; sets the dust reading
    int read_temperatures(); // value number 3; sets raw T1, T2 (0 when not read)
    // Value number 28: the detector stores its dust reading as U0 in SEG_D, which is
    // kept first like before any write.
    int request_value_28();

    // Result code of each read step (index 0 is step 1) of the last read_config.
    const std::array<int, read_step_count>& step_results() const { return step_results_; }

    // --- output configuration and readings ----------------------------------------
    const KRV58_flash_config& config() const { return config_; }
    std::uint16_t dust() const { return dust_; }
    std::int32_t T1_raw() const { return T1_raw_; }
    std::int32_t T2_raw() const { return T2_raw_; }
    double T1_celsius() const; // through the Adc_temperature table
    double T2_celsius() const;

    // --- writes -------------------------------------------------------------------
    void set_config(std::uint16_t F3, std::uint16_t F4, std::uint16_t F5, std::uint8_t A1, std::uint8_t A2,
                    std::uint16_t ANS, std::uint16_t ALM, std::uint16_t SP, std::uint16_t HC,
                    std::uint16_t WID, std::uint16_t STATUS, std::uint16_t ST);
    // The same from a record: its SEG_C fields, WID and STATUS.
    void set_config(const KRV58_flash_config& values);
    void set_A1(std::uint8_t A1) { config_.A1 = A1; }
    void set_A2(std::uint8_t A2) { config_.A2 = A2; }

    // SEG_C values big-endian, for comparing configurations: F3, 0, A1, 0, A2, F4,
    // ANS, ALM, SP, HC, F5, ST (bytes 0..19), bytes 20..31 zero.
    Packed_SEG_C pack_SEG_C() const;

    // Keeps a copy, erases SEG_C, writes its image, reads it back and compares, then
    // erases the backup segment. True only when SEG_C holds the image and the backup
    // segment was erased; ignore_crc has no say here (it is about reading).
    bool write_config();
    // The same, for a write that is part of another operation: its copy is marked as
    // kept before that one ("restore").
    bool write_config_as(const char* before);
    // A1 := address, F3 bit main_adr_WEL set, then write_config. 0 or -1.
    int write_address(std::uint8_t address);
    // Rewrites UR in SEG_D and its copy URC in SEG_B, and reads both back. 0, -1 on
    // failure, -2 when the value is outside 11..900 (nothing is sent). A SEG_D whose
    // stored CRC does not match its words is never stamped with a fresh CRC: its
    // words come from the copy kept before an earlier write to this detector, or the
    // write is refused. Once SEG_D may be erased, a failure puts the words held back
    // before it returns; error_text says whether they are back.
    int write_UR(std::int32_t value);
    // Puts a kept segment (SEG_D or SEG_B) back: keeps a copy, erases the segment,
    // writes the words and reads them back, then erases the backup segment. Words the
    // copy lacks are erased inside the CRC's reach and kept as they are behind it.
    // 0 or -1, with the held words put back after a failure as write_UR does; changed
    // tells whether the detector held something else.
    int restore_segment(std::uint16_t base, const Image_words& words, bool& changed);

private:
    void advance_progress(const char* label);
    void refresh_display();

    // read part
    // Up to `attempts` reads; the last attempt's result code. Words change only on OK.
    int read_pair_with_retries(std::uint16_t address, std::uint16_t& w1, std::uint16_t& w2, int attempts);
    KRV58_flash_config config_from_words() const;
    void compute_crcs(KRV58_flash_config& values) const;
    std::string result_report() const;
    std::string value_report(const KRV58_flash_config& values) const;

    // write part
    bool erase_with_retries(std::uint32_t address, int attempts);
    bool write_pair_with_retries(std::uint16_t address, std::uint16_t w1, std::uint16_t w2, int attempts);
    bool write_SEG_C_passes(const Segment_image& image);
    bool read_back_SEG_C(Segment_image& words);
    bool erase_backup();
    bool read_UR_segment(Segment_image& words);
    bool read_segment_quietly(std::uint16_t base, Segment_image& words, std::size_t pairs);
    bool erase_UR_segment(const char* what, std::uint16_t base);
    bool write_UR_segment(std::uint16_t base, const Segment_image& image);
    bool verify_UR_segment(std::uint16_t base, const Segment_image& image);
    std::optional<Segment_image> SEG_D_from_copy(const Segment_image& as_read) const;
    bool put_back(std::uint16_t base, const Segment_image& held);
    // Puts every held segment back, leaves the text saying whether that worked; -1.
    int fail_after_erase(const char* what, const char* cause,
                         std::initializer_list<std::pair<std::uint16_t, const Segment_image*>> held);
    void trace(const std::string& text);
    void trace_words(const Segment_image& words);

    // copies
    bool keep_copy(const char* before, const Detector_image& fresh = {});
    void note_read_words();

    MSP430_bootloader* memory_ = nullptr;
    Progress_display* display_ = nullptr;
    std::ostream* trace_ = nullptr;
    Image_keeper* keeper_ = nullptr;

    std::optional<std::int32_t> info_;
    std::optional<std::int32_t> value_;
    Detector_image read_image_;        // segments of the last fully answered read_config
    std::optional<Detector_image> last_kept_;
    std::string last_kept_path_;
    std::string kept_path_;            // for the write under way, or the last one
    std::optional<Image_words> kept_SEG_D_; // from a kept copy whose SEG_D CRC matched

    int progress_position_ = 0;
    std::string progress_label_;
    bool ignore_crc_ = false;
    std::string error_text_;

    std::array<int, read_step_count> step_results_{};
    std::array<std::array<std::uint16_t, 2>, read_step_count> step_words_{};

    KRV58_flash_config config_;
    std::uint16_t dust_ = 0;
    std::int32_t T1_raw_ = 0;
    std::int32_t T2_raw_ = 0;
};

} // namespace kw
