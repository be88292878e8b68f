#pragma once
#include "config/KRV58_flash_config.hpp"

namespace kw {

// Where the production cycle takes the settings it writes: the parameter editor's
// advanced page, encoded. The window's implementation reads the editor on the
// user-interface thread; the command line's holds a loaded configuration file.
class Config_encoder {
public:
    virtual ~Config_encoder() = default;
    // F3, F4, F5, A1, A2, ANS, ALM, SP, HC and ST of the editor; WID and STATUS 0.
    // The other fields of the record are not looked at.
    virtual KRV58_flash_config encode() = 0;
};

// A fixed set of values, for callers that already hold them.
class Fixed_config_encoder final : public Config_encoder {
public:
    explicit Fixed_config_encoder(const KRV58_flash_config& values) : values_(values) {}
    KRV58_flash_config encode() override { return values_; }

private:
    KRV58_flash_config values_;
};

} // namespace kw
