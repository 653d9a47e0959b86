#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>
#include <QStringView>

struct SearchHit {
    QString word;
    QString preview;
    qint32 dictionaryId = 0;
    QString link;
};

// The whole text as one FTS5 phrase whose last token is a prefix.
QByteArray buildMatchExpression(const QString &text);

// How well a word fits the typed text; higher sorts first.
int hitScore(const QString &query, const QString &word);

// The meaning text as a hit shows it: flattened to one line of at most 160
// units plus "...".
QString shapePreview(const QString &meaningText);

// Hits in display order, each entry once; rowCount is the number of hits
// (0 to 100).
QList<SearchHit> searchWords(const QString &text, int &rowCount, int mode);
// The same for a MATCH expression of its own; a hit scores as against the
// text of texts that it fits best. scores, when given, gets each hit's score.
QList<SearchHit> searchMatching(const QByteArray &match, const QStringList &texts, int &rowCount, int mode,
                                QList<int> *scores = nullptr);

// The entries whose meaning holds every word of the text, best first (FTS5's
// bm25), then those that hold some of them; ignoring case, accents, stress
// marks and English endings; empty where the database has no index of the
// meanings.
QList<SearchHit> searchMeanings(const QString &text, int &rowCount);
// The words searchMeanings looks for (at most 8), lower-cased, without the
// little words nearly every meaning has (a, the, of; и, на, за).
QStringList fullTextWords(const QString &text);
// The other words each of those is looked for as: the words it is a form of
// whose letters it does not begin with (teeth: tooth, made: make), one word
// each, lower-case; none for a regular form (rocks), as the stemmer finds rock.
QStringList baseWords(const QString &word);
// Each group an OR of FTS5 phrases, one for each of its words, the groups
// joined by join (" AND " for all of them, " OR ").
QByteArray fullTextExpression(const QList<QStringList> &groups, const QString &join);

// The part of a word link that names the entry (its links.rowid).
inline QStringView entryOfLink(const QString &link)
{
    return QStringView(link).right(8);
}
