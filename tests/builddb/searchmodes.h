#pragma once

// What the search modes find in a built database: English only the English
// dictionary, Bulgarian-related only the four others.

#include "search/search.h"

#include <QtTest>

namespace SearchModes {

// english and bulgarian: whether that mode must find rows for text.
inline void checkKeepToTheirDictionaries(const QString &text, bool english, bool bulgarian)
{
    int rows = 0;
    const QList<SearchHit> englishHits = searchWords(text, rows, 1);
    QCOMPARE(!englishHits.isEmpty(), english);
    for (const SearchHit &hit : englishHits)
        QCOMPARE(hit.dictionaryId, 5);
    const QList<SearchHit> bulgarianHits = searchWords(text, rows, 2);
    QCOMPARE(!bulgarianHits.isEmpty(), bulgarian);
    for (const SearchHit &hit : bulgarianHits)
        QVERIFY(hit.dictionaryId >= 1 && hit.dictionaryId <= 4);
}

} // namespace SearchModes
