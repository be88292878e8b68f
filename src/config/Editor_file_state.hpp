#pragma once
#include <cstdint>
#include <optional>
#include <string>

#include "config/Editor_model.hpp"

namespace kw {

// CRC-32 of pack_SEG_C of the encoded advanced page: what the "modified" mark compares.
std::uint32_t editor_crc(const Editor_model& model);

// The window caption and production-window file label after a title refresh.
struct Editor_title {
    std::optional<std::string> caption; // nothing: leave the caption as it is (no file opened)
    std::string file_label;             // "brak pliku", the file name, or the file name + "*"
    bool modified = false;
};

// The configuration file tied to the editor and the reference of its "modified" mark.
class Editor_file_state {
public:
    static constexpr const char* no_file_label = "brak pliku";

    // A file was loaded into the editor: remember its name and path; the next refresh
    // takes the editor's state as the unmodified one.
    void file_opened(const std::string& full_path);
    void clear_reference() { reference_.reset(); }

    bool has_file() const { return !full_path_.empty(); }
    const std::string& file_name() const { return file_name_; } // without its folder
    const std::string& full_path() const { return full_path_; } // for Edit_file

    // base caption + " (" + file name + ")", with "*" before ")" when the editor
    // differs from the state the file was loaded in.
    Editor_title refresh(const Editor_model& model, const std::string& base_caption);
    // The caption right after opening, before any refresh.
    std::string opened_caption(const std::string& base_caption) const;

private:
    std::string file_name_;
    std::string full_path_;
    // Kept apart from the CRC value, so a state whose CRC is 0 still counts as stored.
    std::optional<std::uint32_t> reference_;
};

} // namespace kw
