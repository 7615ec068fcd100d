#pragma once

#include <string>
#include <string_view>

struct sqlite3;
struct sqlite3_stmt;

namespace platform {

/// A prepared statement finalized when it goes out of scope.
struct SqliteStatement {
    sqlite3_stmt* stmt = nullptr;
    SqliteStatement() = default;
    ~SqliteStatement();
    SqliteStatement(const SqliteStatement&) = delete;
    SqliteStatement& operator=(const SqliteStatement&) = delete;
};

/// Runs `sql` (one statement) to its end and returns an SQLite result code; `firstValue`, when given, receives the
/// first column of the first row (empty when there is none).
int runSql(sqlite3* db, const char* sql, std::string* firstValue = nullptr);

/// Binds the bytes of `text` (empty, never NULL) to parameter `index`; SQLITE_TOOBIG past 2 GB.
int bindText(sqlite3_stmt* stmt, int index, std::string_view text);

} // namespace platform
