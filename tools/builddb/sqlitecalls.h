#pragma once

// The builder's calls on the database it writes: each failure becomes one
// error text naming SQLite's message, so every step can stop with it.

#include <QString>

#include <sqlite3.h>

namespace SqliteCalls {

inline bool exec(sqlite3 *db, const char *sql, QString *error)
{
    char *message = nullptr;
    if (sqlite3_exec(db, sql, nullptr, nullptr, &message) == SQLITE_OK)
        return true;
    *error = QStringLiteral("SQLite: %1 (%2)").arg(QString::fromUtf8(message ? message : "?"), QString::fromUtf8(sql).left(80));
    sqlite3_free(message);
    return false;
}

// Null on failure.
inline sqlite3_stmt *prepare(sqlite3 *db, const char *sql, QString *error)
{
    sqlite3_stmt *stmt = nullptr;
    if (sqlite3_prepare_v2(db, sql, -1, &stmt, nullptr) != SQLITE_OK) {
        *error = QStringLiteral("SQLite: %1").arg(QString::fromUtf8(sqlite3_errmsg(db)));
        sqlite3_finalize(stmt);
        return nullptr;
    }
    return stmt;
}

// Runs a statement that returns no rows and resets it for its next bindings.
inline bool done(sqlite3 *db, sqlite3_stmt *stmt, QString *error)
{
    const int rc = sqlite3_step(stmt);
    sqlite3_reset(stmt);
    if (rc == SQLITE_DONE)
        return true;
    *error = QStringLiteral("SQLite: %1").arg(QString::fromUtf8(sqlite3_errmsg(db)));
    return false;
}

} // namespace SqliteCalls
