#include "database.h"

#include "store/dictionarystore.h"

#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QSet>

#include <sqlite3.h>

#include <algorithm>
#include <cstdio>
#include <set>
#include <vector>

namespace {

class Db {
public:
    ~Db()
    {
        if (handle)
            sqlite3_close(handle);
    }
    bool exec(const char *sql, QString *error)
    {
        char *message = nullptr;
        if (sqlite3_exec(handle, sql, nullptr, nullptr, &message) == SQLITE_OK)
            return true;
        *error = QStringLiteral("SQLite: %1 (%2)").arg(QString::fromUtf8(message ? message : "?"), QString::fromUtf8(sql).left(80));
        sqlite3_free(message);
        return false;
    }
    sqlite3_stmt *prepare(const char *sql, QString *error)
    {
        sqlite3_stmt *stmt = nullptr;
        if (sqlite3_prepare_v2(handle, sql, -1, &stmt, nullptr) != SQLITE_OK) {
            *error = QStringLiteral("SQLite: %1").arg(QString::fromUtf8(sqlite3_errmsg(handle)));
            return nullptr;
        }
        return stmt;
    }
    bool step(sqlite3_stmt *stmt, QString *error)
    {
        const int rc = sqlite3_step(stmt);
        sqlite3_reset(stmt);
        if (rc == SQLITE_DONE)
            return true;
        *error = QStringLiteral("SQLite: %1").arg(QString::fromUtf8(sqlite3_errmsg(handle)));
        return false;
    }
    sqlite3 *handle = nullptr;
};

struct StatementGuard {
    sqlite3_stmt *stmt;
    ~StatementGuard() { sqlite3_finalize(stmt); }
};

void bindText(sqlite3_stmt *stmt, int index, const QByteArray &text)
{
    if (text.isEmpty())
        sqlite3_bind_null(stmt, index);
    else
        sqlite3_bind_text(stmt, index, text.constData(), int(text.size()), SQLITE_TRANSIENT);
}

struct FormRow {
    QString fold;
    QString word;
    qint32 base;
};

// Every character of a word that is not a letter or digit joins the token, so
// that a whole head word is one token and the search finds words by their start.
QString tokenChars(const std::vector<QString> &words)
{
    std::set<char32_t> chars;
    for (const QString &word : words) {
        for (const char32_t c : word.toUcs4()) {
            const QChar::Category category = QChar::category(c);
            if (QChar::isLetterOrNumber(c) || category == QChar::Mark_NonSpacing || category == QChar::Mark_SpacingCombining
                || category == QChar::Mark_Enclosing)
                continue;
            chars.insert(c);
        }
    }
    chars.insert(U' ');
    chars.insert(U'-');
    chars.insert(U'\'');
    chars.insert(U'.');
    QString out;
    for (const char32_t c : chars) {
        if (c == U'"')
            continue;
        if (c == U'\'')
            out += QStringLiteral("''");
        else
            out += QString::fromUcs4(&c, 1);
    }
    return out;
}

} // namespace

bool writeDatabase(const Collection &collection, const QString &path, DatabaseReport *report, QString *error)
{
    *report = DatabaseReport();

    // Head words in the order of their case-folded text, so that the first rows of
    // a search are the alphabetically first matching head words.
    std::set<QString> headSet;
    for (int d = 1; d <= Collection::dictionaryCount; ++d) {
        for (const auto &[word, article] : collection.articles(d)) {
            if (!article.groups.isEmpty())
                headSet.insert(word);
        }
    }
    std::vector<std::pair<QString, QString>> sortedHeads;
    sortedHeads.reserve(headSet.size());
    for (const QString &word : headSet)
        sortedHeads.emplace_back(word.toCaseFolded(), word);
    std::sort(sortedHeads.begin(), sortedHeads.end());
    QHash<QString, qint32> headIds;
    std::vector<QString> words;
    words.reserve(sortedHeads.size());
    for (const auto &pair : sortedHeads) {
        words.push_back(pair.second);
        headIds.insert(pair.second, qint32(words.size()));
    }
    report->headWords = qint64(words.size());

    // Forms come after every head word: they never take the place of a head word
    // among a search's first rows, yet a fully typed form still finds its base.
    std::vector<qint32> inflectionOf(words.size() + 1, 0);
    std::vector<FormRow> formRows;
    for (const auto &[form, bases] : collection.forms()) {
        std::vector<qint32> baseIds;
        for (const QString &base : bases) {
            const qint32 id = headIds.value(base, 0);
            if (id)
                baseIds.push_back(id);
        }
        if (baseIds.empty())
            continue;
        const qint32 own = headIds.value(form, 0);
        if (own) {
            inflectionOf[own] = baseIds.front();
            continue;
        }
        std::sort(baseIds.begin(), baseIds.end());
        for (const qint32 base : baseIds)
            formRows.push_back(FormRow{form.toCaseFolded(), form, base});
    }
    std::sort(formRows.begin(), formRows.end(), [](const FormRow &a, const FormRow &b) {
        if (a.fold != b.fold)
            return a.fold < b.fold;
        if (a.word != b.word)
            return a.word < b.word;
        return a.base < b.base;
    });
    report->formRows = qint64(formRows.size());
    for (const FormRow &row : formRows)
        words.push_back(row.word);

    const QFileInfo target(path);
    const QString temporary = target.absolutePath() + QStringLiteral("/.") + target.fileName() + QStringLiteral(".partial");
    QFile::remove(temporary);
    const auto fail = [&](const QString &message) {
        *error = message;
        return false;
    };

    {
        Db db;
        if (sqlite3_open_v2(QFile::encodeName(temporary).constData(), &db.handle,
                            SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr) != SQLITE_OK) {
            QFile::remove(temporary);
            return fail(QStringLiteral("cannot create %1").arg(temporary));
        }
        const QString fts = QStringLiteral(
                                "CREATE VIRTUAL TABLE words_fts USING fts5(word, content='', detail=none, "
                                "columnsize=0, prefix='1 2 3', tokenize=\"unicode61 remove_diacritics 2 tokenchars '%1'\")")
                                .arg(tokenChars(words));
        const bool created =
            db.exec("PRAGMA page_size=65536; PRAGMA journal_mode=OFF; PRAGMA synchronous=OFF; "
                    "PRAGMA locking_mode=EXCLUSIVE; PRAGMA cache_size=-262144; BEGIN", error)
            && db.exec("CREATE TABLE words(_id INTEGER PRIMARY KEY, word TEXT NOT NULL, inflection_of INTEGER, "
                       "transcription TEXT)", error)
            && db.exec("CREATE TABLE meanings(_id INTEGER PRIMARY KEY, meaning_blob BLOB NOT NULL)", error)
            && db.exec("CREATE TABLE links(_id INTEGER PRIMARY KEY, word_id INTEGER NOT NULL, "
                       "dictionary_id INTEGER NOT NULL, meaning_id INTEGER NOT NULL)", error)
            && db.exec(fts.toUtf8().constData(), error);
        if (!created) {
            QFile::remove(temporary);
            return false;
        }

        bool ok = true;
        {
            StatementGuard insertWord{db.prepare("INSERT INTO words VALUES(?1, ?2, ?3, ?4)", error)};
            StatementGuard insertToken{db.prepare("INSERT INTO words_fts(rowid, word) VALUES(?1, ?2)", error)};
            StatementGuard insertMeaning{db.prepare("INSERT INTO meanings VALUES(?1, ?2)", error)};
            StatementGuard insertLink{db.prepare("INSERT INTO links VALUES(?1, ?2, ?3, ?4)", error)};
            ok = insertWord.stmt && insertToken.stmt && insertMeaning.stmt && insertLink.stmt;

            for (size_t i = 0; ok && i < words.size(); ++i) {
                const qint32 id = qint32(i + 1);
                const QByteArray word = words[i].toUtf8();
                const qint32 base = i < size_t(report->headWords) ? inflectionOf[id] : formRows[i - report->headWords].base;
                sqlite3_bind_int(insertWord.stmt, 1, id);
                bindText(insertWord.stmt, 2, word);
                // A head word that is no form is its own base: the search statement then
                // probes one word id instead of two, and finds the same links.
                sqlite3_bind_int(insertWord.stmt, 3, base ? base : id);
                bindText(insertWord.stmt, 4, collection.transcription(words[i]).toUtf8());
                sqlite3_bind_int(insertToken.stmt, 1, id);
                bindText(insertToken.stmt, 2, word);
                ok = db.step(insertWord.stmt, error) && db.step(insertToken.stmt, error);
            }

            // One link and one meaning per entry, in word order; the link's row id
            // equals its meaning's id.
            qint32 next = 0;
            std::vector<unsigned char> scrambled;
            for (qint32 id = 1; ok && id <= qint32(report->headWords); ++id) {
                const QString &word = words[size_t(id - 1)];
                for (int d = 1; ok && d <= Collection::dictionaryCount; ++d) {
                    const auto &articles = collection.articles(d);
                    const auto it = articles.find(word);
                    if (it == articles.end() || it->second.groups.isEmpty())
                        continue;
                    const QByteArray text = meaningText(it->second).toUtf8();
                    ++next;
                    scrambled.assign(size_t(text.size()) + 1, 0);
                    DictionaryStore::decodeMeaningBlob(reinterpret_cast<const unsigned char *>(text.constData()),
                                                       int(text.size()), scrambled.data(), next);
                    sqlite3_bind_int(insertMeaning.stmt, 1, next);
                    sqlite3_bind_blob(insertMeaning.stmt, 2, scrambled.data(), int(text.size()), SQLITE_TRANSIENT);
                    sqlite3_bind_int(insertLink.stmt, 1, next);
                    sqlite3_bind_int(insertLink.stmt, 2, id);
                    sqlite3_bind_int(insertLink.stmt, 3, d);
                    sqlite3_bind_int(insertLink.stmt, 4, next);
                    ok = db.step(insertMeaning.stmt, error) && db.step(insertLink.stmt, error);
                    ++report->entries[d - 1];
                }
            }
            report->links = next;
        }

        // Forms per dictionary, for the summary.
        if (ok) {
            std::vector<unsigned char> dictionariesOf(size_t(report->headWords) + 1, 0);
            for (int d = 1; d <= Collection::dictionaryCount; ++d) {
                for (const auto &[word, article] : collection.articles(d)) {
                    if (!article.groups.isEmpty())
                        dictionariesOf[size_t(headIds.value(word))] |= 1u << (d - 1);
                }
            }
            const auto count = [&](qint32 base) {
                for (int d = 0; d < Collection::dictionaryCount; ++d) {
                    if (dictionariesOf[size_t(base)] & (1u << d))
                        ++report->forms[d];
                }
            };
            for (const FormRow &row : formRows)
                count(row.base);
            for (qint32 id = 1; id <= qint32(report->headWords); ++id) {
                if (inflectionOf[size_t(id)])
                    count(inflectionOf[size_t(id)]);
            }
        }

        ok = ok
             && db.exec("CREATE INDEX links_by_word ON links(word_id, dictionary_id, meaning_id)", error)
             && db.exec("INSERT INTO words_fts(words_fts) VALUES('optimize')", error)
             && db.exec("COMMIT", error) && db.exec("ANALYZE", error) && db.exec("VACUUM", error);
        if (!ok) {
            sqlite3_close(db.handle);
            db.handle = nullptr;
            QFile::remove(temporary);
            return false;
        }
        if (sqlite3_close(db.handle) != SQLITE_OK) {
            db.handle = nullptr;
            QFile::remove(temporary);
            return fail(QStringLiteral("cannot finish %1").arg(temporary));
        }
        db.handle = nullptr;
    }

    if (std::rename(QFile::encodeName(temporary).constData(), QFile::encodeName(path).constData()) != 0) {
        QFile::remove(temporary);
        return fail(QStringLiteral("cannot move the new database to %1").arg(path));
    }
    report->bytes = QFileInfo(path).size();
    return true;
}
