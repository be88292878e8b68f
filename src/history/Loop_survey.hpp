#pragma once
#include "history/History_recorder.hpp"
#include "history/Visit.hpp"
#include "memory/Panel_connection.hpp"
#include "platform/Clock.hpp"

#include <cstdint>
#include <functional>
#include <vector>

namespace kw {

// A pass over every detector the panel's loop scan found, on a connection that is
// already made: each detector read (short reads, or whole configurations), recorded
// in the history as it is done, a failing one recorded with its error and passed. The
// caller ends the connection afterwards, whatever happened.
class Loop_survey {
public:
    // Mandated panel waits of a whole configuration read: get-info, 23 word pairs,
    // temperatures and dust.
    static constexpr std::uint32_t full_read_wait_ms = 500 + 23 * 750 + 500 + 500;

    struct Progress {
        int index = 0;      // detectors done so far
        int total = 0;
        int address = -1;   // the one about to be read (or just read)
        std::int64_t remaining_ms = 0; // the reads still to come, and the disconnect
    };
    struct Hooks {
        std::function<void(const Progress&)> starting;                 // before each detector
        std::function<void(const Visit&, const Progress&)> done;       // after each, recorded
        std::function<bool()> stop_requested;                          // asked between detectors
    };

    Loop_survey(Panel_connection& panel, Clock& clock, History_recorder& history, bool full, Hooks hooks);

    // Reads every address found; the survey as recorded (stopped when asked to).
    Survey run();
    const std::vector<Visit>& visits() const { return visits_; }
    int failures() const;

private:
    Visit read_one(int address);
    std::int64_t remaining_ms(int done, int total, std::int64_t elapsed_ms) const;

    Panel_connection& panel_;
    Clock& clock_;
    History_recorder& history_;
    bool full_;
    Hooks hooks_;
    std::vector<Visit> visits_;
};

} // namespace kw
