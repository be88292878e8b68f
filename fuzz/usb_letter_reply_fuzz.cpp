// Arbitrary reply reports to the command-letter operations of the panel protocol.
#include "Fuzz_panel_link.hpp"
#include "memory/USB_protocol.hpp"
#include "memory/USB_protocol_crc.hpp"
#include "platform/Clock.hpp"

#include <cstdlib>

namespace {

// What a successful letter operation must have seen: a frame inside the report with
// the right CRC-16 and the request's letter.
void require_good_frame(const kw::USB_report& reply, std::uint8_t letter, std::size_t data_needed)
{
    // The length byte l counts the letter and its data, and the frame is 3 header bytes + l + 2
    // CRC bytes, so l + 5 must fit in the report; for 's' with 9 data bytes l is at least 10.
    const std::size_t l = reply[2];
    if (l + 5 > reply.size() || l < 1 + data_needed || reply[3] != letter)
        std::abort();
    // CRC-16 over bytes 0..2 + l, stored high byte first.
    const std::uint16_t crc = kw::crc16_arc(reply.data(), 3 + l);
    if (reply[3 + l] != (crc >> 8) || reply[4 + l] != (crc & 0xFF))
        std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    // The default length_byte rule frames replies the same way require_good_frame checks them.
    kw::fuzz::Reply_source source(data, size);
    kw::fuzz::Reply_platform platform(source);
    kw::Virtual_clock clock;
    kw::Context context;
    kw::USB_protocol protocol(kw::Protocol_version::parse("5.8"), nullptr, platform, clock, context);
    if (!protocol.open_module())
        std::abort();
    // Cycles through the five operations until the input is used up; after that every read fails
    // at once, so the loop ends.
    for (int op = 0; !source.empty(); ++op) {
        switch (op % 5) {
        case 0:
            if (protocol.start_scan(0))
                require_good_frame(protocol.reply_buffer(), 'q', 0);
            break;
        case 1:
            if (protocol.set_line_voltage(250, 250))
                require_good_frame(protocol.reply_buffer(), 'v', 0);
            break;
        case 2: {
            kw::USB_protocol::Frame9 frame;
            if (protocol.fetch_detector_frame(frame)) {
                require_good_frame(protocol.reply_buffer(), 's', 9);
                // The frame handed back must be the reply's bytes 4..12, right after the letter.
                if (!std::equal(frame.begin(), frame.end(), protocol.reply_buffer().begin() + 4))
                    std::abort();
            } else if (frame != kw::USB_protocol::Frame9{}) {
                std::abort();
            }
            break;
        }
        case 3: {
            kw::Loop_presence present{};
            if (protocol.read_scan_result(present))
                require_good_frame(protocol.reply_buffer(), 't', 13);
            break;
        }
        case 4:
            // The call must succeed exactly when the reply's first byte is 0xF5.
            if (protocol.send_v5_comm_mode() != (protocol.reply_buffer()[0] == 0xF5))
                std::abort();
            break;
        }
    }
    return 0;
}
