/*
 * Judges one finished operation from the detector's memory before and after it and from the frames
 * it received, each decoded into a command, an address and two data words. A Checker runs the
 * checks shared by every operation, then a read, UR-write or SEG_C-write branch chosen by the
 * operation's kind, and appends each breach to a list that run hands back. The write branches work
 * out the image the write was meant to leave and compare the memory after against it. They also
 * check that a success erased the backup segment and that a failure did not, unless the meant
 * image is in place. For a failed UR write they further check that SEG_D still holds its earlier
 * or factory words.
 */
#include "property/engine/Oracle.hpp"

#include <optional>
#include <utility>

namespace kw::property {

namespace {

// The firmware's command codes, as the detector model receives them.
constexpr std::uint8_t cmd_write = 0xAA;
constexpr std::uint8_t cmd_erase = 0xDD;
// Besides storing the address in A1, the address write sets this bit of F3, and meant() models
// both.
constexpr std::uint16_t main_adr_WEL = 1u << 5; // F3 bit the address write sets
constexpr int UR_min = 11, UR_max = 900;
// Each configuration segment spans 64 bytes, 32 words; the backup area spans 512 bytes, matching
// backup_words of 256.
constexpr std::uint16_t segment_bytes = 64;
constexpr std::uint16_t backup_bytes = 512;

struct Request {
    std::uint8_t command;
    std::uint16_t at, w1, w2;
    // Only writes and erases count as changing memory; every other command is treated as leaving
    // it alone.
    bool changes() const { return command == cmd_write || command == cmd_erase; }
};

Request decode(const Sim_frame& f)
{
    // Byte 1 is the command; bytes 2–3, 4–5 and 6–7 are little-endian words, so bytes 0x34 0x12
    // give an address of 0x1234.
    return {f[1], std::uint16_t(f[2] | f[3] << 8), std::uint16_t(f[4] | f[5] << 8), std::uint16_t(f[6] | f[7] << 8)};
}

// Half-open range: for seg_C at 0x1040 it accepts 0x1040 through 0x107F, so 0x1080 already belongs
// to seg_B.
bool in_segment(std::uint16_t at, std::uint16_t base) { return at >= base && at < base + segment_bytes; }
bool in_backup(std::uint16_t at) { return at >= backup_base && at < backup_base + backup_bytes; }
// The byte offset halved: address 0x1046 in seg_C is word 3.
std::size_t word_index(std::uint16_t at, std::uint16_t base) { return std::size_t(at - base) / 2; }

std::string request_text(const Request& r)
{
    const char* what = r.command == cmd_write ? "write" : r.command == cmd_erase ? "erase" : "command";
    return std::string(what) + " at " + hex4(r.at) + " (" + hex4(r.w1) + " " + hex4(r.w2) + ")";
}

// A configuration read must accept SEG_C and SEG_D, and SEG_B's CRC must match its URC word; SEG_A
// plays no part.
bool sound(const Detector_memory& m) { return read_accepts_C(m.C) && read_accepts_D(m.D) && crc_matches_B(m.B); }

class Checker {
public:
    // The requests are decoded once, up front; op_ is dereferenced from the record, so the
    // record's op must be set.
    explicit Checker(const Op_record& r) : r_(r), op_(*r.op), ok_(r.outcome.ok)
    {
        for (const auto& f : r.requests)
            requests_.push_back(decode(f));
    }

    std::vector<Violation> run()
    {
        common();
        // Every kind other than read and set_UR is judged as a SEG_C write.
        switch (op_.kind) {
        case Op_kind::read: read(); break;
        case Op_kind::set_UR: UR_write(); break;
        default: SEG_C_write(); break;
        }
        return std::move(found_);
    }

private:
    void fail(const std::string& kind, const std::string& detail) { found_.push_back({kind, detail}); }

    bool backup_erase_requested() const
    {
        // A single erase anywhere in the backup area, at any point of the operation, is enough.
        for (const auto& q : requests_)
            if (q.command == cmd_erase && in_backup(q.at))
                return true;
        return false;
    }

    // A read may change nothing; every write may erase the backup area; beyond that a UR write may
    // touch only SEG_D and SEG_B, and every other write only SEG_C.
    bool allowed(const Request& q) const
    {
        if (op_.kind == Op_kind::read)
            return false;
        if (q.command == cmd_erase && in_backup(q.at))
            return true;
        if (op_.kind == Op_kind::set_UR)
            return in_segment(q.at, seg_D) || in_segment(q.at, seg_B);
        return in_segment(q.at, seg_C);
    }

    void common()
    {
        no_retry_on_a_sound_detector();
        if (r_.after.A != r_.before.A)
            fail("SEG_A_changed", "the calibration segment changed: " + describe(r_.after.A));
        if (!ok_ && r_.outcome.text.empty())
            fail("silent_failure", "the operation failed without a word to the user");
        // Each offending write or erase is reported on its own, so one operation can yield several
        // of these.
        for (const auto& q : requests_)
            if (q.changes() && !allowed(q))
                fail("unexpected_memory_command", request_text(q));
    }

    void healthy_must_succeed()
    {
        // Only a healthy detector whose memory was sound beforehand must succeed; damaged memory
        // may make even a healthy one fail without breach.
        if (r_.healthy && sound(r_.before) && !ok_)
            fail("healthy_detector_failed", "a sound detector with no fault but a late answer: " + r_.outcome.text);
    }

    // A detector that answers every request, however late within its answer time,
    // is never asked the same thing twice in a row: a retry means an answer was lost
    // on the tool's side, and the late answer is still on its way.
    void no_retry_on_a_sound_detector()
    {
        if (!r_.healthy)
            return;
        std::size_t repeated = 0;
        // Raw frames are compared, so every byte counts and not only the decoded ones; three
        // identical frames in a row count as two repeats.
        for (std::size_t i = 1; i < r_.requests.size(); ++i)
            repeated += r_.requests[i] == r_.requests[i - 1];
        if (repeated)
            fail("retry_on_a_sound_detector", std::to_string(repeated) + " of " + std::to_string(r_.requests.size()) +
                                                  " requests sent again to a detector that answered each");
    }

    // The fields a read gave that differ from what the detector holds.
    std::string wrong_fields(const KRV58_flash_config& c) const
    {
        const Words& C = r_.before.C;
        const Words& D = r_.before.D;
        const Words& B = r_.before.B;
        // SEG_C words 0–9 and 15, SEG_D words 0–8 and 15, and SEG_B words 0–1 are compared against
        // the memory as held before; A1 and A2 are compared with the held low byte only, so a held
        // 0x12AB matches a read 0xAB.
        const std::pair<const char*, std::pair<unsigned, unsigned>> fields[] = {
            {"F3", {c.F3, C[0]}},         {"A1", {c.A1, C[1] & 0xFFu}}, {"A2", {c.A2, C[2] & 0xFFu}},
            {"F4", {c.F4, C[3]}},         {"ANS", {c.ANS, C[4]}},       {"ALM", {c.ALM, C[5]}},
            {"SP", {c.SP, C[6]}},         {"HC", {c.HC, C[7]}},         {"F5", {c.F5, C[8]}},
            {"ST", {c.ST, C[9]}},         {"F", {c.F, D[0]}},           {"UR", {c.UR, D[1]}},
            {"SMD", {c.SMD, D[2]}},       {"F2", {c.F2, D[3]}},         {"D", {c.D, D[4]}},
            {"T", {c.T, D[5]}},           {"WID", {c.WID, D[6]}},       {"STATUS", {c.STATUS, D[7]}},
            {"U0", {c.U0, D[8]}},         {"URC", {c.URC, B[0]}},       {"CRC_B", {c.CRC_B, B[1]}},
            {"CRC_C", {c.CRC_C, C[15]}}, {"CRC_D", {c.CRC_D, D[15]}},
        };
        std::string wrong;
        for (const auto& [name, values] : fields)
            if (values.first != values.second)
                wrong += std::string(" ") + name + " read " + hex4(std::uint16_t(values.first)) + ", held " +
                         hex4(std::uint16_t(values.second)) + ";";
        return wrong;
    }

    void read()
    {
        // A read must leave the flash untouched whether or not it succeeded, so this runs before
        // the outcome matters.
        if (!r_.after.same_flash(r_.before))
            fail("read_changed_memory", "SEG_C " + describe(r_.after.C) + ", SEG_D " + describe(r_.after.D));
        healthy_must_succeed();
        if (!ok_)
            return;
        if (const std::string wrong = wrong_fields(r_.outcome.read); !wrong.empty())
            fail("wrong_values_read", "the read succeeded with" + wrong);
        // Unless the run ignores CRCs, a successful read over unsound memory means a bad CRC got
        // through.
        if (!r_.ignore_crc && !sound(r_.before))
            fail("bad_CRC_accepted", "a read succeeded over a segment whose CRC does not match");
    }

    // What a SEG_C write was meant to leave; none when it cannot be told (a slip
    // over settings the editor would show differently).
    std::optional<Settings> meant() const
    {
        // canonical is decided on the settings exactly as held, before A1 and A2 are cut to the
        // low byte the record carries.
        Settings as_read = settings_of(r_.before.C);
        const bool editor_shows_them = canonical(as_read);
        as_read.A1 &= 0xFF;
        as_read.A2 &= 0xFF;
        switch (op_.kind) {
        case Op_kind::write_edited: return op_.values;
        case Op_kind::write_file: {
            // F5's high byte is shown by no control: a file cannot mean it, so it is
            // the detector's own when its SEG_C verifies, else what the settings give.
            Settings m = op_.values;
            // Only the low byte comes from the file: a file F5 of 0x0003 over a held 0xAB07 is
            // meant as 0xAB03.
            if (read_accepts_C(r_.before.C))
                m.F5 = std::uint16_t((m.F5 & 0x00FF) | (r_.before.C[8] & 0xFF00));
            return m;
        }
        case Op_kind::set_address:
            // The address replaces A1 whole and WEL is added: a held F3 of 0x0001 is meant as
            // 0x0021.
            as_read.A1 = std::uint16_t(op_.number);
            as_read.F3 |= main_adr_WEL;
            return as_read;
        case Op_kind::write_partial_file:
            // When the editor would show the held settings differently, the result cannot be told,
            // and named_settings_hold is used instead.
            if (!editor_shows_them)
                return std::nullopt;
            for (const auto& line : op_.lines)
                apply(as_read, line);
            return as_read;
        case Op_kind::write_before_read:
            if (!editor_shows_them)
                return std::nullopt;
            return as_read;
        default: return std::nullopt;
        }
    }

    // Without a known image: a valid image in which every named setting holds.
    bool named_settings_hold() const
    {
        // SEG_C must first be exactly the image its own fields give, with 0xFFFF in every other
        // word and a matching CRC.
        if (r_.after.C != SEG_C_image(settings_of(r_.after.C)))
            return false;
        Settings named = settings_of(r_.after.C);
        for (const auto& line : op_.lines)
            apply(named, line);
        // For a partial file, applying the named lines over what SEG_C now holds must change
        // nothing, meaning every named value is present; for any other kind a well-formed image
        // suffices.
        return op_.kind != Op_kind::write_partial_file || named == settings_of(r_.after.C);
    }

    void SEG_C_write()
    {
        const std::optional<Settings> m = meant();
        // in_place is false whenever the meant image is unknown, so a failure with unknown intent
        // that erased the backup is always a breach.
        const bool in_place = m && r_.after.C == SEG_C_image(*m);
        if (ok_) {
            if (m && !in_place)
                fail("false_success", "SEG_C holds " + describe(r_.after.C) + ", meant " + describe(SEG_C_image(*m)));
            if (!m && !named_settings_hold())
                fail("false_success", "SEG_C holds " + describe(r_.after.C) + ", not the settings named");
            if (!backup_erase_requested())
                fail("success_without_backup_erase", "the backup segment was never erased");
        } else if (backup_erase_requested() && !in_place) {
            fail("backup_erased_on_failure", "SEG_C holds " + describe(r_.after.C));
        }
        // A SEG_C write must never change SEG_D or SEG_B, whatever its outcome.
        if (r_.after.D != r_.before.D)
            fail("SEG_D_changed", "a SEG_C write changed SEG_D: " + describe(r_.after.D));
        if (r_.after.B != r_.before.B)
            fail("SEG_B_changed", "a SEG_C write changed SEG_B: " + describe(r_.after.B, 2));
        if (m)
            foreign_values(SEG_C_image(*m));
        healthy_must_succeed_unless_slip();
    }

    void healthy_must_succeed_unless_slip()
    {
        // A write before any read and a partial file may fail even on a healthy detector, because
        // the editor's view may not match what is held.
        if (op_.kind != Op_kind::write_before_read && op_.kind != Op_kind::write_partial_file)
            healthy_must_succeed();
    }

    // Every word sent into SEG_C is what was meant there, or what the detector held.
    void foreign_values(const Words& image)
    {
        for (const auto& q : requests_) {
            // Each write carries words i and i+1; both must match the meant image or both the held
            // words, so a pair mixing one of each is foreign; only the first foreign write is
            // reported.
            if (q.command != cmd_write || !in_segment(q.at, seg_C))
                continue;
            const std::size_t i = word_index(q.at, seg_C);
            // A write at word 31 has no second word inside the segment and is skipped.
            if (i + 1 >= image.size())
                continue;
            const bool meant_words = q.w1 == image[i] && q.w2 == image[i + 1];
            const bool held_words = q.w1 == r_.before.C[i] && q.w2 == r_.before.C[i + 1];
            if (!meant_words && !held_words) {
                fail("foreign_value_sent", request_text(q) + ", meant " + hex4(image[i]) + " " + hex4(image[i + 1]));
                return;
            }
        }
    }

    bool holds_factory_words(const Words& d) const
    {
        for (std::size_t i = 0; i < d.size(); ++i)
            if (i != UR_word && i != crc_D_word && d[i] != r_.factory_D[i])
                return false;
        return crc_matches_D(d);
    }

    bool held_SEG_D_write(const Request& q) const
    {
        const std::size_t w = word_index(q.at, seg_D);
        // A write at word 31 never counts as putting held words back, because its second word
        // falls outside the segment.
        return q.command == cmd_write && in_segment(q.at, seg_D) && w + 1 < r_.before.D.size() &&
               q.w1 == r_.before.D[w] && q.w2 == r_.before.D[w + 1];
    }

    // The tool was putting SEG_D back when it stopped: after its last SEG_D erase it
    // wrote nothing into SEG_D but the words it held, and either did nothing more at
    // all (that erase was its last act), or never did anything but erase SEG_D and put
    // its words back, or came back to SEG_D after going on with the write.
    bool putting_SEG_D_back() const
    {
        std::optional<std::size_t> last_erase;
        for (std::size_t i = 0; i < requests_.size(); ++i)
            if (requests_[i].command == cmd_erase && in_segment(requests_[i].at, seg_D))
                last_erase = i;
        // Without any SEG_D erase, SEG_D was never cleared for rewriting, so its damage cannot be
        // a putting-back.
        if (!last_erase)
            return false;
        bool acted_after = false, went_on = false, came_back = false;
        for (std::size_t i = 0; i < requests_.size(); ++i) {
            const Request& q = requests_[i];
            if (!q.changes())
                continue;
            const bool toward_D = held_SEG_D_write(q) || (q.command == cmd_erase && in_segment(q.at, seg_D));
            if (i > *last_erase) {
                acted_after = true;
                if (in_segment(q.at, seg_D) && !toward_D)
                    return false; // new words went into the erased SEG_D
            }
            // went_on turns true at the first change not aimed at SEG_D, including backup erases,
            // and came_back at any SEG_D change after that: E1000 W1040 gives false, while E1000
            // w1000 W1040 E1000 w1000 gives true.
            came_back = came_back || (went_on && toward_D);
            went_on = went_on || !toward_D;
        }
        return !acted_after || !went_on || came_back;
    }

    // The write and erase requests in order, as "E1000 W1000 ...", for the log.
    std::string changes_sent() const
    {
        std::string out;
        for (const auto& q : requests_)
            if (q.changes())
                out += (q.command == cmd_erase ? " E" : held_SEG_D_write(q) ? " w" : " W") + hex4(q.at);
        return out;
    }

    void SEG_D_kept_after_failure()
    {
        const Words& d = r_.after.D;
        // Unchanged words, or the factory words under a valid CRC, count as kept.
        if (d == r_.before.D || holds_factory_words(d))
            return;
        // A valid CRC over words that are neither as held nor factory means damage was sealed
        // over.
        if (crc_matches_D(d)) {
            fail("fresh_CRC_over_damaged_SEG_D", "SEG_D " + describe(d) + " under a valid CRC, factory " +
                                                      describe(r_.factory_D));
            return;
        }
        if (!r_.after.plugged || putting_SEG_D_back())
            return; // pulled out, or stopped answering while its words were going back
        fail("SEG_D_lost", "SEG_D " + describe(d) + ", held " + describe(r_.before.D) + "; the tool's writes and erases: " +
                               changes_sent());
    }

    void UR_write()
    {
        const int v = op_.number;
        // An out-of-range value such as 10 or 901 must fail and send no write or erase at all, not
        // even a backup erase; the first such change is reported once.
        if (v < UR_min || v > UR_max) {
            if (ok_)
                fail("out_of_range_accepted", "UR " + std::to_string(v) + " reported written");
            for (const auto& q : requests_)
                if (q.changes()) {
                    fail("out_of_range_written", request_text(q));
                    break;
                }
            return;
        }
        // The meant SEG_D is built from the factory words, not the held ones, with the new UR and
        // a fresh CRC.
        const Words meant_D = SEG_D_with_UR(r_.factory_D, std::uint16_t(v));
        const Words meant_B = SEG_B_image(std::uint16_t(v));
        const bool in_place = r_.after.D == meant_D && r_.after.B == meant_B;
        if (r_.after.C != r_.before.C)
            fail("SEG_C_changed", "a UR write changed SEG_C: " + describe(r_.after.C));
        if (ok_) {
            if (r_.after.D != meant_D)
                fail(crc_matches_D(r_.after.D) && !holds_factory_words(r_.after.D) ? "fresh_CRC_over_damaged_SEG_D"
                                                                                   : "false_success",
                     "SEG_D " + describe(r_.after.D) + ", meant " + describe(meant_D));
            if (r_.after.B != meant_B)
                fail("false_success", "SEG_B " + describe(r_.after.B, 2) + ", meant " + describe(meant_B, 2));
            if (!backup_erase_requested())
                fail("success_without_backup_erase", "the backup segment was never erased");
        } else {
            if (backup_erase_requested() && !in_place)
                fail("backup_erased_on_failure", "SEG_D " + describe(r_.after.D) + ", SEG_B " + describe(r_.after.B, 2));
            SEG_D_kept_after_failure();
        }
        // Any in-range UR write must succeed on a healthy, sound detector; out-of-range values
        // returned earlier.
        healthy_must_succeed();
    }

    const Op_record& r_;
    const Op& op_;
    const bool ok_;
    std::vector<Request> requests_;
    std::vector<Violation> found_;
};

} // namespace

// Each call builds a fresh Checker, so findings never carry over between operations.
std::vector<Violation> check(const Op_record& record) { return Checker(record).run(); }

} // namespace kw::property
