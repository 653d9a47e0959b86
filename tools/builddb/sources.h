#pragma once

#include "collection.h"
#include "report.h"

#include <QHash>
#include <QString>
#include <QStringList>

#include <map>
#include <vector>

// Where each source is read from; the defaults are where Debian installs them.
struct SourcePaths {
    QString freeDict = QStringLiteral("/usr/share/dictd/freedict-eng-bul"); // .index and .dict.dz
    QString gcide = QStringLiteral("/usr/share/dictd/gcide");               // .index and .dict.dz
    QString computerTerms = QStringLiteral("/usr/share/bgoffice/computer-terms.dat");
    QString wordNet = QStringLiteral("/usr/share/wordnet");
    QString englishWords = QStringLiteral("/usr/share/dict/american-english");
    QString hunspell = QStringLiteral("/usr/share/hunspell/bg_BG"); // .aff and .dic
    QString bulgarianWords = QStringLiteral("/usr/share/dict/bulgarian");
    QString thesaurus = QStringLiteral("/usr/share/mythes/th_bg_BG_v2.dat");
    QString cmuDict = QStringLiteral("/usr/share/festival/dicts/cmu/cmudict-0.4.out");
    QString espeakData; // empty: the library's own data directory
    QString ownEntries = QStringLiteral(":/builddb/own-entries.txt"); // the project's own English / Bulgarian senses
};

// One message per missing file, naming the Debian package and the dictionary it feeds.
QStringList missingSources(const SourcePaths &paths);

// Each reader adds what its source holds to the collection and appends its counts
// to collection.stats. A line it cannot read is counted as malformed and skipped.
// False with an error text only when the source as a whole cannot be read.
// WordNet's counts of tagged senses, summed per word, for ordering senses.
void readWordFrequencies(const QString &wordNetDirectory, Collection &collection);
// WordNet's senses and their tag counts, for the readers that order senses by use.
void readWordNetSenses(const QString &wordNetDirectory, Collection &collection);
// The project's own entries (ownEntries, a file or a resource) join FreeDict's.
bool readFreeDict(const QString &basePath, Collection &collection, QString *error,
                  const QString &ownEntries = QStringLiteral(":/builddb/own-entries.txt"));
bool readComputerTerms(const QString &path, Collection &collection, QString *error);
bool readWordNet(const QString &directory, const QString &englishWords, Collection &collection, QString *error);
// Reads only the entries of the given words, after WordNet.
bool readGcide(const QString &basePath, const QStringList &words, Collection &collection, QString *error);
bool readThesaurus(const QString &path, Collection &collection, QString *error);
enum class BulgarianForms { All, Common, None };
bool readBulgarianForms(const QString &hunspellBase, const QString &wordList, BulgarianForms policy,
                        Collection &collection, QString *error);

// Transcriptions for the English head words and forms, and the stressed spelling
// of the Bulgarian head words; CMUdict's counts go to collection.stats.
bool addTranscriptions(const QString &cmuDict, const QString &espeakData, Collection &collection, QString *error);
// The content report's block on the transcriptions of the collection.
ReportBlock transcriptionReport(const Collection &collection, const DatabaseReport &database);
// The content report's block on the Bulgarian / English senses and what the
// readers of FreeDict and the computer terms made of their labels.
ReportBlock senseReport(const Collection &collection, const DatabaseReport &database);

// The English / Bulgarian senses in the order of use.
namespace SenseOrder {
// The WordNet part of speech of an English marker ("n." 0 … "adv." 3), or -1.
int wordNetPartOfSpeech(const QString &marker);
// The index into collection.wordNetSenses.of(word, partOfSpeech) of the sense a
// source's sense names: the gloss's words against each WordNet sense's gloss,
// examples, synonyms and hypernyms, and the English words the sense's
// translations lead back to against its synonyms; -1 when nothing matches.
// strength, when given, is the match's score (0 without one).
int wordNetSenseOf(const Collection &collection, const QString &word, int partOfSpeech, const QString &gloss,
                   const QStringList &backWords, double *strength = nullptr);
// Each translation of a sense's text, without stress marks and notes, lower case.
QStringList translationKeys(const QString &senseText);
// Drops each translation that an earlier sense of the entry already gives, and
// a sense left with none; the number of translations dropped. The long form of
// в or с (във, със) joins the sense that gives the short one.
long long mergeRepeatedTranslations(Article &article);
// The word stems of an English text that matching weighs: lower case, no stop
// words, crude stems ("walking" and "walks" are "walk").
QStringList contentStems(const QString &text);
// The parts of speech by WordNet's tag counts for the word, the uncounted ones after.
void orderPartsOfSpeech(const Collection &collection, const QString &word, Article &article);
} // namespace SenseOrder
// The last pass over the English / Bulgarian entries once every source is read:
// the project's own senses first, the parts of speech in the order of use, no
// translation twice.
void finishEnglishBulgarian(Collection &collection);
// The English head words' "(forms)" lines, once their pages' parts of speech
// are in their final order.
void addEnglishForms(Collection &collection);
// The last pass over the Bulgarian / English entries once the Bulgarian spelling
// dictionary is read: the parts of speech it gives the word first.
void finishBulgarianEnglish(Collection &collection);

// Small helpers shared by the readers.
namespace SourceFiles {
bool readAll(const QString &path, QByteArray *data, QString *error);
bool readGzip(const QString &path, QByteArray *data, QString *error);
QStringList lines(const QByteArray &utf8);

// A dictd dictionary: an .index of head words with base-64 offsets into the text
// of .dict, or of .dict.dz when there is no .dict. Lines that point nowhere are
// counted as malformed; the dictionary's own "00-database" entries are left out.
struct DictdEntry {
    QString headWord;
    qint64 offset = 0;
    qint64 length = 0;
};
struct Dictd {
    QByteArray text;
    std::vector<DictdEntry> entries; // in index order
    long long malformed = 0;
};
bool readDictd(const QString &basePath, Dictd *dictd, QString *error);

// One line of a WordNet index file: its lemma field as written, and the offsets of
// the lemma's synsets in sense order; false for a licence line or a malformed one.
bool wordNetIndexLine(const QString &line, QString *lemma, QStringList *offsets);

// The 300 most common English words, commonest first, as compiled into the builder.
QStringList commonEnglishWords();

// The project's reviewed stresses of Bulgarian head words that FreeDict
// contradicts itself on, as compiled into the builder: per word, each stressed
// spelling with the English words it translates where the word is a homograph
// (имам: има́м "have", и́мам "imam"; the first is shown beside the stress), else
// with none. A homograph's commoner word comes first.
std::map<QString, QList<QPair<QString, QStringList>>> reviewedStress();

// The reviewed translations that open a common word's English / Bulgarian
// entry, as compiled into the builder: by word and part-of-speech marker
// ("give\tv."), the translation without stress marks.
QHash<QString, QString> reviewedFirstTranslations();

// The reviewed owners of Bulgarian forms that the spelling dictionary derives
// from a word they are no form of, as compiled into the builder: form -> word.
QHash<QString, QString> reviewedFormOwners();
} // namespace SourceFiles
