#pragma once
#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "config/KRV58_procedures.hpp"
#include "memory/MSP430_bootloader.hpp"
#include "platform/Context.hpp"
#include "production/Process_plan.hpp"

namespace kw {

class Clock;
class Config_encoder;
class Image_keeper;
class HID_platform;

// Status texts of the control cycle, shown by the windows as they stand.
namespace process_text {
inline constexpr const char* dongle_missing = "DONGLE KRV58 NIE PODŁĄCZONY";
inline constexpr const char* dongle_present = "DONGLE KRV58 PODŁĄCZONY";
inline constexpr const char* detector_missing = "CZUJKA KRV58 NIE PODŁĄCZONA";
inline constexpr const char* detector_present = "CZUJKA KRV58 PODŁĄCZONA";
inline constexpr const char* config_read_ok = "CZUJKA KRV58 PODŁĄCZONA + ODCZYT OPCJI OK";
inline constexpr const char* config_read_error = "CZUJKA KRV58 PODŁĄCZONA + BŁĄD ODCZYTU OPCJI";
inline constexpr const char* config_write_ok = "CZUJKA KRV58 PODŁĄCZONA + ZAPIS OPCJI OK";
inline constexpr const char* no_code = "0x0000";
inline constexpr const char* progress_idle = "[...]";
inline constexpr const char* detector_failed = "CZUJKA KRV58 WADLIWA - WYJMIJ CZUJKĘ";
} // namespace process_text

// Index of each of the 27 value texts.
enum Value_text : int {
    vt_F3, vt_A1, vt_A2, vt_F4, vt_ANS, vt_ALM, vt_SP, vt_HC, vt_F5, vt_ST,
    vt_F, vt_UR, vt_SMD, vt_F2, vt_D, vt_T, vt_WID, vt_STATUS, vt_U0,
    vt_URC,
    vt_CRC_B, vt_CRC_C, vt_CRC_D,
    vt_calc_CRC_B, vt_calc_CRC_C, vt_calc_CRC_D,
    vt_URC_decimal,
    value_text_count
};
using Value_texts = std::array<std::string, value_text_count>;

// Carries out the production steps of a plan on whatever detector is plugged into
// the dongle, one control cycle at a time. The runner thread calls cycle() over and
// over; between cycles the windows read the state through the getters below.
class Process_control {
public:
    enum : int { state_missing = 1, state_present = 2 }; // dongle and detector states
    static constexpr int u0_sample_slots = 5;
    static constexpr int u0_samples_checked = 3;
    static constexpr int read_config_progress_max = 25;
    static constexpr int write_config_progress_max = 50;
    // Cycles in a row without an answer before the detector counts as taken out (about
    // one and a half seconds): one lost answer is a glitch of the contact, not a new detector.
    static constexpr int missed_answers_for_removal = 3;
    // Failed attempts of a write step (or of the read-back after the writes) before
    // the detector is given up: retrying for ever would only wear its flash.
    static constexpr int max_failed_attempts = 3;

    // Makes the memory accessor for a CMPL setting (-1 automatic).
    using Accessor_factory = std::function<std::unique_ptr<MSP430_bootloader>(std::int32_t cmpl)>;

    // The dongle road: an MSP430_bootloader_USB over the platform, waiting on the clock.
    // The context (the program's, outliving this control) holds the detector flags.
    Process_control(bool production_mode, HID_platform& platform, Clock& clock, Context& context);
    // Any road, for tests and other front ends.
    Process_control(bool production_mode, Accessor_factory make_accessor, Context& context);
    ~Process_control();
    Process_control(const Process_control&) = delete;
    Process_control& operator=(const Process_control&) = delete;

    // The main window's CMPL value (-1 for "Auto CMPL") and "Ignoruj CRC". The accessor
    // follows the CMPL value from here on, so a line set to a fixed level keeps it.
    void set(std::int32_t cmpl_setting, bool ignore_crc);
    // A write of the address or the configuration needs the configuration read first:
    // the plan is given that read if it lacks it, or the write would wait for ever.
    void assign_plan(const Process_plan& plan);
    // "Auto ADR+1": the address the next write-address step uses.
    void set_plan_address(std::int32_t address) { plan_.set_address(address); }
    // Step 9's source of settings; not owned, may be null (the write then waits).
    void set_config_encoder(Config_encoder* encoder) { encoder_ = encoder; }
    // Where each write first keeps the detector's memory; not owned.
    void set_image_keeper(Image_keeper* keeper) { procedures_->set_image_keeper(keeper); }

    // One control cycle.
    void cycle();

    // --- state for the windows -------------------------------------------------------
    Process_plan plan() const { return plan_; }
    bool production_mode() const { return production_mode_; }
    std::int32_t cmpl_setting() const { return cmpl_setting_; }
    KRV58_procedures& procedures() { return *procedures_; }
    const KRV58_procedures& procedures() const { return *procedures_; }
    MSP430_bootloader& accessor() { return *accessor_; }
    int dongle_state() const { return dongle_state_; }
    int detector_state() const { return detector_state_; }
    const std::string& dongle_text() const { return dongle_text_; }
    const std::string& detector_text() const { return detector_text_; }
    const std::string& code_text() const { return code_text_; }
    std::int32_t code_number() const { return code_number_; }
    std::int32_t code_value() const { return code_value_; }
    const std::string& message_text() const { return message_text_; }
    const Value_texts& value_texts() const { return value_texts_; }
    const std::string& value_text(Value_text which) const { return value_texts_[which]; }

    // The detector's address as first read since it was plugged in (before any
    // write), -1 when none was read yet. For the production log.
    std::int32_t address_before() const { return address_before_; }
    // The address the detector holds as far as the steps know: read, or written and
    // verified; -1 when unknown.
    std::int32_t address_now() const { return address_now_; }

    // Every requested step done, and what was written read back from the detector.
    bool detector_done() const;
    // The detector was given up (a step failed too often); its steps no longer run.
    bool detector_failed() const { return failed_; }
    const std::string& failure_reason() const { return failure_reason_; }
    // The output configuration holds what the detector holds: read after the last
    // write, or written to SEG_C and verified word by word.
    bool config_current() const { return config_current_; }
    // CRC_C as the detector holds it: written with SEG_C after the read, when it was.
    std::uint16_t crc_c() const;
    // A write step is requested: the detector is done only once the output
    // configuration is current again, read back at the end where the write left it unknown.
    bool writes() const;

    // --- U0 samples --------------------------------------------------------------------
    const std::array<std::uint16_t, u0_sample_slots>& u0_samples() const { return u0_samples_; }
    std::int32_t u0_sample_count() const { return u0_sample_count_; }
    bool u0_samples_complete() const { return u0_samples_complete_; }
    // -1: a sample is 0 or 300 or more; -2: one differs from the average by more than
    // 50; otherwise the average of the first three.
    static int check_u0_samples(const std::array<std::uint16_t, u0_sample_slots>& samples);

    // --- the program's detector flags ------------------------------------------------------
    // They outlive every control, so a restarted runner does not greet the same
    // detector twice. The cycle sets "seen" and clears both; the window acknowledges.
    Detector_flags& detector_flags() { return context_.detector_flags(); }
    const Detector_flags& detector_flags() const { return context_.detector_flags(); }

private:
    void replace_accessor(std::int32_t cmpl);
    void reset();
    void report_dongle_missing();
    bool detector_answers();
    std::optional<bool> same_detector_after_gap();
    void run_steps();

    void step_read_config();
    void step_write_config();
    void step_read_address();
    void step_read_ur();
    void step_read_u0_flash();
    void step_read_t();
    void step_write_address();
    void step_write_u0();
    void step_write_ur();
    void take_u0_sample();
    void fill_value_texts();
    void note_address(bool read);
    void mark(Process_step step, bool ok);
    void note_failure();
    void count_failure(Process_step step);
    void give_up(const std::string& reason);
    void step_read_back();
    void note_seg_c_written();
    bool wanted(Process_step step) const { return plan_.requested(step) && !plan_.done(step); }

    Context& context_;
    Accessor_factory make_accessor_;
    std::unique_ptr<MSP430_bootloader> accessor_;
    std::int32_t accessor_cmpl_ = -1;
    std::unique_ptr<KRV58_procedures> procedures_;
    Config_encoder* encoder_ = nullptr;

    Process_plan plan_;
    bool production_mode_ = false;
    std::int32_t cmpl_setting_ = -1;

    std::array<std::uint16_t, u0_sample_slots> u0_samples_{};
    std::int32_t u0_sample_count_ = 0;
    bool u0_samples_complete_ = false;

    int dongle_state_ = state_missing;
    int detector_state_ = state_missing;
    std::string dongle_text_;
    std::string detector_text_;
    std::string code_text_;
    std::int32_t code_number_ = 0;
    std::int32_t code_value_ = 0;
    std::string message_text_;
    Value_texts value_texts_;
    std::int32_t address_before_ = -1;
    std::int32_t address_now_ = -1;
    int missed_answers_ = 0;
    std::array<int, process_step_count + 1> failed_attempts_{}; // the last: the read-back
    bool failed_ = false;
    std::string failure_reason_;
    bool config_current_ = false;
    std::optional<std::uint16_t> written_crc_c_;
    // The production identifier (DATE, TIME, W_ID) of the detector the steps work on,
    // once its configuration was read. Detectors of one firmware answer the identity
    // request alike, so after a gap in the answers (a lost answer, the dongle away)
    // only these words tell the same detector from another one put in its place.
    struct Production_id {
        std::uint16_t d = 0, t = 0, wid = 0;
        bool operator==(const Production_id&) const = default;
    };
    std::optional<Production_id> production_id_;
    bool answer_gap_ = false;
};

} // namespace kw
