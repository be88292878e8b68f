/*
 * Tracks which configuration file is tied to the editor and whether the editor still matches the
 * state it had when loaded. It does this by comparing a CRC-32 of the packed SEG_C encoding
 * against a reference stored at the first refresh after opening.
 */
#include "config/Editor_file_state.hpp"

#include "config/Crc32.hpp"
#include "config/Editor_codec.hpp"
#include "config/KRV58_procedures.hpp"

#include <filesystem>

namespace kw {

// Only what encode_config reads feeds the CRC. Changes to working options such as CMPL or the
// exchange address therefore never set the modified mark.
std::uint32_t editor_crc(const Editor_model& model)
{
    KRV58_procedures procedures;
    procedures.set_config(encode_config(model));
    const auto packed = procedures.pack_SEG_C();
    return crc32_iso_hdlc(packed);
}

void Editor_file_state::file_opened(const std::string& full_path)
{
    full_path_ = full_path;
    file_name_ = std::filesystem::path(full_path).filename().string();
    reference_.reset();
}

std::string Editor_file_state::opened_caption(const std::string& base_caption) const
{
    return base_caption + " (" + file_name_ + ")";
}

// After file_opened or clear_reference, the next refresh stores the current CRC as the reference
// and reports unmodified. Later refreshes mark "*" whenever the CRC differs, and the mark clears
// again if the editor returns to the same encoding.
Editor_title Editor_file_state::refresh(const Editor_model& model, const std::string& base_caption)
{
    if (!has_file())
        return Editor_title{std::nullopt, no_file_label, false};
    const std::uint32_t crc = editor_crc(model);
    if (!reference_)
        reference_ = crc;
    const bool modified = crc != *reference_;
    const std::string mark = modified ? "*" : "";
    return Editor_title{base_caption + " (" + file_name_ + mark + ")", file_name_ + mark, modified};
}

} // namespace kw
