/*
 * Implements History on top of History_database. The database is opened lazily and retried on
 * every record until it opens. Missing times and stations on visits and surveys are filled in
 * before writing. Only the first failure in the object's life is passed to warn.
 */
#include "history/History.hpp"

#include "config/Image_store.hpp"
#include "platform/Data_folder.hpp"
#include "platform/System_calls.hpp"

namespace kw {

History::History(std::filesystem::path path, std::string station, Warn warn, Now now)
    : path_(std::move(path)), station_(std::move(station)), warn_(std::move(warn)), now_(std::move(now))
{
    // Opening at construction reports a broken file early; a failure leaves database_ null so
    // later calls try again.
    usable();
}

std::string History::now_text() const
{
    return Image_store::utc_text(now_());
}

void History::failed(const std::string& reason)
{
    // warned_ is never cleared, so after one warning every later failure is dropped without a
    // message.
    if (warned_)
        return;
    warned_ = true;
    if (warn_)
        warn_(reason);
}

bool History::usable()
{
    if (database_)
        return true;
    std::string error;
    database_ = History_database::open(path_, error);
    if (!database_)
        failed(error);
    return database_ != nullptr;
}

History_database* History::database()
{
    return usable() ? database_.get() : nullptr;
}

void History::record(Visit& visit)
{
    if (visit.time.empty())
        visit.time = now_text();
    if (visit.station.empty())
        visit.station = station_;
    // id is cleared before the write, so it stays 0 if the write fails; a successful add sets the
    // new row id.
    visit.id = 0;
    std::string error;
    if (usable() && !database_->add(visit, error))
        failed(path_.string() + ": " + error);
}

void History::begin_survey(Survey& survey)
{
    if (survey.started.empty())
        survey.started = now_text();
    if (survey.station.empty())
        survey.station = station_;
    // As with visits, id stays 0 unless begin_survey succeeds, and finish_survey relies on that.
    survey.id = 0;
    std::string error;
    if (usable() && !database_->begin_survey(survey, error))
        failed(path_.string() + ": " + error);
}

void History::finish_survey(const Survey& survey)
{
    // A survey whose begin never reached the database keeps id 0 and is not updated.
    if (survey.id == 0)
        return;
    // A copy is written so the caller's survey keeps its empty finished time.
    Survey finished = survey;
    if (finished.finished.empty())
        finished.finished = now_text();
    std::string error;
    if (usable() && !database_->finish_survey(finished, error))
        failed(path_.string() + ": " + error);
}

std::filesystem::path default_history_path()
{
    const std::filesystem::path folder = user_data_folder();
    // Without a data folder, the file is a relative name resolved against the current directory.
    return folder.empty() ? std::filesystem::path("kestrelwizard-history.sqlite") : folder / "history.sqlite";
}

std::string station_name()
{
    return sys::host_name();
}

} // namespace kw
