// Meaning formatting: the head-word matcher, the sense body segmenter, the
// parser and the renderer, each with a table of cases, and the two worked
// examples of a whole meaning.

#include "meaning/meaning.h"

#include <QRegularExpression>
#include <QtTest>

// Tests the way of a meaning from raw text to output: findTermMatches finds the head word,
// segmentSenseBody splits a sense into plain, head-word and example parts, parseMeaning builds
// blocks of senses, and renderMeaning and renderMeaningText turn these into HTML and plain text.
// Parsed structures are flattened by the describe functions and compared as strings, while the
// renderer tests build their input by hand and so do not depend on the parser. The metatype
// declaration lets a list of blocks serve as a test-data column.
Q_DECLARE_METATYPE(QList<MeaningBlock>)

namespace {

// Compact, readable forms of the parsed structure:
//   segments  P(plain)+H(headword)+E(P(run)+H(run))
//   sense     number or "-", then "(qualifier)" if any, then ":" and segments
//   block     roman|partOfSpeech|sense ; sense
//   blocks    joined by " || "
QString describeRuns(const QList<MeaningRun> &runs)
{
    QStringList parts;
    // Runs inside an example may be plain or head word. Any other kind prints as "?(", which no
    // expected text contains, so it fails the comparison.
    for (const MeaningRun &run : runs)
        parts << (run.kind == SegmentKind::Headword ? QStringLiteral("H(") : run.kind == SegmentKind::Plain ? QStringLiteral("P(") : QStringLiteral("?("))
                     + run.text + QLatin1Char(')');
    return parts.join(QLatin1Char('+'));
}

// Also guards the shape of a segment: plain and head-word segments carry text and no runs,
// examples carry runs and no text. A breach adds "!runs" or "!text" to the output, and the
// comparison fails.
QString describeSegments(const QList<MeaningSegment> &segments)
{
    QStringList parts;
    for (const MeaningSegment &s : segments) {
        switch (s.kind) {
        case SegmentKind::Plain:
            parts << QStringLiteral("P(") + s.text + QLatin1Char(')') + (s.runs.isEmpty() ? QString() : QStringLiteral("!runs"));
            break;
        case SegmentKind::Headword:
            parts << QStringLiteral("H(") + s.text + QLatin1Char(')') + (s.runs.isEmpty() ? QString() : QStringLiteral("!runs"));
            break;
        case SegmentKind::Example:
            parts << QStringLiteral("E(") + describeRuns(s.runs) + QLatin1Char(')')
                         + (s.text.isEmpty() ? QString() : QStringLiteral("!text"));
            break;
        }
    }
    return parts.join(QLatin1Char('+'));
}

// One sense of a block I. n. numbered 1 with the text "a" reads "I.|n.|1:P(a)". Missing parts
// leave their place empty, so a bare text gives "||-:P(a)" and a numbered sense without a body
// gives "3:".
QString describeBlocks(const QList<MeaningBlock> &blocks)
{
    QStringList out;
    for (const MeaningBlock &b : blocks) {
        QStringList senses;
        for (const MeaningSense &s : b.senses) {
            // The number is printed only for numbered senses. An unnumbered one must hold 0, and
            // any other value is made visible by "!number".
            QString text = s.numbered ? QString::number(s.number) : QStringLiteral("-");
            if (!s.numbered && s.number != 0)
                text += QStringLiteral("!number");
            if (!s.qualifier.isEmpty())
                text += QLatin1Char('(') + s.qualifier + QLatin1Char(')');
            senses << text + QLatin1Char(':') + describeSegments(s.segments);
        }
        out << b.roman + QLatin1Char('|') + b.partOfSpeech + QLatin1Char('|') + senses.join(QStringLiteral(" ; "));
    }
    return out.join(QStringLiteral(" || "));
}

MeaningSegment plain(const QString &text)
{
    return MeaningSegment{SegmentKind::Plain, text, {}};
}
MeaningSegment head(const QString &text)
{
    return MeaningSegment{SegmentKind::Headword, text, {}};
}
// Leaves the text empty and puts the content into the runs, the same shape that describeSegments
// demands of the segmenter.
MeaningSegment example(const QList<MeaningRun> &runs)
{
    return MeaningSegment{SegmentKind::Example, QString(), runs};
}
MeaningRun run(const QString &text)
{
    return MeaningRun{SegmentKind::Plain, text};
}
MeaningRun headRun(const QString &text)
{
    return MeaningRun{SegmentKind::Headword, text};
}
// A negative number, the default, makes an unnumbered sense and is stored as 0. Zero itself is a
// valid sense number, which is why the test is >= 0 and not > 0.
MeaningSense sense(const QList<MeaningSegment> &segments, int number = -1, const QString &qualifier = QString())
{
    return MeaningSense{number >= 0, number >= 0 ? number : 0, qualifier, segments};
}
// An empty string for the numeral or the part of speech means that the block has none.
MeaningBlock block(const QString &roman, const QString &pos, const QList<MeaningSense> &senses)
{
    return MeaningBlock{roman, pos, senses};
}

// Two blocks that bring together numerals, parts of speech, a sense over two lines, a qualifier
// and an example. Parser, HTML and plain-text tests share it, so a change here has to be followed
// in the expected values of all three.
const QString workedExample = QStringLiteral("I. n.\n"
                                             "1. first sense\n"
                                             "more of the first sense\n"
                                             "2. (fig.) second sense \"an example\"\n"
                                             "II. v.\n"
                                             "1. third sense");

} // namespace

// The slots go from the smallest step to the whole: matcher, segmenter, parser, the two renderers,
// and at last parser and renderer together. When several fail, the first is the likeliest place to
// look.
class TestMeaning : public QObject
{
    Q_OBJECT

private slots:
    void termMatches_data();
    void termMatches();
    void segments_data();
    void segments();
    void segmentsGiveBackTheBody_data();
    void segmentsGiveBackTheBody();
    void parser_data();
    void parser();
    void parserWorkedExample();
    void parserHandsHeadWordToSegmenter();
    void renderer_data();
    void renderer();
    void rendererWorkedExample();
    void plainText_data();
    void plainText();
    void plainTextWorkedExample();
    void parsedAndRendered_data();
    void parsedAndRendered();
};

void TestMeaning::termMatches_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("headWord");
    QTest::addColumn<bool>("wordNet");
    // Start and length in UTF-16 units, as QString counts them, with a semicolon between matches.
    // An empty string means no match.
    QTest::addColumn<QString>("matches"); // start:length;...

    QTest::newRow("empty text") << QString() << QStringLiteral("dog") << true << QString();
    QTest::newRow("empty head word") << QStringLiteral("dog") << QString() << true << QString();
    // With wordNet set, any mixture of cases matches.
    QTest::newRow("any case in wordnet") << QStringLiteral("Dog and dog") << QStringLiteral("dog") << true
                                         << QStringLiteral("0:3;8:3");
    // Without wordNet only the upper-case form of the head word counts, so neither "Dog" nor the
    // head word's own spelling "dog" is found.
    QTest::newRow("upper case only otherwise") << QStringLiteral("Dog and DOG dog") << QStringLiteral("dog") << false
                                               << QStringLiteral("8:3");
    // A letter or digit on either side rules a match out, as in "hotdog" and "5dog".
    QTest::newRow("whole words only") << QStringLiteral("dogs hotdog dog5 5dog dogdog") << QStringLiteral("dog") << true
                                      << QString();
    // The second match starts at 7, after the five units of "dog's", a blank and the parenthesis.
    QTest::newRow("apostrophe and parentheses are boundaries")
        << QStringLiteral("dog's (dog)") << QStringLiteral("dog") << true << QStringLiteral("0:3;7:3");
    // The usual \b of regular expressions treats the underscore as part of a word and would miss
    // this match.
    QTest::newRow("underscore is a boundary") << QStringLiteral("_dog_") << QStringLiteral("dog") << true
                                              << QStringLiteral("1:3");
    QTest::newRow("full stops literal") << QStringLiteral("a.m. amm") << QStringLiteral("a.m.") << true
                                        << QStringLiteral("0:4");
    QTest::newRow("regex characters literal") << QStringLiteral("a|b a b c++ c") << QStringLiteral("a|b") << true
                                              << QStringLiteral("0:3");
    // The head word ends in signs that are not letters, so the end of a match cannot depend on a
    // change from letter to non-letter.
    QTest::newRow("plus signs literal") << QStringLiteral("c++ and c") << QStringLiteral("c++") << true
                                        << QStringLiteral("0:3");
    // The search goes on behind a match. After 0:3 only " a" is left, so the possible match at 2
    // is not reported.
    QTest::newRow("no overlap") << QStringLiteral("a a a") << QStringLiteral("a a") << true << QStringLiteral("0:3");
    QTest::newRow("cyrillic any case") << QStringLiteral("Котка и КОТКА") << QStringLiteral("котка") << true
                                       << QStringLiteral("0:5;8:5");
    QTest::newRow("cyrillic upper case") << QStringLiteral("Котка и КОТКА") << QStringLiteral("котка") << false
                                         << QStringLiteral("8:5");
    QTest::newRow("cyrillic letters are not boundaries") << QStringLiteral("котката") << QStringLiteral("котка") << true
                                                         << QString();
    // Upper-casing turns ß into SS, so a head word of 6 letters matches 7 units. The length of a
    // match has to come from the text and not from the head word.
    QTest::newRow("full upper-case mapping") << QStringLiteral("STRASSE strasse") << QStringLiteral("straße") << false
                                             << QStringLiteral("0:7");
    // Positions in UTF-16 code units.
    QTest::newRow("outside the BMP") << QStringLiteral("\U0001D400 x \U0001D400\U0001D401 \U0001D400")
                                     << QStringLiteral("\U0001D400") << true << QStringLiteral("0:2;10:2");
    // The first character takes two units and the blank one, which puts "dog" at 3. Counting
    // characters would give 2.
    QTest::newRow("after a supplementary character") << QStringLiteral("\U0001F600 dog") << QStringLiteral("dog") << true
                                                     << QStringLiteral("3:3");
}

void TestMeaning::termMatches()
{
    QFETCH(QString, text);
    QFETCH(QString, headWord);
    QFETCH(bool, wordNet);
    QFETCH(QString, matches);
    QStringList found;
    // Matches are joined in the order in which they are returned, so the order is tested as well.
    for (const TermMatch &m : findTermMatches(text, headWord, wordNet))
        found << QStringLiteral("%1:%2").arg(m.start).arg(m.length);
    QCOMPARE(found.join(QLatin1Char(';')), matches);
}

void TestMeaning::segments_data()
{
    QTest::addColumn<QString>("body");
    QTest::addColumn<QString>("headWord");
    QTest::addColumn<bool>("wordNet");
    // In the notation of describeSegments, where P is plain text, H the head word and E an example
    // with its runs. The quotation marks themselves are not part of it.
    QTest::addColumn<QString>("segments");

    QTest::newRow("empty") << QString() << QStringLiteral("dog") << true << QString();
    // An empty pair of quotes makes no example, so the result has no segments at all.
    QTest::newRow("two quotes only") << QStringLiteral("\"\"") << QStringLiteral("dog") << true << QString();
    QTest::newRow("example in the middle") << QStringLiteral("said \"go home\" now") << QString() << false
                                           << QStringLiteral("P(said )+E(P(go home))+P( now)");
    // A quote that is never closed opens an example that reaches to the end of the body.
    QTest::newRow("unbalanced last quote") << QStringLiteral("a \"b") << QString() << false
                                           << QStringLiteral("P(a )+E(P(b))");
    QTest::newRow("example first") << QStringLiteral("\"ex\" tail") << QString() << false
                                   << QStringLiteral("E(P(ex))+P( tail)");
    QTest::newRow("adjacent examples") << QStringLiteral("\"a\"\"b\"") << QString() << false
                                       << QStringLiteral("E(P(a))+E(P(b))");
    // The pair goes, but the plain texts on both sides stay two segments and are not merged into
    // one.
    QTest::newRow("empty pair leaves no trace") << QStringLiteral("a \"\" b") << QString() << false
                                                << QStringLiteral("P(a )+P( b)");
    QTest::newRow("wordnet, any case") << QStringLiteral("Dog and dog") << QStringLiteral("dog") << true
                                       << QStringLiteral("H(Dog)+P( and )+H(dog)");
    QTest::newRow("wordnet, whole words") << QStringLiteral("dogs hotdog dog5") << QStringLiteral("dog") << true
                                          << QStringLiteral("P(dogs hotdog dog5)");
    QTest::newRow("wordnet, boundaries") << QStringLiteral("dog's (dog)") << QStringLiteral("dog") << true
                                         << QStringLiteral("H(dog)+P('s ()+H(dog)+P())");
    // With wordNet set the head word is also marked inside examples, where it becomes a run of the
    // example.
    QTest::newRow("wordnet, in examples") << QStringLiteral("x \"a Dog, dog\"") << QStringLiteral("dog") << true
                                          << QStringLiteral("P(x )+E(P(a )+H(Dog)+P(, )+H(dog))");
    QTest::newRow("wordnet, example is the word") << QStringLiteral("\"dog\"") << QStringLiteral("dog") << true
                                                  << QStringLiteral("E(H(dog))");
    // No empty plain run is added before or after a head word that fills the example.
    QTest::newRow("wordnet, body is the word") << QStringLiteral("dog") << QStringLiteral("dog") << true
                                               << QStringLiteral("H(dog)");
    QTest::newRow("upper case only") << QStringLiteral("dog DOG") << QStringLiteral("dog") << false
                                     << QStringLiteral("P(dog )+H(DOG)");
    // Without wordNet an example is left as one plain run, even if it holds the upper-case form
    // that is marked outside.
    QTest::newRow("never in examples otherwise") << QStringLiteral("DOG \"DOG\"") << QStringLiteral("dog") << false
                                                 << QStringLiteral("H(DOG)+P( )+E(P(DOG))");
    QTest::newRow("cyrillic upper case") << QStringLiteral("КОТКА и котка") << QStringLiteral("котка") << false
                                         << QStringLiteral("H(КОТКА)+P( и котка)");
    QTest::newRow("full stops literal") << QStringLiteral("a.m. amm") << QStringLiteral("a.m.") << true
                                        << QStringLiteral("H(a.m.)+P( amm)");
    // An empty head word matches nowhere, but the split at the quotes still takes place.
    QTest::newRow("empty head word") << QStringLiteral("dog \"dog\"") << QString() << true
                                     << QStringLiteral("P(dog )+E(P(dog))");
    // The first occurrence is followed by a letter and stays plain. Both cuts must fall between
    // whole surrogate pairs.
    QTest::newRow("outside the BMP") << QStringLiteral("x \U0001D400b \U0001D400") << QStringLiteral("\U0001D400") << true
                                     << QStringLiteral("P(x \U0001D400b )+H(\U0001D400)");
    QTest::newRow("line feeds kept") << QStringLiteral("a\n\"b\nc\"") << QString() << false
                                     << QStringLiteral("P(a\n)+E(P(b\nc))");
}

void TestMeaning::segments()
{
    QFETCH(QString, body);
    QFETCH(QString, headWord);
    QFETCH(bool, wordNet);
    QFETCH(QString, segments);
    QCOMPARE(describeSegments(segmentSenseBody(body, headWord, wordNet)), segments);
}

void TestMeaning::segmentsGiveBackTheBody_data()
{
    QTest::addColumn<QString>("body");
    // A null string means that the body itself must come back. Only bodies whose quotes are
    // unbalanced or empty need a text of their own.
    QTest::addColumn<QString>("rebuilt");
    QTest::newRow("balanced") << QStringLiteral("A dog said \"dog, Dog\" to DOG.") << QString();
    // The example is closed at the end of the body, so writing it out again adds the missing
    // quote.
    QTest::newRow("unbalanced gains a quote") << QStringLiteral("a \"b dog") << QStringLiteral("a \"b dog\"");
    QTest::newRow("empty pair vanishes") << QStringLiteral("dog\"\"dog") << QStringLiteral("dogdog");
}

void TestMeaning::segmentsGiveBackTheBody()
{
    QFETCH(QString, body);
    QFETCH(QString, rebuilt);
    // The two modes cut the text at different places, yet joining the pieces has to give the same
    // result for both.
    for (bool wordNet : {false, true}) {
        QString text;
        for (const MeaningSegment &s : segmentSenseBody(body, QStringLiteral("dog"), wordNet)) {
            if (s.kind != SegmentKind::Example) {
                text += s.text;
                continue;
            }
            // Examples without runs, and runs without text below, would not change the rebuilt
            // string, so they need checks of their own.
            QVERIFY(!s.runs.isEmpty());
            text += QLatin1Char('"');
            for (const MeaningRun &r : s.runs) {
                QVERIFY(!r.text.isEmpty());
                text += r.text;
            }
            text += QLatin1Char('"');
        }
        QCOMPARE(text, rebuilt.isNull() ? body : rebuilt);
    }
}

void TestMeaning::parser_data()
{
    QTest::addColumn<QString>("text");
    // In the notation of describeBlocks: numeral, part of speech and senses between bars. The test
    // passes an empty head word, so no row expects an H.
    QTest::addColumn<QString>("blocks");

    QTest::newRow("empty") << QString() << QString();
    QTest::newRow("white space only") << QStringLiteral(" \n\t\r\n \u00a0") << QString();
    QTest::newRow("no markup") << QStringLiteral("hello world") << QStringLiteral("||-:P(hello world)");
    // The pair CR LF becomes one line feed, while a CR on its own, in the next row, stays in the
    // text.
    QTest::newRow("CR LF is a line feed") << QStringLiteral("a\r\nb") << QStringLiteral("||-:P(a\nb)");
    QTest::newRow("lone CR is text") << QStringLiteral("a\rb") << QStringLiteral("||-:P(a\rb)");
    QTest::newRow("lower-case numeral") << QStringLiteral("iv. text") << QStringLiteral("||-:P(iv. text)");
    QTest::newRow("numeral beyond X") << QStringLiteral("XI. text") << QStringLiteral("||-:P(XI. text)");
    QTest::newRow("full stop first") << QStringLiteral(".I text") << QStringLiteral("||-:P(.I text)");
    QTest::newRow("numeral with spaces") << QStringLiteral("  II.  text") << QStringLiteral("II.||-:P(text)");
    QTest::newRow("numeral without space") << QStringLiteral("I.x") << QStringLiteral("I.||-:P(x)");
    // The numeral ends at the first full stop, even where the text is an abbreviation: "V." is
    // taken and "I.P. guest" remains.
    QTest::newRow("first full stop decides") << QStringLiteral("V.I.P. guest") << QStringLiteral("V.||-:P(I.P. guest)");
    // A numeral with nothing behind it would leave no content. The whole text then becomes one
    // unnumbered sense, so that nothing is lost.
    QTest::newRow("lone numeral falls back") << QStringLiteral("IV.") << QStringLiteral("||-:P(IV.)");
    // The fall-back takes the text as it is, without the reduction of empty lines that senses go
    // through.
    QTest::newRow("fall back keeps empty lines") << QStringLiteral("IV.\n\n\n\nV.")
                                                 << QStringLiteral("||-:P(IV.\n\n\n\nV.)");
    // A part of speech is content enough: the block is kept without any senses, and there is no
    // fall-back.
    QTest::newRow("numeral and part of speech") << QStringLiteral("VI. adj.") << QStringLiteral("VI.|adj.|");
    // A marker counts only when it has the line to itself after the numeral. Here "n." stays in
    // the text of the sense.
    QTest::newRow("part of speech must stand alone") << QStringLiteral("I. n. book") << QStringLiteral("I.||-:P(n. book)");
    QTest::newRow("part of speech in its case") << QStringLiteral("Adj.\n1. x") << QStringLiteral("|Adj.|1:P(x)");
    QTest::newRow("cyrillic part of speech") << QStringLiteral("СЪЩ.\nx") << QStringLiteral("|СЪЩ.|-:P(x)");
    QTest::newRow("adv without full stop") << QStringLiteral("adv\nfast") << QStringLiteral("|adv|-:P(fast)");
    QTest::newRow("not a marker") << QStringLiteral("noun\nx") << QStringLiteral("||-:P(noun\nx)");
    // The marker is looked for only before the first text of a block, so a later line that happens
    // to read "n." is not taken for one.
    QTest::newRow("marker not first") << QStringLiteral("text\nn.") << QStringLiteral("||-:P(text\nn.)");
    QTest::newRow("marker after blank lines") << QStringLiteral("I.\n  \n v. \nx") << QStringLiteral("I.|v.|-:P(x)");
    // The first block is empty and is dropped, because another one follows. Compare the lone
    // numeral above, which falls back to text.
    QTest::newRow("two numerals in a row") << QStringLiteral("I.\nII. v.") << QStringLiteral("II.|v.|");
    // Text ahead of the first numeral gets a block of its own without a header.
    QTest::newRow("text before the first numeral")
        << QStringLiteral("intro\nI. n.\n1. a") << QStringLiteral("||-:P(intro) || I.|n.|1:P(a)");
    // After the digits and an optional full stop there must be white space or the end of the line,
    // so "12.5" is no sense number.
    QTest::newRow("decimal number") << QStringLiteral("12.5 km") << QStringLiteral("||-:P(12.5 km)");
    // A sense number has at most three digits, which keeps a year at the start of a line in the
    // text.
    QTest::newRow("four digits") << QStringLiteral("2010. text") << QStringLiteral("||-:P(2010. text)");
    QTest::newRow("digit alone") << QStringLiteral("3") << QStringLiteral("||3:");
    QTest::newRow("sense zero") << QStringLiteral("0. text") << QStringLiteral("||0:P(text)");
    QTest::newRow("leading zeros") << QStringLiteral("007 x") << QStringLiteral("||7:P(x)");
    // The forms a number line may take: with or without the full stop, with or without text,
    // indented, and followed by a blank, a tab or a no-break space.
    QTest::newRow("number forms")
        << QStringLiteral("1. a\n2 b\n3.\n4\n \t5. e\n6.\tf\n7.\u00a0g")
        << QStringLiteral("||1:P(a) ; 2:P(b) ; 3: ; 4: ; 5:P(e) ; 6:P(f) ; 7:P(g)");
    QTest::newRow("not number lines") << QStringLiteral("1. a\n1.text\n1)\n1a\n1,5\n1234 text")
                                      << QStringLiteral("||1:P(a\n1.text\n1)\n1a\n1,5\n1234 text)");
    // A text line that begins with a small number and a blank cannot be told from a sense line,
    // and it starts a new sense. The row pins this reading.
    QTest::newRow("continuation starting with a number")
        << QStringLiteral("1. first\n3 km away") << QStringLiteral("||1:P(first) ; 3:P(km away)");
    QTest::newRow("text before the first sense") << QStringLiteral("before\nmore\n1. one")
                                                 << QStringLiteral("||-:P(before\nmore) ; 1:P(one)");
    // Blank lines alone do not make an unnumbered sense in front of the first number.
    QTest::newRow("blank lines before the first sense") << QStringLiteral("n.\n   \n\n1. one")
                                                        << QStringLiteral("|n.|1:P(one)");
    // Four empty lines between a and b shrink to one, and the single empty line before c stays.
    QTest::newRow("blank lines reduced") << QStringLiteral("1. a\n\n\n\n\nb\n\nc")
                                         << QStringLiteral("||1:P(a\n\nb\n\nc)");
    // Lines that hold a blank are not empty, so they escape the reduction.
    QTest::newRow("white space lines kept") << QStringLiteral("1. a\n \n \nb") << QStringLiteral("||1:P(a\n \n \nb)");
    // Numbers are neither sorted, made unique nor counted anew.
    QTest::newRow("numbers as written") << QStringLiteral("2. b\n1. a\n1. c")
                                        << QStringLiteral("||2:P(b) ; 1:P(a) ; 1:P(c)");
    QTest::newRow("qualifier") << QStringLiteral("(fig.) text") << QStringLiteral("||-(fig.):P(text)");
    QTest::newRow("qualifier trimmed") << QStringLiteral("( a ) x") << QStringLiteral("||-(a):P(x)");
    // Empty parentheses are no qualifier and remain part of the text.
    QTest::newRow("empty parentheses") << QStringLiteral("() x") << QStringLiteral("||-:P(() x)");
    // 24 characters between the parentheses are the most a qualifier may have. The next row has
    // 25, and there the parentheses stay in the text.
    QTest::newRow("qualifier of 24") << QStringLiteral("(%1) x").arg(QString(24, QLatin1Char('q')))
                                     << QStringLiteral("||-(%1):P(x)").arg(QString(24, QLatin1Char('q')));
    QTest::newRow("parenthesis of 25") << QStringLiteral("(%1) x").arg(QString(25, QLatin1Char('q')))
                                       << QStringLiteral("||-:P((%1) x)").arg(QString(25, QLatin1Char('q')));
    QTest::newRow("parenthesis at the end") << QStringLiteral("text (fig.)") << QStringLiteral("||-:P(text (fig.))");
    QTest::newRow("no closing parenthesis") << QStringLiteral("(fig. text") << QStringLiteral("||-:P((fig. text)");
    // The line feed inside the parentheses is kept in the qualifier. Only renderMeaningText turns
    // it into a blank.
    QTest::newRow("qualifier over lines") << QStringLiteral("1. (old\nuse) x")
                                          << QStringLiteral("||1(old\nuse):P(x)");
    // The sense exists with its number and qualifier, but without any segments.
    QTest::newRow("qualifier only") << QStringLiteral("2. (rare)") << QStringLiteral("||2(rare):");
    QTest::newRow("qualifier after numeral") << QStringLiteral("I. (fig.) x") << QStringLiteral("I.||-(fig.):P(x)");
    QTest::newRow("example in a sense") << QStringLiteral("1. say \"hi\" twice")
                                        << QStringLiteral("||1:P(say )+E(P(hi))+P( twice)");
    QTest::newRow("bulgarian") << QStringLiteral("същ.\n1. домашно животно\n2. (прен.) хитър човек")
                               << QStringLiteral("|същ.|1:P(домашно животно) ; 2(прен.):P(хитър човек)");
}

void TestMeaning::parser()
{
    QFETCH(QString, text);
    QFETCH(QString, blocks);
    // With no head word and wordNet off, the tables stay free of head-word marks.
    // parserHandsHeadWordToSegmenter covers those.
    QCOMPARE(describeBlocks(parseMeaning(text, QString(), false)), blocks);
}

void TestMeaning::parserWorkedExample()
{
    // "zzz" does not occur in the text, so it is a head word that must leave no trace.
    const QList<MeaningBlock> blocks = parseMeaning(workedExample, QStringLiteral("zzz"), false);
    QCOMPARE(blocks.size(), 2);
    const MeaningBlock &first = blocks.at(0);
    QCOMPARE(first.roman, QStringLiteral("I."));
    QCOMPARE(first.partOfSpeech, QStringLiteral("n."));
    QCOMPARE(first.senses.size(), 2);
    QCOMPARE(first.senses.at(0).numbered, true);
    QCOMPARE(first.senses.at(0).number, 1);
    QCOMPARE(first.senses.at(0).qualifier, QString());
    // The second line belongs to sense 1, since it does not start with a number, and the line feed
    // between the two is kept.
    QCOMPARE(describeSegments(first.senses.at(0).segments), QStringLiteral("P(first sense\nmore of the first sense)"));
    QCOMPARE(first.senses.at(1).number, 2);
    // Stored without its parentheses. The renderers put them back.
    QCOMPARE(first.senses.at(1).qualifier, QStringLiteral("fig."));
    // The blank before the quote stays at the end of the plain text. It separates the words from
    // the example in the output.
    QCOMPARE(describeSegments(first.senses.at(1).segments), QStringLiteral("P(second sense )+E(P(an example))"));
    const MeaningBlock &second = blocks.at(1);
    QCOMPARE(second.roman, QStringLiteral("II."));
    QCOMPARE(second.partOfSpeech, QStringLiteral("v."));
    QCOMPARE(second.senses.size(), 1);
    QCOMPARE(second.senses.at(0).numbered, true);
    QCOMPARE(second.senses.at(0).number, 1);
    QCOMPARE(describeSegments(second.senses.at(0).segments), QStringLiteral("P(third sense)"));
}

void TestMeaning::parserHandsHeadWordToSegmenter()
{
    // Holds the head word in upper, lower and mixed case, inside and outside an example, and in
    // both blocks, so each rule of the segmenter shows in one of the two results below.
    const QString text = QStringLiteral("1. a DOG and a dog \"my dog\"\nII. n.\nDog");
    // Without wordNet only DOG is marked. The lower-case word, the one in the example and "Dog" in
    // the second block stay plain.
    QCOMPARE(describeBlocks(parseMeaning(text, QStringLiteral("dog"), false)),
             QStringLiteral("||1:P(a )+H(DOG)+P( and a dog )+E(P(my dog)) || II.|n.|-:P(Dog)"));
    QCOMPARE(describeBlocks(parseMeaning(text, QStringLiteral("dog"), true)),
             QStringLiteral("||1:P(a )+H(DOG)+P( and a )+H(dog)+P( )+E(P(my )+H(dog)) || II.|n.|-:H(Dog)"));
    // The fall-back sense is segmented too.
    QCOMPARE(describeBlocks(parseMeaning(QStringLiteral("IV."), QStringLiteral("iv."), true)), QStringLiteral("||-:H(IV.)"));
}

void TestMeaning::renderer_data()
{
    QTest::addColumn<QList<MeaningBlock>>("blocks");
    // The exact markup, including the number of <br> tags, because these alone make up the
    // distance between the parts.
    QTest::addColumn<QString>("html");

    QTest::newRow("nothing") << QList<MeaningBlock>{} << QString();
    QTest::newRow("one plain sense") << QList<MeaningBlock>{block({}, {}, {sense({plain("text")})})}
                                     << QStringLiteral("text");
    // Blocks are two breaks apart, even when neither has a header.
    QTest::newRow("blocks without header")
        << QList<MeaningBlock>{block({}, {}, {sense({plain("a")})}), block({}, {}, {sense({plain("b")})})}
        << QStringLiteral("a<br><br>b");
    // Numeral and part of speech stand on lines of their own, and no break follows when there are
    // no senses.
    QTest::newRow("header only") << QList<MeaningBlock>{block("I.", "n.", {})}
                                 << QStringLiteral("<span class=\"roman\">I.</span><br><span class=\"pos\">n.</span>");
    QTest::newRow("part of speech without numeral")
        << QList<MeaningBlock>{block({}, "v.", {sense({plain("x")})})}
        << QStringLiteral("<span class=\"pos\">v.</span><br>x");
    // The first sense after a header gets a single break, although it is numbered. Two breaks are
    // for a numbered sense that follows another sense.
    QTest::newRow("numbered right after header")
        << QList<MeaningBlock>{block("I.", {}, {sense({plain("a")}, 1)})}
        << QStringLiteral("<span class=\"roman\">I.</span><br><span class=\"sense_num\">1. </span>a");
    // The separator depends on the sense that comes next: two breaks before a numbered one and one
    // before an unnumbered one, as between b and c.
    QTest::newRow("separators between senses")
        << QList<MeaningBlock>{block({}, {}, {sense({plain("a")}, 1), sense({plain("b")}, 2), sense({plain("c")}),
                                              sense({plain("d")}, 12)})}
        << QStringLiteral("<span class=\"sense_num\">1. </span>a<br><br><span class=\"sense_num\">2. </span>b<br>c"
                          "<br><br><span class=\"sense_num\">12. </span>d");
    // No break stands before the number, because the empty sense has written nothing that would
    // need separating.
    QTest::newRow("empty first sense adds nothing")
        << QList<MeaningBlock>{block({}, {}, {sense({}), sense({plain("b")}, 1)})}
        << QStringLiteral("<span class=\"sense_num\">1. </span>b");
    // The empty sense still writes its own break, and c writes another, so two breaks stand
    // between a and c.
    QTest::newRow("empty sense later adds its separator")
        << QList<MeaningBlock>{block({}, {}, {sense({plain("a")}), sense({}), sense({plain("c")})})}
        << QStringLiteral("a<br><br>c");
    QTest::newRow("block separator before a bare block")
        << QList<MeaningBlock>{block("I.", "n.", {}), block({}, {}, {sense({plain("x")})})}
        << QStringLiteral("<span class=\"roman\">I.</span><br><span class=\"pos\">n.</span><br><br>x");
    // Zero is printed like any other number. Whether a number appears is up to the numbered flag,
    // not the value.
    QTest::newRow("sense zero") << QList<MeaningBlock>{block({}, {}, {sense({}, 0)})}
                                << QStringLiteral("<span class=\"sense_num\">0. </span>");
    // Double quotes are escaped and single quotes are not. The qualifier shares the class "pos"
    // with the part of speech.
    QTest::newRow("qualifier") << QList<MeaningBlock>{block({}, {}, {sense({plain("x")}, -1, "a\"b'<c>")})}
                               << QStringLiteral("<span class=\"pos\">(a&quot;b'&lt;c&gt;) </span>x");
    // Each text that comes from the entry is escaped, the numeral and part of speech included.
    QTest::newRow("escaping") << QList<MeaningBlock>{block("<I>", "&", {sense({plain("a<b> & 'c'"), head("R&D")})})}
                              << QStringLiteral("<span class=\"roman\">&lt;I&gt;</span><br><span class=\"pos\">&amp;</span>"
                                                "<br>a&lt;b&gt; &amp; 'c'<span class=\"headword\">R&amp;D</span>");
    // Line feeds pass through unchanged and do not become <br>.
    QTest::newRow("line feeds unchanged") << QList<MeaningBlock>{block({}, {}, {sense({plain("a\nb\n\nc")})})}
                                          << QStringLiteral("a\nb\n\nc");
    QTest::newRow("headword") << QList<MeaningBlock>{block({}, {}, {sense({plain("a "), head("dog"), plain("!")})})}
                              << QStringLiteral("a <span class=\"headword\">dog</span>!");
    // The curly quotes are added by the renderer and lie inside the span, so they take the style
    // of the example.
    QTest::newRow("example") << QList<MeaningBlock>{block({}, {}, {sense({example({run("a <b>")})})})}
                             << QStringLiteral("<span class=\"example\">\u201Ca &lt;b&gt;\u201D</span>");
    // The spans follow one another and are never nested. The opening quote therefore fills a span
    // of its own before the head word, and the rest starts a new one.
    QTest::newRow("example beginning with the head word")
        << QList<MeaningBlock>{block({}, {}, {sense({example({headRun("dog"), run(" barks")})})})}
        << QStringLiteral("<span class=\"example\">\u201C</span><span class=\"example_headword\">dog</span>"
                          "<span class=\"example\"> barks\u201D</span>");
    // The mirror case: the head word comes last, and the closing quote needs a span of its own.
    QTest::newRow("example head word escaped")
        << QList<MeaningBlock>{block({}, {}, {sense({example({run("x "), headRun("a&b")})})})}
        << QStringLiteral("<span class=\"example\">\u201Cx </span><span class=\"example_headword\">a&amp;b</span>"
                          "<span class=\"example\">\u201D</span>");
}

void TestMeaning::renderer()
{
    QFETCH(QList<MeaningBlock>, blocks);
    QFETCH(QString, html);
    QCOMPARE(renderMeaning(blocks), html);
}

void TestMeaning::rendererWorkedExample()
{
    const QString expected = QStringLiteral(
        "<span class=\"roman\">I.</span><br><span class=\"pos\">n.</span>"
        "<br><span class=\"sense_num\">1. </span>first sense\nmore of the first sense"
        "<br><br><span class=\"sense_num\">2. </span><span class=\"pos\">(fig.) </span>second sense "
        "<span class=\"example\">\u201Can example\u201D</span>"
        "<br><br><span class=\"roman\">II.</span><br><span class=\"pos\">v.</span>"
        "<br><span class=\"sense_num\">1. </span>third sense");
    QCOMPARE(renderMeaning(parseMeaning(workedExample, QStringLiteral("zzz"), false)), expected);
    // wordNet affects head words only, so with none in the text the result has to be the same.
    QCOMPARE(renderMeaning(parseMeaning(workedExample, QStringLiteral("zzz"), true)), expected);
}

void TestMeaning::plainText_data()
{
    QTest::addColumn<QList<MeaningBlock>>("blocks");
    QTest::addColumn<QString>("text");

    QTest::newRow("nothing") << QList<MeaningBlock>{} << QString();
    QTest::newRow("header on lines of its own, then the sense")
        << QList<MeaningBlock>{block("I.", "n.", {sense({plain("a")}, 1)})} << QStringLiteral("I.\nn.\n1. a");
    // The line feeds mirror the breaks of the HTML: two before a numbered sense and before a
    // block, one before an unnumbered sense.
    QTest::newRow("separators between senses and blocks")
        << QList<MeaningBlock>{block({}, {}, {sense({plain("a")}, 1), sense({plain("b")}, 2), sense({plain("c")})}),
                               block({}, "v.", {})}
        << QStringLiteral("1. a\n\n2. b\nc\n\nv.");
    // Every stretch of white space inside a sense becomes one blank, so a line feed in the output
    // always marks a new part.
    QTest::newRow("line feeds inside a sense are white space")
        << QList<MeaningBlock>{block({}, {}, {sense({plain("first sense\nmore  \n\n  of it")})})}
        << QStringLiteral("first sense more of it");
    // Signs such as < and & come out as they are, since plain text needs no escaping. The line
    // feed in the qualifier becomes a blank as well, and the head word carries no mark.
    QTest::newRow("qualifier, head word and example, no markup")
        << QList<MeaningBlock>{block({}, {}, {sense({plain("a<b> & "), head("R&D"), example({run("x "), headRun("dog")})},
                                                    3, "fig.\nrare")})}
        << QStringLiteral("3. (fig. rare) a<b> & R&D\u201Cx dog\u201D");
}

void TestMeaning::plainText()
{
    QFETCH(QList<MeaningBlock>, blocks);
    QFETCH(QString, text);
    QCOMPARE(renderMeaningText(blocks), text);
}

// The layout of the HTML, line for line.
void TestMeaning::plainTextWorkedExample()
{
    const QString expected = QStringLiteral("I.\nn.\n1. first sense more of the first sense\n\n"
                                            "2. (fig.) second sense \u201Can example\u201D\n\nII.\nv.\n1. third sense");
    QCOMPARE(renderMeaningText(parseMeaning(workedExample, QStringLiteral("zzz"), false)), expected);
    // The HTML is turned into text by hand and must give the same lines, which ties the layouts of
    // the two renderers together.
    QString html = renderMeaning(parseMeaning(workedExample, QStringLiteral("zzz"), false));
    // The order matters: line feeds inside senses become blanks first, and only then do the <br>
    // tags become line feeds. The other way round, the new line feeds would be lost.
    html.replace(QLatin1Char('\n'), QLatin1Char(' ')).replace(QLatin1String("<br>"), QLatin1String("\n"));
    // Removes the remaining tags. The <br> tags had to be replaced before this, or they would go
    // too.
    html.remove(QRegularExpression(QStringLiteral("<[^>]*>")));
    // Entities are not decoded here, so this comparison works only while workedExample has no
    // characters that the HTML renderer escapes.
    QCOMPARE(html, expected);
}

void TestMeaning::parsedAndRendered_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("headWord");
    QTest::addColumn<bool>("wordNet");
    QTest::addColumn<QString>("html");
    // The capital C and the lower-case c are both found, each with its own class, and the blank
    // between the head word and the example survives as plain text.
    QTest::newRow("wordnet head word in and out of examples")
        << QStringLiteral("n.\n1. a Cat \"the cat sat\"") << QStringLiteral("cat") << true
        << QStringLiteral("<span class=\"pos\">n.</span><br><span class=\"sense_num\">1. </span>a "
                          "<span class=\"headword\">Cat</span> <span class=\"example\">\u201Cthe </span>"
                          "<span class=\"example_headword\">cat</span><span class=\"example\"> sat\u201D</span>");
    // The same upper-case word is marked outside the example and left alone within it.
    QTest::newRow("upper-case head word outside examples only")
        << QStringLiteral("1. CAT \"CAT\"") << QStringLiteral("cat") << false
        << QStringLiteral("<span class=\"sense_num\">1. </span><span class=\"headword\">CAT</span> "
                          "<span class=\"example\">\u201CCAT\u201D</span>");
    // After the intro, the first numbered sense gets two breaks, not the single one it would have
    // right after the header.
    QTest::newRow("unnumbered then numbered")
        << QStringLiteral("I.\nintro\n1. one\n2. two") << QString() << false
        << QStringLiteral("<span class=\"roman\">I.</span><br>intro<br><br><span class=\"sense_num\">1. </span>one"
                          "<br><br><span class=\"sense_num\">2. </span>two");
}

void TestMeaning::parsedAndRendered()
{
    QFETCH(QString, text);
    QFETCH(QString, headWord);
    QFETCH(bool, wordNet);
    QFETCH(QString, html);
    // Runs both steps in one go, so it also catches a parser result that the hand-made blocks of
    // renderer_data do not cover.
    QCOMPARE(renderMeaning(parseMeaning(text, headWord, wordNet)), html);
}

// As the class with Q_OBJECT is defined in this source file, the moc output has to be included
// here for the program to link.
QTEST_GUILESS_MAIN(TestMeaning)
#include "tst_meaning.moc"
