// Text from the command line, the selection and the desktop's search fields,
// made fit for the search field.

#include "search/lookuptext.h"

#include <QTest>

// Checks with tables of rows that LookupText turns raw text into one trimmed line of bounded
// length without control characters. Each _data slot fills in rows of input and expected text, and
// Qt Test runs the slot of the matching name once per row. clean takes one string and fromWords a
// list of words, and both are held to the same line and length rules.
class TestLookupText : public QObject {
    Q_OBJECT

private slots:
    void clean_data();
    void clean();
    void fromWords_data();
    void fromWords();
};

void TestLookupText::clean_data()
{
    QTest::addColumn<QString>("raw");
    QTest::addColumn<QString>("expected");

    const int max = LookupText::maxLength;
    QTest::newRow("plain") << "cat" << "cat";
    QTest::newRow("trimmed") << "  \t cat flap \t " << "cat flap";
    QTest::newRow("first line") << "cat\ndog" << "cat";
    // Blank lines are passed over before a line is taken; the blanks around it and the carriage
    // return before the line feed go too.
    QTest::newRow("first line after blank lines") << "\n\n  cat  \r\ndog" << "cat";
    QTest::newRow("carriage return") << "cat\rdog" << "cat";
    QTest::newRow("paragraph separator") << QStringView(u"cat\u2029dog").toString() << "cat";
    QTest::newRow("line separator") << QStringView(u"cat\u2028dog").toString() << "cat";
    QTest::newRow("tab inside") << "wild\tcat" << "wild cat";
    // The NUL is appended as a QChar so that it is part of the text and does not end a C string.
    QTest::newRow("NUL and escape") << QStringLiteral("ca") + QChar(0) + QStringLiteral("t") + QChar(0x1b) << "cat";
    // Dropped as a stored text drops them: nothing in the field may
    // reorder, colour or hide what it shows.
    QTest::newRow("terminal escapes") << QStringLiteral("\x1b]0;owned\x07\x1b[31mcat\x1b[0m") << "]0;owned[31mcat[0m";
    QTest::newRow("C1 control") << QStringView(u"ca\u009bt").toString() << "cat";
    QTest::newRow("bidi override") << QStringView(u"\u202egnp.exe").toString() << "gnp.exe";
    QTest::newRow("bidi embeddings") << QStringView(u"\u202acat\u202b \u202cdog\u202d").toString() << "cat dog";
    QTest::newRow("bidi isolates") << QStringView(u"\u2066cat\u2067\u2068\u2069").toString() << "cat";
    QTest::newRow("combining marks beyond 30 in a row")
        << QStringLiteral("a") + QString(5000, QChar(0x301)) + QStringLiteral("b")
        << QStringLiteral("a") + QString(30, QChar(0x301)) + QStringLiteral("b");
    // The limit counts what is kept: the 3 * max overrides are gone before it applies, so cat
    // still fits.
    QTest::newRow("dropped characters do not count") << QString(3 * max, QChar(0x202e)) + QStringLiteral("cat") << "cat";
    QTest::newRow("only blanks") << " \n\t " << "";
    QTest::newRow("empty") << "" << "";
    QTest::newRow("Cyrillic kept") << "  котка " << "котка";
    QTest::newRow("cut at the limit") << QString(3 * max, QLatin1Char('a')) << QString(max, QLatin1Char('a'));
    QTest::newRow("leading blanks not counted")
        << QString(10 * max, QLatin1Char(' ')) + QStringLiteral("cat") << "cat";
    // a pair cut in two would leave a lone surrogate in the field
    QTest::newRow("no split pair") << QString(max - 1, QLatin1Char('a')) + QStringView(u"\U0001F431").toString()
                                   << QString(max - 1, QLatin1Char('a'));
    // max - 2 letters and the two units of the pair make exactly max, so nothing is cut. In the
    // row above they make max + 1, and the pair goes as a whole.
    QTest::newRow("whole pair kept") << QString(max - 2, QLatin1Char('a')) + QStringView(u"\U0001F431").toString()
                                     << QString(max - 2, QLatin1Char('a')) + QStringView(u"\U0001F431").toString();
}

void TestLookupText::clean()
{
    QFETCH(QString, raw);
    QFETCH(QString, expected);
    QCOMPARE(LookupText::clean(raw), expected);
}

void TestLookupText::fromWords_data()
{
    QTest::addColumn<QStringList>("words");
    QTest::addColumn<QString>("expected");

    const int max = LookupText::maxLength;
    QTest::newRow("none") << QStringList{} << "";
    QTest::newRow("one") << QStringList{"cat"} << "cat";
    QTest::newRow("joined by spaces") << QStringList{"wild", "cat"} << "wild cat";
    QTest::newRow("blank words around") << QStringList{"", " ", "cat", ""} << "cat";
    // The break inside the second word ends the whole text, so the third word is lost as well.
    QTest::newRow("a line break ends it") << QStringList{"wild", "cat\nflap", "door"} << "wild cat";
    QStringList blanks(100000, QString());
    blanks << QStringLiteral("cat");
    QTest::newRow("100000 blank words first") << blanks << "cat";
    QStringList many(100000, QStringLiteral("ab"));
    // The first max words are enough, since each adds at least two units. trimmed() drops a space
    // left at the cut: with a limit of 6, "ab ab " becomes "ab ab".
    QString cut = QStringList(many.mid(0, max)).join(QLatin1Char(' ')).left(max).trimmed();
    QTest::newRow("100000 words") << many << cut;
}

void TestLookupText::fromWords()
{
    QFETCH(QStringList, words);
    QFETCH(QString, expected);
    QCOMPARE(LookupText::fromWords(words), expected);
}

QTEST_GUILESS_MAIN(TestLookupText)
#include "tst_lookuptext.moc"
