// The history where no SQLite is built in (the Windows cross build): it cannot be
// opened, so every front end says so once and goes on without it.
#include "history/History_database.hpp"

namespace kw {

namespace {
// The one message that every operation in this build reports.
constexpr const char* unavailable = "this build of the program keeps no history (it has no SQLite)";
}

// Lets callers learn up front that no history can be opened.
bool History_database::available()
{
    return false;
}

// Always fails: the result is null and error holds the message.
std::unique_ptr<History_database> History_database::open(const std::filesystem::path&, std::string& error)
{
    error = unavailable;
    return nullptr;
}

History_database::~History_database() = default;

std::string History_database::last_error() const { return unavailable; }

// Runs no SQL and ignores its statement, so a null one is accepted; it only sets error and returns
// false.
bool History_database::exec(const char*, std::string& error) const
{
    error = unavailable;
    return false;
}

// Every operation below routes through exec, which returns false with the message and leaves its
// output arguments untouched.
bool History_database::add(Visit&, std::string& error) { return exec(nullptr, error); }
bool History_database::begin_survey(Survey&, std::string& error) { return exec(nullptr, error); }
bool History_database::finish_survey(const Survey&, std::string& error) { return exec(nullptr, error); }

bool History_database::visits(const Visit_filter&, std::vector<Visit>&, std::string& error) const
{
    return exec(nullptr, error);
}

bool History_database::survey(std::optional<std::int64_t>, std::optional<Survey>&, std::string& error) const
{
    return exec(nullptr, error);
}

bool History_database::production_run(std::optional<std::string>, std::string&, std::vector<Visit>&,
                                      std::string& error) const
{
    return exec(nullptr, error);
}

bool History_database::previous_dirt(const std::string&, std::int64_t, std::optional<int>&, std::string& error) const
{
    return exec(nullptr, error);
}

} // namespace kw
