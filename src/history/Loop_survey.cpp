/*
 * Walks the panel's list of detector addresses on an open connection and reads each detector in
 * turn. A read is either the short survey read or a whole configuration session. Each visit is
 * marked as a panel-road survey visit at its address, recorded in the history and copied into
 * visits_. The survey is begun in the history before the first read, so any id the recorder gives
 * it can be put on each visit. It is finished after the loop, even when a stop request broke the
 * loop off. The hooks see the progress, with an estimate of the time left, before and after each
 * detector.
 */
#include "history/Loop_survey.hpp"

#include "config/Detector_session.hpp"
#include "history/Survey_read.hpp"
#include "history/Visit_builder.hpp"

#include <algorithm>

namespace kw {

namespace {
// The disconnect after the last detector: the line off for ten seconds.
constexpr std::int64_t disconnect_ms = std::int64_t(Panel_connection::reset_seconds) * Panel_connection::second_ms;
} // namespace

Loop_survey::Loop_survey(Panel_connection& panel, Clock& clock, History_recorder& history, bool full, Hooks hooks)
    : panel_(panel), clock_(clock), history_(history), full_(full), hooks_(std::move(hooks))
{
}

int Loop_survey::failures() const
{
    return int(std::count_if(visits_.begin(), visits_.end(), [](const Visit& v) { return !v.ok; }));
}

// From the mandated waits until a detector is done, then from the pace so far.
std::int64_t Loop_survey::remaining_ms(int done, int total, std::int64_t elapsed_ms) const
{
    // Before any detector is done, the estimate uses the mandated waits of one read; afterwards it
    // uses the average so far. For example, 3 done in 27000 ms out of 10 gives 9000 ms each, so
    // 9000 * 7 = 63000 ms plus the disconnect.
    const std::int64_t per = done > 0 ? elapsed_ms / done
                                      : std::int64_t(full_ ? full_read_wait_ms : Survey_read::panel_wait_ms);
    return per * (total - done) + disconnect_ms;
}

Visit Loop_survey::read_one(int address)
{
    panel_.select(address);
    MSP430_bootloader& memory = *panel_.accessor();
    if (!full_)
        return Survey_read(memory).read();
    // For a whole read the session must identify the detector first; a failure gives a visit that
    // carries only the session's error.
    Detector_session session(memory, clock_, false, false);
    if (!session.identify()) {
        Visit v;
        v.error = session.error();
        return v;
    }
    const bool read = session.read_config();
    // Temperatures and dirt are read only after the configuration read succeeds; otherwise empty
    // readings are handed on.
    const Temperature_reading t = read ? session.read_temperatures(true) : Temperature_reading{};
    const Dirt_reading dirt = read ? session.read_dirt() : Dirt_reading{};
    return read_visit(session, {}, read, &t, &dirt);
}

Survey Loop_survey::run()
{
    const std::vector<int> addresses = panel_.addresses();
    Survey survey;
    survey.full = full_;
    survey.detectors = int(addresses.size());
    // This is begun before any read so that survey.id, when the recorder keeps the survey, is
    // known for every visit below.
    history_.begin_survey(survey);
    const std::int64_t start = clock_.now_ms();
    for (std::size_t i = 0; i < addresses.size(); ++i) {
        // Checked only between detectors, never during a read; a stopped survey still reaches
        // finish_survey below.
        if (hooks_.stop_requested && hooks_.stop_requested()) {
            survey.stopped = true;
            break;
        }
        Progress progress{int(i), int(addresses.size()), addresses[i]};
        progress.remaining_ms = remaining_ms(int(i), progress.total, clock_.now_ms() - start);
        if (hooks_.starting)
            hooks_.starting(progress);
        Visit visit = read_one(addresses[i]);
        visit.kind = visit_kind::survey;
        visit.road = road_panel;
        visit.loop_address = addresses[i];
        // An id of 0 means the survey was not kept, and the visits then carry no survey.
        if (survey.id != 0)
            visit.survey = survey.id;
        history_.record(visit);
        visits_.push_back(visit);
        // The index now counts this detector, so the done hook's estimate covers only the
        // detectors still to come.
        progress.index = int(i) + 1;
        progress.remaining_ms = remaining_ms(progress.index, progress.total, clock_.now_ms() - start);
        if (hooks_.done)
            hooks_.done(visits_.back(), progress);
    }
    history_.finish_survey(survey);
    return survey;
}

} // namespace kw
