#include "store/dictionarystore.h"

#include "buildconfig.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QRegularExpression>
#include <QStringList>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <iterator>
#include <utility>

#include <fcntl.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>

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

// Nanoseconds on the monotonic clock after which statements are interrupted;
// 0 while no deadline is set.
qint64 deadlineNs = 0;
// Why the last open failed; why the open file is no dictionary.
QString lastOpenError;
QString schemaProblem;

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
QString checkSchema()
{
    static const QRegularExpression virtualTable(QStringLiteral("^\\s*CREATE\\s+VIRTUAL\\s"),
                                                 QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression fts5(
        QStringLiteral("^\\s*CREATE\\s+VIRTUAL\\s+TABLE\\s[^(]*\\sUSING\\s+fts5\\s*\\("),
        QRegularExpression::CaseInsensitiveOption);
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
    QStringList found;
    int rc;
    while ((rc = sqlite3_step(stmt.get())) == SQLITE_ROW) {
        const QString name = DictionaryStore::columnText(stmt.get(), 0);
        const QString type = DictionaryStore::columnText(stmt.get(), 1);
        const QString sql = DictionaryStore::columnText(stmt.get(), 2);
        const bool ok = type == QLatin1String("table")
                        && (name == QLatin1String("words_fts") ? fts5.match(sql).hasMatch()
                                                                : !virtualTable.match(sql).hasMatch());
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

// The length of the first n bytes of UTF-8 text without a character cut
// off at their end, which would show as U+FFFD.
qsizetype wholeCharacters(const char *text, qsizetype n)
{
    qsizetype lead = n;
    while (lead > 0 && n - lead < 3 && (uchar(text[lead - 1]) & 0xc0) == 0x80)
        --lead;
    if (lead == 0)
        return n;
    const uchar c = uchar(text[lead - 1]);
    const qsizetype length = c >= 0xf0 ? 4 : c >= 0xe0 ? 3 : c >= 0xc0 ? 2 : 1;
    return n - (lead - 1) < length ? lead - 1 : n;
}

// The fixed statements, each prepared once per connection and reset after
// use: preparing the four-table search costs as much as running it for most
// prefixes. A slot is empty while its statement is in use, so a second user
// at the same time prepares a copy of its own.
const char *const cachedSql[] = {searchAll, searchEnglish, searchBulgarian, entrySql, otherLinksSql, allLinksSql};
constexpr int cacheSize = int(std::size(cachedSql));
sqlite3_stmt *cache[cacheSize] = {};

void closeHandle()
{
    for (sqlite3_stmt *&stmt : cache) {
        sqlite3_finalize(stmt);
        stmt = nullptr;
    }
    // A statement still held elsewhere keeps the old connection until it ends.
    sqlite3_close_v2(db);
    db = nullptr;
    schemaProblem.clear();
}

// Null without a connection and on a file that is no dictionary.
DictionaryStore::Statement prepare(const char *sql)
{
    if (!db || !schemaProblem.isEmpty())
        return {};
    const int slot = int(std::find(std::begin(cachedSql), std::end(cachedSql), sql) - std::begin(cachedSql));
    if (slot < cacheSize && cache[slot])
        return DictionaryStore::Statement(std::exchange(cache[slot], nullptr), slot);
    sqlite3_stmt *stmt = nullptr;
    if (sqlite3_prepare_v3(db, sql, -1, slot < cacheSize ? SQLITE_PREPARE_PERSISTENT : 0, &stmt, nullptr)
        != SQLITE_OK) {
        sqlite3_finalize(stmt);
        return {};
    }
    return DictionaryStore::Statement(stmt, slot < cacheSize ? slot : -1);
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
    if (m_slot >= 0 && m_slot < cacheSize && !cache[m_slot] && db && sqlite3_db_handle(stmt) == db) {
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
    // The shared lock is taken at the first read and kept until the connection
    // closes, instead of around every statement: taking and dropping it, with
    // the look for a journal and the reread of the file's header that come with
    // it, was a tenth of a search. This connection never writes, so it never
    // asks for more than that lock; a new database replaces the file by a
    // rename, which no lock holds up.
    sqlite3_exec(handle, "PRAGMA locking_mode = EXCLUSIVE", nullptr, nullptr, nullptr);
    db = handle;
    // Reads the schema; a file that is no dictionary stays open but prepares nothing.
    const Deadline deadline(pageDeadlineMs);
    schemaProblem = checkSchema();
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

bool checkDatabase(QString *error)
{
    QString problem = !db ? QStringLiteral("no database is open") : schemaProblem;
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
    const char *sql = mode == int(SearchMode::EnglishOnly)        ? searchEnglish
                      : mode == int(SearchMode::BulgarianRelated) ? searchBulgarian
                                                                  : searchAll;
    Statement stmt = prepare(sql);
    if (stmt
        && (sqlite3_bind_text(stmt.get(), 1, matchText, -1, SQLITE_TRANSIENT) != SQLITE_OK
            || sqlite3_bind_int(stmt.get(), 2, maxRows) != SQLITE_OK))
        return Statement();
    return stmt;
}

Statement prepareEntry(EntryKey key)
{
    return bindInts(prepare(entrySql), {qint32(quint32(key >> 32)), qint32(quint32(key & 0xffffffffu))});
}

Statement prepareOtherDictionaryLinks(qint32 wordId, qint32 baseWordId, qint32 excludedDictionary)
{
    return bindInts(prepare(otherLinksSql), {wordId, baseWordId, excludedDictionary});
}

Statement prepareAllLinks(qint32 wordId, qint32 baseWordId)
{
    return bindInts(prepare(allLinksSql), {wordId, baseWordId});
}

void decodeMeaningBlob(const unsigned char *in, int n, unsigned char *out, qint32 meaningId)
{
    if (n < 1 || !in || !out)
        return;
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
    for (; i < n; ++i)
        out[i] = in[i] ^ key[i % 4];
}

QString leftWhole(const QString &text, qsizetype maxLength)
{
    if (maxLength < 0 || text.size() <= maxLength)
        return text;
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
    text.removeIf([&marks](QChar c) { return notShown(c, marks); });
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
    const qsizetype bytes = std::min<qsizetype>(total, 3 * (maxLength + 1) + 3);
    const qsizetype n = qsizetype(qstrnlen(text, size_t(bytes)));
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
    if (length == n && n < total) {
        *whole = false;
        length = wholeCharacters(buffer, n);
    }
    return QString::fromUtf8(buffer, length);
}

} // namespace DictionaryStore
