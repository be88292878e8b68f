// Feeds arbitrary bytes to the .cfg reader, both as one text and as a stream, and
// checks that the editor stays within its own rules whatever the file holds.
#include "config/Cfg_file.hpp"
#include "config/Cfg_file_format.hpp"
#include "config/Editor_codec.hpp"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <sstream>
#include <string_view>

namespace {

void check_invariants(const kw::Editor_model& model)
{
    for (const auto& c : kw::editor_controls()) {
        const auto s = model.state(c.name);
        if (c.kind == kw::Control_kind::spin_edit && (s.value < c.minimum || s.value > c.maximum))
            std::abort();
        if (c.kind == kw::Control_kind::combo_box && (s.item_index < -1 || s.item_index >= int(c.items.size())))
            std::abort();
    }
    // The two currents of one size are never both ticked.
    if (model.checked("CheckBox_const_add_10m") && model.checked("CheckBox_alarm_add_10m"))
        std::abort();
    if (model.checked("CheckBox_const_add_20m") && model.checked("CheckBox_alarm_add_20m"))
        std::abort();
    (void)kw::encode_config(model);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string_view text(reinterpret_cast<const char*>(data), size);

    kw::Editor_model from_text;
    const auto a = kw::read_cfg_text(from_text, text);
    check_invariants(from_text);

    kw::Editor_model from_stream;
    std::istringstream in{std::string(text)};
    const auto b = kw::read_cfg_stream(from_stream, in);
    if (!a.ok || !b.ok || a.applied != b.applied || a.skipped != b.skipped)
        std::abort();

    // Whatever state was loaded, the writer gives a file whose every line loads again.
    const std::string written = kw::write_cfg_text(from_text);
    kw::Editor_model reloaded;
    const auto c = kw::read_cfg_text(reloaded, written);
    if (c.applied != int(kw::cfg_format::line_count))
        std::abort();
    return 0;
}
