#pragma once
#include "history/Visit.hpp"

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

struct sqlite3;

namespace kw {

// Which visits to list: all, one detector's, one survey's; oldest first.
struct Visit_filter {
    std::string detector; // "" for every detector
    std::optional<std::int64_t> survey;
    std::optional<int> limit; // the latest N
};

// The history file: an SQLite database in WAL mode, one transaction per record, so a
// killed program loses at most the record being written. Every operation answers
// true or false with the reason; nothing throws.
class History_database {
public:
    static constexpr int schema_version = 1;
    static constexpr int busy_wait_ms = 250; // another program writing: wait this long, no more

    // False where the program was built without SQLite (the Windows build).
    static bool available();
    // Opens or creates the file (and its folder); null with the reason.
    static std::unique_ptr<History_database> open(const std::filesystem::path& path, std::string& error);
    ~History_database();
    History_database(const History_database&) = delete;
    History_database& operator=(const History_database&) = delete;

    const std::filesystem::path& path() const { return path_; }

    bool add(Visit& visit, std::string& error);
    bool begin_survey(Survey& survey, std::string& error);
    bool finish_survey(const Survey& survey, std::string& error);

    bool visits(const Visit_filter& filter, std::vector<Visit>& out, std::string& error) const;
    // The survey of that id, or the latest one without an id; none when there is none.
    bool survey(std::optional<std::int64_t> id, std::optional<Survey>& out, std::string& error) const;
    // The production records of a run, in the order they were kept, or of the latest run
    // without one; run_id names the run listed ("" when the history holds none).
    bool production_run(std::optional<std::string> run, std::string& run_id, std::vector<Visit>& out,
                        std::string& error) const;
    // The detector's last visit with a dirt reading before the visit of that id.
    bool previous_dirt(const std::string& detector, std::int64_t before_id, std::optional<int>& dirt,
                       std::string& error) const;

private:
    History_database(sqlite3* db, std::filesystem::path path) : db_(db), path_(std::move(path)) {}
    bool exec(const char* sql, std::string& error) const;
    bool add_visit(Visit& visit, std::string& error);
    bool add_production(const Visit& visit, std::string& error);
    std::string last_error() const;

    sqlite3* db_;
    std::filesystem::path path_;
};

} // namespace kw
