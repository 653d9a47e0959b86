#pragma once

// What the benchmark and the database tests read back from a database through
// the application's own statements, to compare databases and to find entries.

#include "page/wordpage.h"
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
    DictionaryStore::Statement statement = DictionaryStore::prepareSearch(match.constData(), mode, 100);
    if (!statement)
        return {QStringLiteral("no statement")};
    sqlite3_stmt *stmt = statement.get();
    while (statement.step()) {
        rows.append(QStringLiteral("%1|%2|%3|%4|%5")
                        .arg(DictionaryStore::columnText(stmt, 0))
                        .arg(sqlite3_column_int(stmt, 1))
                        .arg(sqlite3_column_int(stmt, 4))
                        .arg(sqlite3_column_int(stmt, 5))
                        .arg(sqlite3_column_int(stmt, 7)));
    }
    return rows;
}

// The entry key of a head word's own entry in one dictionary, found as the user
// finds it (in the search mode that holds the dictionary); empty when the
// search does not list it.
inline QString entryKeyOf(const QString &word, int dictionary)
{
    int rows = 0;
    for (const SearchHit &hit : searchWords(word, rows, dictionary == 5 ? 1 : 2)) {
        if (hit.dictionaryId == dictionary && hit.word == word)
            return hit.link.mid(qsizetype(sizeof "lexmere://word?id=") - 1);
    }
    return {};
}

// That entry's page as HTML, or as plain text; empty when it is not found.
inline QString pageHtml(const QString &word, int dictionary)
{
    const QString key = entryKeyOf(word, dictionary);
    return key.isEmpty() ? QString() : WordPage::build(key);
}

inline QString pageText(const QString &word, int dictionary)
{
    const QString key = entryKeyOf(word, dictionary);
    return key.isEmpty() ? QString() : WordPage::text(key);
}

// The link row ids of every entry of a head word.
inline QSet<qint32> entriesOf(const QString &word)
{
    QSet<qint32> out;
    sqlite3_stmt *raw = nullptr;
    if (sqlite3_prepare_v2(DictionaryStore::connection(),
                           "SELECT links.rowid FROM words JOIN links ON links.word_id = words._id WHERE words.word = ?1",
                           -1, &raw, nullptr) != SQLITE_OK) {
        sqlite3_finalize(raw);
        return out;
    }
    DictionaryStore::Statement stmt(raw);
    const QByteArray utf8 = word.toUtf8();
    sqlite3_bind_text(raw, 1, utf8.constData(), -1, SQLITE_TRANSIENT);
    while (stmt.step())
        out.insert(sqlite3_column_int(raw, 0));
    return out;
}

// The links.rowid a hit's link carries: the last eight hex digits of its key.
inline qint32 linkRowOf(const SearchHit &hit)
{
    return qint32(hit.link.right(8).toUInt(nullptr, 16));
}

} // namespace Probe
