/*
 * Simulates the panel's loop module as a USB device: handle_output logs each report, applies scene
 * refusals and random or forced faults, and otherwise runs execute, which parses the device's own
 * framing. A bare 0xF5 report switches v5 mode on; numeric codes then carry the login, and letter
 * commands work only once logged in: they set the line voltage, forward a nine-byte frame to the
 * detector at its loop address, read that detector's reply after its latency, and start or read a
 * scan. handle_output holds the mutex throughout, so the private helpers assume it is held.
 */
#include "sim/Panel_model.hpp"

#include <algorithm>
#include <string>

namespace kw {

// The module's firmware, written from the device side: its own frame parser and its
// own (bitwise) CRC-16/ARC, so that a misreading in the tool cannot be mirrored here.
namespace {

constexpr std::uint8_t frame_marker = 0x10;
// A frame is two 0x10 markers, a length byte counting the code plus its data, the code, the data
// and a two-byte CRC, high byte first.
constexpr std::size_t frame_overhead = 5; // markers, length, CRC high, CRC low
constexpr std::size_t first_data_byte = 4;
constexpr std::uint8_t refusal_marker = 0xAA;
constexpr std::uint8_t v5_marker = 0xF5;
constexpr std::uint8_t v5_refused_marker = 0xF4;

constexpr std::uint8_t code_password = 12;
constexpr std::size_t password_chars = 4;
constexpr std::uint8_t password_request_tag = 0x04;
constexpr std::uint8_t password_good = 0x04;
constexpr std::uint8_t password_bad = 0x00;

constexpr std::uint8_t letter_lock = 'p';
constexpr std::uint8_t letter_scan = 'q';
constexpr std::uint8_t letter_voltage = 'v';
constexpr std::uint8_t letter_to_detector = 'r';
constexpr std::uint8_t letter_from_detector = 's';
constexpr std::uint8_t letter_scan_result = 't';
// 100 loop addresses need 13 bytes of bits.
constexpr std::size_t bitmap_bytes = 13;
constexpr int loop_size = 100;

// Bitwise CRC, low bit first with 0xA001 and a zero start value; frames run it over everything
// from the first marker to the last data byte.
std::uint16_t device_crc16(const std::uint8_t* data, std::size_t length)
{
    std::uint16_t crc = 0;
    for (std::size_t i = 0; i < length; ++i) {
        crc ^= data[i];
        for (int bit = 0; bit < 8; ++bit)
            crc = (crc & 1) ? std::uint16_t((crc >> 1) ^ 0xA001) : std::uint16_t(crc >> 1);
    }
    return crc;
}

Sim_payload refusal()
{
    Sim_payload p{};
    p[0] = refusal_marker;
    return p;
}

// With one data byte the length byte is 2, the CRC covers bytes 0..4 and sits in bytes 5 and 6.
Sim_payload make_frame(std::uint8_t code, const std::uint8_t* data, std::size_t length)
{
    Sim_payload p{};
    p[0] = frame_marker;
    p[1] = frame_marker;
    p[2] = std::uint8_t(length + 1);
    p[3] = code;
    std::copy_n(data, length, p.begin() + first_data_byte);
    const std::size_t end = first_data_byte + length;
    const std::uint16_t crc = device_crc16(p.data(), end);
    p[end] = std::uint8_t(crc >> 8);
    p[end + 1] = std::uint8_t(crc);
    return p;
}

bool is_frame(const Sim_payload& p)
{
    return p[0] == frame_marker && p[1] == frame_marker;
}

// A value marks the code as a letter command and gives its exact data length; nullopt sends the
// frame to numeric_code.
std::optional<std::size_t> expected_letter_data(std::uint8_t letter)
{
    switch (letter) {
    case letter_lock: return 1;
    case letter_scan: return 1;
    case letter_voltage: return 2;
    case letter_to_detector: return 9;
    case letter_from_detector: return 0;
    case letter_scan_result: return 0;
    default: return std::nullopt;
    }
}

int hex_value(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

// "0100" -> 0x0100; reading stops at the first character that is not a hex digit.
std::uint16_t revision_number(const std::string& text)
{
    std::uint16_t value = 0;
    for (char c : text.substr(0, 4)) {
        const int digit = hex_value(c);
        if (digit < 0)
            break;
        value = std::uint16_t(value * 16 + digit);
    }
    return value;
}

} // namespace

struct Panel_model::Frame_view {
    std::uint8_t code = 0;
    const std::uint8_t* data = nullptr;
    std::size_t length = 0;

    static std::optional<Frame_view> parse(const Sim_payload& p)
    {
        if (!is_frame(p))
            return std::nullopt;
        const std::size_t l = p[2];
        // The length must be at least 1 for the code and leave room for the CRC: the 'r' letter
        // with 9 data bytes has length 10, a CRC over bytes 0..12 and checked at 13 and 14.
        if (l < 1 || l + frame_overhead > p.size())
            return std::nullopt;
        const std::size_t end = 3 + l;
        const std::uint16_t crc = device_crc16(p.data(), end);
        if (p[end] != std::uint8_t(crc >> 8) || p[end + 1] != std::uint8_t(crc))
            return std::nullopt;
        return Frame_view{p[3], p.data() + first_data_byte, l - 1};
    }
};

Panel_model::Panel_model(Scene_panel setup) : setup_(std::move(setup)), random_(setup_.seed) {}

Sim_device_identity Panel_model::identity() const
{
    std::lock_guard lock(mutex_);
    Sim_device_identity id;
    id.vendor_id = panel_vendor_id;
    id.product_id = panel_product_id;
    id.release = revision_number(setup_.revision);
    id.manufacturer = setup_.manufacturer;
    id.product = setup_.product;
    return id;
}

// A null detector removes whatever sits at that address.
void Panel_model::attach_detector(int loop_address, std::shared_ptr<Detector_model> detector)
{
    std::lock_guard lock(mutex_);
    if (detector)
        loop_[loop_address] = std::move(detector);
    else
        loop_.erase(loop_address);
}

std::shared_ptr<Detector_model> Panel_model::detector(int loop_address) const
{
    std::lock_guard lock(mutex_);
    const auto it = loop_.find(loop_address);
    return it == loop_.end() ? nullptr : it->second;
}

void Panel_model::force_fault(std::uint64_t report_number, Panel_fault fault)
{
    std::lock_guard lock(mutex_);
    forced_[report_number] = fault;
}

void Panel_model::set_faults(const Scene_panel_faults& faults)
{
    std::lock_guard lock(mutex_);
    setup_.faults = faults;
}

Panel_fault Panel_model::draw_fault()
{
    // reports_ is incremented before this call, so forced numbers count reports from 1.
    if (const auto it = forced_.find(reports_); it != forced_.end())
        return it->second;
    const auto& f = setup_.faults;
    std::uniform_real_distribution<double> chance(0.0, 1.0);
    const std::pair<double, Panel_fault> kinds[] = {{f.no_answer, Panel_fault::no_answer},
                                                    {f.reply_aa, Panel_fault::reply_aa},
                                                    {f.bad_crc, Panel_fault::bad_crc},
                                                    {f.wrong_letter, Panel_fault::wrong_letter}};
    // Each kind with a nonzero chance gets its own draw in this order and the first hit wins, so
    // later kinds are shadowed: no_answer 0.5 and bad_crc 0.5 give bad_crc one time in four.
    for (const auto& [p, fault] : kinds)
        if (p > 0.0 && chance(random_) < p)
            return fault;
    return Panel_fault::none;
}

// The scene's "refuse" fault: the n-th frame of a command letter is turned down.
bool Panel_model::refused_letter(const Sim_payload& report)
{
    // Only well-formed letter frames are counted, per letter and before any fault or login check;
    // the refusal fires exactly once, on the n-th one.
    const auto frame = Frame_view::parse(report);
    if (!frame || !expected_letter_data(frame->code))
        return false;
    const std::uint64_t n = ++letter_frames_[frame->code];
    const auto it = setup_.faults.refuse.find(char(frame->code));
    return it != setup_.faults.refuse.end() && it->second == n;
}

std::vector<Sim_input_report> Panel_model::handle_output(const Sim_payload& report, std::int64_t now_us)
{
    std::lock_guard lock(mutex_);
    ++reports_;
    // Every report is logged before any refusal or fault.
    requests_.push_back(report);
    if (refused_letter(report))
        return {{now_us, refusal()}};
    const Panel_fault fault = draw_fault();
    if (fault == Panel_fault::no_answer)
        return {};
    if (fault == Panel_fault::reply_aa)
        return {{now_us, refusal()}};
    // bad_crc and wrong_letter still let the command run, so its state change takes effect even
    // though the reply is spoiled.
    const auto answer = execute(report, now_us);
    if (!answer)
        return {};
    Sim_payload reply = *answer;
    if (!is_frame(reply)) {
        // Unframed replies are refusals or the v5 acknowledgement; a spoiled acknowledgement turns
        // into 0xF4 although v5 mode is already on.
        if (reply[0] == v5_marker && fault != Panel_fault::none)
            reply[0] = v5_refused_marker;
        return {{now_us, reply}};
    }
    const std::size_t end = 3 + reply[2];
    if (fault == Panel_fault::wrong_letter) {
        // The code is bumped and the CRC recomputed so the frame still parses but names the wrong
        // command, e.g. an 's' reply comes back as 't'.
        reply[3] = std::uint8_t(reply[3] + 1);
        const std::uint16_t crc = device_crc16(reply.data(), end);
        reply[end] = std::uint8_t(crc >> 8);
        reply[end + 1] = std::uint8_t(crc);
    } else if (fault == Panel_fault::bad_crc) {
        reply[end + 1] ^= 0x5A;
    }
    return {{now_us, reply}};
}

std::optional<Sim_payload> Panel_model::execute(const Sim_payload& report, std::int64_t now_us)
{
    // Checked before parsing, since this report is not a frame; it leaves the login as it was.
    if (report[0] == v5_marker) {
        v5_ = true;
        Sim_payload p{};
        p[0] = v5_marker;
        return p;
    }
    const auto frame = Frame_view::parse(report);
    if (!frame)
        return refusal();
    if (expected_letter_data(frame->code))
        return letter(*frame, now_us);
    return numeric_code(*frame);
}

std::optional<Sim_payload> Panel_model::numeric_code(const Frame_view& frame)
{
    // Numeric codes are understood only in v5 mode; the tool's only one is the login.
    if (!v5_ || frame.code != code_password || frame.length != 1 + password_chars ||
        frame.data[0] != password_request_tag)
        return refusal();
    ++login_attempts_;
    // Only four characters count and a short password is padded with '0', so "12" expects "1200".
    std::string expected = setup_.password.substr(0, password_chars);
    expected.resize(password_chars, '0');
    // Each attempt overwrites the login, so a wrong password logs out a session that was logged
    // in.
    logged_in_ = std::equal(expected.begin(), expected.end(), frame.data + 1,
                            [](char c, std::uint8_t b) { return std::uint8_t(c) == b; });
    const std::uint8_t verdict = logged_in_ ? password_good : password_bad;
    return make_frame(code_password, &verdict, 1);
}

std::optional<Sim_payload> Panel_model::letter(const Frame_view& frame, std::int64_t now_us)
{
    // The data length must match exactly, e.g. voltage needs 2 bytes.
    if (!logged_in_ || frame.length != *expected_letter_data(frame.code))
        return refusal();
    switch (frame.code) {
    case letter_lock:
        scan_lock_ = frame.data[0];
        break;
    case letter_scan:
        scan_lock_.reset();
        ++scans_;
        // The result stays empty until now reaches this time, which scan_bitmap_reply checks.
        scan_done_us_ = now_us + std::int64_t(scan_duration_ms) * 1000;
        scan_found_.fill(false);
        // Found addresses are fixed at the moment of the scan: a detector plugged in later is not
        // seen, and an unpowered line finds none.
        for (const auto& [address, detector] : loop_)
            if (address >= 0 && address < loop_size && powered() && detector->plugged())
                scan_found_[std::size_t(address)] = true;
        break;
    case letter_voltage:
        // Power is on while either byte is nonzero.
        voltage_ = {frame.data[0], frame.data[1]};
        if (!powered())
            pending_.reset(); // the detectors lose power along with any answer in flight
        break;
    case letter_to_detector: {
        Sim_frame request{};
        std::copy_n(frame.data, request.size(), request.begin());
        // The 'r' acknowledgement is an empty frame whether or not a detector answered; the reply
        // is fetched later with 's'.
        forward_detector_frame(request, now_us);
        break;
    }
    case letter_from_detector: {
        // Refused when nothing is pending or the detector's latency has not passed yet; reading
        // clears the reply, so a second read is refused.
        if (!pending_ || pending_->ready_us > now_us)
            return refusal();
        const Sim_frame reply = pending_->frame;
        pending_.reset();
        return make_frame(frame.code, reply.data(), reply.size());
    }
    case letter_scan_result:
        return scan_bitmap_reply(now_us);
    }
    return make_frame(frame.code, nullptr, 0);
}

void Panel_model::forward_detector_frame(const Sim_frame& request, std::int64_t now_us)
{
    // Each forward drops any unread reply, even when the line is unpowered or no detector sits at
    // the address.
    pending_.reset();
    ++forwarded_;
    if (!powered())
        return;
    // Byte 0 of the detector frame selects the detector by loop address.
    const auto it = loop_.find(request[0]);
    if (it == loop_.end())
        return;
    if (const auto reply = it->second->exchange(request))
        pending_ = Pending_reply{*reply, now_us + std::int64_t(it->second->latency_ms()) * 1000};
}

// Address a goes to byte a/8, bit a%8, e.g. 17 to byte 2, bit 1; the bitmap stays zero until the
// scan time has passed.
Sim_payload Panel_model::scan_bitmap_reply(std::int64_t now_us) const
{
    std::array<std::uint8_t, bitmap_bytes> bitmap{};
    if (scan_done_us_ && now_us >= *scan_done_us_)
        for (int address = 0; address < loop_size; ++address)
            if (scan_found_[std::size_t(address)])
                bitmap[std::size_t(address / 8)] |= std::uint8_t(1u << (address % 8));
    return make_frame(letter_scan_result, bitmap.data(), bitmap.size());
}

std::uint64_t Panel_model::report_count() const
{
    std::lock_guard lock(mutex_);
    return reports_;
}

std::vector<Sim_payload> Panel_model::requests() const
{
    std::lock_guard lock(mutex_);
    return requests_;
}

bool Panel_model::v5_mode() const
{
    std::lock_guard lock(mutex_);
    return v5_;
}

bool Panel_model::logged_in() const
{
    std::lock_guard lock(mutex_);
    return logged_in_;
}

std::size_t Panel_model::login_attempts() const
{
    std::lock_guard lock(mutex_);
    return login_attempts_;
}

std::optional<std::uint8_t> Panel_model::scan_lock() const
{
    std::lock_guard lock(mutex_);
    return scan_lock_;
}

std::size_t Panel_model::scans_started() const
{
    std::lock_guard lock(mutex_);
    return scans_;
}

std::array<std::uint8_t, 2> Panel_model::line_voltage() const
{
    std::lock_guard lock(mutex_);
    return voltage_;
}

bool Panel_model::line_powered() const
{
    std::lock_guard lock(mutex_);
    return powered();
}

// Callers must hold the mutex.
bool Panel_model::powered() const
{
    return voltage_[0] != 0 || voltage_[1] != 0;
}

std::size_t Panel_model::detector_frames_forwarded() const
{
    std::lock_guard lock(mutex_);
    return forwarded_;
}

} // namespace kw
