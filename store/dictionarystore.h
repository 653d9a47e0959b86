#pragma once

#include <QString>
#include <QtGlobal>

struct sqlite3;
struct sqlite3_stmt;

// Dictionaries of the database, by their `links.dictionary_id`.
using DictionaryId = qint32;

// Index of the mode selector; any other value searches every dictionary.
enum class SearchMode : int { All = 0, EnglishOnly = 1, BulgarianRelated = 2 };

// words._id in the high 32 bits, links.rowid in the low 32 bits.
using EntryKey = quint64;

// The one read-only connection to content-all.db, and the statements run on it.
// Every prepare* returns a statement positioned before its first row, or null;
// the caller steps it while it yields SQLITE_ROW and always finalises it.
namespace DictionaryStore {

QString databasePath();
bool openDatabase(const char *path);
void closeDatabase();
sqlite3 *connection();
// Prepares every statement once; false with SQLite's message when the open
// file is no dictionary database (not SQLite, tables missing).
bool checkDatabase(QString *error);

// The dictionary's name as the start page shows it; empty for an unknown id.
QString dictionaryName(DictionaryId id);

sqlite3_stmt *prepareSearch(const char *matchText, int mode, int maxRows);
sqlite3_stmt *prepareEntry(EntryKey key);
sqlite3_stmt *prepareOtherDictionaryLinks(qint32 wordId, qint32 baseWordId, qint32 excludedDictionary);
sqlite3_stmt *prepareAllLinks(qint32 wordId, qint32 baseWordId);

// Repeating 4-byte XOR, key chosen by the parity of the meaning id; the same
// call scrambles and unscrambles. Writes exactly n bytes to out.
void decodeMeaningBlob(const unsigned char *in, int n, unsigned char *out, qint32 meaningId);

// Column readers with the database's conventions: NULL text reads as empty,
// text stops at its first zero byte.
QString columnText(sqlite3_stmt *stmt, int column);
// The blob of a row unscrambled into text (its whole byte length when
// wholeBuffer is true, else up to the first zero byte).
QString columnMeaning(sqlite3_stmt *stmt, int blobColumn, qint32 meaningId, bool wholeBuffer);

} // namespace DictionaryStore
