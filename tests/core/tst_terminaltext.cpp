// Text made safe for a terminal: control and bidi characters escaped, rows
// that cannot be forged, JSON that means the same.
#include "page/terminaltext.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QtTest>

// Feeds strings with control and direction characters to the two escaping calls and compares the
// results exactly. The _data slots fill tables whose rows the test runner hands one by one to the
// slot of the same name, where QFETCH reads them by column name. Terminal text is checked in one
// direction, since its escapes are for reading. JSON is checked twice, as bytes and again after
// parsing, because its escapes must give back the same value. The tests share no state and can run
// in any order.
class TestTerminalText : public QObject
{
    Q_OBJECT

private slots:
    void escaped_data();
    void escaped();
    void lineFeedsKept();
    void jsonMeansTheSame_data();
    void jsonMeansTheSame();
};

void TestTerminalText::escaped_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("shown");
    QTest::newRow("plain") << QStringLiteral("cat \u043A\u043E\u0442 \U0001F600") << QStringLiteral("cat \u043A\u043E\u0442 \U0001F600");
    QTest::newRow("clear screen") << QStringLiteral("\x1b[2J\x1b[H") << QStringLiteral("\\x1b[2J\\x1b[H");
    QTest::newRow("window title") << QStringLiteral("\x1b]0;pwned\x07") << QStringLiteral("\\x1b]0;pwned\\x07");
    QTest::newRow("clipboard") << QStringLiteral("\x1b]52;c;aGk=\x07") << QStringLiteral("\\x1b]52;c;aGk=\\x07");
    QTest::newRow("hidden link") << QStringLiteral("\x1b]8;;http://x/\x1b\\text") << QStringLiteral("\\x1b]8;;http://x/\\x1b\\text");
    QTest::newRow("tab and line feed forge no row") << QStringLiteral("a\tb\nc\rd") << QStringLiteral("a\\x09b\\x0ac\\x0dd");
    // The explicit length of 6 is needed: without it fromUtf16 would stop at the U+0000 after the
    // first letter.
    QTest::newRow("nul, DEL and C1 controls") << QString::fromUtf16(u"a\u0000b\u007f\u0085\u009b", 6)
                                              << QStringLiteral("a\\x00b\\x7f\\x85\\x9b");
    QTest::newRow("bidi controls") << QStringLiteral("gnp\u202E.exe \u2066x\u2069 \u200E\u200F\u061C")
                                   << QStringLiteral("gnp\\u202e.exe \\u2066x\\u2069 \\u200e\\u200f\\u061c");
    QTest::newRow("line and paragraph separators") << QStringLiteral("a\u2028b\u2029") << QStringLiteral("a\\u2028b\\u2029");
    // Pairs each end of a range with its neighbour outside: U+200D and U+2010 stay while U+200E
    // and U+200F are escaped, and U+2027 and U+202F stay around U+2028 to U+202E.
    QTest::newRow("edges of each escaped range")
        << QStringLiteral("\x1f ~\x7f\u009f\u00a0\u061b\u061c\u061d\u200d\u200e\u200f\u2010\u2027\u2028\u202e\u202f\u2065\u2066\u2069\u206a")
        << QStringLiteral("\\x1f ~\\x7f\\x9f\u00a0\u061b\\u061c\u061d\u200d\\u200e\\u200f\u2010\u2027\\u2028\\u202e\u202f\u2065\\u2066\\u2069\u206a");
    QTest::newRow("lone surrogates") << QString(QChar(0xd83d)) + QStringLiteral("x") + QChar(0xde00)
                                     << QStringLiteral("\uFFFDx\uFFFD");
}

void TestTerminalText::escaped()
{
    QFETCH(QString, text);
    QFETCH(QString, shown);
    QCOMPARE(TerminalText::escaped(text), shown);
}

void TestTerminalText::lineFeedsKept()
{
    // Keeping line feeds spares that one character: the carriage return before the second one
    // still becomes \x0d.
    QCOMPARE(TerminalText::escaped(QStringLiteral("a\nb\x1b\r\n"), TerminalText::LineFeeds::Kept),
             QStringLiteral("a\nb\\x1b\\x0d\n"));
}

void TestTerminalText::jsonMeansTheSame_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QByteArray>("written"); // the value as it stands in the document
    QTest::newRow("C0 controls") << QStringLiteral("a\x1b[2J\x07\t\n") << QByteArray(R"(a\u001b[2J\u0007\t\n)");
    QTest::newRow("DEL and C1 controls") << QString::fromUtf16(u"a\u007f\u0085\u009b[2J")
                                         << QByteArray(R"(a\u007f\u0085\u009b[2J)");
    QTest::newRow("bidi") << QStringLiteral("gnp\u202E.exe\u2067\u200F\u061C")
                          << QByteArray(R"(gnp\u202e.exe\u2067\u200f\u061c)");
    QTest::newRow("separators") << QStringLiteral("a\u2028b\u2029c") << QByteArray(R"(a\u2028b\u2029c)");
    QTest::newRow("quotes and backslashes") << QStringLiteral("\"\\\u202E\\u202e")
                                            << QByteArray(R"(\"\\\u202e\\u202e)");
    QTest::newRow("plain text untouched") << QStringLiteral("\u043A\u043E\u0442 \U0001F600 \u00A0")
                                          << QStringLiteral("\u043A\u043E\u0442 \U0001F600 \u00A0").toUtf8();
}

void TestTerminalText::jsonMeansTheSame()
{
    QFETCH(QString, text);
    QFETCH(QByteArray, written);
    const QByteArray json =
        TerminalText::jsonEscaped(QJsonDocument(QJsonArray{QJsonObject{{QStringLiteral("word"), text}}}).toJson());
    // The line feeds and spaces of the indented layout must stay raw; escaped outside a string
    // they would no longer be JSON.
    QCOMPARE(json, "[\n    {\n        \"word\": \"" + written + "\"\n    }\n]\n");
    QJsonParseError error{};
    const QJsonDocument back = QJsonDocument::fromJson(json, &error);
    QCOMPARE(error.error, QJsonParseError::NoError);
    QCOMPARE(back.array().first().toObject().value(QStringLiteral("word")).toString(), text);
}

QTEST_GUILESS_MAIN(TestTerminalText)
#include "tst_terminaltext.moc"
