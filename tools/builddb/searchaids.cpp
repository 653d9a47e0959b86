#include "searchaids.h"

#include "sqlitecalls.h"

#include "search/spelling.h"
#include "store/dictionarystore.h"

#include <QRegularExpression>

#include <sqlite3.h>

#include <algorithm>

namespace {

using SqliteCalls::done;
using SqliteCalls::exec;

DictionaryStore::Statement prepare(sqlite3 *db, const char *sql, QString *error)
{
    return DictionaryStore::Statement(SqliteCalls::prepare(db, sql, error));
}

QString columnString(sqlite3_stmt *stmt, int column)
{
    return QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(stmt, column)),
                             sqlite3_column_bytes(stmt, column));
}

// The text of a meaning that says what the word means: the glosses, examples,
// synonyms and what the sense is a kind or an instance of. WordNet's other
// relations (" — kinds: …", " — parts: …", " — terms of this topic: …") list
// other words, which would make a description find every word near the one
// it describes.
QString whatItMeans(const QString &meaning)
{
    static const QRegularExpression relation(QStringLiteral(" — ([a-z][a-z ()./-]*): [^\n]*?(?= — [a-z][a-z ()./-]*: |\n|$)"));
    QString kept;
    qsizetype from = 0;
    for (QRegularExpressionMatchIterator it = relation.globalMatch(meaning); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        const QString name = m.captured(1);
        if (name == QLatin1String("synonyms") || name == QLatin1String("a kind of") || name == QLatin1String("an instance of"))
            continue;
        kept += QStringView(meaning).mid(from, m.capturedStart() - from);
        from = m.capturedEnd();
    }
    kept += QStringView(meaning).mid(from);
    return kept;
}

// Takes the usage examples ("; \"…\"", WordNet's in straight quotes, the
// others' in curly ones) out of text and gives them, a line each. An example
// uses many words beside the one it shows, so a description would find every
// word whose examples happen to use its words; they are searched apart.
QString takeExamples(QString *text)
{
    static const QRegularExpression example(QStringLiteral("; (\"[^\"\\n]*\"|\u201c[^\u201d\\n]*\u201d)"));
    QString examples;
    for (QRegularExpressionMatchIterator it = example.globalMatch(*text); it.hasNext();)
        examples += it.next().captured(1) + QLatin1Char('\n');
    text->remove(example);
    return examples;
}

} // namespace

bool writeSearchAids(sqlite3 *db, const WordWeight &weightOf, SearchAidsReport *report, QString *error)
{
    // Meanings are indexed without their stress marks, which the tokenizer
    // would take for word breaks, and without case or diacritics; English
    // words by their stems (rocks finds rock). The Bulgarian Dictionary's
    // entries are lists of forms, which the word search finds already.
    if (!exec(db,
              "CREATE TABLE spelling(key INTEGER NOT NULL, word_id INTEGER NOT NULL, weight INTEGER NOT NULL, "
              "PRIMARY KEY(key, word_id)) WITHOUT ROWID",
              error)
        || !exec(db, "CREATE TABLE word_weight(word_id INTEGER PRIMARY KEY, weight INTEGER NOT NULL)", error)
        || !exec(db,
                 "CREATE VIRTUAL TABLE meanings_fts USING fts5(meaning, content='', "
                 "tokenize=\"porter unicode61 remove_diacritics 2\")",
                 error)
        || !exec(db,
                 "CREATE VIRTUAL TABLE examples_fts USING fts5(example, content='', "
                 "tokenize=\"porter unicode61 remove_diacritics 2\")",
                 error))
        return false;

    // Head words only: a form row names its base in inflection_of.
    {
        DictionaryStore::Statement words = prepare(
            db,
            "SELECT words._id, words.word, count(DISTINCT links.dictionary_id) FROM words JOIN links "
            "ON links.word_id = words._id WHERE coalesce(words.inflection_of, 0) IN (0, words._id) "
            "GROUP BY words._id",
            error);
        const DictionaryStore::Statement insert =
            prepare(db, "INSERT OR IGNORE INTO spelling VALUES(?1, ?2, ?3)", error);
        const DictionaryStore::Statement insertWeight = prepare(db, "INSERT INTO word_weight VALUES(?1, ?2)", error);
        if (!words || !insert || !insertWeight)
            return false;
        while (words.step()) {
            const QString word = columnString(words.get(), 1);
            if (!Spelling::indexable(word) || word != word.toLower())
                continue;
            const int weight = std::clamp(weightOf(word, sqlite3_column_int(words.get(), 2)), 0, 20);
            ++report->spellingWords;
            sqlite3_bind_int(insertWeight.get(), 1, sqlite3_column_int(words.get(), 0));
            sqlite3_bind_int(insertWeight.get(), 2, weight);
            if (!done(db, insertWeight.get(), error))
                return false;
            for (const qint64 key : Spelling::keyHashes(word)) {
                sqlite3_bind_int64(insert.get(), 1, key);
                sqlite3_bind_int(insert.get(), 2, sqlite3_column_int(words.get(), 0));
                sqlite3_bind_int(insert.get(), 3, weight);
                if (!done(db, insert.get(), error))
                    return false;
                ++report->spellingKeys;
            }
        }
    }

    {
        DictionaryStore::Statement meanings = prepare(
            db,
            "SELECT links.rowid, meanings._id, meanings.meaning_blob FROM links JOIN meanings ON meanings._id = "
            "links.meaning_id WHERE links.dictionary_id <> 3",
            error);
        const DictionaryStore::Statement insert =
            prepare(db, "INSERT INTO meanings_fts(rowid, meaning) VALUES(?1, ?2)", error);
        const DictionaryStore::Statement insertExamples =
            prepare(db, "INSERT INTO examples_fts(rowid, example) VALUES(?1, ?2)", error);
        if (!meanings || !insert || !insertExamples)
            return false;
        while (meanings.step()) {
            // The text as the page and the preview read it.
            QString plain = whatItMeans(DictionaryStore::columnMeaning(meanings.get(), 2, sqlite3_column_int(meanings.get(), 1),
                                                                       DictionaryStore::MeaningExtent::UpToFirstZero));
            plain.removeIf([](QChar c) { return c.isMark(); });
            const QByteArray examples = takeExamples(&plain).toUtf8();
            const QByteArray utf8 = plain.toUtf8();
            sqlite3_bind_int(insert.get(), 1, sqlite3_column_int(meanings.get(), 0));
            sqlite3_bind_text(insert.get(), 2, utf8.constData(), int(utf8.size()), SQLITE_TRANSIENT);
            if (!done(db, insert.get(), error))
                return false;
            ++report->fullTextMeanings;
            if (examples.isEmpty())
                continue;
            sqlite3_bind_int(insertExamples.get(), 1, sqlite3_column_int(meanings.get(), 0));
            sqlite3_bind_text(insertExamples.get(), 2, examples.constData(), int(examples.size()), SQLITE_TRANSIENT);
            if (!done(db, insertExamples.get(), error))
                return false;
            ++report->exampleMeanings;
        }
    }
    return exec(db, "INSERT INTO meanings_fts(meanings_fts) VALUES('optimize')", error)
        && exec(db, "INSERT INTO examples_fts(examples_fts) VALUES('optimize')", error);
}
