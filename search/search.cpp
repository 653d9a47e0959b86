#include "search/search.h"

#include "links/links.h"
#include "store/dictionarystore.h"


#include <algorithm>

#include <sqlite3.h>

namespace {

constexpr int rowLimit = 100;
constexpr int previewLength = 160;
// The preview reads only a prefix of a blob: flattening only shrinks text,
// so a prefix that still gives more than 160 units gives the same preview as
// the whole blob. Nearly every meaning gives that from its first few hundred
// bytes; the rest get a second, longer read. Every real meaning's first 2048
// bytes give well over 160 units, so a megabyte meaning costs no more than a
// short one.
constexpr qsizetype firstPreviewBytes = 512;
constexpr qsizetype previewBytes = 2048;

// Shows the text as shownText would and flattens each run of line feeds,
// commas and carriage returns to one space (the expression "[\n,\r]+"), in
// one pass that stops as soon as the preview is known to be cut. *cut tells
// whether it is.
QString flattenedPreview(const QString &meaningText, bool *cut)
{
    // Written in place: appending unit by unit cost more than the search.
    QString preview(previewLength + 4, Qt::Uninitialized);
    QChar *const begin = preview.data();
    QChar *out = begin;
    QChar *const full = begin + previewLength + 1;
    bool inRun = false;
    int marks = 0;
    for (const QChar c : meaningText) {
        if (DictionaryStore::notShown(c, marks))
            continue;
        if (c == QLatin1Char('\n') || c == QLatin1Char(',') || c == QLatin1Char('\r')) {
            if (!inRun)
                *out++ = QLatin1Char(' ');
            inRun = true;
        } else {
            *out++ = c;
            inRun = false;
        }
        if (out == full)
            break;
    }
    *cut = out == full;
    if (*cut) {
        // At most 160 units, not splitting a surrogate pair, then "...".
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
};

} // namespace

QByteArray buildMatchExpression(const QString &text)
{
    QString phrase = text;
    phrase.replace(QLatin1Char('"'), QLatin1String("\"\""));
    return (QLatin1Char('"') + phrase + QLatin1String("\"*")).toUtf8();
}

int hitScore(const QString &query, const QString &word)
{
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
    return score;
}

QString shapePreview(const QString &meaningText)
{
    bool cut = false;
    return flattenedPreview(meaningText, &cut);
}

QList<SearchHit> searchWords(const QString &text, int &rowCount, int mode)
{
    rowCount = 0;
    const QByteArray match = buildMatchExpression(text);
    // An interrupted statement ends like a stepping error: the hits read so far stay.
    const DictionaryStore::Deadline deadline(DictionaryStore::searchDeadlineMs);
    DictionaryStore::Statement stmt = DictionaryStore::prepareSearch(match.constData(), mode, rowLimit);
    if (!stmt)
        return {};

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
        hit.link = makeWordLink(wordId, sqlite3_column_int(row, 7));
        const qint32 score = hitScore(text, hit.word);
        scored.append({std::move(hit), score});
        ++rowCount;
    }

    std::stable_sort(scored.begin(), scored.end(),
                     [](const ScoredHit &a, const ScoredHit &b) { return a.score > b.score; });
    QList<SearchHit> hits;
    hits.reserve(scored.size());
    for (ScoredHit &s : scored)
        hits.append(std::move(s.hit));
    return hits;
}
