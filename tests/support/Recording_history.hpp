#pragma once
#include "history/History_recorder.hpp"

#include <vector>

namespace kw::test {

// Keeps what is recorded, in order, and numbers it as a history would.
class Recording_history final : public History_recorder {
public:
    void record(Visit& visit) override
    {
        visit.id = std::int64_t(visits.size()) + 1;
        visits.push_back(visit);
    }
    void begin_survey(Survey& survey) override
    {
        survey.id = ++surveys_begun;
    }
    void finish_survey(const Survey& survey) override { finished.push_back(survey); }

    std::vector<Visit> visits;
    std::int64_t surveys_begun = 0;
    std::vector<Survey> finished;
};

} // namespace kw::test
