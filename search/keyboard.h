#pragma once

#include <QChar>
#include <QString>
#include <QStringList>

// The keyboards people type English and Bulgarian on, and Bulgarian written in
// Latin letters.
namespace Keyboard {

// Whether two letters lie on neighbouring keys: QWERTY for Latin letters, and
// the Bulgarian phonetic or BDS layout for Cyrillic ones.
bool neighbours(QChar a, QChar b);

// What a Cyrillic text typed by mistake on the Bulgarian phonetic and on the BDS
// layout reads as on QWERTY ("цат" typed on the phonetic layout is "cat"); only
// readings made of letters, without repeats. Empty for a text that is not all
// lower-case Cyrillic letters and spaces.
QStringList latinReadings(const QString &cyrillic);

// Whether a lower-case text may be Bulgarian written in Latin letters: Latin
// letters with the digits 4 (ч) and 6 (ш), spaces and hyphens, at least two
// letters.
bool mayBeTransliterated(const QString &text);

// The Cyrillic spellings that a Latin text may stand for, most likely first:
// the Streamlined System (zh, ts, ch, sh, sht, yu, ya, a for ъ), its common
// variants (u and y for ъ, j, w, x) and the digits 4, 6 and the q for я. At
// most maxReadings, fewest unusual choices first.
inline constexpr int maxReadings = 24;
QStringList cyrillicReadings(const QString &latin);

} // namespace Keyboard
