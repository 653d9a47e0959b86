#include "search/alternatives.h"

#include "search/keyboard.h"
#include "store/dictionarystore.h"

#include <QSet>

#include <algorithm>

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
    QList<int> ownScores;
    QList<SearchHit> hits = searchMatching(buildMatchExpression(text), {text}, rowCount, mode, &ownScores);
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
    QList<int> otherScores;
    const QList<SearchHit> other =
        searchMatching(phrases.join(QStringLiteral(" OR ")).toUtf8(), readings, more, mode, &otherScores);
    // Both lists are in the order of their scores; they are merged by them, the
    // text's own hits first where they tie. So a word that another reading spells
    // out in full (kniga: книга) comes before the longer words that merely begin
    // with the text, and the text's own exact word stays first.
    // Views into the hits' own links: nothing is copied on the keystroke path.
    QSet<QStringView> shown;
    shown.reserve(hits.size());
    for (const SearchHit &hit : hits)
        shown.insert(entryOfLink(hit.link));
    QList<SearchHit> merged;
    merged.reserve(listRoom);
    qsizetype own = 0;
    for (qsizetype i = 0; i < other.size(); ++i) {
        if (shown.contains(entryOfLink(other.at(i).link)))
            continue;
        while (own < hits.size() && ownScores.at(own) >= otherScores.at(i))
            merged.append(hits.at(own++));
        merged.append(other.at(i));
    }
    while (own < hits.size())
        merged.append(hits.at(own++));
    if (merged.size() > listRoom)
        merged.resize(listRoom);
    hits = std::move(merged);
    rowCount = int(hits.size());
    return hits;
}
