#pragma once

#include <QList>
#include <QString>
#include <QStringList>

#include <map>
#include <set>

// Pronunciations of words that the lexicon lacks but that are built from words it
// has: a known base with a suffix (boatbuilders, gainfulness), two known words
// (pilewort, mailbag), a first element on a known word (undersoil, nonnomadic),
// and British spellings of a known American one (sanitised). Every rule is measured
// on the lexicon itself, each word held out from its own derivation, and only the
// rules that reproduce the lexicon's own entries are used.
namespace Pronunciation {

// ARPAbet phones, lower case, each vowel with its stress digit: 1 stressed, 0 not
// ("k", "ae1", "t"), as the festival lexicon marks them.
using Phones = QStringList;
using Lexicon = std::map<QString, QList<Phones>>;

struct Composed {
    QString rule;       // "-ness", "+wort", "under+", "-ise", empty when none applies
    Phones phones;
    QString anchor;     // the part whose primary stress the word keeps
    int anchorVowel = 0; // vowels before the anchor's first vowel
    int boundary = 0;   // phones before the last of two words, 0 for one: no syllable spans it
};

// How one rule fared on the lexicon's own words.
struct RuleScore {
    QString rule;
    long long tried = 0;
    long long exact = 0;    // the same phones with the same syllables stressed
    long long near = 0;     // the same but for an unstressed ə where the entry has ɪ, or back
    bool used = false;
};

class Composer {
public:
    // `words`: the spellings that count as words (lower case); a part must be one.
    Composer(const Lexicon &lexicon, const std::set<QString> &words);

    // The pronunciation of a lower-case word from the lexicon's entries of its
    // parts, by the first rule in use that applies; `heldOut` is left out as if
    // the lexicon did not have it.
    Composed compose(const QString &word, const QString &heldOut = QString()) const;

    // Every rule, measured on the lexicon's words that it derives from other
    // entries; `used` tells those that compose() applies.
    const QList<RuleScore> &scores() const { return m_scores; }

    // Share needed, on the near measure, for a rule to be used.
    static constexpr double threshold = 0.90;
    // Fewest lexicon words a rule or a learned element must be measured on.
    static constexpr int fewestCases = 5;
    // Levels of parts that may themselves be composed (unwiseness: un+ on wiseness).
    static constexpr int depth = 1;

private:
    struct Element {
        std::map<Phones, int> realisations;
        int cases = 0;
    };
    // One derivation: the word whose entry does not count, whether the rules are
    // being measured (then all of them apply), and how many levels of parts may
    // themselves be composed.
    struct Context {
        QString heldOut;
        bool measuring = false;
        int depth = 0;
    };
    Composed composeAt(const QString &word, const Context &context) const;
    Composed bySuffix(const QString &word, const Context &context) const;
    Composed bySpelling(const QString &word, const Context &context) const;
    Composed byElement(const QString &word, const Context &context) const;
    Composed byWords(const QString &word, const Context &context) const;
    const Phones *entry(const QString &word, const QString &heldOut) const;
    bool part(const QString &word, const Context &context, Composed *out) const;
    bool ruleUsed(const QString &rule, bool measuring) const;
    void learnElements();
    void measure();

    const Lexicon &m_lexicon;
    const std::set<QString> &m_words;
    std::map<QString, Element> m_second; // realisation of a last element, after a known word
    std::map<QString, Element> m_first;  // realisation of a first element, before a known word
    std::set<QString> m_used;
    QList<RuleScore> m_scores;
};

// Stress digits 0 or 1, with the vowel at index `primary` (counted among all
// vowels) as 1 and the other stressed ones as 2, ready for ipaFromArpabet.
Phones withPrimary(const Phones &phones, int primary);

// Index of the first vowel stressed with 1 at or after vowel `from`, -1 if none.
int firstStressedVowel(const Phones &phones, int from = 0);

} // namespace Pronunciation
