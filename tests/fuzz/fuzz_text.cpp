// The plain-text rendering of a meaning and the terminal and JSON output on
// any text. The plain text has the layout of the HTML, line for line, and no
// line feed of the data; what
// goes to a terminal holds no control, bidi or separator character raw and
// no lone surrogate; the JSON means what it meant; shown texts are bounded
// and hold no bidi override.
#include "meaning/meaning.h"
#include "page/terminaltext.h"
#include "store/dictionarystore.h"
#include "tests/fuzz/fuzzcheck.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>

#include <fuzzer/FuzzedDataProvider.h>

#include <algorithm>

namespace {

// One line of a meaning's HTML or plain text as it reads: tags gone,
// entities decoded, every run of white space one space (as the browser
// shows it; the plain text keeps the data's spaces, but turns its line
// feeds into spaces).
QString lineAsRead(QString line, bool html)
{
    static const QRegularExpression tag(QStringLiteral("<[^>]*>"));
    static const QRegularExpression space(QStringLiteral("\\s+"));
    if (html) {
        line.remove(tag);
        line.replace(QLatin1String("&lt;"), QLatin1String("<"))
            .replace(QLatin1String("&gt;"), QLatin1String(">"))
            .replace(QLatin1String("&quot;"), QLatin1String("\""))
            .replace(QLatin1String("&amp;"), QLatin1String("&"));
    }
    return line.replace(space, QStringLiteral(" "));
}

// The plain text has a line where the HTML has a line break, and each line
// reads the same.
void checkSameLayout(const QString &plain, const QString &html, const QString &text)
{
    const QStringList htmlLines = html.split(QLatin1String("<br>"));
    const QStringList plainLines = plain.split(QLatin1Char('\n'));
    FUZZ_CHECK(htmlLines.size() == plainLines.size(), text);
    for (qsizetype i = 0; i < htmlLines.size(); ++i)
        FUZZ_CHECK(lineAsRead(htmlLines.at(i), true) == lineAsRead(plainLines.at(i), false), text);
}

// What a terminal acts on or shows out of order, written out here rather
// than taken from the code under test: C0 and C1 controls, DEL, the bidi
// marks, embeddings, overrides and isolates, and the line and paragraph
// separators.
bool actsOnTerminal(char32_t c)
{
    switch (c) {
    case 0x7f: case 0x061c: case 0x200e: case 0x200f: case 0x2028: case 0x2029: case 0x202a: case 0x202b:
    case 0x202c: case 0x202d: case 0x202e: case 0x2066: case 0x2067: case 0x2068: case 0x2069:
        return true;
    default:
        return c < 0x20 || (c >= 0x80 && c < 0xa0);
    }
}

void checkTerminalSafe(const QString &out, bool lineFeeds, const QString &in)
{
    for (qsizetype i = 0; i < out.size(); ++i) {
        const QChar c = out.at(i);
        if (lineFeeds && c == QLatin1Char('\n'))
            continue;
        FUZZ_CHECK(!actsOnTerminal(c.unicode()), in);
        if (c.isHighSurrogate())
            FUZZ_CHECK(i + 1 < out.size() && out.at(i + 1).isLowSurrogate(), in);
        else
            FUZZ_CHECK(!c.isLowSurrogate() || (i > 0 && out.at(i - 1).isHighSurrogate()), in);
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    FuzzedDataProvider input(data, size);
    const bool wordNetMode = input.ConsumeBool();
    const int bound = input.ConsumeIntegralInRange<int>(0, 300);
    const std::string head = input.ConsumeRandomLengthString(64);
    const std::string rest = input.ConsumeRemainingBytesAsString();
    const QString headWord = QString::fromUtf8(head.c_str());
    const QString text = QString::fromUtf8(rest.data(), qsizetype(rest.size()));

    const QList<MeaningBlock> blocks = parseMeaning(text, headWord, wordNetMode);
    const QString plain = renderMeaningText(blocks);
    checkSameLayout(plain, renderMeaning(blocks), text);

    // The same text, its escaped form, and a JSON document with both.
    for (const QString &shown : {text, plain, headWord}) {
        const QString row = TerminalText::escaped(shown);
        checkTerminalSafe(row, false, shown);
        FUZZ_CHECK(!row.contains(QLatin1Char('\t')) && !row.contains(QLatin1Char('\n')), shown);
        checkTerminalSafe(TerminalText::escaped(shown, TerminalText::LineFeeds::Kept), true, shown);
        // Text that needs no escape is left as it is.
        if (std::none_of(shown.cbegin(), shown.cend(), [](QChar c) { return actsOnTerminal(c.unicode()); }))
            FUZZ_CHECK(row == shown, shown);

        const QJsonDocument document(QJsonArray{QJsonObject{{QStringLiteral("word"), shown}}});
        const QByteArray json = TerminalText::jsonEscaped(document.toJson(QJsonDocument::Indented));
        checkTerminalSafe(QString::fromUtf8(json), true, shown);
        QJsonParseError error{};
        const QJsonDocument back = QJsonDocument::fromJson(json, &error);
        FUZZ_CHECK(error.error == QJsonParseError::NoError, shown);
        FUZZ_CHECK(back == QJsonDocument::fromJson(document.toJson()), shown);

        const QString cut = DictionaryStore::shownText(shown, bound);
        FUZZ_CHECK(cut.size() <= bound + 1, shown);
        for (qsizetype i = 0; i < cut.size(); ++i)
            FUZZ_CHECK(!cut.at(i).isHighSurrogate() || (i + 1 < cut.size() && cut.at(i + 1).isLowSurrogate()), shown);
        for (QChar c : cut) {
            const char16_t u = c.unicode();
            FUZZ_CHECK(!((u >= 0x202a && u <= 0x202e) || (u >= 0x2066 && u <= 0x2069)), shown);
        }
    }
    return 0;
}
