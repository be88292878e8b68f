// Arbitrary reports to the simulated LNK36 module, after a good login so that every
// command is reachable. A set top bit in a piece's first byte asks the harness to
// give the frame a correct CRC-16, so the fuzzer gets past the frame check.
#include "memory/USB_protocol_crc.hpp"
#include "sim/Panel_model.hpp"

#include <algorithm>
#include <cstdlib>
#include <cstring>

namespace {

kw::Sim_payload piece(const std::uint8_t* data, std::size_t n)
{
    kw::Sim_payload p{};
    std::memcpy(p.data(), data + 1, std::min(n - 1, p.size()));
    if (data[0] & 0x80) {
        p[0] = p[1] = 0x10;
        const std::size_t l = std::min<std::size_t>(p[2], 59);
        const std::uint16_t crc = kw::crc16_arc(p.data(), 3 + l);
        p[3 + l] = std::uint8_t(crc >> 8);
        p[4 + l] = std::uint8_t(crc & 0xFF);
    }
    return p;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    kw::Scene_panel setup;
    kw::Panel_model panel(setup);
    for (int address : {0, 5, 99}) {
        kw::Detector_setup d;
        d.factory_address = std::uint8_t(address);
        panel.attach_detector(address, std::make_shared<kw::Detector_model>(d));
    }
    const kw::Sim_payload v5{0xF5};
    const kw::Sim_payload login{0x10, 0x10, 0x06, 0x0C, 0x04, 0x31, 0x32, 0x33, 0x34, 0xD4, 0xE1};
    std::int64_t now = 0;
    panel.handle_output(v5, now);
    if (panel.handle_output(login, now).size() != 1 || !panel.logged_in())
        std::abort();

    constexpr std::size_t piece_size = 1 + kw::hid_payload_size;
    for (std::size_t at = 0; at < size; at += piece_size) {
        const auto report = piece(data + at, std::min(piece_size, size - at));
        now += 100'000;
        const auto replies = panel.handle_output(report, now);
        if (replies.size() > 1)
            std::abort();
        for (const auto& r : replies) {
            if (r.payload[0] == 0x10 && std::size_t(r.payload[2]) + 5 > r.payload.size())
                std::abort(); // the module never claims more than a report holds
        }
    }
    return 0;
}
