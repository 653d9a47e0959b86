#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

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

// Hits in display order; rowCount is the number of rows read (0 to 100).
QList<SearchHit> searchWords(const QString &text, int &rowCount, int mode);
