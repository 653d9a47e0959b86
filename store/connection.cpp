#include "store/connection.h"

#include "buildconfig.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QRegularExpression>
#include <QStringList>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <utility>

#include <fcntl.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

sqlite3 *db = nullptr;
// The statements kept prepared; a slot is empty while its statement is in
// use, so a second user at the same time prepares a copy of its own.
sqlite3_stmt *cache[DictionaryStore::statementSlots] = {};

// Nanoseconds on the monotonic clock after which statements are interrupted;
// 0 while no deadline is set.
qint64 deadlineNs = 0;
// Why the last open failed; why the open file is no dictionary.
QString lastOpenError;
QString schemaFault;

qint64 nowNs()
{
    return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

// Called by SQLite every few hundred virtual machine instructions; a non-zero
// result interrupts the statement, which then ends as after a stepping error.
int onProgress(void *)
{
    return deadlineNs != 0 && nowNs() >= deadlineNs ? 1 : 0;
}

// A few times what the real database and our statements need (its largest
// value is a meaning of 9,941 bytes, its longest statement 480 bytes of 78
// instructions), so that a crafted file cannot make one value, statement or
// expression large enough to stall a keystroke or exhaust memory.
struct Limit {
    int id;
    int value;
};
const Limit limits[] = {
    {SQLITE_LIMIT_LENGTH, 1000000},
    {SQLITE_LIMIT_SQL_LENGTH, 10000},
    {SQLITE_LIMIT_COLUMN, 64},
    {SQLITE_LIMIT_EXPR_DEPTH, 100},
    {SQLITE_LIMIT_COMPOUND_SELECT, 8},
    {SQLITE_LIMIT_VDBE_OP, 1000},
    {SQLITE_LIMIT_FUNCTION_ARG, 8},
    {SQLITE_LIMIT_ATTACHED, 0},
    {SQLITE_LIMIT_LIKE_PATTERN_LENGTH, 100},
    {SQLITE_LIMIT_VARIABLE_NUMBER, 16},
    {SQLITE_LIMIT_TRIGGER_DEPTH, 1},
    {SQLITE_LIMIT_WORKER_THREADS, 0},
};

// The database file as the operating system sees it, before SQLite opens it:
// SQLite would block forever on a FIFO and read a device or follow a
// directory. A WAL database needs its index file beside it, which even a
// read-only connection creates and writes; and opening it as immutable would
// ignore the rows still in its log, so it is refused instead. Empty when the
// file may be opened.
QString refusal(const char *path)
{
    struct stat st {};
    if (::stat(path, &st) != 0)
        return errno == ENOENT || errno == ENOTDIR ? QStringLiteral("no such file") : QStringLiteral("not readable");
    if (!S_ISREG(st.st_mode))
        return QStringLiteral("not a regular file");
    // Non-blocking, in case a FIFO was put in its place since.
    const int fd = ::open(path, O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd < 0)
        return QStringLiteral("not readable");
    unsigned char header[20] = {};
    const bool regular = ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode);
    const ssize_t n = regular ? ::read(fd, header, sizeof header) : 0;
    ::close(fd);
    if (!regular)
        return QStringLiteral("not a regular file");
    // Bytes 18 and 19 of the header are the write and read versions: 2 means WAL.
    if (n == ssize_t(sizeof header) && std::memcmp(header, "SQLite format 3", 16) == 0
        && (header[18] == 2 || header[19] == 2))
        return QStringLiteral("the database is in WAL mode, which Lexmere does not read "
                              "(convert it with: sqlite3 FILE 'PRAGMA journal_mode=DELETE')");
    return QString();
}

// What a dictionary's schema must hold: the three tables as ordinary tables
// and the index as an FTS5 table. A view or another virtual table in their
// place can run any query on every keystroke.
// Whether a schema row (its type and sql) is an ordinary table, or with fts
// an FTS5 one.
bool fitsKind(const QString &type, const QString &sql, bool fts)
{
    static const QRegularExpression virtualTable(QStringLiteral("^\\s*CREATE\\s+VIRTUAL\\s"),
                                                 QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression fts5(
        QStringLiteral("^\\s*CREATE\\s+VIRTUAL\\s+TABLE\\s[^(]*\\sUSING\\s+fts5\\s*\\("),
        QRegularExpression::CaseInsensitiveOption);
    return type == QLatin1String("table") && (fts ? fts5.match(sql).hasMatch() : !virtualTable.match(sql).hasMatch());
}

QString checkSchema()
{
    sqlite3_stmt *raw = nullptr;
    if (sqlite3_prepare_v2(db,
                           "SELECT lower(name), type, sql FROM sqlite_master "
                           "WHERE lower(name) IN ('words', 'links', 'meanings', 'words_fts')",
                           -1, &raw, nullptr)
        != SQLITE_OK) {
        const QString message = QString::fromUtf8(sqlite3_errmsg(db));
        sqlite3_finalize(raw);
        return message;
    }
    DictionaryStore::Statement stmt(raw);
    const auto text = [&stmt](int column) {
        return QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(stmt.get(), column)));
    };
    QStringList found;
    int rc;
    while ((rc = sqlite3_step(stmt.get())) == SQLITE_ROW) {
        const QString name = text(0);
        const QString type = text(1);
        const QString sql = text(2);
        const bool ok = fitsKind(type, sql, name == QLatin1String("words_fts"));
        if (!ok)
            return name == QLatin1String("words_fts") ? QStringLiteral("words_fts is not an FTS5 table")
                                                      : QStringLiteral("%1 is not a table").arg(name);
        found << name;
    }
    if (rc != SQLITE_DONE)
        return QString::fromUtf8(sqlite3_errmsg(db));
    for (const char *name : {"words", "links", "meanings", "words_fts"}) {
        if (!found.contains(QLatin1String(name)))
            return QStringLiteral("no such table: %1").arg(QLatin1String(name));
    }
    return QString();
}

// Settings that make a read-only connection safe on a crafted file: no
// writable schema tricks, no SQL functions or virtual tables run from the
// schema, no extensions, no views or triggers at all (a dictionary has none),
// the limits above and the deadline check.
void harden(sqlite3 *handle)
{
    sqlite3_db_config(handle, SQLITE_DBCONFIG_DEFENSIVE, 1, nullptr);
    sqlite3_db_config(handle, SQLITE_DBCONFIG_TRUSTED_SCHEMA, 0, nullptr);
    sqlite3_db_config(handle, SQLITE_DBCONFIG_ENABLE_LOAD_EXTENSION, 0, nullptr);
    sqlite3_db_config(handle, SQLITE_DBCONFIG_ENABLE_VIEW, 0, nullptr);
    sqlite3_db_config(handle, SQLITE_DBCONFIG_ENABLE_TRIGGER, 0, nullptr);
    for (const Limit &limit : limits)
        sqlite3_limit(handle, limit.id, limit.value);
    sqlite3_progress_handler(handle, 500, onProgress, nullptr);
}

void closeHandle()
{
    for (sqlite3_stmt *&stmt : cache) {
        sqlite3_finalize(stmt);
        stmt = nullptr;
    }
    // A statement still held elsewhere keeps the old connection until it ends.
    sqlite3_close_v2(db);
    db = nullptr;
    schemaFault.clear();
}

} // namespace

namespace DictionaryStore {

Deadline::Deadline(int milliseconds) : m_previous(deadlineNs)
{
    deadlineNs = nowNs() + qint64(milliseconds) * 1000000;
}

Deadline::~Deadline()
{
    deadlineNs = m_previous;
}

Statement::~Statement()
{
    recycle();
}

Statement &Statement::operator=(Statement &&other) noexcept
{
    if (this != &other) {
        recycle();
        m_slot = other.m_slot;
        m_stmt = other.release();
    }
    return *this;
}

sqlite3_stmt *Statement::release()
{
    m_slot = -1;
    return std::exchange(m_stmt, nullptr);
}

void Statement::recycle()
{
    sqlite3_stmt *stmt = std::exchange(m_stmt, nullptr);
    if (!stmt)
        return;
    // Back to its slot only on the connection that is still open.
    if (m_slot >= 0 && m_slot < statementSlots && !cache[m_slot] && db && sqlite3_db_handle(stmt) == db) {
        sqlite3_reset(stmt);
        sqlite3_clear_bindings(stmt);
        cache[m_slot] = stmt;
    } else {
        sqlite3_finalize(stmt);
    }
    m_slot = -1;
}

bool Statement::step()
{
    return m_stmt && sqlite3_step(m_stmt) == SQLITE_ROW;
}

QString databasePath()
{
    const QByteArray fromEnv = qgetenv("LEXMERE_DB");
    if (!fromEnv.isEmpty())
        return QString::fromLocal8Bit(fromEnv);

    const QString appDir = QCoreApplication::applicationDirPath();
    QStringList candidates{appDir + QStringLiteral("/../share/lexmere/content-all.db"),
                           appDir + QStringLiteral("/content-all.db")};
    const QString devPath = QStringLiteral(LEXMERE_DEV_DB_PATH);
    if (!devPath.isEmpty())
        candidates << devPath;
    for (const QString &candidate : candidates) {
        if (QFileInfo::exists(candidate))
            return candidate;
    }
    return candidates.last();
}

bool openDatabase(const char *path)
{
    closeHandle(); // a second open replaces the first connection
    lastOpenError = path ? refusal(path) : QStringLiteral("no such file");
    if (!lastOpenError.isEmpty())
        return false;
    // SQLite counts every allocation under a process-wide mutex unless told not
    // to before its first use (later, this fails and changes nothing); nothing
    // here reads the counts, and a search allocates for every row it reads.
    static const bool uncounted = sqlite3_config(SQLITE_CONFIG_MEMSTATUS, 0) == SQLITE_OK;
    Q_UNUSED(uncounted);
    sqlite3 *handle = nullptr;
    // One thread uses the connection, so it needs none of SQLite's locking.
    if (sqlite3_open_v2(path, &handle, SQLITE_OPEN_READONLY | SQLITE_OPEN_NOMUTEX, nullptr) != SQLITE_OK) {
        lastOpenError = handle ? QString::fromUtf8(sqlite3_errmsg(handle)) : QStringLiteral("out of memory");
        sqlite3_close(handle);
        return false;
    }
    harden(handle);
    db = handle;
    // Reads the schema; a file that is no dictionary stays open but prepares nothing.
    const Deadline deadline(pageDeadlineMs);
    schemaFault = checkSchema();
    return true;
}

QString openError()
{
    return lastOpenError;
}

void closeDatabase()
{
    closeHandle();
}

sqlite3 *connection()
{
    return db;
}

bool hasTable(const char *name, bool fts)
{
    if (!db || !schemaFault.isEmpty())
        return false;
    const Deadline deadline(pageDeadlineMs);
    sqlite3_stmt *raw = nullptr;
    if (sqlite3_prepare_v2(db, "SELECT type, sql FROM sqlite_master WHERE lower(name) = lower(?1)", -1, &raw, nullptr)
        != SQLITE_OK) {
        sqlite3_finalize(raw);
        return false;
    }
    Statement stmt(raw);
    sqlite3_bind_text(raw, 1, name, -1, SQLITE_STATIC);
    int rows = 0;
    bool fits = false;
    while (stmt.step()) {
        ++rows;
        fits = fitsKind(QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(raw, 0))),
                        QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(raw, 1))), fts);
    }
    return rows == 1 && fits;
}

QString schemaProblem()
{
    return db ? schemaFault : QString();
}

Statement prepare(const char *sql, int slot)
{
    if (!db || !schemaFault.isEmpty())
        return {};
    if (slot >= statementSlots)
        slot = -1;
    if (slot >= 0 && cache[slot])
        return Statement(std::exchange(cache[slot], nullptr), slot);
    sqlite3_stmt *stmt = nullptr;
    if (sqlite3_prepare_v3(db, sql, -1, slot >= 0 ? SQLITE_PREPARE_PERSISTENT : 0, &stmt, nullptr) != SQLITE_OK) {
        sqlite3_finalize(stmt);
        return {};
    }
    return Statement(stmt, slot);
}

} // namespace DictionaryStore
