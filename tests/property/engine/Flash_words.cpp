/*
 * Models the detector's flash segments as arrays of 16-bit words for the property engine. It
 * builds segment images with their CRC word, checks those CRCs both over whole segments and the
 * way a read rebuilds them, judges whether settings are canonical, snapshots a Detector_model's
 * memory and prints words and settings in hex. crc16 takes each word low byte first, and every
 * image builder sets the CRC word last, after the words it covers.
 */
#include "property/engine/Flash_words.hpp"

#include "sim/Detector_model.hpp"

#include <algorithm>
#include <cstdio>

namespace kw::property {

namespace {

constexpr std::uint16_t profiles[] = {100, 125, 150, 200, 80, 60, 40};

bool bit(std::uint16_t w, int n) { return (w >> n) & 1u; }

Words read_segment(const Detector_model& model, std::uint16_t base)
{
    Words w{};
    for (std::size_t i = 0; i < w.size(); ++i)
        w[i] = model.word(std::uint16_t(base + 2 * i));
    return w;
}

// The covered words a read rebuilds: the fields, 0xFFFF for the rest.
bool read_accepts(const Words& seg, std::size_t fields, std::size_t crc_word)
{
    // Words past the fields are replaced by erased before the CRC, so non-erased uncovered words
    // do not stop a read from accepting the segment.
    Words rebuilt;
    rebuilt.fill(erased);
    std::copy_n(seg.begin(), fields, rebuilt.begin());
    return crc16(rebuilt.data(), crc_word) == seg[crc_word];
}

} // namespace

// CRC-16 with polynomial 0x1021, computed byte-wise from 0xFFFF; a count of zero returns 0xFFFF.
std::uint16_t crc16(const std::uint16_t* words, std::size_t count)
{
    std::uint16_t crc = 0xFFFF;
    const auto feed = [&crc](std::uint8_t byte) {
        std::uint16_t x = std::uint16_t((crc >> 8) ^ byte);
        x = std::uint16_t(x ^ (x >> 4));
        crc = std::uint16_t((crc << 8) ^ (x << 12) ^ (x << 5) ^ x);
    };
    for (std::size_t i = 0; i < count; ++i) {
        feed(std::uint8_t(words[i] & 0xFF));
        feed(std::uint8_t(words[i] >> 8));
    }
    return crc;
}

Settings settings_of(const Words& c)
{
    return Settings{c[0], c[1], c[2], c[3], c[4], c[5], c[6], c[7], c[8], c[9]};
}

Words SEG_C_image(const Settings& s)
{
    Words w;
    w.fill(erased);
    const auto fields = s.words();
    std::copy(fields.begin(), fields.end(), w.begin());
    w[crc_C_word] = crc16(w.data(), crc_C_word);
    return w;
}

Words SEG_B_image(std::uint16_t UR)
{
    Words w;
    w.fill(erased);
    w[0] = UR;
    w[crc_B_word] = crc16(w.data(), crc_B_word);
    return w;
}

// held is a copy: only UR and the CRC change, so any damaged word gets a matching CRC.
Words SEG_D_with_UR(Words held, std::uint16_t UR)
{
    held[UR_word] = UR;
    held[crc_D_word] = crc16(held.data(), crc_D_word);
    return held;
}

bool crc_matches_D(const Words& d) { return crc16(d.data(), crc_D_word) == d[crc_D_word]; }
bool crc_matches_C(const Words& c) { return crc16(c.data(), crc_C_word) == c[crc_C_word]; }
bool crc_matches_B(const Words& b) { return crc16(b.data(), crc_B_word) == b[crc_B_word]; }
bool read_accepts_D(const Words& d) { return read_accepts(d, SEG_D_field_words, crc_D_word); }
bool read_accepts_C(const Words& c) { return read_accepts(c, SEG_C_field_words, crc_C_word); }

bool canonical(const Settings& s)
{
    // The three mode bits must have exactly one set: F4 with bits 11 and 12 both set gives 2 and
    // fails.
    const int modes = bit(s.F4, 11) + bit(s.F4, 12) + bit(s.F4, 13);
    const unsigned pwm = (s.F5 >> 5) & 7u;
    return bit(s.F3, 1) == bit(s.F3, 2) && modes == 1 && !(bit(s.F4, 3) && bit(s.F4, 5)) &&
           !(bit(s.F4, 4) && bit(s.F4, 6)) && (s.F5 & 0xFF00) == 0 && (pwm == 0 || bit(s.F4, 5)) && s.A1 <= 99 &&
           s.A2 <= 99 && s.ANS >= 1 && s.ANS <= 1000 && s.ALM >= 1 && s.ALM <= 1000 && s.HC <= 250 && s.ST >= 1 &&
           std::find(std::begin(profiles), std::end(profiles), s.SP) != std::end(profiles);
}

Detector_memory Detector_memory::of(const Detector_model& model)
{
    Detector_memory m;
    m.D = read_segment(model, seg_D);
    m.C = read_segment(model, seg_C);
    m.B = read_segment(model, seg_B);
    m.A = read_segment(model, seg_A);
    for (std::size_t i = 0; i < m.backup.size(); ++i)
        m.backup[i] = model.word(std::uint16_t(backup_base + 2 * i));
    m.backup_erases = model.erase_count(backup_base);
    m.plugged = model.plugged();
    return m;
}

// Compares flash contents only; backup_erases and plugged are left out.
bool Detector_memory::same_flash(const Detector_memory& o) const
{
    return D == o.D && C == o.C && B == o.B && A == o.A && backup == o.backup;
}

std::string hex4(std::uint16_t w)
{
    char text[8];
    std::snprintf(text, sizeof text, "%04x", unsigned(w));
    return text;
}

// count is capped at the segment size.
std::string describe(const Words& w, std::size_t count)
{
    std::string out;
    for (std::size_t i = 0; i < count && i < w.size(); ++i)
        out += (i ? " " : "") + hex4(w[i]);
    return out;
}

std::string describe(const Settings& s)
{
    return "F3=" + hex4(s.F3) + " A1=" + std::to_string(s.A1) + " A2=" + std::to_string(s.A2) + " F4=" + hex4(s.F4) +
           " ANS=" + std::to_string(s.ANS) + " ALM=" + std::to_string(s.ALM) + " SP=" + std::to_string(s.SP) +
           " HC=" + std::to_string(s.HC) + " F5=" + hex4(s.F5) + " ST=" + std::to_string(s.ST);
}

} // namespace kw::property
