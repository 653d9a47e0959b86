#pragma once

#include "search/search.h"

// What the window lists for a typed text: the hits of searchWords, then, while
// the list has room, the hits of the text read another way: Latin letters as
// Bulgarian written in them (kniga: книга), Cyrillic letters as English typed
// on a Bulgarian layout (цат: cat). Where the text itself finds nothing, those
// come first, as they are then all there is. Each entry once; rowCount is the
// number of hits.
QList<SearchHit> searchAsTyped(const QString &text, int &rowCount, int mode);
