#pragma once

#include "store/connection.h"

#include <QList>
#include <QString>
#include <QtGlobal>

// Dictionaries of the database, by their `links.dictionary_id`.
using DictionaryId = qint32;

// Index of the mode selector; any other value searches every dictionary.
enum class SearchMode : int { All = 0, EnglishOnly = 1, BulgarianRelated = 2 };

// words._id in the high 32 bits, links.rowid in the low 32 bits.
using EntryKey = quint64;

// The statements the dictionary runs on its connection (store/connection.h),
// and the readers of the rows they give.
namespace DictionaryStore {

// True when the open file is a dictionary database: its tables are tables
// and every statement prepares; else false with the reason.
bool checkDatabase(QString *error);

// The dictionary's name as the start page shows it; empty for an unknown id.
QString dictionaryName(DictionaryId id);

Statement prepareSearch(const char *matchText, int mode, int maxRows);
Statement prepareEntry(EntryKey key);
Statement prepareOtherDictionaryLinks(qint32 wordId, qint32 baseWordId, qint32 excludedDictionary);
Statement prepareAllLinks(qint32 wordId, qint32 baseWordId);

// The search aids a database may hold beside the dictionary, each an
// ordinary table of its own kind: older files have neither, and then these
// say false and prepare nothing.
// spelling(key, word_id, weight): see search/spelling.h.
bool hasSpelling();
// Columns: the word, the weight; for every row whose key is among the hashes,
// at most spellingKeysPerStatement of them (the connection's limit on the size
// of a statement allows about 200).
inline constexpr int spellingKeysPerStatement = 128;
Statement prepareSpelling(const QList<qint64> &keyHashes);
// meanings_fts: the text of every meaning but its usage examples, by the
// link's row id.
bool hasFullText();
// The same columns as prepareSearch, best match first, then the match's
// bm25 (lower is better) and how common the word is (word_weight: 0 to 20,
// from WordNet's counts and the dictionaries that have it; without that
// table, 2 for each dictionary).
Statement prepareFullText(const char *matchText, int maxRows);
// examples_fts: the usage examples that the builder keeps out of
// meanings_fts, by the link's row id; older files hold their examples in
// meanings_fts and lack this table. The same columns as prepareFullText.
bool hasExamples();
Statement prepareExamples(const char *matchText, int maxRows);
// Column: the word of each row the words index matches, or the word that
// row is a form of (teeth: teeth, tooth).
Statement prepareBaseWords(const char *matchText);
// Columns: the id and the text of every row the words index matches, at most
// 16 (the index reads a word without its stress marks: чета finds чета́ and
// че́та too).
Statement prepareWordRows(const char *matchText);

// Repeating 4-byte XOR, key chosen by the parity of the meaning id; the same
// call scrambles and unscrambles. Writes exactly n bytes to out.
void decodeMeaningBlob(const unsigned char *in, int n, unsigned char *out, qint32 meaningId);

// No length bound for the column readers.
inline constexpr qsizetype unbounded = -1;
// Bounds of the texts of one entry as hits and pages show them, in UTF-16
// units: a few times the longest in the real database (71 for a head word,
// 79 for a transcription, 6 links of one word and its base; a page reads
// at most pageLinks rows of each link statement).
inline constexpr qsizetype headWordLength = 256;
inline constexpr qsizetype transcriptionLength = 256;
inline constexpr int pageLinks = 32;

// Text as it is shown: the bidi override, embedding and isolate controls
// dropped (they could reorder text outside their own span, so that a stored
// "gnp.exe" reads "exe.png"), combining marks beyond 30 in a row dropped,
// and, when longer than maxLength UTF-16 units, cut there without splitting
// a surrogate pair and ended with "…".
QString shownText(QString text, qsizetype maxLength = unbounded);
// The dropping of shownText one unit at a time, for readers that shape text
// as they go: true when c is not shown. marks counts the combining marks in
// a row so far; start it at 0.
inline bool notShown(QChar c, int &marks)
{
    constexpr int maxMarks = 30; // Unicode's stream-safe format allows no more
    const char16_t u = c.unicode();
    if ((u >= 0x202a && u <= 0x202e) || (u >= 0x2066 && u <= 0x2069))
        return true;
    // No combining mark lies below U+0300, nor among the Cyrillic letters
    // before U+0483: most text never needs the table.
    marks = u >= 0x300 && (u < 0x400 || u > 0x482) && c.isMark() ? marks + 1 : 0;
    return marks > maxMarks;
}
// text without the stress marks (U+0301, U+0300) the Bulgarian words carry:
// и́мам is имам.
QString withoutStressMarks(const QString &text);
// The first at most maxLength units of text, one less where the cut would
// split a surrogate pair.
QString leftWhole(const QString &text, qsizetype maxLength);

// Column readers with the database's conventions: NULL text reads as empty,
// text stops at its first zero byte; the result is shownText() of it. A
// bounded read decodes only as many bytes as the bound can use.
QString columnText(sqlite3_stmt *stmt, int column, qsizetype maxLength = unbounded);

// How much of an unscrambled meaning blob becomes text.
enum class MeaningExtent {
    UpToFirstZero, // the text up to its first zero byte, as a preview reads it
    WholeBuffer,   // every byte, zero bytes included, as a page reads it
};
// The blob of a row unscrambled into text, at most its first maxBytes bytes
// (all of them when unbounded).
QString columnMeaning(sqlite3_stmt *stmt, int blobColumn, qint32 meaningId, MeaningExtent extent,
                      qsizetype maxBytes = unbounded);
// The text a preview reads: the blob unscrambled, at most its first maxBytes
// (at most maxPrefixBytes) bytes up to its first zero byte, not yet shown
// (the caller applies notShown as it shapes it). *whole tells whether that
// is all the text up to the first zero byte.
inline constexpr qsizetype maxPrefixBytes = 4096;
QString columnMeaningPrefix(sqlite3_stmt *stmt, int blobColumn, qint32 meaningId, qsizetype maxBytes, bool *whole);

} // namespace DictionaryStore
