#include "search/lookuptext.h"

#include "store/dictionarystore.h"

namespace {

bool isLineBreak(QChar c)
{
    return c == QLatin1Char('\n') || c == QLatin1Char('\r') || c == QChar(0x0085) || c == QChar::LineSeparator
        || c == QChar::ParagraphSeparator;
}

} // namespace

QString LookupText::clean(const QString &raw)
{
    // Only the first line counts, and only its first maxLength units after
    // the leading white space: the rest of a huge text is never copied.
    qsizetype start = 0;
    while (start < raw.size() && raw.at(start).isSpace())
        ++start;
    QString line;
    line.reserve(maxLength);
    int marks = 0;
    for (qsizetype i = start; i < raw.size() && line.size() < maxLength; ++i) {
        const QChar c = raw.at(i);
        if (isLineBreak(c))
            break;
        // What a stored text drops is dropped here too: a handed-over text
        // is shown in the field and searched like one. A tab still parts
        // two words; other controls (an escape sequence's ESC) go.
        if (DictionaryStore::notShown(c, marks))
            continue;
        if (c == QLatin1Char('\t'))
            line.append(QLatin1Char(' '));
        else if (c.category() != QChar::Other_Control)
            line.append(c);
    }
    if (!line.isEmpty() && line.back().isHighSurrogate())
        line.chop(1);
    return line.trimmed();
}

QString LookupText::fromWords(const QStringList &words)
{
    // Leading white space does not count towards the length kept, so a flood
    // of blank words cannot push the real ones out; it is scanned only once.
    QString joined;
    qsizetype content = 0;
    bool found = false;
    for (const QString &word : words) {
        if (!joined.isEmpty())
            joined.append(QLatin1Char(' '));
        joined.append(word);
        while (!found && content < joined.size()) {
            if (joined.at(content).isSpace())
                ++content;
            else
                found = true;
        }
        if (found && joined.size() - content > 2 * maxLength)
            break;
    }
    return clean(joined);
}
