#pragma once
#include "config/KRV58_flash_config.hpp"
#include "production/Config_encoder.hpp"

namespace kw {

// The parameter editor's encoded settings as last taken on the user-interface thread.
// The production window refreshes them in the runner's synchronised updates, while
// the runner thread waits; the cycle reads them on the runner thread in between, so
// the editor itself is never touched off the user-interface thread.
class Snapshot_config_encoder final : public Config_encoder {
public:
    void store(const KRV58_flash_config& values) { values_ = values; }
    KRV58_flash_config encode() override { return values_; }

private:
    KRV58_flash_config values_;
};

} // namespace kw
