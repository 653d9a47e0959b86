#pragma once

#include <QDateTime>
#include <QList>
#include <QString>

struct sqlite3;

// The user's own database: the pages viewed and the favourite words, in
// $XDG_DATA_HOME/lexmere/user.db. The dictionary stays read-only; this file
// is the one thing besides the settings that Lexmere writes.
//
// Every write is one transaction, so a full disk or a lost write permission
// leaves the file as it was. A file SQLite calls damaged is renamed to
// "user.db.broken-<date>" and a new one is started; any other failure (no
// permission, no space, locked) never touches the file: the store then works
// without it and notice() says why.
class UserStore
{
public:
    enum class List { History, Favourites };

    struct Row {
        QString word;
        qint32 dictionaryId = 0;
        QString link;
        QDateTime when; // UTC: viewed_at or added_at
    };

    UserStore() = default;
    ~UserStore();
    UserStore(const UserStore &) = delete;
    UserStore &operator=(const UserStore &) = delete;

    // $XDG_DATA_HOME/lexmere/user.db (~/.local/share/lexmere/user.db).
    static QString defaultPath();
    // The name a damaged file is moved to on the given day (before a number
    // is added to make it unique).
    static QString brokenName(const QString &path, const QDate &day);

    // Opens path, creating it and its directory when missing. False when the
    // store is unavailable; notice() says why. With readOnly nothing is
    // created, repaired or moved (the command-line listing).
    bool open(const QString &path, bool readOnly = false);
    void close();
    bool isOpen() const { return db != nullptr; }
    QString path() const { return filePath; }
    // What the user should be told about opening or the last write (a file
    // moved aside, history not kept); empty when all is well.
    QString notice() const { return lastNotice; }
    // The file the damaged one was moved to by the last open; empty if none.
    QString movedAside() const { return movedTo; }

    bool addHistory(const Row &row);
    bool clearHistory();
    bool isFavourite(const QString &link) const;
    // Adds (on) or removes the favourite with row's link.
    bool setFavourite(const Row &row, bool on);

    // Newest first; with filter, only words that contain it, ignoring case.
    QList<Row> rows(List list, const QString &filter = QString(), int limit = 5000) const;

private:
    enum class Opened { Ok, Damaged, Failed };
    Opened tryOpen(bool readOnly);
    bool moveAside();
    bool write(const char *sql, const QList<QString> &values);

    sqlite3 *db = nullptr;
    QString filePath;
    QString lastNotice;
    QString movedTo;
};
