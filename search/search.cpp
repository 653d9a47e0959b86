#include "search/search.h"

#include "links/links.h"
#include "store/dictionarystore.h"

#include <QRegularExpression>

#include <algorithm>

#include <sqlite3.h>

namespace {

constexpr int rowLimit = 100;
constexpr int previewLength = 160;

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
    if (preview.size() > previewLength) {
        preview.truncate(previewLength);
        preview += QLatin1String("...");
    }
    return preview;
}

QList<SearchHit> searchWords(const QString &text, int &rowCount, int mode)
{
    rowCount = 0;
    const QByteArray match = buildMatchExpression(text);
    sqlite3_stmt *stmt = DictionaryStore::prepareSearch(match.constData(), mode, rowLimit);
    if (!stmt)
        return {};

    QList<ScoredHit> scored;
    while (sqlite3_step(stmt) == SQLITE_ROW) {
        SearchHit hit;
        hit.word = DictionaryStore::columnText(stmt, 0);
        const qint32 wordId = sqlite3_column_int(stmt, 1);
        hit.dictionaryId = sqlite3_column_int(stmt, 4);
        const qint32 meaningId = sqlite3_column_int(stmt, 5);
        hit.preview = shapePreview(DictionaryStore::columnMeaning(stmt, 6, meaningId, false));
        hit.link = makeWordLink(wordId, sqlite3_column_int(stmt, 7));
        const qint32 score = hitScore(text, hit.word);
        scored.append({std::move(hit), score});
        ++rowCount;
    }
    sqlite3_finalize(stmt);

    std::stable_sort(scored.begin(), scored.end(),
                     [](const ScoredHit &a, const ScoredHit &b) { return a.score > b.score; });
    QList<SearchHit> hits;
    hits.reserve(scored.size());
    for (ScoredHit &s : scored)
        hits.append(std::move(s.hit));
    return hits;
}
