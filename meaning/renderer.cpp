#include "meaning/meaning.h"

namespace {

QString renderSenseLine(const MeaningSense &sense)
{
    QString line;
    if (sense.numbered)
        line += QStringLiteral("<span class=\"sense_num\">") + QString::number(sense.number, 10)
                + QStringLiteral(". </span>");
    if (!sense.qualifier.isEmpty())
        line += QStringLiteral("<span class=\"pos\">(") + sense.qualifier.toHtmlEscaped() + QStringLiteral(") </span>");
    for (const MeaningSegment &segment : sense.segments) {
        switch (segment.kind) {
        case SegmentKind::Plain:
            line += segment.text.toHtmlEscaped();
            break;
        case SegmentKind::Headword:
            line += QStringLiteral("<span class=\"headword\">") + segment.text.toHtmlEscaped() + QStringLiteral("</span>");
            break;
        case SegmentKind::Example:
            line += QStringLiteral("<span class=\"example\">\u201C");
            for (const MeaningRun &run : segment.runs) {
                if (run.kind == SegmentKind::Headword)
                    line += QStringLiteral("</span><span class=\"example_headword\">") + run.text.toHtmlEscaped()
                            + QStringLiteral("</span><span class=\"example\">");
                else
                    line += run.text.toHtmlEscaped();
            }
            line += QStringLiteral("\u201D</span>");
            break;
        }
    }
    return line;
}

} // namespace

QString renderMeaning(const QList<MeaningBlock> &blocks)
{
    QString result;
    for (qsizetype i = 0; i < blocks.size(); ++i) {
        const MeaningBlock &block = blocks.at(i);
        if (i > 0)
            result += QStringLiteral("<br><br>");
        QString text;
        bool afterHeader = false;
        if (!block.roman.isEmpty()) {
            if (!text.isEmpty())
                text += QStringLiteral("<br>");
            text += QStringLiteral("<span class=\"roman\">") + block.roman.toHtmlEscaped() + QStringLiteral("</span>");
            afterHeader = true;
        }
        if (!block.partOfSpeech.isEmpty()) {
            if (!text.isEmpty())
                text += QStringLiteral("<br>");
            text += QStringLiteral("<span class=\"pos\">") + block.partOfSpeech.toHtmlEscaped() + QStringLiteral("</span>");
            afterHeader = true;
        }
        for (const MeaningSense &sense : block.senses) {
            const QString line = renderSenseLine(sense);
            if (!text.isEmpty())
                text += (!sense.numbered || afterHeader) ? QStringLiteral("<br>") : QStringLiteral("<br><br>");
            text += line;
            afterHeader = false;
        }
        result += text;
    }
    return result;
}
