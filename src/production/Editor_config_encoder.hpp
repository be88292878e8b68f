#pragma once
#include "config/Editor_codec.hpp"
#include "config/Editor_model.hpp"
#include "production/Config_encoder.hpp"

namespace kw {

// The parameter editor's advanced page as the source of the settings production
// writes. Not for use across threads: the window's version reaches the editor on
// the user-interface thread.
class Editor_config_encoder final : public Config_encoder {
public:
    explicit Editor_config_encoder(const Editor_model& editor) : editor_(editor) {}
    KRV58_flash_config encode() override { return encode_config(editor_); }

private:
    const Editor_model& editor_;
};

} // namespace kw
