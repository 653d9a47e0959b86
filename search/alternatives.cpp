#include "search/alternatives.h"

#include "search/keyboard.h"
#include "store/dictionarystore.h"

#include <QSet>

namespace {

constexpr int listRoom = 100;

bool hasCyrillic(const QString &text)
{
    for (const QChar c : text) {
        if (c.script() == QChar::Script_Cyrillic)
            return true;
    }
    return false;
}

} // namespace

QList<SearchHit> searchAsTyped(const QString &text, int &rowCount, int mode)
{
    QList<SearchHit> hits = searchWords(text, rowCount, mode);
    if (hits.size() >= listRoom)
        return hits;
    // Bulgarian words are in every mode but English only; English words in
    // every mode, English / Bulgarian being a Bulgarian-related dictionary.
    QStringList readings;
    if (mode != int(SearchMode::EnglishOnly) && Keyboard::mayBeTransliterated(text))
        readings = Keyboard::cyrillicReadings(text);
    else if (hasCyrillic(text))
        readings = Keyboard::latinReadings(text);
    if (readings.isEmpty())
        return hits;
    QStringList phrases;
    for (const QString &reading : readings)
        phrases.append(QString::fromUtf8(buildMatchExpression(reading)));
    int more = 0;
    const QList<SearchHit> other =
        searchMatching(phrases.join(QStringLiteral(" OR ")).toUtf8(), readings, more, mode);
    QSet<QString> shown;
    for (const SearchHit &hit : hits)
        shown.insert(entryOfLink(hit.link).toString());
    for (const SearchHit &hit : other) {
        if (hits.size() >= listRoom)
            break;
        if (!shown.contains(entryOfLink(hit.link).toString()))
            hits.append(hit);
    }
    rowCount = int(hits.size());
    return hits;
}
