#include "search/search.h"

#include "links/links.h"
#include "store/dictionarystore.h"

#include <QHash>
#include <QSet>

#include <algorithm>
#include <tuple>
#include <utility>

#include <sqlite3.h>

namespace {

constexpr int rowLimit = 100;
constexpr int previewLength = 160;
constexpr int maxFullTextWords = 8;
// How much each point of a word's weight (0 to 20) adds to its meaning's fit
// (bm25): on the bench's descriptions 0.4 to 0.8 did best of 0.1 to 2.
constexpr double commonWeight = 0.4;
// The fit of a Bulgarian / English meaning for a text without Cyrillic: its
// English words translate a Bulgarian word, which is seldom the word meant
// (0.3 to 0.7 did the same).
constexpr double translatedFit = 0.5;
constexpr DictionaryId bulgarianEnglish = 2;
// The fit of an entry whose first part of speech is not a noun, for a text
// that describes a thing (0.1 to 0.7 did the same on the bench's
// descriptions).
constexpr double otherThanNounFit = 0.5;
// The preview reads only a prefix of a blob: flattening only shrinks text,
// so a prefix that still gives more than 160 units gives the same preview as
// the whole blob. Nearly every meaning gives that from its first few hundred
// bytes; the rest get a second, longer read. Every real meaning's first 2048
// bytes give well over 160 units, so a megabyte meaning costs no more than a
// short one.
constexpr qsizetype firstPreviewBytes = 512;
constexpr qsizetype previewBytes = 2048;

// Shows text as shownText would and flattens each run of line feeds and
// carriage returns to one space (the expression "[\n\r]+"), unit by unit,
// until the preview is known to be cut: more than 160 units, cut to at most
// 160 without splitting a surrogate pair, then "...".
QString flattenedPreview(const QString &meaningText, bool *cut)
{
    // Written in place: appending unit by unit cost more than the search.
    QString preview(previewLength + 4, Qt::Uninitialized);
    QChar *const begin = preview.data();
    QChar *const full = begin + previewLength + 1;
    QChar *out = begin;
    int marks = 0;
    bool inRun = false;
    for (const QChar c : meaningText) {
        if (out == full)
            break;
        if (DictionaryStore::notShown(c, marks))
            continue;
        if (c == QLatin1Char('\n') || c == QLatin1Char('\r')) {
            if (!inRun)
                *out++ = QLatin1Char(' ');
            inRun = true;
        } else {
            *out++ = c;
            inRun = false;
        }
    }
    *cut = out == full;
    if (*cut) {
        out = begin + previewLength;
        if (out[-1].isHighSurrogate() && out->isLowSurrogate())
            --out;
        for (int i = 0; i < 3; ++i)
            *out++ = QLatin1Char('.');
    }
    preview.truncate(out - begin);
    return preview;
}

struct ScoredHit {
    SearchHit hit;
    qint32 score;
    qint32 entry; // links.rowid
};

// The hits of a prepared search or meanings statement, in row order, each
// scored by score(word, row).
template<typename Score>
QList<ScoredHit> readHits(DictionaryStore::Statement &stmt, Score score)
{
    QList<ScoredHit> scored;
    scored.reserve(rowLimit);
    while (stmt.step()) {
        sqlite3_stmt *row = stmt.get();
        SearchHit hit;
        hit.word = DictionaryStore::columnText(row, 0, DictionaryStore::headWordLength);
        const qint32 wordId = sqlite3_column_int(row, 1);
        hit.dictionaryId = sqlite3_column_int(row, 4);
        const qint32 meaningId = sqlite3_column_int(row, 5);
        bool cut = false;
        bool whole = true;
        hit.preview = flattenedPreview(
            DictionaryStore::columnMeaningPrefix(row, 6, meaningId, firstPreviewBytes, &whole), &cut);
        if (!cut && !whole)
            hit.preview = flattenedPreview(
                DictionaryStore::columnMeaningPrefix(row, 6, meaningId, previewBytes, &whole), &cut);
        const qint32 entry = sqlite3_column_int(row, 7);
        hit.link = makeWordLink(wordId, entry);
        const qint32 s = score(hit.word, row);
        scored.append({std::move(hit), s, entry});
    }
    return scored;
}

// The hits in their order, each entry once: a form with a row of its own
// shows its base word's entries again, right after them.
QList<SearchHit> distinctHits(QList<ScoredHit> &&scored, QList<int> *scores = nullptr)
{
    QList<SearchHit> hits;
    hits.reserve(scored.size());
    QHash<qint32, bool> seen;
    seen.reserve(scored.size());
    for (ScoredHit &s : scored) {
        if (!std::exchange(seen[s.entry], true)) {
            hits.append(std::move(s.hit));
            if (scores)
                scores->append(s.score);
        }
    }
    return hits;
}

} // namespace

QByteArray buildMatchExpression(const QString &text)
{
    QString phrase = text;
    phrase.replace(QLatin1Char('"'), QLatin1String("\"\""));
    return (QLatin1Char('"') + phrase + QLatin1String("\"*")).toUtf8();
}

int hitScore(const QString &typed, const QString &written)
{
    // A head word written with its stress mark (и́мам) fits as its letters do,
    // and so does a text typed or pasted with one.
    const QString query = DictionaryStore::withoutStressMarks(typed);
    const QString word = DictionaryStore::withoutStressMarks(written);
    const qsizetype shorter = std::min(query.size(), word.size());
    qsizetype p = 0;
    while (p < shorter && query.at(p) == word.at(p))
        ++p;
    int score = int(p);
    if (p == query.size()) {
        const qsizetype extra = word.size() - query.size();
        if (extra < 50)
            score += int(50 - extra);
    }
    // Typed with its stress mark, the word of that stress leads its homographs.
    if (query.size() != typed.size() && typed == written)
        ++score;
    return score;
}

QString shapePreview(const QString &meaningText)
{
    bool cut = false;
    return flattenedPreview(meaningText, &cut);
}

QList<SearchHit> searchWords(const QString &text, int &rowCount, int mode)
{
    return searchMatching(buildMatchExpression(text), {text}, rowCount, mode);
}

QList<SearchHit> searchMatching(const QByteArray &match, const QStringList &texts, int &rowCount, int mode,
                                QList<int> *scores)
{
    rowCount = 0;
    // An interrupted statement ends like a stepping error: the hits read so far stay.
    const DictionaryStore::Deadline deadline(DictionaryStore::searchDeadlineMs);
    DictionaryStore::Statement stmt = DictionaryStore::prepareSearch(match.constData(), mode, rowLimit);
    if (!stmt)
        return {};
    QList<ScoredHit> scored = readHits(stmt, [&texts](const QString &word, sqlite3_stmt *) {
        int best = 0;
        for (const QString &text : texts)
            best = std::max(best, hitScore(text, word));
        return best;
    });
    std::stable_sort(scored.begin(), scored.end(),
                     [](const ScoredHit &a, const ScoredHit &b) { return a.score > b.score; });
    QList<SearchHit> hits = distinctHits(std::move(scored), scores);
    rowCount = int(hits.size());
    return hits;
}

namespace {

// A dictionary defines a thing by a noun phrase ("a room for cooking"): a
// text that starts with an article describes a noun.
bool describesThing(const QString &text)
{
    const QString first = text.trimmed().section(QLatin1Char(' '), 0, 0).toLower();
    return first == QLatin1String("a") || first == QLatin1String("an") || first == QLatin1String("the");
}

// Whether an entry's first part of speech is a noun, from its preview: the
// label after the first section's "I. " where the entry has several, else
// the label it starts with ("n. 1. …", "същ. …").
bool firstSenseIsNoun(const QString &preview)
{
    qsizetype at = 0;
    if (preview.startsWith(QLatin1String("I. ")))
        at = 3;
    else if (const qsizetype section = preview.indexOf(QLatin1String(" I. ")); section >= 0)
        at = section + 4;
    const QStringView label = QStringView(preview).mid(at);
    return label.startsWith(QLatin1String("n. ")) || label.startsWith(u"същ.");
}

} // namespace

QList<SearchHit> searchMeanings(const QString &text, int &rowCount)
{
    rowCount = 0;
    const QStringList words = fullTextWords(text);
    if (words.isEmpty())
        return {};
    const DictionaryStore::Deadline deadline(DictionaryStore::searchDeadlineMs);
    QList<QStringList> groups; // each word, or the word it is an irregular form of
    QList<QStringList> asWritten;
    for (const QString &word : words) {
        groups.append(QStringList{word} + baseWords(word));
        asWritten.append({word});
    }
    // The entries whose meaning holds every word, best first; then, while
    // there is room, those that hold some of them, as a description seldom
    // uses the very words of the gloss; then those whose usage examples hold
    // every word. Each part is ordered by bm25 weighed by how common the word
    // is: a description is mostly of a common word, and the rare words whose
    // glosses use its very words come after it. The part that holds some of
    // the words looks for them as written: a base such as make would add
    // thousands of entries to rank.
    const bool latin = std::none_of(text.cbegin(), text.cend(), [](QChar c) { return c.script() == QChar::Script_Cyrillic; });
    const bool thing = describesThing(text);
    enum class Part { Meanings, Examples };
    const std::tuple<Part, const char *> parts[] = {{Part::Meanings, " AND "}, {Part::Meanings, " OR "}, {Part::Examples, " AND "}};
    QList<ScoredHit> scored;
    for (const auto &[index, join] : parts) {
        if (scored.size() >= rowLimit)
            break;
        if (qstrcmp(join, " OR ") == 0 && words.size() < 2)
            continue;
        const QByteArray match = fullTextExpression(qstrcmp(join, " OR ") == 0 ? asWritten : groups, QLatin1String(join));
        DictionaryStore::Statement stmt = index == Part::Meanings ? DictionaryStore::prepareFullText(match.constData(), rowLimit)
                                                                  : DictionaryStore::prepareExamples(match.constData(), rowLimit);
        // A file without the examples' index (or with a foreign one) has none to add.
        if (!stmt && index == Part::Examples)
            continue;
        if (!stmt)
            return {};
        QList<ScoredHit> part = readHits(stmt, [latin](const QString &, sqlite3_stmt *row) {
            double fit = -sqlite3_column_double(row, 8);
            if (latin && sqlite3_column_int(row, 4) == bulgarianEnglish)
                fit *= translatedFit;
            const int weight = std::clamp(sqlite3_column_int(row, 9), 0, 20);
            return qint32(std::clamp(fit * (1 + commonWeight * weight) * 1000, 0.0, 1e9));
        });
        if (thing) {
            for (ScoredHit &hit : part) {
                if (!firstSenseIsNoun(hit.hit.preview))
                    hit.score = qint32(hit.score * otherThanNounFit);
            }
        }
        std::stable_sort(part.begin(), part.end(), [](const ScoredHit &a, const ScoredHit &b) { return a.score > b.score; });
        scored += part;
    }
    QList<SearchHit> hits = distinctHits(std::move(scored));
    if (hits.size() > rowLimit)
        hits.resize(rowLimit);
    rowCount = int(hits.size());
    return hits;
}

QStringList baseWords(const QString &word)
{
    QStringList bases;
    DictionaryStore::Statement stmt = DictionaryStore::prepareBaseWords(fullTextExpression({{word}}, QString()).constData());
    if (!stmt)
        return bases;
    while (stmt.step()) {
        const QString base = DictionaryStore::columnText(stmt.get(), 0, DictionaryStore::headWordLength);
        // The stemmer finds the regular forms (rocks: rock) by itself; only
        // a base of other letters (teeth: tooth, made: make) is worth asking
        // for, and a little word (am: be) would find everything.
        if (word.startsWith(base) || bases.contains(base) || fullTextWords(base) != QStringList{base})
            continue;
        bases.append(base);
    }
    return bases;
}

QStringList fullTextWords(const QString &text)
{
    // Words nearly every meaning has, which would find everything, and slowly.
    static const QSet<QString> common = [] {
        QSet<QString> set;
        for (const char *w : {"a", "an", "the", "of", "to", "in", "on", "for", "with", "by", "at", "from", "and",
                              "or", "who", "which", "that", "is", "are", "be", "as", "it", "its", "и", "в", "във",
                              "на", "за", "от", "с", "със", "се", "да", "по", "е", "са", "не", "че", "към", "до",
                              "при", "който", "която", "което", "които"})
            set.insert(QString::fromUtf8(w));
        return set;
    }();
    QStringList words;
    QString word;
    const auto flush = [&] {
        if (!word.isEmpty() && !common.contains(word) && !words.contains(word) && words.size() < maxFullTextWords)
            words.append(word);
        word.clear();
    };
    for (const QChar c : text.toLower()) {
        if (c.isLetterOrNumber())
            word += c;
        else if (!c.isMark())
            flush(); // stress marks and accents are no word break
    }
    flush();
    return words;
}

QByteArray fullTextExpression(const QList<QStringList> &groups, const QString &join)
{
    QStringList parts;
    for (const QStringList &group : groups) {
        QStringList phrases;
        for (const QString &word : group)
            phrases.append(QLatin1Char('"') + word + QLatin1Char('"')); // words of letters only
        parts.append(phrases.size() == 1 ? phrases.constFirst() : QLatin1Char('(') + phrases.join(QLatin1String(" OR ")) + QLatin1Char(')'));
    }
    return parts.join(join).toUtf8();
}
