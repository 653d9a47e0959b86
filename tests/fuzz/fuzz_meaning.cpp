// The meaning parser, the body segmenter and the renderer on any text, any
// head word, in both modes. Checks what must hold of their results, above all
// that the rendered HTML has only the renderer's own markup.
#include "meaning/meaning.h"
#include "tests/fuzz/fuzzcheck.h"
#include "tests/fuzz/markupcheck.h"

#include <fuzzer/FuzzedDataProvider.h>

namespace {

QString segmentsText(const QList<MeaningSegment> &segments)
{
    QString text;
    for (const MeaningSegment &segment : segments) {
        text += segment.text;
        for (const MeaningRun &run : segment.runs)
            text += run.text;
    }
    return text;
}

bool isWordChar(QChar c)
{
    return c.isLetterOrNumber();
}

void checkHeadwordPiece(const QString &piece, const QString &headWord, bool wordNetMode)
{
    FUZZ_CHECK(!piece.isEmpty(), QStringLiteral("empty head-word piece"));
    if (wordNetMode)
        FUZZ_CHECK(piece.size() == headWord.size(), piece + QStringLiteral(" / ") + headWord);
    else
        FUZZ_CHECK(piece == headWord.toUpper(), piece + QStringLiteral(" / ") + headWord);
}

void checkSegments(const QList<MeaningSegment> &segments, const QString &body, const QString &headWord,
                   bool wordNetMode)
{
    // Quotes only separate examples; every other character is kept, in order.
    QString unquoted = body;
    unquoted.remove(QLatin1Char('"'));
    FUZZ_CHECK(segmentsText(segments) == unquoted, body);
    for (const MeaningSegment &segment : segments) {
        switch (segment.kind) {
        case SegmentKind::Plain:
            FUZZ_CHECK(!segment.text.isEmpty() && segment.runs.isEmpty(), body);
            break;
        case SegmentKind::Headword:
            FUZZ_CHECK(segment.runs.isEmpty(), body);
            checkHeadwordPiece(segment.text, headWord, wordNetMode);
            break;
        case SegmentKind::Example:
            FUZZ_CHECK(segment.text.isEmpty() && !segment.runs.isEmpty(), body);
            for (const MeaningRun &run : segment.runs) {
                FUZZ_CHECK(!run.text.isEmpty(), body);
                FUZZ_CHECK(run.kind == SegmentKind::Plain || run.kind == SegmentKind::Headword, body);
                if (run.kind == SegmentKind::Headword) {
                    FUZZ_CHECK(wordNetMode, QStringLiteral("example highlighted outside WordNet mode"));
                    checkHeadwordPiece(run.text, headWord, true);
                }
            }
            break;
        default:
            FUZZ_CHECK(false, QStringLiteral("unknown segment kind"));
        }
    }
}

void checkMatches(const QString &text, const QString &headWord, bool wordNetMode)
{
    qint64 end = 0;
    for (const TermMatch &m : findTermMatches(text, headWord, wordNetMode)) {
        FUZZ_CHECK(m.start >= end && m.length > 0 && m.start + m.length <= text.size(), text);
        // Whole words only: no letter or number right before or after.
        if (m.start > 0 && !text.at(m.start - 1).isSurrogate())
            FUZZ_CHECK(!isWordChar(text.at(m.start - 1)), text);
        if (m.start + m.length < text.size() && !text.at(m.start + m.length).isSurrogate())
            FUZZ_CHECK(!isWordChar(text.at(m.start + m.length)), text);
        end = m.start + m.length;
    }
}

void checkBlocks(const QList<MeaningBlock> &blocks, const QString &text)
{
    for (const MeaningBlock &block : blocks) {
        FUZZ_CHECK(!block.partOfSpeech.isEmpty() || !block.senses.isEmpty(), text);
        FUZZ_CHECK(block.roman.isEmpty() || block.roman.endsWith(QLatin1Char('.')), block.roman);
        for (const MeaningSense &sense : block.senses) {
            FUZZ_CHECK(sense.number >= 0 && sense.number <= 999, text);
            FUZZ_CHECK(sense.numbered || sense.number == 0, text);
            FUZZ_CHECK(sense.qualifier.size() <= 24 && sense.qualifier == sense.qualifier.trimmed(), sense.qualifier);
        }
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    FuzzedDataProvider input(data, size);
    const bool wordNetMode = input.ConsumeBool();
    const std::string head = input.ConsumeRandomLengthString(64);
    const std::string rest = input.ConsumeRemainingBytesAsString();
    // Head words come from the store, which reads a text up to its first zero
    // byte. (One with a zero byte followed by a digit would not match itself:
    // QRegularExpression::escape writes the zero as "\0", which then reads
    // as an octal escape together with the digit.)
    const QString headWord = QString::fromUtf8(head.c_str());
    const QString text = QString::fromUtf8(rest.data(), qsizetype(rest.size()));

    checkMatches(text, headWord, wordNetMode);
    checkSegments(segmentSenseBody(text, headWord, wordNetMode), text, headWord, wordNetMode);

    const QList<MeaningBlock> blocks = parseMeaning(text, headWord, wordNetMode);
    FUZZ_CHECK(blocks.isEmpty() == text.trimmed().isEmpty(), text);
    checkBlocks(blocks, text);

    const QString html = renderMeaning(blocks);
    const QString stray = MarkupCheck::strayInMeaning(html);
    FUZZ_CHECK(stray.isEmpty(), stray);
    // Nothing of the text is lost on the way, so every "<", ">" and "&" of
    // the input arrives escaped, and the spans are balanced.
    FUZZ_CHECK(html.count(QLatin1String("&lt;")) == text.count(QLatin1Char('<')), text);
    FUZZ_CHECK(html.count(QLatin1String("&gt;")) == text.count(QLatin1Char('>')), text);
    FUZZ_CHECK(html.count(QLatin1String("&amp;")) == text.count(QLatin1Char('&')), text);
    FUZZ_CHECK(html.count(QLatin1String("<span ")) == html.count(QLatin1String("</span>")), html);
    return 0;
}
