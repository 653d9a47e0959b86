#include "database.h"

#include "sources.h"
#include "sqlitecalls.h"
#include "store/dictionarystore.h"

#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QSet>

#include <sqlite3.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdio>
#include <map>
#include <set>
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace {

class Db {
public:
    ~Db()
    {
        if (handle)
            sqlite3_close(handle);
    }
    bool exec(const char *sql, QString *error) { return SqliteCalls::exec(handle, sql, error); }
    sqlite3_stmt *prepare(const char *sql, QString *error) { return SqliteCalls::prepare(handle, sql, error); }
    bool step(sqlite3_stmt *stmt, QString *error) { return SqliteCalls::done(handle, stmt, error); }
    sqlite3 *handle = nullptr;
};

void bindText(sqlite3_stmt *stmt, int index, const QByteArray &text)
{
    if (text.isEmpty())
        sqlite3_bind_null(stmt, index);
    else
        sqlite3_bind_text(stmt, index, text.constData(), int(text.size()), SQLITE_TRANSIENT);
}

// Every character of a word that is not a letter or digit joins the token, so
// that a whole head word is one token and the search finds words by their start.
// Only the line feed between a row's words separates tokens.
QString tokenChars(const std::vector<QString> &texts)
{
    std::set<char32_t> chars;
    for (const QString &text : texts) {
        for (const char32_t c : text.toUcs4()) {
            if (c == U'\n')
                continue;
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

// A row of the words table: a head word, or a form that needs a row of its own.
struct Row {
    QString fold;
    QString word;
    bool form = false;
    QString base; // the form's base word
    bool early = false; // sorts before the other words of its first letter
    int homograph = INT_MAX; // a split homograph's place among its stresses, commoner first
};

constexpr int searchRowLimit = 100;
// FTS5 keeps an index of each of these prefix lengths. Up to seven characters,
// so that no longer prefix of the real sources reads more than about 280 rows
// from the main index ("genus " alone began 3,644 rows, "против" 1,023).
constexpr int shortPrefixMax = 7;
// A later spelling joins the earlier group when that group's (word, entry) pairs
// that begin with it, and its own, are more than this: well within the 100 pairs
// a search returns.
constexpr int earlyRowRoom = 50;

// The dictionaries each search mode reads, as a mask over dictionary ids 1 to 5.
constexpr unsigned modeMasks[3] = {0x1f, 0x10, 0x0f};

int pairsIn(unsigned dictionaries, unsigned mask)
{
    int n = 0;
    for (int d = 0; d < Collection::dictionaryCount; ++d)
        n += (dictionaries & mask & (1u << d)) ? 1 : 0;
    return n;
}

// Number of leading UTF-8 bytes that hold the first n characters of text, or -1
// when it has fewer characters.
int bytesOfChars(const std::string &text, int n)
{
    int chars = 0;
    for (size_t i = 0; i < text.size(); ++i) {
        if ((static_cast<unsigned char>(text[i]) & 0xc0) != 0x80) {
            if (chars == n)
                return int(i);
            ++chars;
        }
    }
    return chars == n ? int(text.size()) : -1;
}

// The search statement reads the 100 lowest (word, entry) pairs in word-id order,
// yet FTS5 hands it every row of a prefix before they are sorted. So the indexes of
// the prefixes of one to seven characters keep only the rows a search can return:
// in each mode, the lowest rows with entries in that mode until they hold 100 pairs.
// The rest leave the prefix indexes by 'delete' commands whose text is the prefix;
// longer prefixes read the main index, which keeps every token.
bool pruneShortPrefixes(Db &db, const std::vector<unsigned> &ownDictionaries, const std::vector<qint32> &inflectionOf,
                        long long *removed, QString *error)
{
    if (!db.exec("CREATE VIRTUAL TABLE temp.words_vocab USING fts5vocab(main, words_fts, 'instance')", error))
        return false;
    std::unordered_map<std::string, std::vector<qint32>> rowsOf;
    {
        const DictionaryStore::Statement scan{db.prepare("SELECT term, doc FROM temp.words_vocab", error)};
        if (!scan.get())
            return false;
        int rc;
        while ((rc = sqlite3_step(scan.get())) == SQLITE_ROW) {
            const std::string term(reinterpret_cast<const char *>(sqlite3_column_text(scan.get(), 0)),
                                   size_t(sqlite3_column_bytes(scan.get(), 0)));
            const qint32 rowid = sqlite3_column_int(scan.get(), 1);
            for (int length = 1; length <= shortPrefixMax; ++length) {
                const int bytes = bytesOfChars(term, length);
                if (bytes < 0)
                    break;
                std::vector<qint32> &rows = rowsOf[term.substr(0, size_t(bytes))];
                if (rows.empty() || rows.back() != rowid)
                    rows.push_back(rowid);
            }
        }
        if (rc != SQLITE_DONE) {
            *error = QStringLiteral("SQLite: %1").arg(QString::fromUtf8(sqlite3_errmsg(db.handle)));
            return false;
        }
    }
    if (!db.exec("DROP TABLE temp.words_vocab", error))
        return false;

    // The pairs a row gives the search statement: its own entries and its base's.
    const auto dictionariesOf = [&](qint32 row, int mode) {
        const qint32 base = inflectionOf[size_t(row)];
        int n = pairsIn(ownDictionaries[size_t(row)], modeMasks[mode]);
        if (base != row)
            n += pairsIn(ownDictionaries[size_t(base)], modeMasks[mode]);
        return n;
    };

    // rowid -> the prefixes it leaves
    std::map<qint32, std::vector<std::string>> pruned;
    std::vector<std::pair<std::string, std::vector<qint32>>> prefixes(rowsOf.begin(), rowsOf.end());
    rowsOf.clear();
    std::sort(prefixes.begin(), prefixes.end());
    for (auto &[prefix, rows] : prefixes) {
        std::sort(rows.begin(), rows.end());
        rows.erase(std::unique(rows.begin(), rows.end()), rows.end());
        int seen[3] = {0, 0, 0};
        for (const qint32 row : rows) {
            bool needed = false;
            for (int mode = 0; mode < 3; ++mode) {
                const int pairs = dictionariesOf(row, mode);
                if (pairs > 0 && seen[mode] < searchRowLimit) {
                    needed = true;
                    seen[mode] += pairs;
                }
            }
            if (!needed)
                pruned[row].push_back(prefix);
        }
    }
    prefixes.clear();

    const DictionaryStore::Statement remove{db.prepare("INSERT INTO words_fts(words_fts, rowid, word) VALUES('delete', ?1, ?2)", error)};
    if (!remove.get())
        return false;
    for (auto &[row, list] : pruned) {
        // One command per row, naming only the longest prefixes: each delete also
        // takes the shorter prefixes of its text, which a row leaves as well.
        std::sort(list.begin(), list.end());
        std::string text;
        for (size_t i = 0; i < list.size(); ++i) {
            const bool extended = i + 1 < list.size() && list[i + 1].compare(0, list[i].size(), list[i]) == 0;
            if (extended)
                continue;
            if (!text.empty())
                text += '\n';
            text += list[i];
        }
        *removed += qint64(list.size());
        sqlite3_bind_int(remove.get(), 1, row);
        sqlite3_bind_text(remove.get(), 2, text.data(), int(text.size()), SQLITE_TRANSIENT);
        if (!db.step(remove.get(), error))
            return false;
    }
    return true;
}

// How common a head word is, for the spelling suggestions: two points for each
// dictionary that has it (a word of every day is in more of them), for an
// English word the binary logarithm of how often WordNet's tagged texts use it,
// and six more for the commonest English words, which WordNet counts least
// (the, of, and).
WordWeight wordWeight(const Collection &collection)
{
    const QStringList commonList = SourceFiles::commonEnglishWords();
    const QSet<QString> common(commonList.cbegin(), commonList.cend());
    return [&collection, common](const QString &word, int dictionaries) {
        const long long uses = collection.wordFrequency(word);
        const int logUses = uses > 0 ? int(std::log2(double(uses) + 1)) : 0;
        return std::min(20, dictionaries * 2 + std::min(12, logUses) + (common.contains(word) ? 6 : 0));
    };
}

} // namespace

bool writeDatabase(const Collection &collection, const QString &path, const DatabaseOptions &options,
                   DatabaseReport *report, QString *error)
{
    *report = DatabaseReport();

    std::set<QString> headSet;
    for (int d = 1; d <= Collection::dictionaryCount; ++d) {
        for (const auto &[word, article] : collection.articles(d)) {
            if (!article.groups.isEmpty())
                headSet.insert(word);
        }
    }
    report->headWords = qint64(headSet.size());
    // The search index reads a stress mark as no letter (ко́ла is кола), so the
    // rows sort without it too.
    const auto foldOf = [](const QString &word) { return Text::withoutStress(word).toCaseFolded(); };
    std::vector<QString> foldedHeads;
    foldedHeads.reserve(headSet.size());
    for (const QString &word : headSet)
        foldedHeads.push_back(foldOf(word));
    std::sort(foldedHeads.begin(), foldedHeads.end());

    // A form is indexed as a further token of its base word's row, so that it
    // costs no row of its own. A form that other head words begin with would then
    // sort after them and lose its base's entries from the first hits; such a form
    // keeps a row of its own that scores as the exact word.
    const auto othersBeginWith = [&](const QString &form, const QString &base) {
        const QString fold = foldOf(form);
        const QString baseFold = foldOf(base);
        for (auto it = std::lower_bound(foldedHeads.begin(), foldedHeads.end(), fold);
             it != foldedHeads.end() && it->startsWith(fold); ++it) {
            if (*it != baseFold)
                return true;
        }
        return false;
    };
    // The entries of a split homograph come first among the rows of its
    // spelling, in the reviewed list's order, which puts the commoner word first:
    // typed plain, чета finds the verb чета́ (read) before the noun че́та.
    QHash<QString, int> homographPlace;
    for (const auto &[word, stresses] : SourceFiles::reviewedStress()) {
        for (qsizetype i = 0; stresses.size() > 1 && i < stresses.size(); ++i)
            homographPlace.insert(stresses.at(i).first, int(i));
    }
    std::vector<Row> rows;
    rows.reserve(headSet.size());
    for (const QString &word : headSet)
        rows.push_back(Row{foldOf(word), word, false, QString(), false, homographPlace.value(word, INT_MAX)});
    std::map<QString, std::set<QString>> tokensOf; // base -> forms indexed in its row
    for (const auto &[form, bases] : collection.forms()) {
        QStringList known;
        for (const QString &base : bases) {
            if (headSet.count(base))
                known.append(base);
        }
        if (known.isEmpty())
            continue;
        // A head word of its own keeps its row and entries, and a form row right
        // after it reaches the base: the search statement returns a row's entries in
        // word-id order, so this shows the word's own entries first.
        const bool head = headSet.count(form) != 0;
        for (const QString &base : std::as_const(known)) {
            if (head || othersBeginWith(form, base))
                rows.push_back(Row{foldOf(form), form, true, base});
            else
                tokensOf[base].insert(form);
        }
        if (head)
            ++report->headForms;
    }
    // One order for every row, head words and forms alike: by case-folded text without
    // stress marks, except that within each first letter the spellings with an entry
    // in dictionaries 1 to 4 come first. A word still sorts before the longer words of
    // its group that begin with it, so the exact word is among the first rows of its
    // search. And a short prefix finds the first hundred rows of every search mode
    // among the same few words, so its pruned index holds fewer rows (a Latin letter
    // about 205 instead of 270). A later spelling that too many (word, entry) pairs of
    // the earlier group begin with joins that group, or its own search could miss it.
    std::unordered_map<QString, unsigned> dictionariesOfWord;
    for (int d = 1; d <= Collection::dictionaryCount; ++d) {
        for (const auto &[word, article] : collection.articles(d)) {
            if (!article.groups.isEmpty())
                dictionariesOfWord[word] |= 1u << (d - 1);
        }
    }
    std::unordered_map<QString, unsigned> dictionariesOfFold; // all rows of a spelling
    std::unordered_map<QString, int> pairsOfFold;             // in the search of every dictionary
    const auto dictionariesOf = [&dictionariesOfWord](const QString &word) {
        const auto it = dictionariesOfWord.find(word);
        return it == dictionariesOfWord.end() ? 0u : it->second;
    };
    for (const Row &row : rows) {
        const unsigned mask = dictionariesOf(row.form ? row.base : row.word);
        dictionariesOfFold[row.fold] |= mask;
        pairsOfFold[row.fold] += pairsIn(mask, modeMasks[0]);
    }
    std::unordered_set<QString> early;
    for (const auto &[fold, mask] : dictionariesOfFold) {
        if (mask & 0x0f)
            early.insert(fold);
    }
    for (;;) {
        std::vector<std::pair<QString, int>> earlyPairs;
        earlyPairs.reserve(early.size());
        for (const QString &fold : early)
            earlyPairs.emplace_back(fold, pairsOfFold[fold]);
        std::sort(earlyPairs.begin(), earlyPairs.end());
        std::vector<qint64> sums(earlyPairs.size() + 1, 0);
        for (size_t i = 0; i < earlyPairs.size(); ++i)
            sums[i + 1] = sums[i] + earlyPairs[i].second;
        std::vector<QString> promoted;
        for (const auto &[fold, pairs] : pairsOfFold) {
            if (early.count(fold))
                continue;
            // The spellings that begin with fold lie between it and fold + U+FFFF.
            const auto from = std::lower_bound(earlyPairs.begin(), earlyPairs.end(), std::make_pair(fold, INT_MIN));
            const auto to = std::lower_bound(from, earlyPairs.end(), std::make_pair(fold + QChar(0xffff), INT_MIN));
            if (sums[size_t(to - earlyPairs.begin())] - sums[size_t(from - earlyPairs.begin())] + pairs > earlyRowRoom)
                promoted.push_back(fold);
        }
        if (promoted.empty())
            break;
        for (const QString &fold : promoted)
            early.insert(fold);
    }
    for (Row &row : rows)
        row.early = early.count(row.fold) != 0;
    std::sort(rows.begin(), rows.end(), [](const Row &a, const Row &b) {
        const QChar aFirst = a.fold.isEmpty() ? QChar() : a.fold.front();
        const QChar bFirst = b.fold.isEmpty() ? QChar() : b.fold.front();
        if (aFirst != bFirst)
            return aFirst < bFirst;
        if (a.early != b.early)
            return a.early;
        if (a.fold != b.fold)
            return a.fold < b.fold;
        if (a.homograph != b.homograph)
            return a.homograph < b.homograph;
        if (a.word != b.word)
            return a.word < b.word;
        if (a.form != b.form)
            return !a.form;
        return a.base < b.base;
    });
    QHash<QString, qint32> headIds;
    for (size_t i = 0; i < rows.size(); ++i) {
        if (!rows[i].form)
            headIds.insert(rows[i].word, qint32(i + 1));
    }
    // inflection_of per row; a head word is its own base, so the
    // search statement probes one word id instead of two and finds the same links.
    std::vector<qint32> inflectionOf(rows.size() + 1, 0);
    std::vector<unsigned> ownDictionaries(rows.size() + 1, 0);
    for (size_t i = 0; i < rows.size(); ++i) {
        const qint32 id = qint32(i + 1);
        const Row &row = rows[i];
        if (row.form) {
            inflectionOf[size_t(id)] = headIds.value(row.base);
            ++report->formRows;
        } else {
            inflectionOf[size_t(id)] = id;
            ownDictionaries[size_t(id)] = dictionariesOf(row.word);
        }
    }
    for (const auto &pair : tokensOf)
        report->formTokens += qint64(pair.second.size());

    // The indexed text of a row: its word, then the forms indexed with it, each
    // after a line feed, which is no token character.
    std::vector<QString> texts;
    texts.reserve(rows.size());
    for (const Row &row : rows) {
        QString text = row.word;
        const auto tokens = row.form ? tokensOf.end() : tokensOf.find(row.word);
        if (tokens != tokensOf.end()) {
            for (const QString &form : tokens->second)
                text += QLatin1Char('\n') + form;
        }
        texts.push_back(text);
    }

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
        QStringList prefixLengths;
        for (int length = 1; length <= shortPrefixMax; ++length)
            prefixLengths.append(QString::number(length));
        const QString fts = QStringLiteral(
                                "CREATE VIRTUAL TABLE words_fts USING fts5(word, content='', detail=none, "
                                "columnsize=0, prefix='%1', tokenize=\"unicode61 remove_diacritics 2 tokenchars '%2'\")")
                                .arg(prefixLengths.join(QLatin1Char(' ')), tokenChars(texts));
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
            const DictionaryStore::Statement insertWord{db.prepare("INSERT INTO words VALUES(?1, ?2, ?3, ?4)", error)};
            const DictionaryStore::Statement insertToken{db.prepare("INSERT INTO words_fts(rowid, word) VALUES(?1, ?2)", error)};
            const DictionaryStore::Statement insertMeaning{db.prepare("INSERT INTO meanings VALUES(?1, ?2)", error)};
            const DictionaryStore::Statement insertLink{db.prepare("INSERT INTO links VALUES(?1, ?2, ?3, ?4)", error)};
            ok = insertWord.get() && insertToken.get() && insertMeaning.get() && insertLink.get();

            for (size_t i = 0; ok && i < rows.size(); ++i) {
                const qint32 id = qint32(i + 1);
                const QByteArray word = rows[i].word.toUtf8();
                sqlite3_bind_int(insertWord.get(), 1, id);
                bindText(insertWord.get(), 2, word);
                sqlite3_bind_int(insertWord.get(), 3, inflectionOf[size_t(id)]);
                bindText(insertWord.get(), 4, collection.transcription(rows[i].word).toUtf8());
                sqlite3_bind_int(insertToken.get(), 1, id);
                bindText(insertToken.get(), 2, texts[i].toUtf8());
                ok = db.step(insertWord.get(), error) && db.step(insertToken.get(), error);
            }

            // One link and one meaning per entry, in word order; the link's row id
            // equals its meaning's id.
            qint32 next = 0;
            std::vector<unsigned char> scrambled;
            for (qint32 id = 1; ok && id <= qint32(rows.size()); ++id) {
                const QString &word = rows[size_t(id - 1)].word;
                for (int d = 1; ok && d <= Collection::dictionaryCount; ++d) {
                    if (!(ownDictionaries[size_t(id)] & (1u << (d - 1))))
                        continue;
                    const QByteArray text = meaningText(collection.articles(d).at(word)).toUtf8();
                    ++next;
                    scrambled.assign(size_t(text.size()) + 1, 0);
                    DictionaryStore::decodeMeaningBlob(reinterpret_cast<const unsigned char *>(text.constData()),
                                                       int(text.size()), scrambled.data(), next);
                    sqlite3_bind_int(insertMeaning.get(), 1, next);
                    sqlite3_bind_blob(insertMeaning.get(), 2, scrambled.data(), int(text.size()), SQLITE_TRANSIENT);
                    sqlite3_bind_int(insertLink.get(), 1, next);
                    sqlite3_bind_int(insertLink.get(), 2, id);
                    sqlite3_bind_int(insertLink.get(), 3, d);
                    sqlite3_bind_int(insertLink.get(), 4, next);
                    ok = db.step(insertMeaning.get(), error) && db.step(insertLink.get(), error);
                    ++report->entries[d - 1];
                }
            }
            report->links = next;
        }

        // Forms per dictionary, for the summary: every (form, base) pair that
        // reaches the base's entries, by row or by token.
        if (ok) {
            const auto count = [&](qint32 base, long long n) {
                for (int d = 0; d < Collection::dictionaryCount; ++d) {
                    if (ownDictionaries[size_t(base)] & (1u << d))
                        report->forms[d] += n;
                }
            };
            for (qint32 id = 1; id <= qint32(rows.size()); ++id) {
                if (inflectionOf[size_t(id)] != id)
                    count(inflectionOf[size_t(id)], 1);
                const auto tokens = tokensOf.find(rows[size_t(id - 1)].word);
                if (!rows[size_t(id - 1)].form && tokens != tokensOf.end())
                    count(id, qint64(tokens->second.size()));
            }
        }

        // The index is merged before its short prefixes are pruned, so that the
        // pruning reads every token, and again after, so that the deletes leave no
        // trace in it; then FTS5 checks it.
        ok = ok
             && db.exec("CREATE INDEX links_by_word ON links(word_id, dictionary_id, meaning_id)", error)
             && writeSearchAids(db.handle, wordWeight(collection), &report->searchAids, error)
             && db.exec("INSERT INTO words_fts(words_fts) VALUES('optimize')", error)
             && (!options.pruneShortPrefixes
                 || pruneShortPrefixes(db, ownDictionaries, inflectionOf, &report->prunedPrefixes, error))
             && db.exec("INSERT INTO words_fts(words_fts) VALUES('optimize')", error)
             && db.exec("INSERT INTO words_fts(words_fts, rank) VALUES('integrity-check', 0)", error)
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
