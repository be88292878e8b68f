/*
 * Simulates a detector on the loop: exchange takes a 9-byte request, applies random or forced
 * faults, filters by address and runs the command against emulated information memory and main
 * flash, returning a reply or nothing. Flash keeps its rules, writes only clearing bits and erases
 * resetting whole segments, and write and erase counts are kept per segment. Every public method
 * takes mutex_; the private helpers assume it is held.
 */
#include "sim/Detector_model.hpp"

#include "sim/Detector_factory.hpp"
#include "sim/Sim_crc.hpp"

#include <algorithm>

namespace kw {

namespace {

// The firmware's command codes (byte 1 of a frame).
constexpr std::uint8_t cmd_read = 0xBB;
constexpr std::uint8_t cmd_write = 0xAA;
constexpr std::uint8_t cmd_erase = 0xDD;
constexpr std::uint8_t cmd_value = 0xE1;
constexpr std::uint8_t cmd_info = 0x55;
constexpr std::uint8_t cmd_irq = 0xCC;
constexpr std::uint8_t reply_rejected = 0xCE;
constexpr std::uint8_t rejected_filler = 0xEA;
constexpr std::uint8_t info_marker = 0x85;

constexpr std::uint8_t universal_address = 255;
constexpr bool is_broadcast(std::uint8_t a) { return a == 250 || a == 251 || a == 254; }

constexpr std::uint16_t value_dust = 2;
constexpr std::uint16_t value_temperatures = 3;
constexpr std::uint16_t value_store_u0 = 28;

constexpr std::uint16_t info_base = 0x1000;
constexpr std::uint16_t info_end = 0x1100;
constexpr std::uint16_t info_segment = 64;
constexpr std::uint32_t main_base = 0xC000;
constexpr std::uint32_t main_end = 0x10000;
constexpr std::uint16_t main_segment = 512;
constexpr std::uint16_t backup_segment = 0xFC00;
constexpr std::uint16_t vacant_word = 0x3FFF; // what the MSP430 reads where nothing is

constexpr std::uint16_t seg_d = 0x1000;
constexpr std::uint16_t u0_address = 0x1010;
constexpr std::uint16_t crc_d_address = 0x101E;
constexpr std::uint16_t a1_address = 0x1042;
constexpr std::uint16_t a2_address = 0x1044;

// Bytes 2-3 carry the operand and 4-5 and 6-7 the two data words, low byte first.
std::uint16_t operand(const Sim_frame& f) { return std::uint16_t(f[2] | f[3] << 8); }
std::uint16_t word_1(const Sim_frame& f) { return std::uint16_t(f[4] | f[5] << 8); }
std::uint16_t word_2(const Sim_frame& f) { return std::uint16_t(f[6] | f[7] << 8); }

Sim_frame frame(std::uint8_t address, std::uint8_t code, std::uint16_t op, std::uint16_t w1, std::uint16_t w2)
{
    Sim_frame f{address,
                code,
                std::uint8_t(op & 0xFF),
                std::uint8_t(op >> 8),
                std::uint8_t(w1 & 0xFF),
                std::uint8_t(w1 >> 8),
                std::uint8_t(w2 & 0xFF),
                std::uint8_t(w2 >> 8),
                0};
    // The ninth byte is the CRC-8 of the first eight, so every reply built here passes the
    // receiver's check.
    f[8] = sim_crc::crc8_maxim(f.data(), 8);
    return f;
}

// The top 53 bits of a 64-bit draw, scaled by 2^-53, give a value in [0, 1).
double uniform(std::mt19937_64& random) { return double(random() >> 11) * 0x1.0p-53; }

} // namespace

Detector_model::Detector_model(Detector_setup setup)
    : setup_(std::move(setup)), info_(info_end - info_base, 0xFF), main_(main_end - main_base, 0xFF),
      random_(setup_.seed)
{
    // With a factory base, the first three 64-byte segments (192 bytes from 0x1000) are copied to
    // 0xFC00 in main flash.
    if (setup_.base == Detector_memory_base::factory) {
        detector_factory::fill_info_memory(info_.data(), setup_.factory_address, setup_.factory_wid);
        // The backup segment holds the firmware's copy of the configuration.
        std::copy_n(info_.begin(), 3 * info_segment, main_.begin() + (backup_segment - main_base));
    }
    // Preset words replace the cells directly, without write_word's bit clearing and without
    // recomputing any CRC; words outside both memories are skipped.
    for (const auto& [start, words] : setup_.words) {
        std::uint16_t address = start;
        for (std::uint16_t w : words) {
            if (std::uint8_t* c = cell(address)) {
                c[0] = std::uint8_t(w & 0xFF);
                c[1] = std::uint8_t(w >> 8);
            }
            address = std::uint16_t(address + 2);
        }
    }
    // The loop addresses are read from flash only here and on replugging, so a later write of A1
    // or A2 takes effect only after set_plugged(true).
    latch_addresses();
    if (setup_.faults.unplug_after && *setup_.faults.unplug_after == 0)
        plugged_ = false;
}

std::optional<Sim_frame> Detector_model::exchange(const Sim_frame& request)
{
    std::lock_guard lock(mutex_);
    // An unplugged detector's exchanges are neither counted nor logged.
    if (!plugged_)
        return std::nullopt;
    ++exchanges_;
    ++exchanges_since_plug_;
    // When the log is full its older half is dropped, so it keeps between half and all of
    // max_logged_requests frames.
    if (requests_.size() >= max_logged_requests) // a monitor may run for days
        requests_.erase(requests_.begin(), requests_.begin() + max_logged_requests / 2);
    requests_.push_back(request);
    Detector_fault fault = draw_fault();
    // Exchange numbers start at 1, as exchanges_ is incremented first; a forced fault replaces the
    // drawn one.
    if (auto forced = forced_.find(exchanges_); forced != forced_.end())
        fault = forced->second;
    // With unplug_after 3, the third exchange since plugging is still answered and the fourth
    // finds the detector unplugged.
    if (setup_.faults.unplug_after && exchanges_since_plug_ >= *setup_.faults.unplug_after)
        plugged_ = false; // this exchange is the last one it answers

    if (fault == Detector_fault::no_answer)
        return std::nullopt;
    // Rejection comes before the address check, so a frame for any address gets it, carrying the
    // request's address byte and the filler in both operand bytes.
    if (fault == Detector_fault::reject_ce || sim_crc::crc8_maxim(request.data(), 8) != request[8])
        return frame(request[0], reply_rejected, rejected_filler << 8 | rejected_filler, 0, 0);

    const std::uint8_t to = request[0];
    const bool mine = to == universal_address || to == address_1_;
    if (!mine && !is_broadcast(to))
        return std::nullopt;
    bool answered = true;
    Sim_frame reply = execute(request, answered);
    if (!answered || is_broadcast(to))
        return std::nullopt;

    // The bit flip is followed by a new CRC, so the reply passes its check yet echoes a wrong
    // operand.
    if (fault == Detector_fault::wrong_echo) {
        reply[2] ^= 0x02; // for get-info this spoils the 0x85 marker
        reply[8] = sim_crc::crc8_maxim(reply.data(), 8);
    } else if (fault == Detector_fault::bad_crc) {
        reply[8] ^= 0x5A;
    }
    return reply;
}

Sim_frame Detector_model::execute(const Sim_frame& request, bool& answered)
{
    const std::uint8_t address = request[0];
    const std::uint8_t code = request[1];
    const std::uint16_t at = operand(request);
    switch (code) {
    case cmd_read:
        return frame(address, code, at, read_word(at), read_word(std::uint16_t(at + 2)));
    case cmd_write:
        // The reply echoes the words requested, not what flash kept: a write only clears bits, so
        // the stored word may differ.
        write_word(at, word_1(request));
        write_word(std::uint16_t(at + 2), word_2(request));
        return frame(address, code, at, word_1(request), word_2(request));
    case cmd_erase:
        erase(at);
        return frame(address, code, at, 0, 0);
    case cmd_value: {
        std::uint16_t w1 = 0, w2 = 0;
        if (at == value_dust) {
            w1 = setup_.dust;
        } else if (at == value_temperatures) {
            w1 = setup_.temperatures[0];
            w2 = setup_.temperatures[1];
        } else if (at == value_store_u0) {
            // U0 is read back from flash after the rewrite, so an ignored write or erase shows in
            // the reply.
            store_dust_as_u0();
            w1 = read_word(u0_address);
        }
        return frame(address, code, at, w1, w2);
    }
    case cmd_info:
        return frame(address, code, std::uint16_t(info_marker | setup_.info_byte << 8), setup_.info_value, 0);
    case cmd_irq:
        return frame(address, code, 0, 0, 0);
    default:
        answered = false; // the firmware ignores codes it does not know
        return {};
    }
}

// Value 28: the current dust reading becomes U0; SEG_D is rewritten with a new CRC.
void Detector_model::store_dust_as_u0()
{
    // Reads all 32 words of SEG_D, replaces U0 (word 8), puts the CRC of the first 15 words into
    // word 15, erases and writes all back: one erase and 32 writes counted.
    std::array<std::uint16_t, 32> words{};
    for (std::size_t i = 0; i < words.size(); ++i)
        words[i] = read_word(std::uint16_t(seg_d + 2 * i));
    words[(u0_address - seg_d) / 2] = setup_.dust;
    std::array<std::uint8_t, 30> covered{};
    for (std::size_t i = 0; i < 15; ++i) {
        covered[2 * i] = std::uint8_t(words[i] & 0xFF);
        covered[2 * i + 1] = std::uint8_t(words[i] >> 8);
    }
    words[(crc_d_address - seg_d) / 2] = sim_crc::crc16_ccitt_false(covered.data(), covered.size());
    erase(seg_d);
    for (std::size_t i = 0; i < words.size(); ++i)
        write_word(std::uint16_t(seg_d + 2 * i), words[i]);
}

Detector_fault Detector_model::draw_fault()
{
    // One draw per exchange keeps the sequence the same whatever is forced.
    const double u = uniform(random_);
    const Detector_faults& f = setup_.faults;
    // Probabilities add up in order: with no_answer 0.1 and bad_crc 0.05, u below 0.1 is
    // no_answer, 0.1 to 0.15 bad_crc, past all four none.
    double edge = f.no_answer;
    if (u < edge)
        return Detector_fault::no_answer;
    if (u < (edge += f.bad_crc))
        return Detector_fault::bad_crc;
    if (u < (edge += f.reject_ce))
        return Detector_fault::reject_ce;
    if (u < (edge += f.wrong_echo))
        return Detector_fault::wrong_echo;
    return Detector_fault::none;
}

std::uint8_t* Detector_model::cell(std::uint16_t address)
{
    // An odd address names the word containing it; addresses between the two memories have no
    // cell.
    address &= 0xFFFE;
    if (address >= info_base && address < info_end)
        return info_.data() + (address - info_base);
    if (address >= main_base)
        return main_.data() + (address - main_base);
    return nullptr;
}

const std::uint8_t* Detector_model::cell(std::uint16_t address) const
{
    return const_cast<Detector_model*>(this)->cell(address);
}

std::uint16_t Detector_model::segment_base(std::uint16_t address)
{
    // E.g. 0x1047 lies in info segment 0x1040, 0xFC10 in main segment 0xFC00.
    if (address >= info_base && address < info_end)
        return std::uint16_t(address & ~(info_segment - 1));
    return std::uint16_t(address & ~(main_segment - 1));
}

std::uint16_t Detector_model::read_word(std::uint16_t address) const
{
    const std::uint8_t* c = cell(address);
    return c ? std::uint16_t(c[0] | c[1] << 8) : vacant_word;
}

// Flash programming can only clear bits; only an erase sets them again.
void Detector_model::write_word(std::uint16_t address, std::uint16_t value)
{
    std::uint8_t* c = cell(address);
    if (!c)
        return;
    // Counted even when writes are ignored.
    ++stats_[segment_base(address)].writes;
    if (setup_.faults.ignore_writes)
        return;
    c[0] &= std::uint8_t(value & 0xFF);
    c[1] &= std::uint8_t(value >> 8);
}

void Detector_model::erase(std::uint16_t address)
{
    std::uint8_t* c = cell(address);
    if (!c)
        return;
    const std::uint16_t base = segment_base(address);
    ++stats_[base].erases;
    if (setup_.faults.ignore_erase)
        return;
    // Segments below info_end are 64-byte info segments; the rest are 512-byte main segments.
    const std::size_t size = base < info_end ? info_segment : main_segment;
    std::fill_n(cell(base), size, std::uint8_t(0xFF));
}

void Detector_model::latch_addresses()
{
    address_1_ = std::uint8_t(read_word(a1_address) & 0xFF);
    address_2_ = std::uint8_t(read_word(a2_address) & 0xFF);
}

std::uint32_t Detector_model::latency_ms() const
{
    std::lock_guard lock(mutex_);
    return setup_.faults.latency_ms;
}

void Detector_model::force_fault(std::uint64_t exchange_number, Detector_fault fault)
{
    std::lock_guard lock(mutex_);
    forced_[exchange_number] = fault;
}

std::uint64_t Detector_model::exchange_count() const
{
    std::lock_guard lock(mutex_);
    return exchanges_;
}

std::vector<Sim_frame> Detector_model::requests() const
{
    std::lock_guard lock(mutex_);
    return requests_;
}

std::uint16_t Detector_model::word(std::uint16_t address) const
{
    std::lock_guard lock(mutex_);
    return read_word(address);
}

void Detector_model::poke_word(std::uint16_t address, std::uint16_t value)
{
    std::lock_guard lock(mutex_);
    // Unlike write_word, sets bits as well as clearing them and is not counted.
    if (std::uint8_t* c = cell(address)) {
        c[0] = std::uint8_t(value & 0xFF);
        c[1] = std::uint8_t(value >> 8);
    }
}

std::size_t Detector_model::erase_count(std::uint16_t address) const
{
    std::lock_guard lock(mutex_);
    auto it = stats_.find(segment_base(address & 0xFFFE));
    return it == stats_.end() ? 0 : it->second.erases;
}

std::size_t Detector_model::write_count(std::uint16_t address) const
{
    std::lock_guard lock(mutex_);
    auto it = stats_.find(segment_base(address & 0xFFFE));
    return it == stats_.end() ? 0 : it->second.writes;
}

bool Detector_model::backup_erased() const { return erase_count(backup_segment) > 0; }

bool Detector_model::plugged() const
{
    std::lock_guard lock(mutex_);
    return plugged_;
}

void Detector_model::set_plugged(bool plugged)
{
    std::lock_guard lock(mutex_);
    // Only a change from unplugged re-reads the addresses and restarts the unplug count.
    if (plugged && !plugged_) {
        latch_addresses();
        exchanges_since_plug_ = 0;
    }
    plugged_ = plugged;
}

std::uint8_t Detector_model::loop_address() const
{
    std::lock_guard lock(mutex_);
    return address_1_;
}

std::uint8_t Detector_model::loop_address_2() const
{
    std::lock_guard lock(mutex_);
    return address_2_;
}

void Detector_model::set_identity(std::uint8_t info_byte, std::uint16_t info_value)
{
    std::lock_guard lock(mutex_);
    setup_.info_byte = info_byte;
    setup_.info_value = info_value;
}

void Detector_model::set_dust(std::uint16_t dust)
{
    std::lock_guard lock(mutex_);
    setup_.dust = dust;
}

std::uint16_t Detector_model::dust() const
{
    std::lock_guard lock(mutex_);
    return setup_.dust;
}

void Detector_model::set_temperatures(std::uint16_t t1, std::uint16_t t2)
{
    std::lock_guard lock(mutex_);
    setup_.temperatures = {t1, t2};
}

void Detector_model::set_faults(const Detector_faults& faults)
{
    std::lock_guard lock(mutex_);
    setup_.faults = faults;
}

Detector_faults Detector_model::faults() const
{
    std::lock_guard lock(mutex_);
    return setup_.faults;
}

} // namespace kw
