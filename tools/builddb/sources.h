#pragma once

#include "collection.h"

#include <QString>
#include <QStringList>

// Where each source is read from; the defaults are where Debian installs them.
struct SourcePaths {
    QString freeDict = QStringLiteral("/usr/share/dictd/freedict-eng-bul"); // .index and .dict.dz
    QString computerTerms = QStringLiteral("/usr/share/bgoffice/computer-terms.dat");
    QString wordNet = QStringLiteral("/usr/share/wordnet");
    QString englishWords = QStringLiteral("/usr/share/dict/american-english");
    QString hunspell = QStringLiteral("/usr/share/hunspell/bg_BG"); // .aff and .dic
    QString bulgarianWords = QStringLiteral("/usr/share/dict/bulgarian");
    QString thesaurus = QStringLiteral("/usr/share/mythes/th_bg_BG_v2.dat");
    QString espeakData; // empty: the library's own data directory
};

// One message per missing file, naming the Debian package and the dictionary it feeds.
QStringList missingSources(const SourcePaths &paths);

// Each reader adds what its source holds to the collection and appends its counts
// to collection.stats. A line it cannot read is counted as malformed and skipped.
// False with an error text only when the source as a whole cannot be read.
// WordNet's counts of tagged senses, summed per word, for ordering senses.
void readWordFrequencies(const QString &wordNetDirectory, Collection &collection);
bool readFreeDict(const QString &basePath, Collection &collection, QString *error);
bool readComputerTerms(const QString &path, Collection &collection, QString *error);
bool readWordNet(const QString &directory, const QString &englishWords, Collection &collection, QString *error);
bool readThesaurus(const QString &path, Collection &collection, QString *error);
enum class BulgarianForms { All, Common, None };
bool readBulgarianForms(const QString &hunspellBase, const QString &wordList, BulgarianForms policy,
                        Collection &collection, QString *error);

// Transcriptions for English head words and forms that have none yet.
bool addSpokenTranscriptions(const QString &espeakData, Collection &collection, long long *added, QString *error);

// Small helpers shared by the readers.
namespace SourceFiles {
bool readAll(const QString &path, QByteArray *data, QString *error);
bool readGzip(const QString &path, QByteArray *data, QString *error);
QStringList lines(const QByteArray &utf8);
} // namespace SourceFiles
