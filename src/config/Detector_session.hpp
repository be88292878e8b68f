#pragma once
#include "config/Detector_image.hpp"
#include "config/KRV58_procedures.hpp"
#include "memory/MSP430_bootloader.hpp"
#include "platform/Clock.hpp"

#include <optional>
#include <string>

namespace kw {

class Image_keeper;

// Messages of the main window's read and write commands.
namespace session_text {
inline constexpr const char* dongle_not_found =
    "Nie odnaleziono dongla USB. Podłącz dongle KRV58 do portu USB w komputerze. "
    "Jeśli dongle jest podłączony to upewnij się że jest poprawnie widoczny w menadżerze urządzeń (USB HID). ";
inline constexpr const char* no_detector =
    "Nie udało się skomunikować z czujką. Upewnij się że czujka jest poprawnie podłączona i zasilona.";
inline constexpr const char* bad_temperature =
    "Błędny odczyt temperatury! Może to oznaczać uszkodzenie termistorów w czujce!";
inline constexpr const char* verify_failed = "Błąd zapisu pamięci (weryfikacja nie powiodła się)";
// After a failed write: where the memory as it was before the write is kept.
inline constexpr const char* kept_copy = "Zawartość pamięci czujki sprzed zapisu zachowano w pliku: ";
// The UR write leaves no text of its own when it fails; the write procedure's words.
inline constexpr const char* UR_write_failed = "Błąd zapisu pamięci. Upewnij się że czujka jest podłączona poprawnie.";
// Between the read and the write the operator was asked, and the detector is not the one read.
inline constexpr const char* another_detector =
    "Czujka nie jest tą, którą odczytano (inny identyfikator produkcyjny lub brak odpowiedzi). Nic nie wysłano.";
} // namespace session_text

// The two temperatures after a configuration read.
struct Temperature_reading {
    bool read = false;      // false: "T1 = ???", "T2 = ???"
    int T1_raw = 0, T2_raw = 0;
    double T1 = 0.0, T2 = 0.0; // °C
    bool plausible = false; // read, and plausible (or the check was skipped)
};

// The dirt bar after a configuration read.
struct Dirt_reading {
    bool read = false;          // false: the detector gave no dust reading
    std::optional<int> percent; // 0..100; none also when UR (or URC) equals U0
};

// What a restore did with each segment of the kept image.
enum class Restore_step {
    absent,    // not in the image
    unusable,  // in the image, but its words do not give its stored CRC
    unchanged, // the detector already held it
    restored,  // written and read back
};
const char* restore_step_name(Restore_step step); // "absent", "unusable", "unchanged", "restored"

struct Restore_report {
    Restore_step SEG_D = Restore_step::absent;
    Restore_step SEG_C = Restore_step::absent;
    Restore_step SEG_B = Restore_step::absent;
};

// One command's exchange with one detector, as the main window's read and write
// commands do it, on either road; the main window and kestrel both run it. Each step
// answers true or false and leaves the user's Polish text in error().
class Detector_session {
public:
    static constexpr std::uint32_t settle_ms = 100; // before the detector is asked who it is
    static constexpr int progress_max = 60;         // a read and a write

    // dongle_road: open() connects to dongle device "B"; otherwise the memory
    // access object is a panel connection that is already open (or not).
    // progress (may be null) shows the procedures' steps.
    Detector_session(MSP430_bootloader& memory, Clock& clock, bool dongle_road, bool ignore_crc,
                     Progress_display* progress = nullptr);

    bool open();
    // The detector's identity; both numbers non-zero.
    bool identify();
    bool read_config();
    Temperature_reading read_temperatures(bool skip_check);
    Dirt_reading read_dirt();
    // Puts the SEG_C values into the configuration just read (SP never 0, WID and
    // STATUS 0) and writes it. True only when the read-back matched, also under
    // ignore_crc. A failed write's error() names the file of the copy kept before it.
    bool write_config(const KRV58_flash_config& values);
    // After a pause between the read and the write (the operator was asked): whether
    // the detector still answers with the identity and production identifier (WID,
    // STATUS, D, T) the read gave. Four exchanges; false leaves another_detector.
    bool still_the_detector_read();
    // The values as write_config stores them: SP never 0, WID and STATUS 0.
    static KRV58_flash_config as_written(const KRV58_flash_config& values);
    // Writes the configuration held as it stands (as read, or changed through
    // procedures()), verified like write_config.
    bool write_held_config();
    // write_address after a read: A1 and the WEL bit of F3, verified like write_config.
    bool write_address(int address);
    // write_UR, then UR and URC read back and compared: the UR write has no
    // verification of its own, and a detector that ignored it must not pass.
    bool write_UR(int value);

    // Writes a kept image back, after open() and identify(): SEG_D and SEG_B where the
    // detector holds something else, SEG_C always through write_config; then reads the
    // configuration and compares it with the image. Refuses an image of a detector
    // with another identity, and one with nothing usable in it.
    bool restore(const Detector_image& image, Restore_report& report);

    // Where the procedures show their steps from now on; null detaches.
    void set_progress(Progress_display* progress) { procedures_.set_progress_controls(progress); }
    // Where every write first keeps the memory it is about to change; not owned.
    void set_image_keeper(Image_keeper* keeper) { procedures_.set_image_keeper(keeper); }

    std::int32_t info() const { return info_; }
    std::int32_t value() const { return value_; }
    std::string code_text() const; // "0x%02x%02x"
    const std::string& error() const { return error_; }
    KRV58_procedures& procedures() { return procedures_; }

private:
    // The configuration as the detector holds it now, its stored CRCs aside.
    bool read_config_whatever_crc();
    bool fail(const std::string& text);
    bool fail_write(std::string text);
    bool restore_usable(const Detector_image& image, Restore_report& report);
    bool restore_factory_segment(std::uint16_t base, const Image_words& words, Restore_step& step);
    bool restore_verified(const Detector_image& image, const Restore_report& report);

    MSP430_bootloader& memory_;
    Clock& clock_;
    bool dongle_road_;
    KRV58_procedures procedures_;
    std::int32_t info_ = 0;
    std::int32_t value_ = 0;
    std::string error_;
};

} // namespace kw
