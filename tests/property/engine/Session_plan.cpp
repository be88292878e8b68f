/*
 * Turns one seed into a Session_plan and renders plans and operations as log text. make_plan draws
 * from a single Random in a fixed order: road, addresses, flags, initial settings, damage,
 * operations, then faults. hold_back runs after all draws and only edits what was drawn, so
 * releasing a held-back item never shifts any later draw. healthy() reports whether a plan has no
 * damage, flash faults, unplugs or fault rates, and the describe functions build the text that
 * heads a session log.
 */
#include "property/engine/Session_plan.hpp"

#include <algorithm>
#include <cstdio>

namespace kw::property {

namespace {

constexpr std::uint32_t latency_max_ms = 490;
// On the dongle road, when slow_answer is held back, drawn latencies above this are clamped down
// to it; the panel road keeps any latency up to latency_max_ms.
constexpr std::uint32_t dongle_latency_today_ms = 250; // what today's receive waits for
// Each active transient detector rate is drawn in [0, 0.08); each active panel rate in [0, 0.04).
constexpr double transient_rate_max = 0.08;
constexpr double panel_rate_max = 0.04;
// An op's unplug_after is drawn in 1..110 and counted from the exchanges that op makes.
constexpr std::uint64_t unplug_offset_max = 110; // about the exchanges of the longest operation

// A zero or negative rate gives an empty string, so describe() lists only active faults; e.g.
// rate("bad_crc", 0.05) gives " bad_crc=0.050".
std::string rate(const char* name, double value)
{
    if (value <= 0.0)
        return "";
    char text[48];
    std::snprintf(text, sizeof text, " %s=%.3f", name, value);
    return text;
}

// One roll in 0..99 picks the kind with shares 20 read, 20 write_edited, 15 set_address, 20
// set_UR, 10 write_file, 5 write_before_read and 10 write_partial_file; e.g. a roll of 62 falls in
// 55..74 and gives set_UR.
Op_kind draw_kind(Random& r)
{
    const long roll = r.between(0, 99);
    if (roll < 20)
        return Op_kind::read;
    if (roll < 40)
        return Op_kind::write_edited;
    if (roll < 55)
        return Op_kind::set_address;
    if (roll < 75)
        return Op_kind::set_UR;
    if (roll < 85)
        return Op_kind::write_file;
    if (roll < 90)
        return Op_kind::write_before_read;
    return Op_kind::write_partial_file;
}

// Values, number and lines are drawn for every kind, whether or not the kind uses them, so the
// draws per op stay fixed except for set_UR's extra ones; describe(Op) shows only the fields the
// kind uses.
Op draw_op(Random& r)
{
    Op op;
    op.kind = draw_kind(r);
    op.values = random_canonical(r);
    op.number = int(r.between(0, 99));
    if (op.kind == Op_kind::set_UR) {
        const bool outside = r.chance(0.05);
        // One set_UR in twenty asks for a value outside 11..900, split evenly between 0..10 and
        // 901..1000.
        op.number = int(outside ? (r.chance(0.5) ? r.between(0, 10) : r.between(901, 1000)) : r.between(11, 900));
    }
    // Between one and four distinct lines, used by write_partial_file.
    op.lines = random_settings(r, int(r.between(1, 4)));
    return op;
}

// Each of the four detector rates is switched on with probability share, then drawn below
// transient_rate_max; the rates not chosen are left as they were.
void draw_transient(Random& r, Detector_faults& f, double share)
{
    for (double* p : {&f.no_answer, &f.bad_crc, &f.reject_ce, &f.wrong_echo})
        if (r.chance(share))
            *p = r.unit() * transient_rate_max;
}

// One uniform draw picks a profile: below 0.25 nothing, then latency only up to 0.35, transient
// faults with maybe latency and panel faults up to 0.65, light transient faults plus one unplug up
// to 0.82, and flash faults for the rest. Each branch returns, so the draws of other profiles
// never happen.
void draw_faults(Random& r, Session_plan& p)
{
    Fault_profile& f = p.faults;
    const double kind = r.unit();
    if (kind < 0.25)
        return; // a sound detector
    if (kind < 0.35) {
        f.detector.latency_ms = std::uint32_t(r.between(1, latency_max_ms));
        return;
    }
    if (kind < 0.65) {
        draw_transient(r, f.detector, 0.6);
        if (r.chance(0.3))
            f.detector.latency_ms = std::uint32_t(r.between(0, latency_max_ms));
        if (p.road == Road::panel && r.chance(0.4))
            for (double* q : {&f.panel.no_answer, &f.panel.bad_crc, &f.panel.wrong_letter, &f.panel.reply_aa})
                *q = r.unit() * panel_rate_max;
        return;
    }
    if (kind < 0.82) {
        draw_transient(r, f.detector, 0.2);
        // make_plan always adds two to seven ops before calling this, so the index range is never
        // empty.
        const auto at = std::size_t(r.between(0, long(p.ops.size()) - 1));
        p.ops[at].unplug_after = std::uint64_t(r.between(1, long(unplug_offset_max)));
        return;
    }
    f.flash_faults = true;
    f.ignore_writes = r.chance(0.6);
    // At least one of the two is set: when writes are not ignored, erase always is.
    f.ignore_erase = !f.ignore_writes || r.chance(0.3);
    // The flash faults apply to this op and every later one, as set_faults in Session_runner
    // checks index >= flash_from.
    f.flash_from = std::size_t(r.between(0, long(p.ops.size()) - 1));
}

bool holds_back(std::span<const Held_back> list, Held_back h)
{
    return std::find(list.begin(), list.end(), h) != list.end();
}

// Applies each listed item that this plan actually triggers and records it once in p.held_back for
// describe(). It draws no random numbers, so a plan made with a shorter list differs only where
// items were released.
void hold_back(Session_plan& p, std::span<const Held_back> list)
{
    const auto note = [&p](Held_back h) {
        if (std::find(p.held_back.begin(), p.held_back.end(), h) == p.held_back.end())
            p.held_back.push_back(h);
    };
    // Under ignore_crc the flash faults are dropped entirely, together with ignore_writes and
    // ignore_erase.
    if (holds_back(list, Held_back::flash_faults_under_ignore_crc) && p.ignore_crc && p.faults.flash_faults) {
        p.faults.flash_faults = false;
        note(Held_back::flash_faults_under_ignore_crc);
    }
    if (holds_back(list, Held_back::damaged_SEG_D) &&
        (p.damage == Damage::SEG_D_words || p.damage == Damage::SEG_D_erased)) {
        p.damage = Damage::none;
        note(Held_back::damaged_SEG_D);
    }
    if (holds_back(list, Held_back::slow_answer) && p.road == Road::dongle &&
        p.faults.detector.latency_ms > dongle_latency_today_ms) {
        p.faults.detector.latency_ms = dongle_latency_today_ms;
        note(Held_back::slow_answer);
    }
    // The replaced ops write op.values as a complete file, since values were drawn for every op.
    for (Op& op : p.ops)
        if (holds_back(list, Held_back::operator_slips) &&
            (op.kind == Op_kind::write_before_read || op.kind == Op_kind::write_partial_file)) {
            op.kind = Op_kind::write_file;
            note(Held_back::operator_slips);
        }
    // healthy() is asked after the earlier items have been applied, so a plan whose only faults
    // were removed above counts as healthy here, and its set_UR ops are left alone. Suspending an
    // op also drops its unplug.
    if (holds_back(list, Held_back::UR_write_under_faults) && !p.healthy())
        for (Op& op : p.ops)
            if (op.kind == Op_kind::set_UR) {
                op.faults_suspended = true;
                op.unplug_after.reset();
                note(Held_back::UR_write_under_faults);
            }
}

} // namespace

// The return after the switch gives "?" for a value outside the enumerators.
std::string name_of(Op_kind kind)
{
    switch (kind) {
    case Op_kind::read: return "read";
    case Op_kind::write_edited: return "write_edited";
    case Op_kind::set_address: return "set_address";
    case Op_kind::set_UR: return "set_UR";
    case Op_kind::write_file: return "write_file";
    case Op_kind::write_before_read: return "write_before_read";
    case Op_kind::write_partial_file: return "write_partial_file";
    }
    return "?";
}

// Rates are compared with exact zero, so any nonzero rate, however small, makes the plan
// unhealthy; ignore_writes and ignore_erase count only through flash_faults.
bool Session_plan::healthy() const
{
    const Detector_faults& d = faults.detector;
    const Scene_panel_faults& q = faults.panel;
    const bool unplugs = std::any_of(ops.begin(), ops.end(), [](const Op& op) { return op.unplug_after.has_value(); });
    return damage == Damage::none && !faults.flash_faults && !unplugs && d.no_answer == 0 && d.bad_crc == 0 &&
           d.reject_ce == 0 && d.wrong_echo == 0 && q.no_answer == 0 && q.bad_crc == 0 && q.wrong_letter == 0 &&
           q.reply_aa == 0;
}

// The order of the draws below fixes every seed's plan: inserting or reordering a draw changes
// what each seed, and each replay line printed before, produces.
Session_plan make_plan(std::uint64_t seed, std::span<const Held_back> held_back)
{
    Random r(seed);
    Session_plan p;
    p.seed = seed;
    p.road = r.chance(0.6) ? Road::dongle : Road::panel;
    p.loop_address = int(r.between(1, 99));
    p.universal_address = r.chance(0.5);
    p.ignore_crc = r.chance(0.3);
    p.factory_settings = r.chance(0.5);
    p.initial = random_canonical(r);
    // The initial SEG_C always carries the detector's own loop address in A1.
    p.initial.A1 = std::uint16_t(p.loop_address);
    // The shares are 6% SEG_C CRC, 4% SEG_D words, 3% SEG_D erased and 87% none; e.g. a draw of
    // 0.08 gives SEG_D_words.
    const double damage = r.unit();
    p.damage = damage < 0.06 ? Damage::SEG_C_crc
             : damage < 0.10 ? Damage::SEG_D_words
             : damage < 0.13 ? Damage::SEG_D_erased
                             : Damage::none;
    const long count = r.between(2, 7);
    for (long i = 0; i < count; ++i)
        p.ops.push_back(draw_op(r));
    draw_faults(r, p);
    // Called last so that holding back never changes a draw.
    hold_back(p, held_back);
    return p;
}

std::string Session_plan::describe() const
{
    // Indexed by the Damage value below, so the entries must follow the enum order.
    const char* damages[] = {"none", "SEG_C CRC wrong", "SEG_D WID/STATUS/U0 lost under the old CRC", "SEG_D erased"};
    std::string s = "seed " + std::to_string(seed) + ": " + (road == Road::dongle ? "dongle" : "panel") +
                    " road, detector at loop address " + std::to_string(loop_address);
    if (road == Road::dongle)
        s += universal_address ? ", frames to 255" : ", frames to its address";
    s += std::string(", ignore_crc ") + (ignore_crc ? "on" : "off");
    s += ", SEG_C " + (factory_settings ? std::string("factory") : property::describe(initial));
    s += std::string(", damage: ") + damages[int(damage)];
    const Detector_faults& d = faults.detector;
    std::string f = rate("no_answer", d.no_answer) + rate("bad_crc", d.bad_crc) + rate("reject_ce", d.reject_ce) +
                    rate("wrong_echo", d.wrong_echo);
    if (d.latency_ms)
        f += " latency=" + std::to_string(d.latency_ms) + "ms";
    if (faults.flash_faults)
        f += std::string(faults.ignore_writes ? " ignore_writes" : "") + (faults.ignore_erase ? " ignore_erase" : "") +
             " from op " + std::to_string(faults.flash_from);
    f += rate("panel.no_answer", faults.panel.no_answer) + rate("panel.bad_crc", faults.panel.bad_crc) +
         rate("panel.wrong_letter", faults.panel.wrong_letter) + rate("panel.reply_aa", faults.panel.reply_aa);
    // f is empty only when no rate is positive, there is no latency and there are no flash faults.
    s += ", faults:" + (f.empty() ? std::string(" none") : f);
    if (!held_back.empty()) {
        s += ", held back:";
        for (Held_back h : held_back)
            s += " " + std::string(name_of(h));
    }
    return s;
}

// read and write_before_read show only their name; the markers for unplugging and suspended faults
// are added for any kind.
std::string describe(const Op& op)
{
    std::string s = name_of(op.kind);
    switch (op.kind) {
    case Op_kind::write_edited:
    case Op_kind::write_file: s += " " + describe(op.values); break;
    case Op_kind::set_address:
    case Op_kind::set_UR: s += " " + std::to_string(op.number); break;
    case Op_kind::write_partial_file:
        for (const auto& l : op.lines)
            s += " " + cfg_line(l);
        break;
    default: break;
    }
    if (op.unplug_after)
        s += " (unplugged after " + std::to_string(*op.unplug_after) + " exchanges)";
    if (op.faults_suspended)
        s += " (faults suspended: awaiting fix)";
    return s;
}

} // namespace kw::property
