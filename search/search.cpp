#include "search/search.h"

#include "links/links.h"
#include "store/dictionarystore.h"

#include <QRegularExpression>

#include <algorithm>

#include <sqlite3.h>

namespace {

constexpr int rowLimit = 100;
constexpr int previewLength = 160;
// The preview reads only this much of a blob: flattening only shrinks text,
// so a prefix that still gives more than 160 units gives the same preview as
// the whole blob, while a megabyte meaning costs no more than a short one.
// Every real meaning's first 2048 bytes give well over 160 units.
constexpr qsizetype previewBytes = 2048;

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
    static const QRegularExpression breaks(QStringLiteral("[\n,\r]+"));
    QString preview = meaningText;
    preview.replace(breaks, QStringLiteral(" "));
    if (preview.size() > previewLength)
        return DictionaryStore::leftWhole(preview, previewLength) + QLatin1String("...");
    return preview;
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
    while (stmt.step()) {
        sqlite3_stmt *row = stmt.get();
        SearchHit hit;
        hit.word = DictionaryStore::columnText(row, 0, DictionaryStore::headWordLength);
        const qint32 wordId = sqlite3_column_int(row, 1);
        hit.dictionaryId = sqlite3_column_int(row, 4);
        const qint32 meaningId = sqlite3_column_int(row, 5);
        hit.preview = shapePreview(DictionaryStore::columnMeaning(row, 6, meaningId,
                                                                  DictionaryStore::MeaningExtent::UpToFirstZero,
                                                                  previewBytes));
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
