#pragma once
// A scripted LNK36 module on the scripted HID platform, for the tool-side unit tests:
// it answers every written report with whatever the test's responder builds.
#include "support/Scripted_hid.hpp"
#include "memory/USB_protocol_crc.hpp"

#include <cstdint>
#include <functional>
#include <initializer_list>
#include <optional>
#include <vector>

namespace kw::test {

inline constexpr const char* panel_hardware_id = "HID\\VID_ABCD&PID_0003&REV_0107";

inline Payload payload_of(std::initializer_list<int> bytes)
{
    Payload p{};
    std::size_t i = 0;
    for (int b : bytes)
        p[i++] = std::uint8_t(b);
    return p;
}

// 10 10 L code data CRC-16 (high, low).
inline Payload frame_of(std::uint8_t code, const std::vector<std::uint8_t>& data)
{
    Payload p{};
    p[0] = 0x10;
    p[1] = 0x10;
    p[2] = std::uint8_t(data.size() + 1);
    p[3] = code;
    for (std::size_t i = 0; i < data.size(); ++i)
        p[4 + i] = data[i];
    const std::size_t end = 4 + data.size();
    const std::uint16_t crc = crc16_arc(p.data(), end);
    p[end] = std::uint8_t(crc >> 8);
    p[end + 1] = std::uint8_t(crc & 0xFF);
    return p;
}

// The payload of a written report (report number dropped).
inline Payload sent_payload(const Report& r)
{
    Payload p{};
    std::copy(r.begin() + 1, r.end(), p.begin());
    return p;
}

struct Scripted_panel {
    Scripted_platform platform;
    std::shared_ptr<Scripted_device> device;
    // Answers one request payload; nullopt: nothing arrives.
    std::function<std::optional<Payload>(const Payload&)> responder;

    Scripted_panel()
    {
        platform.add("HID\\VID_1234&PID_5678&REV_0001");
        device = platform.add(panel_hardware_id, "/dev/hidraw7");
        device->info.manufacturer = "Kestrel";
        device->info.product = "LNK36 USB";
        device->on_write = [this](Scripted_device& d, const Report& r) {
            if (!responder)
                return;
            if (auto reply = responder(sent_payload(r)))
                d.answer(*reply);
        };
    }

    std::vector<Payload> sent() const
    {
        std::vector<Payload> out;
        for (const auto& r : device->written)
            out.push_back(sent_payload(r));
        return out;
    }
};

} // namespace kw::test
