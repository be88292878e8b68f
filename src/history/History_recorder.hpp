#pragma once
#include "history/Visit.hpp"

namespace kw {

class History_database;

// Where the windows and kestrel hand every read and write attempt. Recording never
// fails the work on a detector: an implementation that cannot keep a visit tells
// the user its own way and lets the work go on.
class History_recorder {
public:
    virtual ~History_recorder() = default;
    // Fills in the id (0 when it could not be kept), and the time and station when empty.
    virtual void record(Visit& visit) = 0;
    // A survey's start and end; visits recorded with its id belong to it.
    virtual void begin_survey(Survey& survey) = 0;
    virtual void finish_survey(const Survey& survey) = 0;
    // The database behind it, for listing and reports; null when there is none.
    virtual History_database* database() { return nullptr; }
};

// Keeps nothing: for the callers that have no history.
class No_history final : public History_recorder {
public:
    void record(Visit&) override {}
    void begin_survey(Survey&) override {}
    void finish_survey(const Survey&) override {}
};

} // namespace kw
