/*
 * Drives each tool operation through a fresh Detector_session over the shared memory accessor and
 * clock, so nothing carries from one operation to the next except what the detector itself holds.
 * Read, the edited write and the address write go open, identify, read configuration, then act;
 * set_UR skips the configuration read, and write_file only opens before handing the session to
 * kestrel's write flow. Every result is folded into an Outcome whose text is the session's error
 * on failure, and write_file falls back to the error field of the JSON the flow printed.
 */
#include "property/engine/Front_end.hpp"

#include "cli/Cfg_input.hpp"
#include "cli/Output.hpp"
#include "cli/Session_flows.hpp"
#include "config/Cfg_file.hpp"
#include "config/Detector_session.hpp"
#include "config/Editor_codec.hpp"
#include "config/Editor_model.hpp"

#include <sstream>

namespace kw::property {

namespace {

// A1 and A2 keep only their low byte, so a settings value of 0x12AB becomes 0xAB in the record;
// record fields not named here are left as the record's construction gives them.
KRV58_flash_config record_of(const Settings& s)
{
    KRV58_flash_config c;
    c.F3 = s.F3;
    c.A1 = std::uint8_t(s.A1);
    c.A2 = std::uint8_t(s.A2);
    c.F4 = s.F4;
    c.ANS = s.ANS;
    c.ALM = s.ALM;
    c.SP = s.SP;
    c.HC = s.HC;
    c.F5 = s.F5;
    c.ST = s.ST;
    return c;
}

// The session's error is copied only on failure, so a success always leaves text empty.
Outcome told(const Detector_session& session, bool ok)
{
    Outcome o;
    o.ok = ok;
    if (!ok)
        o.text = session.error();
    return o;
}

struct Session {
    Session(MSP430_bootloader& memory, Clock& clock, bool dongle_road, bool ignore_crc)
        : session(memory, clock, dongle_road, ignore_crc)
    {
        // A null trace stream is handed to the procedures before any command is sent.
        session.procedures().set_trace_stream(nullptr);
    }
    // Short-circuits at the first step that fails: identify runs only after a successful open, and
    // the configuration read only after a successful identify.
    bool opened_and_read() { return session.open() && session.identify() && session.read_config(); }

    Detector_session session;
};

} // namespace

Front_end::Front_end(MSP430_bootloader& memory, Clock& clock, bool dongle_road, bool ignore_crc)
    : memory_(memory), clock_(clock), dongle_road_(dongle_road), ignore_crc_(ignore_crc)
{
}

Outcome Front_end::read()
{
    Session s(memory_, clock_, dongle_road_, ignore_crc_);
    Outcome o = told(s.session, s.opened_and_read());
    // The values read are copied out only on success; on failure o.read keeps its default value.
    if (o.ok)
        o.read = s.session.procedures().config();
    return o;
}

Outcome Front_end::write_edited(const Settings& values)
{
    Session s(memory_, clock_, dongle_road_, ignore_crc_);
    // The write is attempted only after open, identify and read all succeeded; otherwise told
    // reports the failure of that earlier step.
    return told(s.session, s.opened_and_read() && s.session.write_config(record_of(values)));
}

Outcome Front_end::set_address(int address)
{
    Session s(memory_, clock_, dongle_road_, ignore_crc_);
    return told(s.session, s.opened_and_read() && s.session.write_address(address));
}

// As kestrel set-ur: no configuration read before the UR write.
Outcome Front_end::set_UR(int value)
{
    Session s(memory_, clock_, dongle_road_, ignore_crc_);
    return told(s.session, s.session.open() && s.session.identify() && s.session.write_UR(value));
}

// The one place that knows how a front end writes a settings file: today kestrel's
// write flow with the values the loaded editor encodes.
Outcome Front_end::write_file(const std::string& cfg_text)
{
    cli::Cfg_input file;
    file.text = cfg_text;
    file.editor = std::make_unique<Editor_model>();
    // The editor is filled from the text before the session opens; with an empty text it stays as
    // a freshly constructed Editor_model.
    read_cfg_text(*file.editor, cfg_text);
    Session s(memory_, clock_, dongle_road_, ignore_crc_);
    if (!s.session.open())
        return told(s.session, false);
    std::ostringstream out, err;
    cli::Output output(out, err, true);
    No_history history;
    // The callback builds the record to write from the file laid over the values the flow read;
    // output goes into string streams, and success means the flow returned cli::exit_ok.
    const bool ok = cli::write_flow(
                         s.session, [&](const KRV58_flash_config& read) { return cli::settings_over(file, read); },
                         output, cli::Recording{history, {}}, false) == cli::exit_ok;
    Outcome o = told(s.session, ok);
    if (!ok && o.text.empty()) { // a failure of the flow's own, as kestrel prints it
        // Parsing with exceptions turned off means a malformed answer yields a value that is not
        // an object, so the text then stays empty.
        const auto answer = cli::Json::parse(out.str(), nullptr, false);
        if (answer.is_object() && answer.contains("error") && answer["error"].is_string())
            o.text = answer["error"].get<std::string>();
    }
    return o;
}

std::string Front_end::full_file(const Settings& values)
{
    // Settings become a record, the record is decoded into a fresh editor, and the editor's text
    // is returned, so the file also carries whatever else a fresh editor holds.
    Editor_model editor;
    decode_config(editor, record_of(values));
    return write_cfg_text(editor);
}

} // namespace kw::property
