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
// The database file is untrusted input: it may be anything a user copied or
// downloaded, so opening it refuses what is no regular file, and every
// statement runs under limits and a deadline.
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
// True when the open file is a dictionary database: its tables are tables
// and every statement prepares; else false with the reason.
bool checkDatabase(QString *error);

// The dictionary's name as the start page shows it; empty for an unknown id.
QString dictionaryName(DictionaryId id);

Statement prepareSearch(const char *matchText, int mode, int maxRows);
Statement prepareEntry(EntryKey key);
Statement prepareOtherDictionaryLinks(qint32 wordId, qint32 baseWordId, qint32 excludedDictionary);
Statement prepareAllLinks(qint32 wordId, qint32 baseWordId);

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
