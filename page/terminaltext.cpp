/*
 * Writes control and bidi characters as visible escapes, in plain text and in JSON. Both functions
 * return their input unchanged when needsWork finds nothing; otherwise they rebuild it code point
 * by code point, with isUnsafe choosing what to escape.
 */
#include "page/terminaltext.h"

namespace TerminalText {

bool isUnsafe(char32_t c)
{
    return c < 0x20 || (c >= 0x7f && c <= 0x9f) || c == 0x061c || c == 0x200e || c == 0x200f
           || (c >= 0x2028 && c <= 0x202e) || (c >= 0x2066 && c <= 0x2069);
}

namespace {

// Walks text by code points; a lone surrogate comes as U+FFFD.
template <typename Visit>
void forEachCodePoint(const QString &text, Visit visit)
{
    const qsizetype n = text.size();
    for (qsizetype i = 0; i < n; ++i) {
        const QChar c = text.at(i);
        if (c.isHighSurrogate() && i + 1 < n && text.at(i + 1).isLowSurrogate()) {
            visit(QChar::surrogateToUcs4(c, text.at(i + 1)), text.mid(i, 2));
            // The pair was visited as one character, so its second half must be skipped.
            ++i;
        } else if (c.isSurrogate()) {
            visit(char32_t(0xfffd), QString(QChar(0xfffd)));
        } else {
            visit(char32_t(c.unicode()), QString(c));
        }
    }
}

bool needsWork(const QString &text)
{
    for (QChar c : text) {
        // Looks at single units, which is enough because the unsafe characters all lie below
        // U+10000. Any surrogate, paired or not, asks for the full walk.
        if (c.isSurrogate() || isUnsafe(c.unicode()))
            return true;
    }
    return false;
}

} // namespace

QString escaped(const QString &text, LineFeeds lineFeeds)
{
    if (!needsWork(text))
        return text;
    QString out;
    out.reserve(text.size() + 16);
    forEachCodePoint(text, [&](char32_t c, const QString &original) {
        if (c == U'\n' && lineFeeds == LineFeeds::Kept)
            out += QLatin1Char('\n');
        else if (isUnsafe(c))
            out += c < 0x100 ? QStringLiteral("\\x%1").arg(uint(c), 2, 16, QLatin1Char('0'))
                             : QStringLiteral("\\u%1").arg(uint(c), 4, 16, QLatin1Char('0'));
        else
            out += original;
    });
    return out;
}

QByteArray jsonEscaped(const QByteArray &json)
{
    const QString text = QString::fromUtf8(json);
    if (!needsWork(text))
        return json;
    QString out;
    out.reserve(text.size() + 16);
    forEachCodePoint(text, [&](char32_t c, const QString &original) {
        // The writer has already escaped what JSON requires (below U+0020),
        // so a raw line feed here is the layout of the document.
        if (c != U'\n' && isUnsafe(c))
            out += QStringLiteral("\\u%1").arg(uint(c), 4, 16, QLatin1Char('0'));
        else
            out += original;
    });
    return out.toUtf8();
}

} // namespace TerminalText
