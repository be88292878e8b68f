/*
 * Wraps one prepared SQLite statement. Binds take parameter positions from 1 upward in call order.
 * A failed preparation, or a step error, sets ok_ false and keeps SQLite's message. After that,
 * binds only advance the position and row() returns false at once, so a chain of binds and steps
 * needs one check at the end.
 */
#include "history/Sqlite_statement.hpp"

#include <sqlite3.h>

namespace kw {

Sqlite_statement::Sqlite_statement(sqlite3* db, const char* sql) : db_(db)
{
    // A length of -1 makes SQLite read the SQL up to its terminating NUL.
    if (sqlite3_prepare_v2(db_, sql, -1, &statement_, nullptr) != SQLITE_OK) {
        ok_ = false;
        error_ = sqlite3_errmsg(db_);
    }
}

Sqlite_statement::~Sqlite_statement()
{
    sqlite3_finalize(statement_);
}

std::string Sqlite_statement::error() const
{
    return error_;
}

Sqlite_statement& Sqlite_statement::bind(const std::string& text)
{
    // SQLITE_TRANSIENT makes SQLite copy the text, so the string may go away once bind returns.
    if (ok_)
        sqlite3_bind_text(statement_, next_, text.c_str(), int(text.size()), SQLITE_TRANSIENT);
    // The position advances even on a failed statement, so later binds keep their places.
    ++next_;
    return *this;
}

Sqlite_statement& Sqlite_statement::bind(std::int64_t number)
{
    if (ok_)
        sqlite3_bind_int64(statement_, next_, number);
    ++next_;
    return *this;
}

Sqlite_statement& Sqlite_statement::bind(double number)
{
    if (ok_)
        sqlite3_bind_double(statement_, next_, number);
    ++next_;
    return *this;
}

Sqlite_statement& Sqlite_statement::bind_null()
{
    if (ok_)
        sqlite3_bind_null(statement_, next_);
    ++next_;
    return *this;
}

bool Sqlite_statement::row()
{
    if (!ok_)
        return false;
    const int result = sqlite3_step(statement_);
    if (result == SQLITE_ROW)
        return true;
    // SQLITE_DONE ends the rows without error; any other code is kept as the error, and every
    // later call returns false.
    if (result != SQLITE_DONE) {
        ok_ = false;
        error_ = sqlite3_errmsg(db_);
    }
    return false;
}

bool Sqlite_statement::done()
{
    // Any rows are stepped through and dropped; the result is whether no error came up.
    while (row()) {
    }
    return ok_;
}

bool Sqlite_statement::is_null(int column) const
{
    return sqlite3_column_type(statement_, column) == SQLITE_NULL;
}

std::int64_t Sqlite_statement::int64(int column) const
{
    return sqlite3_column_int64(statement_, column);
}

std::string Sqlite_statement::text(int column) const
{
    const unsigned char* text = sqlite3_column_text(statement_, column);
    // A NULL column gives a null pointer and so an empty string; the length comes from
    // column_bytes, taken after column_text.
    return text ? std::string(reinterpret_cast<const char*>(text), std::size_t(sqlite3_column_bytes(statement_, column)))
                : std::string();
}

std::optional<int> Sqlite_statement::optional_int(int column) const
{
    return is_null(column) ? std::nullopt : std::optional<int>(int(int64(column)));
}

std::optional<std::int64_t> Sqlite_statement::optional_int64(int column) const
{
    return is_null(column) ? std::nullopt : std::optional<std::int64_t>(int64(column));
}

std::optional<std::uint16_t> Sqlite_statement::optional_word(int column) const
{
    // The cast keeps the low 16 bits of the stored integer.
    return is_null(column) ? std::nullopt : std::optional<std::uint16_t>(std::uint16_t(int64(column)));
}

std::optional<double> Sqlite_statement::optional_double(int column) const
{
    return is_null(column) ? std::nullopt : std::optional<double>(sqlite3_column_double(statement_, column));
}

} // namespace kw
