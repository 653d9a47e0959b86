/*
 * Writes parsed meaning blocks as HTML or as plain text with one layout routine. Each public
 * function hands render() a Markup, which holds the separators, the wrappers and the function that
 * treats raw text for that form. render() places the numeral, the part of speech and the senses
 * with the breaks between them, and renderSenseLine() fills in one sense. Text from the blocks
 * passes through m.text on its way, while the fragments of the Markup are added as they stand.
 */
#include "meaning/meaning.h"

#include <QRegularExpression>

namespace {

// The fragments of one output form. HTML and plain text share the layout:
// which separator goes where is decided once, in render().
struct Markup {
    // html() and plain() fill the members by position, so a member added or moved here must be
    // added or moved in both.
    QString (*text)(const QString &);
    QLatin1String lineBreak;
    QLatin1String blankLine;
    QLatin1String romanOpen, romanClose;
    QLatin1String posOpen, posClose;
    QLatin1String numberOpen, numberClose;
    QLatin1String qualifierOpen, qualifierClose;
    QLatin1String headwordOpen, headwordClose;
    // A QString, unlike the other fragments, because the curly quotes lie outside Latin-1.
    QString exampleOpen, exampleClose;
    QLatin1String exampleHeadwordOpen, exampleHeadwordClose;
};

QString htmlText(const QString &text)
{
    // Turns <, >, & and double quotes into entities, so that "a < b" in a meaning shows as text
    // and cannot open a tag.
    return text.toHtmlEscaped();
}

// A line feed inside a sense is white space, as it is in the HTML.
QString plainText(const QString &text)
{
    static const QRegularExpression breaks(QStringLiteral("\\s*\\n\\s*"));
    // Text without a line feed is returned unchanged, runs of spaces included. Otherwise each
    // break takes the white space around it along, so even a blank line shrinks to a single space.
    if (!text.contains(QLatin1Char('\n')))
        return text;
    QString flat = text;
    return flat.replace(breaks, QStringLiteral(" "));
}

const Markup &html()
{
    // The last pair closes the example span before a head word and opens it again behind it. The
    // spans so lie side by side, not nested, and stay balanced only together with the example pair
    // above.
    static const Markup markup{htmlText,
                               QLatin1String("<br>"),
                               QLatin1String("<br><br>"),
                               QLatin1String("<span class=\"roman\">"),
                               QLatin1String("</span>"),
                               QLatin1String("<span class=\"pos\">"),
                               QLatin1String("</span>"),
                               QLatin1String("<span class=\"sense_num\">"),
                               QLatin1String(". </span>"),
                               QLatin1String("<span class=\"pos\">("),
                               QLatin1String(") </span>"),
                               QLatin1String("<span class=\"headword\">"),
                               QLatin1String("</span>"),
                               QStringLiteral("<span class=\"example\">\u201C"),
                               QStringLiteral("\u201D</span>"),
                               QLatin1String("</span><span class=\"example_headword\">"),
                               QLatin1String("</span><span class=\"example\">")};
    return markup;
}

const Markup &plain()
{
    // Wrappers that only carry a style are empty here; the punctuation a reader needs, such as the
    // brackets and the full stop after a number, stays.
    static const Markup markup{plainText,
                               QLatin1String("\n"),
                               QLatin1String("\n\n"),
                               QLatin1String(""),
                               QLatin1String(""),
                               QLatin1String(""),
                               QLatin1String(""),
                               QLatin1String(""),
                               QLatin1String(". "),
                               QLatin1String("("),
                               QLatin1String(") "),
                               QLatin1String(""),
                               QLatin1String(""),
                               QStringLiteral("\u201C"),
                               QStringLiteral("\u201D"),
                               QLatin1String(""),
                               QLatin1String("")};
    return markup;
}

QString renderSenseLine(const MeaningSense &sense, const Markup &m)
{
    QString line;
    // Sense 2 with the qualifier "med." begins as "2. (med.) " in plain text.
    if (sense.numbered)
        line += m.numberOpen + QString::number(sense.number, 10) + m.numberClose;
    if (!sense.qualifier.isEmpty())
        line += m.qualifierOpen + m.text(sense.qualifier) + m.qualifierClose;
    for (const MeaningSegment &segment : sense.segments) {
        switch (segment.kind) {
        case SegmentKind::Plain:
            line += m.text(segment.text);
            break;
        case SegmentKind::Headword:
            line += m.headwordOpen + m.text(segment.text) + m.headwordClose;
            break;
        case SegmentKind::Example:
            line += m.exampleOpen;
            // An example carries its words in runs and its own text is empty, so they must be
            // taken from here.
            for (const MeaningRun &run : segment.runs) {
                if (run.kind == SegmentKind::Headword)
                    line += m.exampleHeadwordOpen + m.text(run.text) + m.exampleHeadwordClose;
                else
                    line += m.text(run.text);
            }
            line += m.exampleClose;
            break;
        }
    }
    return line;
}

QString render(const QList<MeaningBlock> &blocks, const Markup &m)
{
    QString result;
    for (qsizetype i = 0; i < blocks.size(); ++i) {
        const MeaningBlock &block = blocks.at(i);
        if (i > 0)
            result += m.blankLine;
        // Kept apart from result, so that an empty text marks the first piece of this block, which
        // gets no break before it.
        QString text;
        bool afterHeader = false;
        if (!block.roman.isEmpty()) {
            if (!text.isEmpty())
                text += m.lineBreak;
            text += m.romanOpen + m.text(block.roman) + m.romanClose;
            afterHeader = true;
        }
        if (!block.partOfSpeech.isEmpty()) {
            if (!text.isEmpty())
                text += m.lineBreak;
            text += m.posOpen + m.text(block.partOfSpeech) + m.posClose;
            afterHeader = true;
        }
        for (const MeaningSense &sense : block.senses) {
            const QString line = renderSenseLine(sense, m);
            if (!text.isEmpty())
                text += (!sense.numbered || afterHeader) ? m.lineBreak : m.blankLine;
            text += line;
            // Only the first sense stands right below the header.
            afterHeader = false;
        }
        result += text;
    }
    return result;
}

} // namespace

QString renderMeaning(const QList<MeaningBlock> &blocks)
{
    return render(blocks, html());
}

QString renderMeaningText(const QList<MeaningBlock> &blocks)
{
    return render(blocks, plain());
}
