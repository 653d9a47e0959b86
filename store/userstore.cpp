/*
 * Keeps the viewing history and the favourites in a SQLite file of their own. open() has the file
 * checked before use; one that is damaged or whose tables lack columns is moved aside and a new
 * one started, unless it was opened read-only. Changes go through write(), which runs its
 * statements in one transaction, while the readers prepare their own queries. db is null while no
 * file is open, and then changes fail and reads come back empty. lastNotice keeps the latest
 * message until the next open() clears it.
 */
#include "store/userstore.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

#include <sqlite3.h>

namespace {

// The columns each table must have; a file whose tables lack them is not
// ours, and is moved aside like a damaged one.
constexpr const char *historyColumns[] = {"word", "dictionary_id", "link", "viewed_at"};
// tryOpen passes the length of both lists as a plain 4, so a column added here goes unchecked
// until that count is changed too.
constexpr const char *favouriteColumns[] = {"word", "dictionary_id", "link", "added_at"};

constexpr char schema[] =
    "CREATE TABLE IF NOT EXISTS history(word TEXT NOT NULL, dictionary_id INTEGER NOT NULL, "
    "link TEXT NOT NULL, viewed_at TEXT NOT NULL);"
    "CREATE INDEX IF NOT EXISTS history_viewed ON history(viewed_at);"
    "CREATE TABLE IF NOT EXISTS favourites(word TEXT NOT NULL, dictionary_id INTEGER NOT NULL, "
    "link TEXT NOT NULL, added_at TEXT NOT NULL);"
    "CREATE INDEX IF NOT EXISTS favourites_link ON favourites(link);";

bool isDamage(int code)
{
    // The low byte is the primary code: SQLITE_CORRUPT_VTAB (267) becomes 11, SQLITE_CORRUPT.
    code &= 0xff;
    return code == SQLITE_CORRUPT || code == SQLITE_NOTADB;
}

QString errorText(sqlite3 *db, int code)
{
    return db ? QString::fromUtf8(sqlite3_errmsg(db)) : QString::fromUtf8(sqlite3_errstr(code));
}

QString timeText(const QDateTime &when)
{
    // UTC in a fixed layout, so that ordering the stored text orders by time. An invalid time
    // becomes the present one.
    return (when.isValid() ? when : QDateTime::currentDateTimeUtc()).toUTC().toString(Qt::ISODateWithMs);
}

// -1: an error; 0 or 1: whether the table exists with every column.
int tableState(sqlite3 *db, const char *table, const char *const *columns, int count, bool *exists)
{
    sqlite3_stmt *stmt = nullptr;
    const QByteArray sql = QByteArray("PRAGMA table_info(") + table + ')';
    const int rc = sqlite3_prepare_v2(db, sql.constData(), -1, &stmt, nullptr);
    // Damage gives 0, the same as missing columns, so that tryOpen treats both as a damaged file.
    if (rc != SQLITE_OK)
        return isDamage(rc) ? 0 : -1;
    QList<QByteArray> found;
    int step;
    while ((step = sqlite3_step(stmt)) == SQLITE_ROW)
        found.append(reinterpret_cast<const char *>(sqlite3_column_text(stmt, 1)));
    sqlite3_finalize(stmt);
    if (step != SQLITE_DONE)
        return isDamage(step) ? 0 : -1;
    *exists = !found.isEmpty();
    if (!*exists)
        return 1;
    for (int i = 0; i < count; ++i) {
        if (!found.contains(columns[i]))
            return 0;
    }
    return 1;
}

} // namespace

UserStore::~UserStore()
{
    close();
}

QString UserStore::defaultPath()
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) + QStringLiteral("/lexmere/user.db");
}

QString UserStore::brokenName(const QString &path, const QDate &day)
{
    return path + QStringLiteral(".broken-") + day.toString(Qt::ISODate);
}

void UserStore::close()
{
    if (db)
        sqlite3_close_v2(db);
    db = nullptr;
}

bool UserStore::open(const QString &path, bool readOnly)
{
    close();
    filePath = path;
    lastNotice.clear();
    movedTo.clear();
    if (!readOnly && !QDir().mkpath(QFileInfo(path).absolutePath())) {
        lastNotice = QStringLiteral("History and favourites are not kept: cannot create the folder of %1.").arg(path);
        return false;
    }
    // Having no file yet is no fault for a read-only open, so no notice is set.
    if (readOnly && !QFileInfo::exists(path))
        return false;
    Opened opened = tryOpen(readOnly);
    if (opened == Opened::Damaged && !readOnly) {
        if (!moveAside()) {
            lastNotice = QStringLiteral("History and favourites are not kept: %1 is damaged and cannot be moved aside.")
                             .arg(path);
            return false;
        }
        // The damaged file has been renamed, so this attempt creates a new one. On success open()
        // returns true and still leaves a notice, so a notice alone does not mean failure.
        opened = tryOpen(false);
        if (opened == Opened::Ok)
            lastNotice = QStringLiteral("%1 was damaged; it was kept as %2 and a new one was started.")
                             .arg(QFileInfo(path).fileName(), QFileInfo(movedTo).fileName());
    }
    if (opened == Opened::Ok)
        return true;
    // tryOpen words its own notice for other failures; for damage it leaves none, and this one
    // fills in.
    if (lastNotice.isEmpty())
        lastNotice = QStringLiteral("History and favourites are not kept: %1 is damaged.").arg(path);
    return false;
}

UserStore::Opened UserStore::tryOpen(bool readOnly)
{
    const QByteArray name = QFile::encodeName(filePath);
    const int flags = readOnly ? SQLITE_OPEN_READONLY : (SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE);
    int rc = sqlite3_open_v2(name.constData(), &db, flags, nullptr);
    // The message is read before close(), as it belongs to the connection. SQLite usually hands
    // out a connection even when opening fails, so that one is closed here too.
    const auto fail = [this](int code, const QString &what) {
        if (!isDamage(code))
            lastNotice = QStringLiteral("History and favourites are not kept: %1 (%2).").arg(what, errorText(db, code));
        close();
        return isDamage(code) ? Opened::Damaged : Opened::Failed;
    };
    if (rc != SQLITE_OK)
        return fail(rc, QStringLiteral("cannot open %1").arg(filePath));
    sqlite3_extended_result_codes(db, 0);
    sqlite3_busy_timeout(db, 2000);
    sqlite3_db_config(db, SQLITE_DBCONFIG_DEFENSIVE, 1, nullptr);
    sqlite3_db_config(db, SQLITE_DBCONFIG_TRUSTED_SCHEMA, 0, nullptr);

    // A whole check of a small file; a damaged page anywhere is damage.
    sqlite3_stmt *check = nullptr;
    // SQLite reads the file only when a statement needs it, so a file that is no database is
    // usually noticed here and not at sqlite3_open_v2.
    rc = sqlite3_prepare_v2(db, "PRAGMA quick_check", -1, &check, nullptr);
    if (rc != SQLITE_OK)
        return fail(rc, QStringLiteral("cannot read %1").arg(filePath));
    bool good = true;
    int step;
    while ((step = sqlite3_step(check)) == SQLITE_ROW) {
        if (qstrcmp(reinterpret_cast<const char *>(sqlite3_column_text(check, 0)), "ok") != 0)
            good = false;
    }
    sqlite3_finalize(check);
    if (step != SQLITE_DONE)
        return fail(step, QStringLiteral("cannot read %1").arg(filePath));
    if (!good)
        return fail(SQLITE_CORRUPT, QString());

    bool historyExists = false;
    bool favouritesExists = false;
    const int history = tableState(db, "history", historyColumns, 4, &historyExists);
    const int favourites = tableState(db, "favourites", favouriteColumns, 4, &favouritesExists);
    if (history < 0 || favourites < 0)
        return fail(sqlite3_errcode(db), QStringLiteral("cannot read %1").arg(filePath));
    if (history == 0 || favourites == 0)
        return fail(SQLITE_NOTADB, QString());
    // A read-only open leaves missing tables missing; a query on such a table in isFavourite or
    // rows then does not prepare and finds nothing.
    if (readOnly || (historyExists && favouritesExists))
        return Opened::Ok;

    char *message = nullptr;
    rc = sqlite3_exec(db, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr);
    if (rc == SQLITE_OK)
        rc = sqlite3_exec(db, schema, nullptr, nullptr, &message);
    if (rc == SQLITE_OK)
        rc = sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
    sqlite3_free(message);
    if (rc != SQLITE_OK) {
        // Taken before ROLLBACK, which would replace the connection's error message.
        const QString why = errorText(db, rc);
        sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
        lastNotice = QStringLiteral("History and favourites are not kept: cannot write %1 (%2).").arg(filePath, why);
        close();
        return isDamage(rc) ? Opened::Damaged : Opened::Failed;
    }
    return Opened::Ok;
}

// Renames the file, and a journal beside it, which belongs to it and must not
// be played into the new file.
bool UserStore::moveAside()
{
    const QString base = brokenName(filePath, QDate::currentDate());
    // Tries the base name, then base-2, base-3 and so on up to base-999. If that is taken too, the
    // rename below fails, as QFile::rename does not overwrite.
    QString target = base;
    for (int n = 2; QFileInfo::exists(target) && n < 1000; ++n)
        target = base + QLatin1Char('-') + QString::number(n);
    if (!QFile::rename(filePath, target))
        return false;
    // The side files take the new name with the same suffix, so SQLite still finds them beside the
    // kept copy. tryOpen has closed the connection by now.
    for (const char *suffix : {"-journal", "-wal", "-shm"}) {
        const QString side = filePath + QLatin1String(suffix);
        if (QFileInfo::exists(side) && !QFile::rename(side, target + QLatin1String(suffix)))
            QFile::remove(side);
    }
    movedTo = target;
    return true;
}

bool UserStore::write(const char *sql, const QList<QString> &values)
{
    if (!db) {
        return false;
    }
    // sql holds one or more statements separated by ";", each taking the
    // values it names by number.
    int rc = sqlite3_exec(db, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr);
    const char *tail = sql;
    while (rc == SQLITE_OK && tail && *tail) {
        sqlite3_stmt *stmt = nullptr;
        // SQLite moves tail past the statement it prepared. A remainder of only spaces gives a
        // null stmt with SQLITE_OK, which ends the loop and still commits.
        rc = sqlite3_prepare_v2(db, tail, -1, &stmt, &tail);
        if (rc != SQLITE_OK || !stmt)
            break;
        // The count is the highest parameter number, so the DELETE with just ?3 in setFavourite
        // gives 3, and the two values it does not name are bound without effect.
        for (int i = 1; i <= sqlite3_bind_parameter_count(stmt) && i <= values.size(); ++i) {
            const QByteArray text = values.at(i - 1).toUtf8();
            sqlite3_bind_text(stmt, i, text.constData(), int(text.size()), SQLITE_TRANSIENT);
        }
        const int step = sqlite3_step(stmt);
        rc = step == SQLITE_DONE ? SQLITE_OK : step;
        sqlite3_finalize(stmt);
    }
    if (rc == SQLITE_OK)
        rc = sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
    if (rc == SQLITE_OK)
        return true;
    const QString why = errorText(db, rc);
    // Still in autocommit means that BEGIN failed or SQLite has already ended the transaction, so
    // there is nothing to undo.
    if (!sqlite3_get_autocommit(db))
        sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
    lastNotice = QStringLiteral("History and favourites are not kept: cannot write %1 (%2).").arg(filePath, why);
    return false;
}

bool UserStore::addHistory(const Row &row)
{
    // write() binds text, hence the CAST. Viewing a word twice adds two rows.
    return write("INSERT INTO history(word, dictionary_id, link, viewed_at) VALUES(?1, CAST(?2 AS INTEGER), ?3, ?4)",
                 {row.word, QString::number(row.dictionaryId), row.link, timeText(row.when)});
}

bool UserStore::clearHistory()
{
    return write("DELETE FROM history", {});
}

bool UserStore::setFavourite(const Row &row, bool on)
{
    if (!on)
        return write("DELETE FROM favourites WHERE link = ?1", {row.link});
    // The table has no unique key, so deleting first is what keeps one row per link. Both
    // statements share a transaction: if the insert fails, the old favourite stays.
    return write("DELETE FROM favourites WHERE link = ?3;"
                 "INSERT INTO favourites(word, dictionary_id, link, added_at) "
                 "VALUES(?1, CAST(?2 AS INTEGER), ?3, ?4)",
                 {row.word, QString::number(row.dictionaryId), row.link, timeText(row.when)});
}

bool UserStore::isFavourite(const QString &link) const
{
    if (!db)
        return false;
    sqlite3_stmt *stmt = nullptr;
    if (sqlite3_prepare_v2(db, "SELECT 1 FROM favourites WHERE link = ?1 LIMIT 1", -1, &stmt, nullptr) != SQLITE_OK)
        return false;
    const QByteArray text = link.toUtf8();
    sqlite3_bind_text(stmt, 1, text.constData(), int(text.size()), SQLITE_TRANSIENT);
    const bool found = sqlite3_step(stmt) == SQLITE_ROW;
    sqlite3_finalize(stmt);
    return found;
}

QList<UserStore::Row> UserStore::rows(List list, const QString &filter, int limit) const
{
    QList<Row> result;
    if (!db)
        return result;
    const char *sql = list == List::History
                          ? "SELECT word, dictionary_id, link, viewed_at FROM history ORDER BY viewed_at DESC, rowid DESC"
                          : "SELECT word, dictionary_id, link, added_at FROM favourites ORDER BY added_at DESC, rowid DESC";
    sqlite3_stmt *stmt = nullptr;
    if (sqlite3_prepare_v2(db, sql, -1, &stmt, nullptr) != SQLITE_OK)
        return result;
    const QString wanted = filter.trimmed();
    // The filter runs here and not in SQL, where LIKE by default ignores case for ASCII letters
    // alone; QString also matches Cyrillic. limit counts the rows that pass.
    while (result.size() < limit && sqlite3_step(stmt) == SQLITE_ROW) {
        Row row;
        row.word = QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(stmt, 0)),
                                     sqlite3_column_bytes(stmt, 0));
        if (!wanted.isEmpty() && !row.word.contains(wanted, Qt::CaseInsensitive))
            continue;
        row.dictionaryId = sqlite3_column_int(stmt, 1);
        row.link = QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(stmt, 2)),
                                     sqlite3_column_bytes(stmt, 2));
        // A time that does not parse gives an invalid QDateTime, and the row is still listed.
        row.when = QDateTime::fromString(QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(stmt, 3))),
                                         Qt::ISODateWithMs);
        result.append(row);
    }
    sqlite3_finalize(stmt);
    return result;
}
