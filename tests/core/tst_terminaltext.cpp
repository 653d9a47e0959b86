// Text made safe for a terminal: control and bidi characters escaped, rows
// that cannot be forged, JSON that means the same.
#include "page/terminaltext.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QtTest>

// Feeds hostile and harmless text through TerminalText::escaped and TerminalText::jsonEscaped and
// checks what comes out. Plain output is compared with exact strings, in which control and bidi
// characters appear as visible escapes. JSON output is checked by meaning: it is parsed again and
// must give the input back. The tests share no state; a _data method fills the table that the test
// of the same name fetches row by row.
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
    // The length 6 is passed because the second character is zero, where the string would
    // otherwise end, leaving just "a".
    QTest::newRow("nul, DEL and C1 controls") << QString::fromUtf16(u"a\u0000b\u007f\u0085\u009b", 6)
                                              << QStringLiteral("a\\x00b\\x7f\\x85\\x9b");
    QTest::newRow("bidi controls") << QStringLiteral("gnp\u202E.exe \u2066x\u2069 \u200E\u200F\u061C")
                                   << QStringLiteral("gnp\\u202e.exe \\u2066x\\u2069 \\u200e\\u200f\\u061c");
    QTest::newRow("line and paragraph separators") << QStringLiteral("a\u2028b\u2029") << QStringLiteral("a\\u2028b\\u2029");
    // Built from single QChars, as a literal cannot name a surrogate. The x between the halves
    // keeps them from pairing, and each one becomes U+FFFD.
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
    QCOMPARE(TerminalText::escaped(QStringLiteral("a\nb\x1b\r\n"), TerminalText::LineFeeds::Kept),
             QStringLiteral("a\nb\\x1b\\x0d\n"));
}

void TestTerminalText::jsonMeansTheSame_data()
{
    QTest::addColumn<QString>("text");
    QTest::newRow("C0 controls") << QStringLiteral("a\x1b[2J\x07\t\n");
    QTest::newRow("DEL and C1 controls") << QString::fromUtf16(u"a\u007f\u0085\u009b[2J");
    QTest::newRow("bidi") << QStringLiteral("gnp\u202E.exe\u2067\u200F");
    QTest::newRow("separators") << QStringLiteral("a\u2028b\u2029c");
    QTest::newRow("quotes and backslashes") << QStringLiteral("\"\\\u202E\\u202e");
}

void TestTerminalText::jsonMeansTheSame()
{
    QFETCH(QString, text);
    const QByteArray json =
        TerminalText::jsonEscaped(QJsonDocument(QJsonArray{QJsonObject{{QStringLiteral("word"), text}}}).toJson());
    QJsonParseError error{};
    const QJsonDocument back = QJsonDocument::fromJson(json, &error);
    QCOMPARE(error.error, QJsonParseError::NoError);
    QCOMPARE(back.array().first().toObject().value(QStringLiteral("word")).toString(), text);
    // toJson indents its output with line feeds, so those alone may stay raw; any other unsafe
    // character must have been escaped.
    for (const QChar c : QString::fromUtf8(json))
        QVERIFY2(c == QLatin1Char('\n') || !TerminalText::isUnsafe(c.unicode()), qPrintable(QString::fromUtf8(json)));
}

QTEST_GUILESS_MAIN(TestTerminalText)
#include "tst_terminaltext.moc"
