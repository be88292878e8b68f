#pragma once
// A dongle that answers each request report with the next entry of a script: a reply
// report, or nothing at all. Reply frames are built here with a CRC-8 of the test's
// own, so a mistake in the tool's frame code cannot hide.
#include "support/Scripted_hid.hpp"

#include <deque>
#include <optional>

namespace kw::test {

inline std::uint8_t maxim_crc(const std::uint8_t* p, std::size_t n)
{
    std::uint8_t crc = 0;
    for (std::size_t i = 0; i < n; ++i)
        for (int bit = 0, b = p[i]; bit < 8; ++bit, b >>= 1)
            crc = ((crc ^ b) & 1) ? std::uint8_t((crc >> 1) ^ 0x8C) : std::uint8_t(crc >> 1);
    return crc;
}

struct Reply_spec {
    std::uint8_t command;
    std::uint16_t operand = 0;
    std::uint16_t word1 = 0;
    std::uint16_t word2 = 0;
    std::uint8_t kind = 0x0B;
    bool bad_crc = false;
};

inline Payload reply_report(const Reply_spec& r)
{
    Payload p{};
    p[0] = r.kind;
    const std::uint8_t frame[8] = {5, r.command, std::uint8_t(r.operand), std::uint8_t(r.operand >> 8),
                                   std::uint8_t(r.word1), std::uint8_t(r.word1 >> 8),
                                   std::uint8_t(r.word2), std::uint8_t(r.word2 >> 8)};
    std::copy(std::begin(frame), std::end(frame), p.begin() + 1);
    p[9] = std::uint8_t(maxim_crc(frame, 8) ^ (r.bad_crc ? 0x55 : 0));
    return p;
}

class Dongle_script {
public:
    explicit Dongle_script(Scripted_platform& platform)
        : device(platform.add("HID\\VID_ABCD&PID_BBBB&REV_0100"))
    {
        device->on_write = [this](Scripted_device& d, const Report&) {
            if (replies.empty())
                return;
            const auto next = replies.front();
            replies.pop_front();
            if (next)
                d.answer(*next);
        };
    }
    void reply(const Reply_spec& r) { replies.push_back(reply_report(r)); }
    void reply_raw(const Payload& p) { replies.push_back(p); }
    void silence() { replies.push_back(std::nullopt); }
    // The request payloads sent so far (report number dropped).
    std::vector<Payload> requests() const
    {
        std::vector<Payload> out;
        for (const auto& r : device->written) {
            Payload p{};
            std::copy(r.begin() + 1, r.end(), p.begin());
            out.push_back(p);
        }
        return out;
    }

    std::shared_ptr<Scripted_device> device;
    std::deque<std::optional<Payload>> replies;
};

} // namespace kw::test
