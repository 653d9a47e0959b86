#include "page/userlist.h"

#include "links/links.h"
#include "page/wordpage.h"

namespace UserList {

QString firstSense(const QString &link)
{
    if (!link.startsWith(QLatin1String(Links::wordPrefix)))
        return QString();
    WordPage::Entry entry;
    if (!WordPage::read(link.mid(qsizetype(qstrlen(Links::wordPrefix))), entry))
        return QString();
    for (const MeaningBlock &block : entry.meaning) {
        for (const MeaningSense &sense : block.senses) {
            QString text;
            for (const MeaningSegment &segment : sense.segments) {
                if (segment.kind != SegmentKind::Example) // the definition, not its examples
                    text += segment.text;
            }
            text = text.simplified();
            if (!text.isEmpty())
                return text;
        }
    }
    return QString();
}

// No guard against spreadsheet formulas: the file is for flash cards, whose
// programs show a field as text, and a leading quote would change words such
// as "-ish" or "+" on every card.
QString csvField(const QString &text)
{
    static const QString special = QStringLiteral(",\"\r\n");
    bool quote = text != text.trimmed();
    for (QChar c : text)
        quote = quote || special.contains(c);
    if (!quote)
        return text;
    QString quoted = text;
    quoted.replace(QLatin1Char('"'), QLatin1String("\"\""));
    return QLatin1Char('"') + quoted + QLatin1Char('"');
}

QByteArray csv(const QList<UserStore::Row> &rows)
{
    QString out = QStringLiteral("#separator:Comma\r\n#html:false\r\n#columns:Word,Dictionary,First sense,Link\r\n");
    for (const UserStore::Row &row : rows) {
        out += csvField(row.word) + QLatin1Char(',') + csvField(DictionaryStore::dictionaryName(row.dictionaryId))
               + QLatin1Char(',') + csvField(firstSense(row.link)) + QLatin1Char(',') + csvField(row.link)
               + QLatin1String("\r\n");
    }
    return out.toUtf8();
}

} // namespace UserList
