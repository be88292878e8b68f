#pragma once
#include <cstdint>
#include <functional>
#include <string_view>
#include <vector>

#include "config/Editor_model.hpp"
#include "config/KRV58_flash_config.hpp"

namespace kw {

// Decode: a configuration into the advanced page. Every flag bit is applied in both
// directions (a clear bit unticks its control), the interlocks then run again in the
// order +10 mA constant, +20 mA constant, +10 mA alarm, +20 mA alarm. Addresses above
// 99 leave their combo box without a selection; spin values are brought into range;
// an SP outside the profile table selects profile 0; WID and STATUS go to
// Edit_code2 and Edit_code3 as "0x%04x". The values set take the origin "detector".
void decode_config(Editor_model& model, const KRV58_flash_config& config);

// Encode: the advanced page as a configuration (SEG_C fields; WID and STATUS 0;
// everything else of the record 0). SP is never 0.
KRV58_flash_config encode_config(const Editor_model& model);

// The encoding of the controls that take() accepts, put over base: each accepted
// control writes only the bits or the field it stands for, everything else stays
// as in base. Radio groups go in through RadioButton_reset, RadioButton_NC and
// RadioButton_WZ_NC.
KRV58_flash_config encode_config_over(const Editor_model& model, const KRV58_flash_config& base,
                                      const std::function<bool(std::string_view name)>& take);

// config with the bits and fields of SEG_C that no control shows (F5's high byte)
// taken from source.
KRV58_flash_config with_unshown_bits_of(const KRV58_flash_config& config, const KRV58_flash_config& source);

// Every control whose state the encoding reads, with the other members of the radio
// groups among them.
const std::vector<std::string_view>& encoded_controls();

// The PWM load choice (0..8) for F5 and F4 as read; p != 0 means choice p, p == 0
// means "100% (~10mA)" when the +10 mA alarm current is on, else "Ignoruj".
int pwm_choice_of(std::uint16_t F4, std::uint16_t F5);
// Profile index (0..6) of an SP value; 0 for values outside the table.
int smoke_profile_index_of(std::uint16_t SP);
// SP of a profile item; 100 for item 0, no selection or anything outside 1..6.
std::uint16_t SP_of_profile_index(int index);

} // namespace kw
