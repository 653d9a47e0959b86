#pragma once

#include "search/search.h"

// What the window lists for a typed text: the hits of searchWords, then, while
// the list has room, the hits of the text read another way: Latin letters as
// Bulgarian written in them (kniga: книга), Cyrillic letters as English typed
// on a Bulgarian layout (цат: cat). The two lists are merged by how well each
// hit fits its text (the text's own hits first where they tie), so the word
// another reading spells out in full comes before longer words that merely
// begin with the text. Each entry once; rowCount is the number of hits.
QList<SearchHit> searchAsTyped(const QString &text, int &rowCount, int mode);
