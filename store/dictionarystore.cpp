/*
 * Prepares the statements a dictionary lookup runs and turns the columns of their rows into text.
 * A prepare function gets a statement from the connection, binds its values and hands it to the
 * caller to step; a failure at either stage gives an empty statement, which reads as no rows. The
 * fixed lookups reuse the connection's numbered slots, while spelling, full-text and word-index
 * queries are prepared anew. Spelling and full-text tables are optional, so their functions look
 * for the table first. Meaning blobs are unscrambled with a key picked by the meaning's id before
 * they are decoded as UTF-8.
 */
#include "store/dictionarystore.h"

#include "buildconfig.h"

#include <algorithm>
#include <cstring>
#include <initializer_list>

#include <sqlite3.h>

namespace {

// One row comes back for each link of the matched word or of its base word, so an inflected form
// brings the base word's meanings too. The limit therefore counts links, not words: a word with
// three links uses up three of ?2.
const char *const searchAll =
    "SELECT words.word, words._id, words.inflection_of, words.transcription, links.dictionary_id, "
    "meanings._id, meanings.meaning_blob, links.rowid FROM words_fts, words, links, meanings WHERE "
    "words_fts MATCH ?1 AND words._id = words_fts.rowid AND (links.word_id = words._id OR "
    "links.word_id = words.inflection_of) AND links.meaning_id = meanings._id ORDER BY words._id LIMIT ?2";

const char *const searchEnglish =
    "SELECT words.word, words._id, words.inflection_of, words.transcription, links.dictionary_id, "
    "meanings._id, meanings.meaning_blob, links.rowid FROM words_fts, words, links, meanings WHERE "
    "words_fts MATCH ?1 AND words._id = words_fts.rowid AND (links.word_id = words._id OR "
    "links.word_id = words.inflection_of) AND links.meaning_id = meanings._id AND "
    "links.dictionary_id<>1 AND links.dictionary_id<>2 AND links.dictionary_id<>3 AND "
    "links.dictionary_id<>4 ORDER BY words._id LIMIT ?2";

const char *const searchBulgarian =
    "SELECT words.word, words._id, words.inflection_of, words.transcription, links.dictionary_id, "
    "meanings._id, meanings.meaning_blob, links.rowid FROM words_fts, words, links, meanings WHERE "
    "words_fts MATCH ?1 AND words._id = words_fts.rowid AND (links.word_id = words._id OR "
    "links.word_id = words.inflection_of) AND links.meaning_id = meanings._id AND "
    "links.dictionary_id<>5 ORDER BY words._id LIMIT ?2";

// Word and link are looked up separately and not checked against each other, because a search row
// can pair an inflected form with a link that belongs to its base word.
const char *const entrySql =
    "SELECT words.word, words.inflection_of, words.transcription, links.dictionary_id, meanings._id, "
    "meanings.meaning_blob FROM words, links, meanings WHERE words._id=?1 AND links.rowid=?2 AND "
    "links.meaning_id=meanings._id";

const char *const otherLinksSql =
    "SELECT word_id, dictionary_id, rowid FROM links WHERE (word_id=? OR word_id=?) AND dictionary_id<>?";

const char *const allLinksSql =
    "SELECT word_id, dictionary_id, rowid FROM links WHERE (word_id=?1 OR word_id=?2) ORDER BY dictionary_id";

// The statements' slots among those the connection keeps prepared: preparing
// the four-table search costs as much as running it for most prefixes.
enum Slot { SearchAllSlot, SearchEnglishSlot, SearchBulgarianSlot, EntrySlot, OtherLinksSlot, AllLinksSlot };
static_assert(AllLinksSlot < DictionaryStore::statementSlots);

const unsigned char evenKey[4] = {LEXMERE_BLOB_KEY_EVEN_BYTES};
const unsigned char oddKey[4] = {LEXMERE_BLOB_KEY_ODD_BYTES};

// The length of the first n bytes of UTF-8 text without a character cut
// off at their end, which would show as U+FFFD.
qsizetype wholeCharacters(const char *text, qsizetype n)
{
    // Steps back over continuation bytes, three at most, to stand just after the lead byte of the
    // last character. With 61 E2 82, n is 3 and lead ends at 2; E2 announces three bytes but only
    // two are there, so the result is 1 and just the 61 is kept.
    qsizetype lead = n;
    while (lead > 0 && n - lead < 3 && (uchar(text[lead - 1]) & 0xc0) == 0x80)
        --lead;
    if (lead == 0)
        return n;
    const uchar c = uchar(text[lead - 1]);
    const qsizetype length = c >= 0xf0 ? 4 : c >= 0xe0 ? 3 : c >= 0xc0 ? 2 : 1;
    return n - (lead - 1) < length ? lead - 1 : n;
}

// Binds 32-bit integers to parameters 1..n; a failed binding gives no statement.
DictionaryStore::Statement bindInts(DictionaryStore::Statement stmt, std::initializer_list<qint32> values)
{
    int index = 1;
    for (qint32 value : values) {
        if (!stmt || sqlite3_bind_int(stmt.get(), index++, value) != SQLITE_OK)
            return {};
    }
    return stmt;
}

} // namespace

namespace DictionaryStore {

// Tries the fixed statements with SQLite directly instead of through prepare(), as the reason
// needs the return code and message. The statements on optional tables are not tried here, so
// lacking those tables fails none of them.
bool checkDatabase(QString *error)
{
    sqlite3 *db = connection();
    QString problem = !db ? QStringLiteral("no database is open") : schemaProblem();
    if (problem.isEmpty()) {
        const Deadline deadline(pageDeadlineMs);
        for (const char *sql : {searchAll, searchEnglish, searchBulgarian, entrySql, otherLinksSql, allLinksSql}) {
            sqlite3_stmt *stmt = nullptr;
            const int rc = sqlite3_prepare_v2(db, sql, -1, &stmt, nullptr);
            sqlite3_finalize(stmt);
            if (rc != SQLITE_OK) {
                problem = QString::fromUtf8(sqlite3_errmsg(db));
                break;
            }
        }
    }
    if (error)
        *error = problem;
    return problem.isEmpty();
}

QString dictionaryName(DictionaryId id)
{
    switch (id) {
    case 1: return QStringLiteral("English / Bulgarian");
    case 2: return QStringLiteral("Bulgarian / English");
    case 3: return QStringLiteral("Bulgarian Dictionary");
    case 4: return QStringLiteral("Bulgarian Thesaurus");
    case 5: return QStringLiteral("English Dictionary");
    default: return QString();
    }
}

Statement prepareSearch(const char *matchText, int mode, int maxRows)
{
    Statement stmt = mode == int(SearchMode::EnglishOnly)        ? prepare(searchEnglish, SearchEnglishSlot)
                     : mode == int(SearchMode::BulgarianRelated) ? prepare(searchBulgarian, SearchBulgarianSlot)
                                                                 : prepare(searchAll, SearchAllSlot);
    // SQLITE_TRANSIENT makes SQLite copy matchText, so the caller's buffer need not outlive this
    // call.
    if (stmt
        && (sqlite3_bind_text(stmt.get(), 1, matchText, -1, SQLITE_TRANSIENT) != SQLITE_OK
            || sqlite3_bind_int(stmt.get(), 2, maxRows) != SQLITE_OK))
        return Statement();
    return stmt;
}

Statement prepareEntry(EntryKey key)
{
    // A key of 0x0000000500000007 gives word 5 and link 7, bound as ?1 and ?2.
    return bindInts(prepare(entrySql, EntrySlot), {qint32(quint32(key >> 32)), qint32(quint32(key & 0xffffffffu))});
}

Statement prepareOtherDictionaryLinks(qint32 wordId, qint32 baseWordId, qint32 excludedDictionary)
{
    return bindInts(prepare(otherLinksSql, OtherLinksSlot), {wordId, baseWordId, excludedDictionary});
}

Statement prepareAllLinks(qint32 wordId, qint32 baseWordId)
{
    return bindInts(prepare(allLinksSql, AllLinksSlot), {wordId, baseWordId});
}

void decodeMeaningBlob(const unsigned char *in, int n, unsigned char *out, qint32 meaningId)
{
    if (n < 1 || !in || !out)
        return;
    // Tested against 0 because the remainder of a negative odd id is -1, not 1; this way both
    // signs pick the odd key.
    const unsigned char *key = (meaningId % 2 == 0) ? evenKey : oddKey;
    // Eight bytes at a time: the key repeats every four.
    unsigned char key8[8];
    for (int i = 0; i < 8; ++i)
        key8[i] = key[i % 4];
    quint64 mask;
    std::memcpy(&mask, key8, 8);
    int i = 0;
    for (; i + 8 <= n; i += 8) {
        quint64 word;
        std::memcpy(&word, in + i, 8);
        word ^= mask;
        std::memcpy(out + i, &word, 8);
    }
    // i is a multiple of 8 here, so the key carries on in step: with n = 13 the loop above does
    // bytes 0 to 7 and this one bytes 8 to 12, starting at key[0].
    for (; i < n; ++i)
        out[i] = in[i] ^ key[i % 4];
}

QString leftWhole(const QString &text, qsizetype maxLength)
{
    if (maxLength < 0 || text.size() <= maxLength)
        return text;
    // The text is longer than maxLength here, so text.at(cut) exists. For an "a" followed by one
    // emoji (three units) and a bound of 2, the cut would fall inside the pair and moves back to
    // 1.
    qsizetype cut = maxLength;
    if (cut > 0 && text.at(cut - 1).isHighSurrogate() && text.at(cut).isLowSurrogate())
        --cut;
    return text.left(cut);
}

QString shownText(QString text, qsizetype maxLength)
{
    // More than 30 combining marks in a row is no text of any language;
    // thousands on one letter take the browser view seconds to shape.
    int marks = 0;
    // marks lives outside the lambda so that the count carries from one unit to the next. A
    // dropped bidi control returns before the count is touched, so it does not start a new run of
    // marks.
    text.removeIf([&marks](QChar c) { return notShown(c, marks); });
    // The ellipsis comes on top of the bound: the result can be maxLength + 1 units long.
    if (maxLength >= 0 && text.size() > maxLength)
        return leftWhole(text, maxLength) + QChar(0x2026);
    return text;
}

QString columnText(sqlite3_stmt *stmt, int column, qsizetype maxLength)
{
    const char *text = reinterpret_cast<const char *>(sqlite3_column_text(stmt, column));
    if (!text)
        return QString();
    if (maxLength < 0)
        return shownText(QString::fromUtf8(text));
    // A UTF-16 unit takes at most 3 bytes, so this is enough to tell that
    // the text is longer than the bound; the bytes beyond are not decoded.
    const qsizetype total = sqlite3_column_bytes(stmt, column);
    // With a bound of 256 this is 774 bytes. Even if trimming a cut character takes three of them,
    // 771 remain, enough for 257 units before any are dropped, so shownText can see that the text
    // is too long.
    const qsizetype bytes = std::min<qsizetype>(total, 3 * (maxLength + 1) + 3);
    const qsizetype n = qsizetype(qstrnlen(text, size_t(bytes)));
    // A zero byte found earlier makes n smaller than bytes: the text then ends there and nothing
    // was cut, whatever follows in the column.
    const bool cut = n == bytes && bytes < total;
    QString shown = shownText(QString::fromUtf8(text, cut ? wholeCharacters(text, n) : n), maxLength);
    // Within the bound only because controls were dropped: still not all of it.
    if (cut && shown.size() <= maxLength)
        shown += QChar(0x2026);
    return shown;
}

QString columnMeaning(sqlite3_stmt *stmt, int blobColumn, qint32 meaningId, MeaningExtent extent, qsizetype maxBytes)
{
    const auto *blob = static_cast<const unsigned char *>(sqlite3_column_blob(stmt, blobColumn));
    int n = sqlite3_column_bytes(stmt, blobColumn);
    if (!blob || n < 1)
        return QString();
    const bool prefix = maxBytes >= 0 && n > maxBytes;
    if (prefix)
        n = int(maxBytes);
    QByteArray buffer(n, '\0'); // QByteArray keeps one more zero byte after the data
    decodeMeaningBlob(blob, n, reinterpret_cast<unsigned char *>(buffer.data()), meaningId);
    if (prefix)
        buffer.truncate(wholeCharacters(buffer.constData(), n));
    if (extent == MeaningExtent::WholeBuffer)
        return shownText(QString::fromUtf8(buffer.constData(), buffer.size()));
    return shownText(QString::fromUtf8(buffer.constData())); // up to the first zero byte
}

QString columnMeaningPrefix(sqlite3_stmt *stmt, int blobColumn, qint32 meaningId, qsizetype maxBytes, bool *whole)
{
    *whole = true;
    const auto *blob = static_cast<const unsigned char *>(sqlite3_column_blob(stmt, blobColumn));
    const int total = sqlite3_column_bytes(stmt, blobColumn);
    if (!blob || total < 1)
        return QString();
    // On the stack: a heap buffer, cleared first, cost as much as the decoding.
    char buffer[maxPrefixBytes];
    const int n = int(std::min<qsizetype>({qsizetype(total), maxBytes, maxPrefixBytes}));
    decodeMeaningBlob(blob, n, reinterpret_cast<unsigned char *>(buffer), meaningId);
    qsizetype length = qsizetype(qstrnlen(buffer, size_t(n)));
    // More text is assumed only if the n bytes hold no zero byte and the blob goes on. For a
    // 5000-byte blob, a bound of 1000 and a zero byte at 400, the length is 400 and *whole stays
    // true.
    if (length == n && n < total) {
        *whole = false;
        length = wholeCharacters(buffer, n);
    }
    return QString::fromUtf8(buffer, length);
}

namespace {

const char *const spellingSql = "SELECT words.word, spelling.weight FROM spelling, words WHERE spelling.key IN (%1) "
                                "AND words._id = spelling.word_id LIMIT 2000";

// The last column is the word's weight: from word_weight, or where a file
// lacks that table, two points for each dictionary that has the word, as the
// builder starts it.
#define FULL_TEXT_SQL(table, weight)                                                                                  \
    "SELECT words.word, words._id, words.inflection_of, words.transcription, links.dictionary_id, "                 \
    "meanings._id, meanings.meaning_blob, links.rowid, " table ".rank, " weight " FROM " table ", links, words, "     \
    "meanings WHERE " table " MATCH ?1 AND links.rowid = " table ".rowid AND words._id = links.word_id AND "          \
    "meanings._id = links.meaning_id ORDER BY " table ".rank LIMIT ?2"
// DISTINCT counts a dictionary once however many meanings it links: links in dictionaries 1, 1 and
// 5 weigh 2 * 2 = 4.
#define COUNTED_WEIGHT "2 * (SELECT count(DISTINCT own.dictionary_id) FROM links AS own WHERE own.word_id = words._id)"
#define STORED_WEIGHT "coalesce((SELECT weight FROM word_weight WHERE word_weight.word_id = words._id), 0)"
// The first eight columns keep the order of searchAll. The index's rowid is the link's rowid, and
// only the link's own word is joined, not its inflected forms.
const char *const fullTextSql = FULL_TEXT_SQL("meanings_fts", COUNTED_WEIGHT);
const char *const weighedFullTextSql = FULL_TEXT_SQL("meanings_fts", STORED_WEIGHT);
const char *const examplesSql = FULL_TEXT_SQL("examples_fts", COUNTED_WEIGHT);
const char *const weighedExamplesSql = FULL_TEXT_SQL("examples_fts", STORED_WEIGHT);
#undef COUNTED_WEIGHT
#undef STORED_WEIGHT
#undef FULL_TEXT_SQL

const char *const wordRowsSql =
    "SELECT words._id, words.word FROM words_fts, words WHERE words_fts MATCH ?1 AND words._id = words_fts.rowid "
    "LIMIT 16";

// The LEFT JOIN keeps a word whose inflection_of leads to no base row; coalesce then returns the
// word itself.
const char *const baseWordsSql =
    "SELECT coalesce(base.word, words.word) FROM words_fts, words LEFT JOIN words AS base ON base._id = "
    "words.inflection_of WHERE words_fts MATCH ?1 AND words._id = words_fts.rowid LIMIT 16";

} // namespace

// Asked afresh each time, as the connection may have been opened on another
// file since: one look at the schema, only when a search found nothing.
bool hasSpelling()
{
    // Naming the three columns makes a table of the right name without them count as absent. The
    // statement has no slot, so it is finalised at once.
    return hasTable("spelling", false) && prepare("SELECT key, word_id, weight FROM spelling");
}

Statement prepareSpelling(const QList<qint64> &keyHashes)
{
    if (!hasSpelling() || keyHashes.isEmpty() || keyHashes.size() > spellingKeysPerStatement)
        return {};
    // Numbers of our own making, so they are written into the statement.
    QStringList keys;
    for (const qint64 key : keyHashes)
        keys.append(QString::number(key));
    // The UTF-8 bytes are a temporary that lives until prepare returns. No slot is passed, as the
    // text changes with the list of keys.
    return prepare(QString::fromLatin1(spellingSql).arg(keys.join(QLatin1Char(','))).toUtf8().constData());
}

bool hasFullText()
{
    return hasTable("meanings_fts", true) && prepare(fullTextSql);
}

QString withoutStressMarks(const QString &text)
{
    // The subtraction is unsigned, so units below U+0300 wrap to huge values and only U+0300 and
    // U+0301 pass. Text without them is returned as it is.
    if (std::none_of(text.cbegin(), text.cend(), [](QChar c) { return c.unicode() - 0x300u <= 1u; }))
        return text;
    QString plain = text;
    plain.remove(QChar(0x0301));
    plain.remove(QChar(0x0300));
    return plain;
}

Statement prepareWordRows(const char *matchText)
{
    Statement stmt = prepare(wordRowsSql);
    if (stmt && sqlite3_bind_text(stmt.get(), 1, matchText, -1, SQLITE_TRANSIENT) != SQLITE_OK)
        return Statement();
    return stmt;
}

Statement prepareBaseWords(const char *matchText)
{
    Statement stmt = prepare(baseWordsSql);
    if (stmt && sqlite3_bind_text(stmt.get(), 1, matchText, -1, SQLITE_TRANSIENT) != SQLITE_OK)
        return Statement();
    return stmt;
}

bool hasExamples()
{
    return hasTable("examples_fts", true) && prepare(examplesSql);
}

namespace {

Statement prepareWeighed(const char *weighedSql, const char *sql, const char *matchText, int maxRows)
{
    Statement stmt;
    if (hasTable("word_weight", false))
        stmt = prepare(weighedSql);
    // Also reached when word_weight exists but its columns do not fit the weighed statement. Both
    // statements give the same columns, so the caller need not know which one it got.
    if (!stmt)
        stmt = prepare(sql);
    if (stmt
        && (sqlite3_bind_text(stmt.get(), 1, matchText, -1, SQLITE_TRANSIENT) != SQLITE_OK
            || sqlite3_bind_int(stmt.get(), 2, maxRows) != SQLITE_OK))
        return Statement();
    return stmt;
}

} // namespace

Statement prepareFullText(const char *matchText, int maxRows)
{
    if (!hasFullText())
        return {};
    return prepareWeighed(weighedFullTextSql, fullTextSql, matchText, maxRows);
}

Statement prepareExamples(const char *matchText, int maxRows)
{
    if (!hasExamples())
        return {};
    return prepareWeighed(weighedExamplesSql, examplesSql, matchText, maxRows);
}

} // namespace DictionaryStore
