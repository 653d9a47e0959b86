// The MATCH-text builder on any search text. Its output must be one FTS5
// phrase in which every character of the text is literal: run against an
// FTS5 table holding the text itself, it must find that row whenever the
// text has a token at all, and FTS5 must never reject it.
#include "search/search.h"
#include "tests/fuzz/fuzzcheck.h"

#include <sqlite3.h>

namespace {

sqlite3 *ftsIndex()
{
    static sqlite3 *db = [] {
        sqlite3 *handle = nullptr;
        if (sqlite3_open_v2(":memory:", &handle, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr) != SQLITE_OK
            || sqlite3_exec(handle,
                            "CREATE VIRTUAL TABLE t USING fts5(word);"
                            "CREATE VIRTUAL TABLE v USING fts5vocab(t, 'instance');",
                            nullptr, nullptr, nullptr)
                   != SQLITE_OK) {
            std::fprintf(stderr, "cannot make the FTS5 table: %s\n", sqlite3_errmsg(handle));
            std::abort();
        }
        return handle;
    }();
    return db;
}

sqlite3_stmt *prepare(const char *sql)
{
    sqlite3_stmt *stmt = nullptr;
    if (sqlite3_prepare_v2(ftsIndex(), sql, -1, &stmt, nullptr) != SQLITE_OK) {
        std::fprintf(stderr, "%s: %s\n", sql, sqlite3_errmsg(ftsIndex()));
        std::abort();
    }
    return stmt;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size > 4096)
        return 0;
    const QString text = QString::fromUtf8(reinterpret_cast<const char *>(data), qsizetype(size));
    const QByteArray match = buildMatchExpression(text);
    const QByteArray utf8 = text.toUtf8();

    // One phrase: a quote, the text with its quotes doubled, a quote and "*".
    FUZZ_CHECK(match.startsWith('"') && match.endsWith("\"*"), text);
    const QByteArray inner = match.mid(1, match.size() - 3);
    QByteArray undoubled;
    for (qsizetype i = 0; i < inner.size(); ++i) {
        if (inner.at(i) == '"') {
            FUZZ_CHECK(i + 1 < inner.size() && inner.at(i + 1) == '"', QStringLiteral("lone quote in ") + text);
            ++i;
        }
        undoubled += inner.at(i);
    }
    FUZZ_CHECK(undoubled == utf8, text);

    // Prepared statements hand the text over up to its first zero byte,
    // which cuts the phrase open; such a text finds nothing.
    const bool hasZero = utf8.contains('\0');

    sqlite3_exec(ftsIndex(), "DELETE FROM t", nullptr, nullptr, nullptr);
    sqlite3_stmt *insert = prepare("INSERT INTO t(rowid, word) VALUES (1, ?1)");
    sqlite3_bind_text(insert, 1, utf8.constData(), int(utf8.size()), SQLITE_TRANSIENT);
    FUZZ_CHECK(sqlite3_step(insert) == SQLITE_DONE, text);
    sqlite3_finalize(insert);

    sqlite3_stmt *tokens = prepare("SELECT count(*) FROM v");
    FUZZ_CHECK(sqlite3_step(tokens) == SQLITE_ROW, text);
    const int tokenCount = sqlite3_column_int(tokens, 0);
    sqlite3_finalize(tokens);

    sqlite3_stmt *query = prepare("SELECT rowid FROM t WHERE t MATCH ?1");
    sqlite3_bind_text(query, 1, match.constData(), -1, SQLITE_TRANSIENT);
    const int rc = sqlite3_step(query);
    const QString error = QString::fromUtf8(sqlite3_errmsg(ftsIndex()));
    sqlite3_finalize(query);
    if (hasZero)
        return 0;
    FUZZ_CHECK(rc == SQLITE_ROW || rc == SQLITE_DONE, error + QStringLiteral(" for ") + text);
    if (tokenCount > 0)
        FUZZ_CHECK(rc == SQLITE_ROW, QStringLiteral("the text's own row is not found: ") + text);
    return 0;
}
