/*
 * Small helpers over the SQLite C API: a statement that finalizes itself, which lets runSql return
 * early without leaking, and a text bind.
 */
#include "platform/sqlite_statement.h"

#include <limits>
#include <sqlite3.h>

namespace platform {

SqliteStatement::~SqliteStatement() {
    sqlite3_finalize(stmt);
}

int runSql(sqlite3* db, const char* sql, std::string* firstValue) {
    SqliteStatement s;
    int rc = sqlite3_prepare_v2(db, sql, -1, &s.stmt, nullptr);
    if (rc != SQLITE_OK) {
        return rc;
    }
    rc = sqlite3_step(s.stmt);
    if (rc == SQLITE_ROW && firstValue) {
        const auto* text = sqlite3_column_text(s.stmt, 0);
        *firstValue = text ? reinterpret_cast<const char*>(text) : "";
    }
    while (rc == SQLITE_ROW) {
        rc = sqlite3_step(s.stmt);
    }
    // A finished statement reports SQLITE_DONE, so it is mapped to SQLITE_OK and callers test one
    // success code.
    return rc == SQLITE_DONE ? SQLITE_OK : rc;
}

int bindText(sqlite3_stmt* stmt, int index, std::string_view text) {
    if (text.size() > static_cast<std::size_t>(std::numeric_limits<int>::max())) {
        return SQLITE_TOOBIG;
    }
    // An empty view may hold a null pointer, which SQLite would bind as NULL, hence the literal.
    // SQLITE_TRANSIENT makes SQLite copy the bytes.
    return sqlite3_bind_text(stmt, index, text.empty() ? "" : text.data(), static_cast<int>(text.size()),
                             SQLITE_TRANSIENT);
}

} // namespace platform
