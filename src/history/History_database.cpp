/*
 * Stores the history in SQLite. open creates the folder and file, switches to WAL and applies the
 * schema; the methods then insert visits, their optional production records and surveys, or read
 * them back. A production row uses its visit's id as its key, and visits point to their survey
 * through the survey column. Reads rebuild rows with visit_from_row and mark_from_row, which
 * depend on the exact column order of visit_columns and production_columns. Every method returns
 * false with SQLite's message in error when a statement fails.
 */
#include "history/History_database.hpp"

#include "history/Sqlite_statement.hpp"

#include <sqlite3.h>
#include <system_error>

namespace kw {

namespace {

// Every statement uses IF NOT EXISTS, so the schema runs at each open and leaves existing files
// and data as they are.
constexpr const char* schema = R"sql(
CREATE TABLE IF NOT EXISTS visits(
  id INTEGER PRIMARY KEY,
  time TEXT NOT NULL, station TEXT NOT NULL, road TEXT NOT NULL, loop_address INTEGER,
  kind TEXT NOT NULL, ok INTEGER NOT NULL, error TEXT NOT NULL,
  detector TEXT NOT NULL, info INTEGER, value INTEGER,
  WID INTEGER, STATUS INTEGER, D INTEGER, T INTEGER,
  U0 INTEGER, UR INTEGER, URC INTEGER, dust INTEGER,
  CRC_D INTEGER, CRC_C INTEGER, CRC_B INTEGER,
  dirt INTEGER, T1 REAL, T2 REAL,
  image TEXT NOT NULL, image_after TEXT NOT NULL,
  survey INTEGER);
CREATE INDEX IF NOT EXISTS visits_by_detector ON visits(detector, id);
CREATE INDEX IF NOT EXISTS visits_by_survey ON visits(survey, id);
CREATE TABLE IF NOT EXISTS surveys(
  id INTEGER PRIMARY KEY,
  started TEXT NOT NULL, finished TEXT NOT NULL, station TEXT NOT NULL,
  full INTEGER NOT NULL, stopped INTEGER NOT NULL, detectors INTEGER NOT NULL);
CREATE TABLE IF NOT EXISTS productions(
  visit INTEGER PRIMARY KEY REFERENCES visits(id),
  run TEXT NOT NULL, number INTEGER NOT NULL, sequence INTEGER,
  operator TEXT NOT NULL, version TEXT NOT NULL, result TEXT NOT NULL,
  address_before INTEGER, steps TEXT NOT NULL, settings TEXT NOT NULL);
CREATE INDEX IF NOT EXISTS productions_by_run ON productions(run, visit);
)sql";

// Order must match the reads in mark_from_row one for one.
constexpr const char* production_columns =
    "run, number, sequence, operator, version, result, address_before, steps, settings";

// These 27 names must match visit_from_row in order and equal visit_column_count. The detector
// column is written but not read back here.
constexpr const char* visit_columns =
    "id, time, station, road, loop_address, kind, ok, error, info, value, WID, STATUS, D, T, U0, UR, URC, dust, "
    "CRC_D, CRC_C, CRC_B, dirt, T1, T2, image, image_after, survey";

// Columns are read by position through the running index c, starting from 0.
Visit visit_from_row(const Sqlite_statement& s)
{
    Visit v;
    int c = 0;
    v.id = s.int64(c++);
    v.time = s.text(c++);
    v.station = s.text(c++);
    v.road = s.text(c++);
    v.loop_address = s.optional_int(c++);
    v.kind = s.text(c++);
    v.ok = s.int64(c++) != 0;
    v.error = s.text(c++);
    v.info = s.optional_int(c++);
    v.value = s.optional_int(c++);
    // The eleven word columns are read in the same order as they appear in visit_columns.
    for (auto* word : {&v.WID, &v.STATUS, &v.D, &v.T, &v.U0, &v.UR, &v.URC, &v.dust, &v.CRC_D, &v.CRC_C, &v.CRC_B})
        *word = s.optional_word(c++);
    v.dirt_percent = s.optional_int(c++);
    v.T1 = s.optional_double(c++);
    v.T2 = s.optional_double(c++);
    v.image = s.text(c++);
    v.image_after = s.text(c++);
    v.survey = s.optional_int64(c++);
    return v;
}

// The production columns after a visit's.
Production_mark mark_from_row(const Sqlite_statement& s, int c)
{
    Production_mark m;
    m.run = s.text(c++);
    m.number = int(s.int64(c++));
    m.sequence = s.optional_int64(c++);
    m.operator_name = s.text(c++);
    m.version = s.text(c++);
    m.result = s.text(c++);
    m.address_before = s.optional_int(c++);
    m.steps = s.text(c++);
    m.settings = s.text(c++);
    return m;
}

// Production columns in production_run's join start at this index, right after the 27 visit
// columns.
constexpr int visit_column_count = 27;

} // namespace

bool History_database::available()
{
    return true;
}

std::unique_ptr<History_database> History_database::open(const std::filesystem::path& path, std::string& error)
{
    std::error_code ec;
    // Directory errors are ignored here, because a folder that cannot be made shows up as a
    // failure to open.
    if (path.has_parent_path())
        std::filesystem::create_directories(path.parent_path(), ec);
    sqlite3* db = nullptr;
    // FULLMUTEX lets the connection be used from more than one thread.
    if (sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_FULLMUTEX,
                        nullptr) != SQLITE_OK) {
        error = path.string() + ": " + (db ? sqlite3_errmsg(db) : "cannot be opened");
        // sqlite3_close runs even on failure, since open may still hand back a connection; closing
        // a null pointer does nothing.
        sqlite3_close(db);
        return nullptr;
    }
    // From here the object owns db, so returning nullptr below also closes the connection.
    std::unique_ptr<History_database> history(new History_database(db, path));
    sqlite3_busy_timeout(db, busy_wait_ms);
    // WAL: a record is one committed transaction; readers never block the writer.
    // NORMAL: a killed program loses nothing committed (only a power cut may).
    if (!history->exec("PRAGMA journal_mode=WAL; PRAGMA synchronous=NORMAL;", error)
        || !history->exec(schema, error)) {
        error = path.string() + ": " + error;
        return nullptr;
    }
    return history;
}

History_database::~History_database()
{
    sqlite3_close(db_);
}

std::string History_database::last_error() const
{
    return sqlite3_errmsg(db_);
}

bool History_database::exec(const char* sql, std::string& error) const
{
    char* message = nullptr;
    if (sqlite3_exec(db_, sql, nullptr, nullptr, &message) == SQLITE_OK)
        return true;
    // sqlite3_exec's own message is preferred; otherwise the connection's last error is used.
    error = message ? message : last_error();
    sqlite3_free(message);
    return false;
}

bool History_database::add(Visit& v, std::string& error)
{
    if (!v.production)
        return add_visit(v, error);
    // The visit and its production record go in together or not at all.
    if (!exec("BEGIN IMMEDIATE", error))
        return false;
    if (add_visit(v, error) && add_production(v, error) && exec("COMMIT", error))
        return true;
    std::string ignored;
    exec("ROLLBACK", ignored);
    // The rollback removed the visit row, so the id add_visit set no longer names anything.
    v.id = 0;
    return false;
}

bool History_database::add_visit(Visit& v, std::string& error)
{
    // Binds follow the placeholder order; detector is computed by v.detector() rather than stored
    // as a field.
    Sqlite_statement s(db_,
                       "INSERT INTO visits(time, station, road, loop_address, kind, ok, error, detector, info, value, "
                       "WID, STATUS, D, T, U0, UR, URC, dust, CRC_D, CRC_C, CRC_B, dirt, T1, T2, image, image_after, "
                       "survey) VALUES(?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?)");
    s.bind(v.time).bind(v.station).bind(v.road).bind(v.loop_address).bind(v.kind).bind(std::int64_t(v.ok));
    s.bind(v.error).bind(v.detector()).bind(v.info).bind(v.value);
    for (const auto& word : {v.WID, v.STATUS, v.D, v.T, v.U0, v.UR, v.URC, v.dust, v.CRC_D, v.CRC_C, v.CRC_B})
        s.bind(word);
    s.bind(v.dirt_percent).bind(v.T1).bind(v.T2).bind(v.image).bind(v.image_after).bind(v.survey);
    if (!s.done()) {
        error = s.error();
        return false;
    }
    // The new row id is stored back into the visit, and add_production then uses it as the
    // production key.
    v.id = sqlite3_last_insert_rowid(db_);
    return true;
}

bool History_database::add_production(const Visit& v, std::string& error)
{
    const Production_mark& m = *v.production;
    Sqlite_statement s(db_, "INSERT INTO productions(visit, run, number, sequence, operator, version, result, "
                            "address_before, steps, settings) VALUES(?,?,?,?,?,?,?,?,?,?)");
    s.bind(v.id).bind(m.run).bind(std::int64_t(m.number)).bind(m.sequence).bind(m.operator_name).bind(m.version);
    s.bind(m.result).bind(m.address_before).bind(m.steps).bind(m.settings);
    if (!s.done()) {
        error = s.error();
        return false;
    }
    return true;
}

bool History_database::begin_survey(Survey& survey, std::string& error)
{
    Sqlite_statement s(db_, "INSERT INTO surveys(started, finished, station, full, stopped, detectors) "
                            "VALUES(?,?,?,?,?,?)");
    s.bind(survey.started).bind(survey.finished).bind(survey.station).bind(std::int64_t(survey.full));
    s.bind(std::int64_t(survey.stopped)).bind(std::int64_t(survey.detectors));
    if (!s.done()) {
        error = s.error();
        return false;
    }
    // The caller keeps this id, and finish_survey needs it to update the same row.
    survey.id = sqlite3_last_insert_rowid(db_);
    return true;
}

bool History_database::finish_survey(const Survey& survey, std::string& error)
{
    Sqlite_statement s(db_, "UPDATE surveys SET finished = ?, stopped = ?, detectors = ? WHERE id = ?");
    s.bind(survey.finished).bind(std::int64_t(survey.stopped)).bind(std::int64_t(survey.detectors)).bind(survey.id);
    if (!s.done()) {
        error = s.error();
        return false;
    }
    return true;
}

bool History_database::visits(const Visit_filter& filter, std::vector<Visit>& out, std::string& error) const
{
    // The latest N by id, handed back oldest first.
    std::string sql = std::string("SELECT * FROM (SELECT ") + visit_columns + " FROM visits WHERE 1";
    if (!filter.detector.empty())
        sql += " AND detector = ?";
    if (filter.survey)
        sql += " AND survey = ?";
    sql += " ORDER BY id DESC";
    // For example, with limit 10 the inner query takes the 10 newest ids, highest first, and the
    // outer ORDER BY returns them oldest first.
    if (filter.limit)
        sql += " LIMIT ?";
    sql += ") ORDER BY id";
    Sqlite_statement s(db_, sql.c_str());
    // Values are bound in the order their placeholders were appended.
    if (!filter.detector.empty())
        s.bind(filter.detector);
    if (filter.survey)
        s.bind(*filter.survey);
    if (filter.limit)
        s.bind(std::int64_t(*filter.limit));
    out.clear();
    while (s.row())
        out.push_back(visit_from_row(s));
    if (!s.ok()) {
        error = s.error();
        return false;
    }
    return true;
}

bool History_database::survey(std::optional<std::int64_t> id, std::optional<Survey>& out, std::string& error) const
{
    // With no id, the most recent survey by id is fetched.
    Sqlite_statement s(db_, id ? "SELECT id, started, finished, station, full, stopped, detectors FROM surveys "
                                 "WHERE id = ?"
                               : "SELECT id, started, finished, station, full, stopped, detectors FROM surveys "
                                 "ORDER BY id DESC LIMIT 1");
    if (id)
        s.bind(*id);
    // out is reset first, so a missing survey is success with out empty.
    out.reset();
    if (s.row()) {
        Survey v;
        v.id = s.int64(0);
        v.started = s.text(1);
        v.finished = s.text(2);
        v.station = s.text(3);
        v.full = s.int64(4) != 0;
        v.stopped = s.int64(5) != 0;
        v.detectors = int(s.int64(6));
        out = v;
    }
    if (!s.ok()) {
        error = s.error();
        return false;
    }
    return true;
}

bool History_database::production_run(std::optional<std::string> run, std::string& run_id, std::vector<Visit>& out,
                                      std::string& error) const
{
    out.clear();
    run_id.clear();
    if (run) {
        run_id = *run;
    } else {
        // With no run given, the latest run is the one on the most recently added production.
        Sqlite_statement latest(db_, "SELECT run FROM productions ORDER BY visit DESC LIMIT 1");
        if (latest.row())
            run_id = latest.text(0);
        if (!latest.ok()) {
            error = latest.error();
            return false;
        }
        // With no productions at all, the result is success with run_id and out both empty.
        if (run_id.empty())
            return true;
    }
    const std::string sql = std::string("SELECT ") + visit_columns + ", " + production_columns +
                            " FROM visits JOIN productions ON productions.visit = visits.id WHERE run = ? ORDER BY id";
    Sqlite_statement s(db_, sql.c_str());
    s.bind(run_id);
    while (s.row()) {
        Visit v = visit_from_row(s);
        // The production columns follow the visit columns in the join's select list.
        v.production = mark_from_row(s, visit_column_count);
        out.push_back(std::move(v));
    }
    if (!s.ok()) {
        error = s.error();
        return false;
    }
    return true;
}

bool History_database::previous_dirt(const std::string& detector, std::int64_t before_id, std::optional<int>& dirt,
                                     std::string& error) const
{
    // Finds the dirt value of the newest earlier visit of the same detector that has one; visits
    // without dirt are skipped.
    Sqlite_statement s(db_, "SELECT dirt FROM visits WHERE detector = ? AND id < ? AND dirt IS NOT NULL "
                            "ORDER BY id DESC LIMIT 1");
    s.bind(detector).bind(before_id);
    // dirt is reset first, so finding no earlier visit is success with dirt empty.
    dirt.reset();
    if (s.row())
        dirt = s.optional_int(0);
    if (!s.ok()) {
        error = s.error();
        return false;
    }
    return true;
}

} // namespace kw
