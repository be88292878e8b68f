#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <type_traits>

struct sqlite3;
struct sqlite3_stmt;

namespace kw {

// One prepared SQLite statement: parameters bound in order, rows stepped through,
// finalized when it goes. A statement that did not prepare fails every step with
// the reason.
class Sqlite_statement {
public:
    Sqlite_statement(sqlite3* db, const char* sql);
    ~Sqlite_statement();
    Sqlite_statement(const Sqlite_statement&) = delete;
    Sqlite_statement& operator=(const Sqlite_statement&) = delete;

    Sqlite_statement& bind(const std::string& text);
    Sqlite_statement& bind(std::int64_t number);
    Sqlite_statement& bind(double number);
    template <typename T>
    Sqlite_statement& bind(const std::optional<T>& value)
    {
        if (!value)
            return bind_null();
        if constexpr (std::is_floating_point_v<T>)
            return bind(double(*value));
        else
            return bind(std::int64_t(*value));
    }
    Sqlite_statement& bind_null();

    // True while there is a row to read.
    bool row();
    // Runs a statement that gives no rows; true when it went through.
    bool done();
    bool ok() const { return ok_; }
    std::string error() const;

    std::int64_t int64(int column) const;
    std::string text(int column) const;
    std::optional<int> optional_int(int column) const;
    std::optional<std::int64_t> optional_int64(int column) const;
    std::optional<std::uint16_t> optional_word(int column) const;
    std::optional<double> optional_double(int column) const;

private:
    bool is_null(int column) const;

    sqlite3* db_;
    sqlite3_stmt* statement_ = nullptr;
    int next_ = 1;
    bool ok_ = true;
    std::string error_;
};

} // namespace kw
