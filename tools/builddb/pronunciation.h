#pragma once

#include <QString>
#include <QStringList>

// IPA transcriptions from the pronunciation sources, with the stress marks where
// a dictionary puts them: before the stressed syllable.
namespace Pronunciation {

// ARPAbet phones as CMUdict writes them ("K AE1 T"; stress 1 primary, 2 secondary,
// 0 none) in US IPA. Empty when a phone is unknown. A "." between phones is a
// syllable break that no stress mark moves over, as between the two words of a
// compound (milkweed /ˈmɪlkˌwid/, not /ˈmɪlˌkwid/); it is not written out.
QString ipaFromArpabet(const QStringList &phones);

// Moves every stress mark that stands right before a vowel to the start of its
// syllable, over the longest consonant run English allows at the start of a
// syllable: "ɛŋkˈæmp" becomes "ɛŋˈkæmp". Marks already at a syllable start stay.
QString stressAtSyllableStart(const QString &ipa);

// stressAtSyllableStart, and no mark on a word of one syllable ("ˈkæt" becomes
// "kæt"), as dictionaries print them.
QString dictionaryStyle(const QString &ipa);

// eSpeak NG's US reading in the notation of the CMUdict transcriptions: no length
// marks, ə for its ɐ, ɝ for its ɜː, ɪ for its ᵻ; in dictionaryStyle.
QString fromEspeak(const QString &ipa);

// Index of the syllable (0-based) that carries the primary stress mark, -1 if none;
// syllables are counted by their vowels.
int primaryStressSyllable(const QString &ipa);

// The transcriptions of a FreeDict head line ("water //ˈwɔtəɹ// /[ˈwɔɾɚ]/ <n>"),
// in the order written; phonetic ones keep their square brackets.
QStringList freeDictVariants(const QString &headLine);

// A variant that is only part of the word ("-sənt", "ˈtɑ-").
bool isFragment(const QString &ipa);

// The variant to show: phonemic rather than phonetic, never a fragment, and among
// the rest the one nearest to the US reference (General American, then RP, before
// regional variants); empty when none is usable.
QString chooseVariant(const QStringList &variants, const QString &usReference);

// The words of a head word that are spoken, in order: split at spaces, without
// Roman numerals after the first word ("Louis VIII" gives "Louis").
QStringList spokenWords(const QString &headWord);

// Number of spoken words a transcription covers (its space-separated parts).
int wordCount(const QString &ipa);

} // namespace Pronunciation
