/*
 * Holds the constructor, the progress plumbing, the setters that fill the output configuration,
 * and the packing of SEG_C values into a byte array for comparing configurations. The progress
 * position and label are always stored here. They reach the display only when one is attached, so
 * a procedure can count its steps with or without a screen.
 */
#include "config/KRV58_procedures.hpp"

#include <iostream>

#include "config/Adc_temperature.hpp"

namespace kw {

// Only stores the pointer. Nothing touches the memory until a procedure runs.
KRV58_procedures::KRV58_procedures(MSP430_bootloader* memory) : memory_(memory) {}

void KRV58_procedures::set_progress_max(int maximum)
{
    if (display_)
        display_->set_maximum(maximum);
}

void KRV58_procedures::set_progress(int position, const std::string& label)
{
    progress_position_ = position;
    progress_label_ = label;
    refresh_display();
}

void KRV58_procedures::advance_progress(const char* label)
{
    ++progress_position_;
    progress_label_ = label;
    refresh_display();
}

void KRV58_procedures::refresh_display()
{
    if (!display_)
        return;
    display_->set_position(progress_position_);
    display_->set_label(progress_label_);
    // Called after every update, so the display handles its pending events between the blocking
    // steps of a procedure.
    display_->process_events();
}

// Converts the raw readings kept by read_temperatures. A reading left at 0 after a failed or
// unsettled read is converted as 0 as well.
double KRV58_procedures::T1_celsius() const { return Adc_temperature::to_celsius(T1_raw_); }
double KRV58_procedures::T2_celsius() const { return Adc_temperature::to_celsius(T2_raw_); }

void KRV58_procedures::set_config(std::uint16_t F3, std::uint16_t F4, std::uint16_t F5, std::uint8_t A1,
                                  std::uint8_t A2, std::uint16_t ANS, std::uint16_t ALM, std::uint16_t SP,
                                  std::uint16_t HC, std::uint16_t WID, std::uint16_t STATUS, std::uint16_t ST)
{
    config_.F3 = F3;
    config_.F4 = F4;
    config_.F5 = F5;
    config_.A1 = A1;
    config_.A2 = A2;
    config_.ANS = ANS;
    config_.ALM = ALM;
    config_.SP = SP;
    config_.HC = HC;
    config_.WID = WID;
    config_.STATUS = STATUS;
    config_.ST = ST;
}

void KRV58_procedures::set_config(const KRV58_flash_config& v)
{
    // WID and STATUS are copied from the record too, although pack_SEG_C leaves both of them out.
    set_config(v.F3, v.F4, v.F5, v.A1, v.A2, v.ANS, v.ALM, v.SP, v.HC, v.WID, v.STATUS, v.ST);
}

KRV58_procedures::Packed_SEG_C KRV58_procedures::pack_SEG_C() const
{
    Packed_SEG_C out{};
    // Puts the high byte first. For example, 0x1234 at offset 4 gives out[4] = 0x12 and out[5] =
    // 0x34.
    const auto put = [&out](std::size_t at, std::uint16_t word) {
        out[at] = std::uint8_t(word >> 8);
        out[at + 1] = std::uint8_t(word & 0xFF);
    };
    const KRV58_flash_config& c = config_;
    put(0, c.F3);
    // A1 and A2 are bytes widened to a word, so bytes 2 and 4 always stay zero.
    put(2, c.A1);
    put(4, c.A2);
    put(6, c.F4);
    put(8, c.ANS);
    put(10, c.ALM);
    put(12, c.SP);
    put(14, c.HC);
    put(16, c.F5);
    // Offset 18 is the last one written. Bytes 20..31 stay zero from the value-initialised array.
    put(18, c.ST);
    return out;
}

} // namespace kw
