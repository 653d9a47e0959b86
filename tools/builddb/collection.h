#pragma once

#include <QList>
#include <QString>
#include <QStringList>

#include <map>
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

    // Senses with the same marker are kept together, in the order the
    // markers first appear.
    void addSense(const QString &marker, const Sense &sense);
    // The same, unless a sense of any part of speech already has this text;
    // false when the sense was dropped as a repeat.
    bool addDistinctSense(const QString &marker, const Sense &sense);
};

// Counts kept per source for the progress lines and the summary.
struct SourceStats {
    QString name;
    long long records = 0;
    long long malformed = 0;
    QStringList notes; // what the reader turned into structure, for the summary
};

class Collection {
public:
    static constexpr int dictionaryCount = 5;

    Article &article(int dictionaryId, const QString &headWord);
    const std::map<QString, Article> &articles(int dictionaryId) const;
    bool hasHeadWord(const QString &word) const;

    // form -> base word; only kept when the base ends up with an entry.
    void addForm(const QString &form, const QString &base);
    const std::map<QString, QStringList> &forms() const { return m_forms; }

    // First transcription wins; sources are read in order of preference.
    void setTranscription(const QString &word, const QString &ipa);
    QString transcription(const QString &word) const;
    bool hasTranscription(const QString &word) const;
    long long transcriptionCount() const { return qint64(m_transcriptions.size()); }

    // How often WordNet's tagged texts use a word (0 when unknown); orders the
    // senses that several English entries give one Bulgarian word.
    void setWordFrequencies(std::map<QString, long long> frequencies) { m_frequencies = std::move(frequencies); }
    long long wordFrequency(const QString &word) const;

    std::vector<SourceStats> stats;

private:
    std::map<QString, Article> m_articles[dictionaryCount];
    std::map<QString, QStringList> m_forms;
    std::map<QString, QString> m_transcriptions;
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

// The content figures of the senses: Bulgarian / English entries with a
// repeated sense, and what each source's reader turned into structure.
QStringList senseReport(const Collection &collection);
