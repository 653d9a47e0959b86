#pragma once

#include "composition.h"

#include <QHash>
#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>

#include <map>
#include <set>
#include <vector>

// What the sources contribute before ids are given out: articles (one head
// word in one dictionary), inflected forms and transcriptions.

struct Sense {
    QString qualifier; // at most 24 characters, without parentheses
    QString text;      // one line
    QString gloss = {}; // an explanation, shown after the text in parentheses
};

struct PosGroup {
    QString marker; // a part-of-speech marker the meaning parser knows, or empty
    QList<Sense> senses;
};

struct Article {
    QList<PosGroup> groups;
    // The word's irregular forms, "(forms) took, taken": the first line of its
    // text, before any part of speech.
    Sense lead = {};

    // Senses with the same marker are kept together, in the order the
    // markers first appear.
    void addSense(const QString &marker, const Sense &sense);
    // The same, unless a sense of any part of speech already has this text;
    // false when the sense was dropped as a repeat.
    bool addDistinctSense(const QString &marker, const Sense &sense);
};

// Where a transcription came from, best first for the English ones; CmuParts is
// composed of the CMUdict entries of the word's parts.
enum class TranscriptionSource { None, CmuDict, FreeDict, CmuParts, Espeak, SourceStress };

// WordNet's senses of every word, read before the other sources so that they
// can order what they say of a word by the sense it names.
struct WordNetSenseTable {
    struct Sense {
        long long tagged = 0; // times WordNet's tagged texts use the word in this sense
        int synset = 0;       // index into words and tokens
    };
    // Per lower-case lemma and part of speech (0 noun, 1 verb, 2 adjective,
    // 3 adverb), in WordNet's order.
    std::map<std::pair<QString, int>, std::vector<Sense>> senses;
    std::vector<QStringList> words;       // per synset: its words, lower case
    std::vector<std::vector<int>> tokens; // per synset: sorted ids of the stems of its gloss and its and its hypernyms' words
    QHash<QString, int> tokenIds;
    std::vector<int> synsetsWith; // per token id: how many synsets have it
    std::map<int, QStringList> opposites; // per adjective synset: its antonyms' words
    std::set<int> informal; // synsets whose gloss calls them an informal word ("an informal term for a youth or man")

    const std::vector<Sense> &of(const QString &lemma, int partOfSpeech) const;
    long long count(const QString &lemma, int partOfSpeech) const; // all its senses' tags
};

// Counts kept per source for the progress lines and the summary.
struct SourceStats {
    QString name;
    long long records = 0;
    long long malformed = 0;
    QStringList notes; // what the reader turned into structure, for the summary
};

// What the readers count for the content report, by source.
struct WordNetCounts {
    long long labels[3] = {};         // domain, usage and region pointers
    long long labelsShown[3] = {};    // ... that some entry shows as a label
    long long relations[4] = {};      // antonym, hypernym, instance and "see also" pointers
    long long relationsShown[4] = {}; // ... that some entry shows
    long long malformedPointers = 0;
    long long labelsInGloss = 0;    // senses with a label left to the gloss's own parenthesis
    long long mendedQuotes = 0;     // glosses whose unbalanced quotes were mended
    long long unbalancedQuotes = 0; // ... and those left unbalanced
    // Every pointer type by its symbol: pointers in the source, and those some entry shows.
    std::map<QString, std::pair<long long, long long>> pointerTypes;
    long long frames[2] = {};  // verb frames, and those shown
    long long markers[2] = {}; // adjective markers, and those shown
};

struct ContentCounts {
    WordNetCounts wordNet;
    long long gcideWords = 0;   // common words that GCIDE gave an entry or a part of speech
    long long gcideLeftOut = 0; // their GCIDE entries of a part of speech WordNet has, or only obsolete
    long long ownSenses = 0;     // English / Bulgarian senses from the project's own entries
    long long matchedSenses = 0; // FreeDict senses matched to the WordNet sense they name
    long long repeatedTranslations = 0; // translations dropped as repeats within an English / Bulgarian entry
    long long gcideOpenings = 0;       // the reviewed opening senses found and put first
    long long gcideOpeningsListed = 0; // ... of those listed
    QStringList gcideOpeningsMissed;   // the words whose listed sense was not found
    QSet<QString> gcideOpened;         // the words whose listed sense opens them
    QList<Pronunciation::RuleScore> composition; // each rule that composes a transcription, as measured
    long long capitals = 0;         // all-capital head words that eSpeak NG spells letter by letter
    long long capitalsAsWords = 0;  // ... shown with the reading of a word, no source reading them so
    long long britishGiven = 0;     // English head words and forms that FreeDict gives a British reading
    long long britishShown = 0;     // ... shown beside their US one
    std::map<QString, QStringList> englishIrregular; // base word -> its forms in WordNet's exception lists
    long long bulgarianOtherForms = 0;      // forms left on the Bulgarian Dictionary's "други форми" lines
    long long bulgarianOtherFormsMoved = 0; // ... and those left to the other word they are forms of
};

class Collection {
public:
    static constexpr int dictionaryCount = 5;

    Article &article(int dictionaryId, const QString &headWord);
    const std::map<QString, Article> &articles(int dictionaryId) const;
    // Removes an article and gives it back; empty when there is none.
    Article takeArticle(int dictionaryId, const QString &headWord);
    bool hasHeadWord(const QString &word) const;

    // form -> base word; only kept when the base ends up with an entry.
    void addForm(const QString &form, const QString &base);
    // A form that turned out to be no form of base.
    void removeForm(const QString &form, const QString &base);
    const std::map<QString, QStringList> &forms() const { return m_forms; }

    // First transcription wins.
    void setTranscription(const QString &word, const QString &ipa, TranscriptionSource source);
    QString transcription(const QString &word) const;
    TranscriptionSource transcriptionSource(const QString &word) const;

    // A pronouncing source's variants for a word, kept until the transcriptions are chosen.
    void addPronunciationVariants(const QString &word, const QStringList &variants);
    QStringList pronunciationVariants(const QString &word) const;

    // A head word as its source writes it with the stress mark ("ко́тка" for "котка").
    void addStressedSpelling(const QString &word, const QString &spelling);
    // Per head word, the spellings its source gives most often.
    std::map<QString, QStringList> stressedSpellings() const;

    // How often WordNet's tagged texts use a word (0 when unknown); orders the
    // senses that several English entries give one Bulgarian word.
    void setWordFrequencies(std::map<QString, long long> frequencies) { m_frequencies = std::move(frequencies); }
    long long wordFrequency(const QString &word) const;

    WordNetSenseTable wordNetSenses;
    // WordNet's tag counts per English Dictionary head word as written ("Attic"
    // apart from "attic") and part of speech.
    std::map<std::pair<QString, int>, long long> headWordCounts;
    // Per English base head word and WordNet part of speech (0 noun, 1 verb, 2
    // adjective, 3 adverb): its irregular forms, in a learner's order.
    std::map<QString, std::map<int, QStringList>> englishForms;
    std::vector<SourceStats> stats;
    ContentCounts counts;

private:
    std::map<QString, Article> m_articles[dictionaryCount];
    std::map<QString, QStringList> m_forms;
    std::map<QString, std::pair<QString, TranscriptionSource>> m_transcriptions;
    std::map<QString, QStringList> m_variants;
    std::map<QString, QList<std::pair<QString, int>>> m_stressed;
    std::map<QString, long long> m_frequencies;
};

// The meaning text in the markup the word page parses: Roman numerals only when
// there are several parts of speech, numbers only when there are several senses.
QString meaningText(const Article &article);

namespace Text {
// Drops combining acute and grave accents (stress marks of the sources).
QString withoutStress(const QString &text);
// Straight double quotes mark examples; elsewhere they become typographic ones.
QString withoutStraightQuotes(const QString &text);
// Collapses white space runs (line breaks included) to single spaces and trims.
QString oneLine(const QString &text);
// True when the text can be shown as a head word without breaking the page or the index.
bool usableHeadWord(const QString &text);
// A source's label ("colloquial: …", "(slang) …") becomes the qualifier; the
// rest of the gloss always follows the text, so every page places it alike.
Sense senseWithGloss(const QString &text, const QString &gloss);
// Adds a qualifier before the sense's own; one that would not fit goes back to
// the front of the gloss.
void addQualifier(Sense &sense, const QString &qualifier);
} // namespace Text

