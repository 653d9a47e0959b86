#pragma once

#include <QList>
#include <QString>
#include <QtGlobal>

enum class SegmentKind : qint32 { Plain = 0, Headword = 1, Example = 2 };

struct MeaningRun {
    SegmentKind kind = SegmentKind::Plain;
    QString text;
};

struct MeaningSegment {
    SegmentKind kind = SegmentKind::Plain;
    QString text;
    QList<MeaningRun> runs;
};

struct MeaningSense {
    bool numbered = false;
    qint32 number = 0;
    QString qualifier;
    QList<MeaningSegment> segments;
};

struct MeaningBlock {
    QString roman;
    QString partOfSpeech;
    QList<MeaningSense> senses;
};

struct TermMatch {
    qint64 start = 0;
    qint64 length = 0;
};

QList<TermMatch> findTermMatches(const QString &text, const QString &headWord, bool wordNetMode);
QList<MeaningSegment> segmentSenseBody(const QString &body, const QString &headWord, bool wordNetMode);
QList<MeaningBlock> parseMeaning(const QString &text, const QString &headWord, bool wordNetMode);
QString renderMeaning(const QList<MeaningBlock> &blocks);
// The same layout as plain text: line breaks where the HTML has them, every
// line feed inside a text as white space, examples in curly quotes.
QString renderMeaningText(const QList<MeaningBlock> &blocks);
