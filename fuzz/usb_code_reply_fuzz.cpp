// Arbitrary reply reports to numeric-code frames; the first input byte picks the code
// and the protocol version, the rest are the replies.
#include "Fuzz_panel_link.hpp"
#include "memory/USB_protocol.hpp"
#include "platform/Clock.hpp"

#include <cstdlib>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size < 1)
        return 0;
    const std::uint8_t code = data[0];
    const kw::Protocol_version version = kw::Protocol_version::parse((code & 1) ? "5.8" : "5.2");
    const kw::Frame_lengths lengths(version);
    kw::fuzz::Reply_source source(data + 1, size - 1, kw::fuzz::Reply_source::Crc_rule::code_table, lengths);
    kw::fuzz::Reply_platform platform(source);
    kw::Virtual_clock clock;
    kw::Context context;
    kw::USB_protocol protocol(version, nullptr, platform, clock, context);
    if (!protocol.open_module())
        std::abort();
    // A request text longer than any data field must still stay inside the report.
    const std::string request(200, 'F');
    while (!source.empty()) {
        std::uint8_t reply_code = 0;
        std::string reply_text;
        const bool ok = protocol.send_usb_frame_v2(code, request, reply_code, reply_text);
        if (ok && (reply_code != code || reply_text.size() != 2u * lengths.reply_data_length(code)))
            std::abort();
        if (!ok && !reply_text.empty() && reply_code == code)
            std::abort(); // a decoded reply with the same code is a success
    }
    return 0;
}
