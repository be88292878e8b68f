/*
 * Runs one Session_plan against simulated devices and gathers its violations and log. run_session
 * silences std::cout and opens a private data folder, then a Runner builds the scene for the
 * plan's road and damages the detector. On the panel road it also connects and selects the loop
 * address. Each op sets its faults, snapshots the detector's memory, drives the tool through the
 * dongle or the panel connection, snapshots again and hands the record to check(). A detector left
 * unplugged is plugged back in before the next op.
 */
#include "platform/Context.hpp"
#include "property/engine/Session_runner.hpp"

#include "memory/MSP430_bootloader_USB.hpp"
#include "memory/Panel_connection.hpp"
#include "platform/Clock.hpp"
#include "property/engine/Private_data_folder.hpp"
#include "sim/Panel_model.hpp"
#include "sim/Scene.hpp"
#include "sim/Sim_platform.hpp"

#include <iostream>
#include <memory>
#include <streambuf>

namespace kw::property {

namespace {

// The scene's panel is built with this password and the connection logs in with the same one.
constexpr const char* panel_password = "1234";
constexpr int universal_address = 255;
// A latched address above this is not followed on the panel road, and on the dongle road it makes
// frames go to 255.
constexpr int last_loop_address = 99;
constexpr int automatic_cmpl = -1;

// Without factory_settings the detector's SEG_C starts as the image of plan.initial; otherwise
// words[seg_C] is left as Detector_setup has it.
Detector_setup detector_setup(const Session_plan& plan)
{
    Detector_setup s;
    s.factory_address = std::uint8_t(plan.loop_address);
    s.seed = plan.seed;
    if (!plan.factory_settings) {
        const Words c = SEG_C_image(plan.initial);
        s.words[seg_C] = std::vector<std::uint16_t>(c.begin(), c.end());
    }
    return s;
}

// Only one of scene.dongle and scene.panel is filled, chosen by the road; on the panel road the
// detector sits in the loop at loop_address.
Scene scene_of(const Session_plan& plan)
{
    Scene scene;
    scene.seed = plan.seed;
    if (plan.road == Road::dongle) {
        Scene_dongle dongle;
        dongle.detector = detector_setup(plan);
        scene.dongle = dongle;
    } else {
        Scene_panel panel;
        panel.seed = plan.seed;
        panel.password = panel_password;
        panel.loop[plan.loop_address] = detector_setup(plan);
        scene.panel = panel;
    }
    return scene;
}

// Pokes the model's flash after the scene is built, so the tool's first exchange already meets the
// damaged detector.
void damage(Detector_model& d, Damage kind)
{
    switch (kind) {
    // XOR with 0x0101 flips the lowest bit of both bytes of the stored CRC_C word, so it no longer
    // matches.
    case Damage::SEG_C_crc: d.poke_word(seg_C + 2 * crc_C_word, std::uint16_t(d.word(seg_C + 2 * crc_C_word) ^ 0x0101)); break;
    case Damage::SEG_D_words:
        for (std::uint16_t at : {0x100C, 0x100E, 0x1010}) // WID, STATUS, U0
            d.poke_word(at, erased);
        break;
    case Damage::SEG_D_erased:
        // All 32 words from seg_D are set to the erased value.
        for (std::size_t i = 0; i < 32; ++i)
            d.poke_word(std::uint16_t(seg_D + 2 * i), erased);
        break;
    case Damage::none: break;
    }
}

// Holds one session's devices and result; it keeps a reference to the plan, so the plan must
// outlive the Runner.
class Runner {
public:
    explicit Runner(const Session_plan& plan) : plan_(plan) {}

    // When build() fails, the result holds the harness violation, no op runs and exchanges stays
    // zero.
    Session_result run()
    {
        result_.seed = plan_.seed;
        log(plan_.describe());
        if (!build())
            return result_;
        for (std::size_t i = 0; i < plan_.ops.size(); ++i)
            run_op(i);
        result_.exchanges = detector_->exchange_count();
        return result_;
    }

private:
    void log(const std::string& line) { result_.log += line + "\n"; }
    void violation(const Violation& v)
    {
        result_.violations.push_back(v);
        log("  VIOLATION " + v.kind + ": " + v.detail);
    }

    bool build()
    {
        devices_ = build_scene(scene_of(plan_), platform_);
        detector_ = plan_.road == Road::dongle ? devices_.detector : devices_.panel_loop.at(plan_.loop_address);
        // Taken before damage() runs, so every record compares against the detector's undamaged
        // SEG_D.
        factory_D_ = Detector_memory::of(*detector_).D;
        damage(*detector_, plan_.damage);
        if (plan_.road == Road::dongle)
            return true;
        panel_ = std::dynamic_pointer_cast<Panel_model>(devices_.panel);
        connection_ = std::make_unique<Panel_connection>(platform_, clock_, context_, nullptr,
                                                         Panel_connection::Hooks{.log = [](const std::string&) {}});
        // A failure here is logged with the kind "harness", apart from the kinds check() reports
        // for the tool.
        if (!panel_ || !connection_->connect(panel_password)) {
            violation({"harness", "the panel connection could not be made: " + connection_->failure()});
            return false;
        }
        panel_address_ = plan_.loop_address;
        connection_->select(panel_address_);
        return true;
    }

    // Starts from default faults for every op, so a suspended op runs without faults or an unplug,
    // whatever earlier ops had.
    void set_faults(std::size_t index, const Op& op)
    {
        Detector_faults f;
        Scene_panel_faults p;
        if (!op.faults_suspended) {
            f = plan_.faults.detector;
            p = plan_.faults.panel;
            if (plan_.faults.flash_faults && index >= plan_.faults.flash_from) {
                f.ignore_writes = plan_.faults.ignore_writes;
                f.ignore_erase = plan_.faults.ignore_erase;
            }
            if (op.unplug_after)
                f.unplug_after = detector_->exchange_count() - plugged_at_ + *op.unplug_after;
        }
        detector_->set_faults(f);
        if (panel_)
            panel_->set_faults(p);
    }

    // The technician plugs the detector in again; on the panel road it then answers
    // at the address its flash now holds.
    void plug_back_in()
    {
        Detector_faults f = detector_->faults();
        // Only the unplug limit is cleared; the op's other faults stay in force until the next
        // set_faults.
        f.unplug_after.reset();
        detector_->set_faults(f);
        detector_->set_plugged(true);
        // The new base that set_faults subtracts for later unplugs.
        plugged_at_ = detector_->exchange_count();
        log("  plugged in again");
        const int latched = detector_->loop_address();
        // When the flash now holds another loop address within 1..99, for instance after
        // set_address, the panel loop is rewired to it and the connection selects it; an address
        // above 99 keeps the old slot.
        if (!panel_ || latched == panel_address_ || latched > last_loop_address)
            return;
        panel_->attach_detector(panel_address_, nullptr);
        panel_->attach_detector(latched, detector_);
        panel_address_ = latched;
        connection_->select(panel_address_);
    }

    Outcome through_the_tool(const Op& op)
    {
        if (plan_.road == Road::panel)
            return perform(op, *connection_->accessor(), false);
        // A new dongle object is made for every op on the dongle road.
        MSP430_bootloader_USB dongle(platform_, clock_, context_, automatic_cmpl);
        const int latched = detector_->loop_address();
        dongle.set_detector_address(plan_.universal_address || latched > last_loop_address ? universal_address
                                                                                           : latched);
        return perform(op, dongle, true);
    }

    // write_before_read hands the tool an empty file; write_partial_file builds one CRLF-ended
    // line per op.lines entry.
    Outcome perform(const Op& op, MSP430_bootloader& memory, bool dongle_road)
    {
        Front_end tool(memory, clock_, dongle_road, plan_.ignore_crc);
        switch (op.kind) {
        case Op_kind::read: return tool.read();
        case Op_kind::write_edited: return tool.write_edited(op.values);
        case Op_kind::set_address: return tool.set_address(op.number);
        case Op_kind::set_UR: return tool.set_UR(op.number);
        case Op_kind::write_file: return tool.write_file(Front_end::full_file(op.values));
        case Op_kind::write_before_read: return tool.write_file("");
        case Op_kind::write_partial_file: {
            std::string text;
            for (const auto& line : op.lines)
                text += cfg_line(line) + "\r\n";
            return tool.write_file(text);
        }
        }
        // Reached only for a value outside Op_kind, and then gives a default Outcome.
        return {};
    }

    // Keeps the last n recorded requests, where n is the exchanges since count_before; if no more
    // than n were recorded, all are kept. E.g. 10 recorded and 3 new exchanges: the first 7 are
    // erased.
    std::vector<Sim_frame> requests_since(std::uint64_t count_before) const
    {
        const std::uint64_t n = detector_->exchange_count() - count_before;
        std::vector<Sim_frame> all = detector_->requests();
        if (n < all.size())
            all.erase(all.begin(), all.end() - std::ptrdiff_t(n));
        return all;
    }

    // The before snapshot is taken after set_faults, and the after snapshot and requests right
    // after the tool returns, so check() sees only this op's effects.
    void run_op(std::size_t index)
    {
        const Op& op = plan_.ops[index];
        set_faults(index, op);
        Op_record record;
        record.op = &op;
        record.ignore_crc = plan_.ignore_crc;
        // Tells whether the whole plan is healthy, not only this op.
        record.healthy = plan_.healthy();
        record.factory_D = factory_D_;
        record.before = Detector_memory::of(*detector_);
        const std::uint64_t count = detector_->exchange_count();

        record.outcome = through_the_tool(op);

        record.after = Detector_memory::of(*detector_);
        record.requests = requests_since(count);
        ++result_.operations;
        log("#" + std::to_string(index) + " " + describe(op) + " -> " +
            (record.outcome.ok ? std::string("ok") : "failed: " + record.outcome.text));
        for (const Violation& v : check(record))
            violation(v);
        // Plugging back in after check() means the next op always starts with the detector
        // answering.
        if (!detector_->plugged())
            plug_back_in();
    }

    const Session_plan& plan_;
    Virtual_clock clock_;
    Context context_;
    Sim_platform platform_{clock_};
    Scene_devices devices_;
    std::shared_ptr<Detector_model> detector_;
    std::shared_ptr<Panel_model> panel_;
    std::unique_ptr<Panel_connection> connection_;
    int panel_address_ = 0;
    std::uint64_t plugged_at_ = 0;
    Words factory_D_{};
    Session_result result_;
};

// The dongle connection's plain progress lines would bury the logs of thousands of
// sessions; nobody reads them here.
class Quiet_console {
public:
    // Swaps std::cout's buffer for one that discards output and restores the old buffer in the
    // destructor, so the quiet lasts exactly as long as the object.
    Quiet_console() : saved_(std::cout.rdbuf(&nowhere_)) {}
    ~Quiet_console() { std::cout.rdbuf(saved_); }
    Quiet_console(const Quiet_console&) = delete;
    Quiet_console& operator=(const Quiet_console&) = delete;

private:
    struct Nowhere final : std::streambuf {
        // Returning c rather than EOF reports every write as a success, so std::cout never enters
        // a failed state.
        int overflow(int c) override { return c == EOF ? 0 : c; }
    } nowhere_;
    std::streambuf* saved_;
};

} // namespace

// The console and the data folder are scoped to this call, so each session starts apart from the
// others.
Session_result run_session(const Session_plan& plan)
{
    const Quiet_console quiet;
    const Private_data_folder own_copies; // no session restores another one's detector image
    return Runner(plan).run();
}

} // namespace kw::property
