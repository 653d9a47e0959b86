#include "store/dictionarystore.h"

#include "buildconfig.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QStringList>

#include <sqlite3.h>

namespace {

sqlite3 *db = nullptr;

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

const char *const entrySql =
    "SELECT words.word, words.inflection_of, words.transcription, links.dictionary_id, meanings._id, "
    "meanings.meaning_blob FROM words, links, meanings WHERE words._id=?1 AND links.rowid=?2 AND "
    "links.meaning_id=meanings._id";

const char *const otherLinksSql =
    "SELECT word_id, dictionary_id, rowid FROM links WHERE (word_id=? OR word_id=?) AND dictionary_id<>?";

const char *const allLinksSql =
    "SELECT word_id, dictionary_id, rowid FROM links WHERE (word_id=?1 OR word_id=?2) ORDER BY dictionary_id";

const unsigned char evenKey[4] = {LEXMERE_BLOB_KEY_EVEN_BYTES};
const unsigned char oddKey[4] = {LEXMERE_BLOB_KEY_ODD_BYTES};

sqlite3_stmt *prepare(const char *sql)
{
    if (!db)
        return nullptr;
    sqlite3_stmt *stmt = nullptr;
    if (sqlite3_prepare_v2(db, sql, -1, &stmt, nullptr) != SQLITE_OK) {
        sqlite3_finalize(stmt);
        return nullptr;
    }
    return stmt;
}

// Binds 32-bit integers to parameters 1..n; a failed binding gives no statement.
sqlite3_stmt *bindInts(sqlite3_stmt *stmt, std::initializer_list<qint32> values)
{
    if (!stmt)
        return nullptr;
    int index = 1;
    for (qint32 value : values) {
        if (sqlite3_bind_int(stmt, index++, value) != SQLITE_OK) {
            sqlite3_finalize(stmt);
            return nullptr;
        }
    }
    return stmt;
}

} // namespace

namespace DictionaryStore {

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
    sqlite3 *handle = nullptr;
    if (sqlite3_open_v2(path, &handle, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK) {
        sqlite3_close(handle);
        db = nullptr;
        return false;
    }
    db = handle;
    return true;
}

void closeDatabase()
{
    sqlite3_close(db);
    db = nullptr;
}

sqlite3 *connection()
{
    return db;
}

bool checkDatabase(QString *error)
{
    if (!db) {
        if (error)
            *error = QStringLiteral("no database is open");
        return false;
    }
    for (const char *sql : {searchAll, searchEnglish, searchBulgarian, entrySql, otherLinksSql, allLinksSql}) {
        sqlite3_stmt *stmt = nullptr;
        const int rc = sqlite3_prepare_v2(db, sql, -1, &stmt, nullptr);
        sqlite3_finalize(stmt);
        if (rc != SQLITE_OK) {
            if (error)
                *error = QString::fromUtf8(sqlite3_errmsg(db));
            return false;
        }
    }
    return true;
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

sqlite3_stmt *prepareSearch(const char *matchText, int mode, int maxRows)
{
    const char *sql = mode == int(SearchMode::EnglishOnly)        ? searchEnglish
                      : mode == int(SearchMode::BulgarianRelated) ? searchBulgarian
                                                                  : searchAll;
    sqlite3_stmt *stmt = prepare(sql);
    if (!stmt)
        return nullptr;
    if (sqlite3_bind_text(stmt, 1, matchText, -1, SQLITE_TRANSIENT) != SQLITE_OK
        || sqlite3_bind_int(stmt, 2, maxRows) != SQLITE_OK) {
        sqlite3_finalize(stmt);
        return nullptr;
    }
    return stmt;
}

sqlite3_stmt *prepareEntry(EntryKey key)
{
    return bindInts(prepare(entrySql), {qint32(quint32(key >> 32)), qint32(quint32(key & 0xffffffffu))});
}

sqlite3_stmt *prepareOtherDictionaryLinks(qint32 wordId, qint32 baseWordId, qint32 excludedDictionary)
{
    return bindInts(prepare(otherLinksSql), {wordId, baseWordId, excludedDictionary});
}

sqlite3_stmt *prepareAllLinks(qint32 wordId, qint32 baseWordId)
{
    return bindInts(prepare(allLinksSql), {wordId, baseWordId});
}

void decodeMeaningBlob(const unsigned char *in, int n, unsigned char *out, qint32 meaningId)
{
    if (n < 1 || !in || !out)
        return;
    const unsigned char *key = (meaningId % 2 == 0) ? evenKey : oddKey;
    for (int i = 0; i < n; ++i)
        out[i] = in[i] ^ key[i % 4];
}

QString columnText(sqlite3_stmt *stmt, int column)
{
    const char *text = reinterpret_cast<const char *>(sqlite3_column_text(stmt, column));
    return text ? QString::fromUtf8(text) : QString();
}

QString columnMeaning(sqlite3_stmt *stmt, int blobColumn, qint32 meaningId, bool wholeBuffer)
{
    const auto *blob = static_cast<const unsigned char *>(sqlite3_column_blob(stmt, blobColumn));
    const int n = sqlite3_column_bytes(stmt, blobColumn);
    if (!blob || n < 1)
        return QString();
    QByteArray buffer(n, '\0'); // QByteArray keeps one more zero byte after the data
    decodeMeaningBlob(blob, n, reinterpret_cast<unsigned char *>(buffer.data()), meaningId);
    if (wholeBuffer)
        return QString::fromUtf8(buffer.constData(), n);
    return QString::fromUtf8(buffer.constData()); // up to the first zero byte
}

} // namespace DictionaryStore
