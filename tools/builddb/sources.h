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
    QString cmuDict = QStringLiteral("/usr/share/festival/dicts/cmu/cmudict-0.4.out");
    QString espeakData; // empty: the library's own data directory
};

// One message per missing file, naming the Debian package and the dictionary it feeds.
QStringList missingSources(const SourcePaths &paths);

// Each reader adds what its source holds to the collection and appends its counts
// to collection.stats. A line it cannot read is counted as malformed and skipped.
// False with an error text only when the source as a whole cannot be read.
bool readFreeDict(const QString &basePath, Collection &collection, QString *error);
bool readComputerTerms(const QString &path, Collection &collection, QString *error);
bool readWordNet(const QString &directory, const QString &englishWords, Collection &collection, QString *error);
bool readThesaurus(const QString &path, Collection &collection, QString *error);
enum class BulgarianForms { All, Common, None };
bool readBulgarianForms(const QString &hunspellBase, const QString &wordList, BulgarianForms policy,
                        Collection &collection, QString *error);

// Transcriptions for the English head words and forms, and the stressed spelling
// of the Bulgarian head words; CMUdict's counts go to collection.stats.
bool addTranscriptions(const QString &cmuDict, const QString &espeakData, Collection &collection, QString *error);
// The content report's lines on the transcriptions of the collection.
QStringList transcriptionReport(const Collection &collection);

// Small helpers shared by the readers.
namespace SourceFiles {
bool readAll(const QString &path, QByteArray *data, QString *error);
bool readGzip(const QString &path, QByteArray *data, QString *error);
QStringList lines(const QByteArray &utf8);
} // namespace SourceFiles
