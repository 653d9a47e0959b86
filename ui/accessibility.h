#pragma once

#include <QString>

class DictBrowser;
struct SearchHit;

// What a screen reader says for the parts of the window whose pixels say it
// (a hit's row, the dictionary icons of a page); none of it is painted.
namespace Accessibility {
// "cat, English Dictionary: feline mammal…"
QString hitText(const SearchHit &hit);
// The dictionary an icon resource names (":/assets/dict5_48.png" and the
// like), or empty for any other image.
QString iconName(const QString &imageSource);
// Makes the page view tell its dictionary icons apart and name a word page
// after its word and dictionary, and frames it while
// it has a focus that the keys gave it (nothing else shows that focus in a
// read-only view); after a click it stays as it was.
void attach(DictBrowser *browser);
} // namespace Accessibility
