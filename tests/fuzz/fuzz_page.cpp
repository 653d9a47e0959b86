// Word pages and searches over a database whose rows the fuzzer writes: any
// texts and blobs, any ids, values of any type, NULLs. The pages must hold
// only markup that our code wrote, the links they carry must be well formed
// and open again, and the hits must have the shape the result list expects.
#include "links/links.h"
#include "page/wordpage.h"
#include "search/search.h"
#include "store/dictionarystore.h"
#include "tests/fuzz/fuzzcheck.h"
#include "tests/fuzz/markupcheck.h"

#include <QDir>
#include <QRegularExpression>
#include <QSet>

#include <fuzzer/FuzzedDataProvider.h>
#include <sqlite3.h>

#include <climits>
#include <cstdlib>
#include <unistd.h>

namespace {

sqlite3 *writer = nullptr;
std::string databaseDir;
std::string databasePath;

void exec(const char *sql)
{
    char *message = nullptr;
    if (sqlite3_exec(writer, sql, nullptr, nullptr, &message) != SQLITE_OK) {
        std::fprintf(stderr, "%s: %s\n", sql, message);
        std::abort();
    }
}

sqlite3_stmt *prepare(const char *sql)
{
    sqlite3_stmt *stmt = nullptr;
    if (sqlite3_prepare_v2(writer, sql, -1, &stmt, nullptr) != SQLITE_OK) {
        std::fprintf(stderr, "%s: %s\n", sql, sqlite3_errmsg(writer));
        std::abort();
    }
    return stmt;
}

void removeDatabase()
{
    sqlite3_close(writer);
    DictionaryStore::closeDatabase();
    QDir(QString::fromStdString(databaseDir)).removeRecursively();
}

// The fuzzer writes through its own connection; the store reads the same
// file through its read-only one, as the application would. The store keeps
// its lock and the pages it read for as long as it is open, so each input's
// file is opened anew once it is written, as the application opens a new
// database at its next start.
void makeDatabase()
{
    const char *base = std::getenv("TMPDIR");
    std::string dir = std::string(base && *base ? base : "/tmp") + "/lexmere-fuzz-page-XXXXXX";
    if (!mkdtemp(dir.data()))
        std::abort();
    databaseDir = dir;
    databasePath = dir + "/content-all.db";
    if (sqlite3_open_v2(databasePath.c_str(), &writer, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr)
        != SQLITE_OK)
        std::abort();
    // Columns without declared types keep whatever type is written to them.
    exec("PRAGMA journal_mode=MEMORY; PRAGMA synchronous=OFF;"
         "CREATE TABLE words(_id, word, inflection_of, transcription);"
         "CREATE VIRTUAL TABLE words_fts USING fts5(word);"
         "CREATE TABLE links(word_id, dictionary_id, meaning_id);"
         "CREATE TABLE meanings(_id, meaning_blob);");
    std::atexit(removeDatabase);
}

qint64 consumeId(FuzzedDataProvider &in, qint64 smallMax)
{
    static const qint64 edges[] = {0,         -1,         INT32_MAX,           INT32_MIN,
                                   0x80000000LL, 0xffffffffLL, 0x100000001LL, LLONG_MAX, LLONG_MIN};
    switch (in.ConsumeIntegralInRange<int>(0, 4)) {
    case 0:
        return edges[in.ConsumeIntegralInRange<size_t>(0, std::size(edges) - 1)];
    case 1:
        return in.ConsumeIntegral<qint64>();
    default:
        return in.ConsumeIntegralInRange<qint64>(1, smallMax);
    }
}

std::string consumeBytes(FuzzedDataProvider &in, size_t maxLength)
{
    return in.ConsumeRandomLengthString(maxLength);
}

// Binds a value of a type the fuzzer picks; ids are integers most of the
// time, texts texts. Returns the integer bound, or nothing.
std::optional<qint64> bindValue(FuzzedDataProvider &in, sqlite3_stmt *stmt, int index, bool isId, qint64 smallMax = 8)
{
    const int kind = in.ConsumeIntegralInRange<int>(0, 9);
    if (kind == 0) {
        sqlite3_bind_null(stmt, index);
    } else if (kind == 1) {
        sqlite3_bind_double(stmt, index, in.ConsumeFloatingPoint<double>());
    } else if (kind == 2) {
        const std::string bytes = consumeBytes(in, 64);
        sqlite3_bind_blob(stmt, index, bytes.data(), int(bytes.size()), SQLITE_TRANSIENT);
    } else if (kind == 3 || !isId) {
        const std::string bytes = consumeBytes(in, 256);
        sqlite3_bind_text(stmt, index, bytes.data(), int(bytes.size()), SQLITE_TRANSIENT);
    } else {
        const qint64 id = consumeId(in, smallMax);
        sqlite3_bind_int64(stmt, index, id);
        return id;
    }
    return std::nullopt;
}

void step(sqlite3_stmt *stmt)
{
    // A duplicate rowid is the only way an insert fails here; the row is left out.
    sqlite3_step(stmt);
    sqlite3_reset(stmt);
    sqlite3_clear_bindings(stmt);
}

void writeRows(FuzzedDataProvider &in, std::string &someWord)
{
    exec("BEGIN; DELETE FROM words; DELETE FROM words_fts; DELETE FROM links; DELETE FROM meanings;");
    sqlite3_stmt *word = prepare("INSERT INTO words VALUES (?1, ?2, ?3, ?4)");
    sqlite3_stmt *fts = prepare("INSERT INTO words_fts(rowid, word) VALUES (?1, ?2)");
    sqlite3_stmt *link = prepare("INSERT INTO links(rowid, word_id, dictionary_id, meaning_id) VALUES (?1, ?2, ?3, ?4)");
    sqlite3_stmt *meaning = prepare("INSERT INTO meanings VALUES (?1, ?2)");

    for (int n = in.ConsumeIntegralInRange<int>(0, 4); n > 0; --n) {
        const std::optional<qint64> id = bindValue(in, word, 1, true);
        const std::string text = consumeBytes(in, 128);
        sqlite3_bind_text(word, 2, text.data(), int(text.size()), SQLITE_TRANSIENT);
        bindValue(in, word, 3, true);
        bindValue(in, word, 4, false);
        step(word);
        if (someWord.empty())
            someWord = text;
        if (id) {
            sqlite3_bind_int64(fts, 1, *id);
            sqlite3_bind_text(fts, 2, text.data(), int(text.size()), SQLITE_TRANSIENT);
            step(fts);
        }
    }
    for (int n = in.ConsumeIntegralInRange<int>(0, 6); n > 0; --n) {
        sqlite3_bind_int64(link, 1, consumeId(in, 8));
        bindValue(in, link, 2, true);
        bindValue(in, link, 3, true, 6);
        bindValue(in, link, 4, true);
        step(link);
    }
    for (int n = in.ConsumeIntegralInRange<int>(0, 4); n > 0; --n) {
        const std::optional<qint64> id = bindValue(in, meaning, 1, true);
        if (id && in.ConsumeBool()) {
            // Scrambled the way the builder does, so the text reaches the parser.
            std::string text = consumeBytes(in, 2048);
            for (int repeat = in.ConsumeIntegralInRange<int>(0, 5); repeat > 0; --repeat)
                text += text;
            std::string blob(text.size(), '\0');
            DictionaryStore::decodeMeaningBlob(reinterpret_cast<const unsigned char *>(text.data()), int(text.size()),
                                               reinterpret_cast<unsigned char *>(blob.data()), qint32(*id));
            sqlite3_bind_blob(meaning, 2, blob.data(), int(blob.size()), SQLITE_TRANSIENT);
        } else {
            bindValue(in, meaning, 2, false);
        }
        step(meaning);
    }
    for (sqlite3_stmt *stmt : {word, fts, link, meaning})
        sqlite3_finalize(stmt);
    exec("COMMIT");
}

void checkWordLink(const QString &link)
{
    static const QRegularExpression form(QStringLiteral("^lexmere://word\\?id=[0-9a-f]{1,8}[0-9a-f]{8}$"));
    FUZZ_CHECK(form.match(link).hasMatch(), link);
}

void checkPage(const QString &idText, QSet<QString> &opened, int depth)
{
    if (opened.contains(idText) || opened.size() > 16)
        return;
    opened.insert(idText);
    QStringList links;
    const QString page = WordPage::build(idText, &links);
    if (page.isEmpty()) {
        FUZZ_CHECK(links.isEmpty(), idText);
        return;
    }
    const QString stray = MarkupCheck::strayInPage(page);
    FUZZ_CHECK(stray.isEmpty(), stray);
    static const QRegularExpression similar(QStringLiteral("<a href=\"([^\"]*)\">"));
    for (auto it = similar.globalMatch(page); it.hasNext();)
        links << it.next().captured(1);
    for (const QString &link : links) {
        checkWordLink(link);
        if (depth < 1)
            checkPage(link.mid(int(sizeof(Links::wordPrefix)) - 1), opened, depth + 1);
    }
}

void checkSearch(const QString &text, int mode, QSet<QString> &opened)
{
    int rowCount = -1;
    const QList<SearchHit> hits = searchWords(text, rowCount, mode);
    FUZZ_CHECK(rowCount == hits.size() && rowCount <= 100, text);
    int lastScore = INT_MAX;
    for (const SearchHit &hit : hits) {
        FUZZ_CHECK(hit.preview.size() <= 163, hit.preview);
        // One line: the line breaks are flattened, the punctuation kept.
        FUZZ_CHECK(!hit.preview.contains(QLatin1Char('\n')) && !hit.preview.contains(QLatin1Char('\r')), hit.preview);
        const int score = hitScore(text, hit.word);
        FUZZ_CHECK(score <= lastScore, text);
        lastScore = score;
        checkWordLink(hit.link);
        checkPage(hit.link.mid(int(sizeof(Links::wordPrefix)) - 1), opened, 0);
    }
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    makeDatabase();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    FuzzedDataProvider in(data, size);
    std::string someWord;
    DictionaryStore::closeDatabase();
    writeRows(in, someWord);
    if (!DictionaryStore::openDatabase(databasePath.c_str()))
        std::abort();

    QSet<QString> opened;
    // Every (word, link) pair as the search would name it, and keys of the fuzzer's own.
    sqlite3_stmt *pairs = prepare("SELECT words._id, links.rowid FROM words, links LIMIT 24");
    while (sqlite3_step(pairs) == SQLITE_ROW)
        checkPage(makeWordLink(sqlite3_column_int(pairs, 0), sqlite3_column_int(pairs, 1))
                      .mid(int(sizeof(Links::wordPrefix)) - 1),
                  opened, 0);
    sqlite3_finalize(pairs);
    checkPage(QString::number(in.ConsumeIntegral<quint64>(), 16), opened, 0);
    checkPage(QString::fromStdString(consumeBytes(in, 24)), opened, 0);

    const std::string typed = in.ConsumeBool() ? someWord.substr(0, in.ConsumeIntegralInRange<size_t>(1, 8))
                                               : consumeBytes(in, 32);
    const QString text = QString::fromUtf8(typed.data(), qsizetype(typed.size())).toLower();
    if (!text.isEmpty())
        checkSearch(text, in.ConsumeIntegralInRange<int>(-1, 3), opened);
    return 0;
}
