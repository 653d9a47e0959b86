/*
 * Splits the body of a sense into plain text, head words and quoted examples. segmentSenseBody
 * cuts the body at double quotes, findTermMatches finds the head word in a part, and
 * cutWithMatches turns the matches into pieces that together cover the part. wordNetMode decides
 * how the head word is matched and whether it is looked for inside examples.
 */
#include "meaning/meaning.h"

#include <QRegularExpression>

namespace {

// Cuts text at the matches: gaps become Plain pieces, matches Headword pieces.
template <typename Piece>
QList<Piece> cutWithMatches(const QString &text, const QList<TermMatch> &matches)
{
    // The matches must be in rising order and must not overlap, as globalMatch gives them. A match
    // at the very start or end leaves no empty Plain piece.
    QList<Piece> pieces;
    qsizetype p = 0;
    for (const TermMatch &m : matches) {
        if (p < m.start)
            pieces.append(Piece{SegmentKind::Plain, text.mid(p, m.start - p)});
        pieces.append(Piece{SegmentKind::Headword, text.mid(m.start, m.length)});
        p = m.start + m.length;
    }
    if (p < text.size())
        pieces.append(Piece{SegmentKind::Plain, text.mid(p)});
    return pieces;
}

} // namespace

QList<TermMatch> findTermMatches(const QString &text, const QString &headWord, bool wordNetMode)
{
    if (text.isEmpty())
        return {};
    // Outside wordNetMode only the capitals count: for the head word "cat", "CAT" is marked and
    // "cat" is not.
    const QString key = wordNetMode ? headWord : headWord.toUpper();
    if (key.isEmpty())
        return {};
    QRegularExpression::PatternOptions options = QRegularExpression::UseUnicodePropertiesOption;
    if (wordNetMode)
        options |= QRegularExpression::CaseInsensitiveOption;
    // No letter or digit may touch the match, so "cat" is not found in "concatenate". Escaping
    // makes a head word such as "C++" match literally.
    const QString pattern = QStringLiteral("(?<![\\p{L}\\p{N}])") + QRegularExpression::escape(key)
                            + QStringLiteral("(?![\\p{L}\\p{N}])");
    // A page asks for the same expression once per sense and quoted part;
    // compiling it anew each time froze the page of a meaning of a few
    // megabytes for many seconds. The last one compiled is kept.
    static thread_local QRegularExpression re;
    if (re.pattern() != pattern || re.patternOptions() != options)
        re = QRegularExpression(pattern, options);
    if (!re.isValid())
        return {};
    QList<TermMatch> matches;
    auto it = re.globalMatch(text);
    while (it.hasNext()) {
        const QRegularExpressionMatch m = it.next();
        matches.append(TermMatch{m.capturedStart(0), m.capturedLength(0)});
    }
    return matches;
}

QList<MeaningSegment> segmentSenseBody(const QString &body, const QString &headWord, bool wordNetMode)
{
    QList<MeaningSegment> segments;
    if (body.isEmpty())
        return segments;
    // Parts with an even index lie outside the quotes, odd ones inside. A quote that is never
    // closed makes the rest of the body an example.
    const QStringList parts = body.split(QLatin1Char('"'));
    for (qsizetype i = 0; i < parts.size(); ++i) {
        const QString &part = parts.at(i);
        // Skipped but still counted, so that the parity of i holds.
        if (part.isEmpty())
            continue;
        if (i % 2 == 0) {
            const QList<TermMatch> matches = findTermMatches(part, headWord, wordNetMode);
            if (matches.isEmpty()) {
                segments.append(MeaningSegment{SegmentKind::Plain, part, {}});
            } else {
                for (const MeaningRun &piece : cutWithMatches<MeaningRun>(part, matches))
                    segments.append(MeaningSegment{piece.kind, piece.text, {}});
            }
        } else {
            QList<MeaningRun> runs;
            const QList<TermMatch> matches =
                wordNetMode ? findTermMatches(part, headWord, true) : QList<TermMatch>();
            if (matches.isEmpty())
                runs.append(MeaningRun{SegmentKind::Plain, part});
            else
                runs = cutWithMatches<MeaningRun>(part, matches);
            segments.append(MeaningSegment{SegmentKind::Example, QString(), runs});
        }
    }
    return segments;
}
