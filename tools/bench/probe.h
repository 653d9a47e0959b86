#pragma once

// What the benchmark and the database tests read back from a database through
// the application's own statements, to compare databases and to find entries.

#include "search/search.h"
#include "store/dictionarystore.h"

#include <QSet>
#include <QStringList>

#include <sqlite3.h>

namespace Probe {

// Every row of the search statement, as the application reads it.
inline QStringList searchRows(const QString &text, int mode)
{
    QStringList rows;
    const QByteArray match = buildMatchExpression(text);
    sqlite3_stmt *stmt = DictionaryStore::prepareSearch(match.constData(), mode, 100);
    if (!stmt)
        return {QStringLiteral("no statement")};
    while (sqlite3_step(stmt) == SQLITE_ROW) {
        rows.append(QStringLiteral("%1|%2|%3|%4|%5")
                        .arg(DictionaryStore::columnText(stmt, 0))
                        .arg(sqlite3_column_int(stmt, 1))
                        .arg(sqlite3_column_int(stmt, 4))
                        .arg(sqlite3_column_int(stmt, 5))
                        .arg(sqlite3_column_int(stmt, 7)));
    }
    sqlite3_finalize(stmt);
    return rows;
}

// The link row ids of every entry of a head word.
inline QSet<qint32> entriesOf(const QString &word)
{
    QSet<qint32> out;
    sqlite3_stmt *stmt = nullptr;
    if (sqlite3_prepare_v2(DictionaryStore::connection(),
                           "SELECT links.rowid FROM words JOIN links ON links.word_id = words._id WHERE words.word = ?1",
                           -1, &stmt, nullptr) == SQLITE_OK) {
        const QByteArray utf8 = word.toUtf8();
        sqlite3_bind_text(stmt, 1, utf8.constData(), -1, SQLITE_TRANSIENT);
        while (sqlite3_step(stmt) == SQLITE_ROW)
            out.insert(sqlite3_column_int(stmt, 0));
    }
    sqlite3_finalize(stmt);
    return out;
}

// The links.rowid a hit's link carries: the last eight hex digits of its key.
inline qint32 linkRowOf(const SearchHit &hit)
{
    return qint32(hit.link.right(8).toUInt(nullptr, 16));
}

} // namespace Probe
