#pragma once

#include <QList>
#include <QString>
#include <QStringList>

// Spelling suggestions: head words close to a text that found nothing.
//
// The database's `spelling` table holds, for each single head word, the hashes
// of its key and of every key with one character dropped. A key is the word
// lower-cased with the usual confusions folded (a doubled letter counts once;
// in Bulgarian ъ/а, я/е, й/и and щ/шт are one). So a typed text whose key is
// one drop from the key of a head word, either way (a letter missing, one too
// many, one wrong, two swapped), meets it in the table, and the weighted
// distance then ranks what was found.
namespace Spelling {

// The longest text that gets suggestions, and how many at most.
inline constexpr int maxTextLength = 32;
inline constexpr int maxSuggestions = 8;

// Whether a head word gets keys: one word of letters (an inner hyphen or
// apostrophe allowed), two to 24 characters, all in one script.
bool indexable(const QString &word);
// What the key folds: a doubled letter to one, щ to шт.
enum KeyFold { FoldDoubles = 1, FoldSht = 2 };
using KeyFolds = int;
QString key(const QString &text, KeyFolds folds = FoldDoubles | FoldSht);
// The hashes a head word is indexed by: its key's and those of every key with
// one character dropped (for a word with щ, also of the key that keeps it),
// sorted, without repeats.
QList<qint64> keyHashes(const QString &text);
// The hashes a typed text looks up: its own, those of its key with its doubled
// letters and щ kept, and for a longer text those of two slips: its key with
// two characters dropped, or with two neighbours swapped and one dropped or
// none.
QList<qint64> typedKeyHashes(const QString &typed);

// How far apart a typed text and a word are: 1 for a missing, extra or wrong
// letter, less for the usual slips (a neighbouring key, a doubled letter, two
// letters swapped, the Bulgarian confusions above). Case is ignored.
double distance(const QString &typed, const QString &word);

// Up to maxSuggestions head words of the open database, best first: by
// distance, then by how common the word is. Empty when the database has no
// spelling table.
QStringList suggest(const QString &text);

// Whether the open database can give suggestions.
bool available();

} // namespace Spelling
