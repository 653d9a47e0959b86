#pragma once

#include <QString>
#include <QtGlobal>

struct sqlite3;
struct sqlite3_stmt;

// The one read-only connection to content-all.db. The database file is
// untrusted input: it may be anything a user copied or downloaded, so opening
// it refuses what is no regular file or no dictionary, and every statement
// runs under defensive settings, limits and a deadline.
namespace DictionaryStore {

// How long SQLite may work for one search or one word page before its
// statement is interrupted (rows read so far are kept). Far above the slowest
// real search (about 30 ms) and page (under 1 ms) on the real database.
inline constexpr int searchDeadlineMs = 200;
inline constexpr int pageDeadlineMs = 100;

// While one exists, any statement on the connection is interrupted once the
// deadline has passed. Scopes nest; the inner one holds until it ends.
class Deadline
{
public:
    explicit Deadline(int milliseconds);
    ~Deadline();
    Deadline(const Deadline &) = delete;
    Deadline &operator=(const Deadline &) = delete;

private:
    qint64 m_previous;
};

// One prepared statement, finalised when it goes out of scope, or reset and
// kept for the next use when it is one of the store's own (slot >= 0). A
// null statement reads as no rows.
class Statement
{
public:
    Statement() = default;
    explicit Statement(sqlite3_stmt *stmt, int slot = -1) : m_stmt(stmt), m_slot(slot) {}
    ~Statement();
    Statement(Statement &&other) noexcept : m_slot(other.m_slot) { m_stmt = other.release(); }
    Statement &operator=(Statement &&other) noexcept;
    Statement(const Statement &) = delete;
    Statement &operator=(const Statement &) = delete;

    explicit operator bool() const { return m_stmt != nullptr; }
    sqlite3_stmt *get() const { return m_stmt; }
    sqlite3_stmt *release();
    // True while stepping gives a row; SQLITE_DONE and errors alike end the rows.
    bool step();

private:
    void recycle();

    sqlite3_stmt *m_stmt = nullptr;
    int m_slot = -1;
};

QString databasePath();
// False, as for a missing file, for anything that is not a regular file
// (a FIFO, a device, a directory, also through a symbolic link) and for a
// database in WAL mode; openError() then says why. A file that is no
// dictionary opens, and then no statement prepares (checkDatabase says why).
bool openDatabase(const char *path);
// Why the last openDatabase failed, in a few words; empty after a success.
QString openError();
void closeDatabase();
sqlite3 *connection();
// Why the open file is no dictionary (its schema is not a dictionary's); empty
// when it may be one, and without a connection.
QString schemaProblem();
// Whether the open dictionary has a table of that name that is an ordinary
// table, or with fts an FTS5 one, as a table the store reads must be.
bool hasTable(const char *name, bool fts);

// The connection keeps this many statements prepared, in slots 0 to
// statementSlots - 1, reset after each use. A slot is for one sql text for as
// long as the connection is open.
inline constexpr int statementSlots = 6;
// sql prepared on the connection: the one kept in slot, when slot >= 0 and it
// is free, else a new one (kept there after use). Null without a connection,
// on a file that is no dictionary and when sql does not prepare.
Statement prepare(const char *sql, int slot = -1);
} // namespace DictionaryStore
