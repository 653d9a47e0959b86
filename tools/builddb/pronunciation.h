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

// eSpeak NG's US reading in the notation of the CMUdict transcriptions
// (generalAmerican: ə for its ɐ, ɝ for its ɜː, ɪ for its ᵻ); in dictionaryStyle.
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

// A transcription of eSpeak NG or FreeDict in the notation of the CMUdict ones,
// General American: no length marks or parentheses, no British vowels (ɒ, əʊ, ɜː,
// non-rhotic ɛə, and ɪə or ʊə before an ɹ), no doubled ɹ, ɚ for an unstressed əɹ, t or d for a flap
// as `spelling` has it, and exactly one primary stress in every word of more than
// one syllable; in dictionaryStyle, without syllable dots.
QString generalAmerican(const QString &ipa, const QString &spelling = QString());

// What keeps a US transcription from the CMUdict notation, one flag each.
struct NotationFaults {
    bool length = false;       // ː or ˑ
    bool britishVowel = false; // ɒ, əʊ, ɜ without r colour, ɐ, ᵻ, a and e alone, non-rhotic ɛə
    bool doubledR = false;     // ɹɹ
    bool parentheses = false;
    bool twoPrimaries = false; // in one word
    bool noPrimary = false;    // a word of several syllables without one
};
NotationFaults notationFaults(const QString &ipa);
// A word ending in an open -o with a secondary stress after its primary (/təˈmeɪˌtoʊ/),
// which General American does not stress.
bool stressedFinalO(const QString &ipa);

// A FreeDict variant written in a British notation: length marks or British vowels.
bool isBritish(const QString &variant);
// A British variant as shown: stress at syllable starts, without dots or optional sounds.
QString britishStyle(const QString &variant);
// The British reading among FreeDict's variants of a head word of `words` spoken
// words, as shown: the phonemic variant nearest to `britishReference` (eSpeak NG's
// RP), when that one is British; empty when FreeDict gives none.
QString britishReading(const QStringList &variants, const QString &britishReference, int words);

// The US and British transcriptions as the page shows them, "/wɔk/ US, /wɔːk/ UK"
// (the page writes a transcription between slashes unless it begins with one);
// the US one alone, without slashes, when there is no other.
QString withBritish(const QString &us, const QString &uk);
// The parts of such a text: the US transcription, and the British one or empty.
QString americanPart(const QString &transcription);
QString britishPart(const QString &transcription);

// The reading of an all-capital word letter by letter, in ARPAbet, each letter
// stressed and the last one most, each its own syllable ("CIA": s iy2 . ay2 . ey1); digits are read as
// their names. Empty when the word has other characters.
QStringList letterByLetter(const QString &word);

// A number written in digits as words: "42" gives "forty-two" split into
// {"forty", "two"}; "1st", "22nd" and "100th" give ordinals. Empty when the text
// is no number or has more than twelve digits.
QStringList numberWords(const QString &text);
// A Roman numeral (I to X) as its ordinal: "II" gives "second"; empty otherwise.
QString romanOrdinal(const QString &numeral);

// Two transcriptions with the same sounds, whatever their notation, stress and
// syllable marks: "ˈbɝ.lɪn" and "bɚˈlɪn".
bool sameSounds(const QString &a, const QString &b);

} // namespace Pronunciation
