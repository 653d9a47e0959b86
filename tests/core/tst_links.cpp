// Word links: the id text carries the EntryKey in hexadecimal.

#include "links/links.h"

#include <QtTest>

// Checks the text that makeWordLink builds from a word id and a link row id, and how
// isExternalLink sorts links by the way they begin. Each test function runs once per row of its
// _data function. A made link is compared with a literal and then parsed back into its two ids, so
// both the spelling and the value are held fixed.
class TestLinks : public QObject
{
    Q_OBJECT

private slots:
    void wordLink_data();
    void wordLink();
    void externalLink_data();
    void externalLink();
};

void TestLinks::wordLink_data()
{
    QTest::addColumn<qint32>("wordId");
    QTest::addColumn<qint32>("linkRowId");
    QTest::addColumn<QString>("link");
    QTest::newRow("1, 1") << 1 << 1 << QStringLiteral("lexmere://word?id=100000001");
    QTest::newRow("6699, 47") << 6699 << 47 << QStringLiteral("lexmere://word?id=1a2b0000002f");
    QTest::newRow("link row id of 8 digits") << 1 << 0x12345678 << QStringLiteral("lexmere://word?id=112345678");
    QTest::newRow("largest ids") << 2147483647 << 2147483647 << QStringLiteral("lexmere://word?id=7fffffff7fffffff");
    // The link row id is padded to eight digits, so 0xfedcba becomes 00fedcba after abcdef. The
    // word id in front gets no leading zeros.
    QTest::newRow("lower-case digits") << 0xabcdef << 0xfedcba << QStringLiteral("lexmere://word?id=abcdef00fedcba");
    // Ids read from a column beyond the signed range keep their 32 bits.
    QTest::newRow("link row id with bit 31") << 0x28 << qint32(0x80000001u) << QStringLiteral("lexmere://word?id=2880000001");
}

void TestLinks::wordLink()
{
    QFETCH(qint32, wordId);
    QFETCH(qint32, linkRowId);
    QFETCH(QString, link);
    const QString made = makeWordLink(wordId, linkRowId);
    QCOMPARE(made, link);
    // Read back by value: high 32 bits the word, low 32 bits the link row.
    bool ok = false;
    // sizeof counts the terminating NUL of the prefix too, hence the - 1 before the prefix is
    // skipped.
    const quint64 key = made.mid(qsizetype(sizeof(Links::wordPrefix)) - 1).toULongLong(&ok, 16);
    QVERIFY(ok);
    QCOMPARE(qint32(quint32(key >> 32)), wordId);
    // Going through quint32 keeps bit 31, so 0x80000001 comes back as the negative qint32 that
    // went in.
    QCOMPARE(qint32(quint32(key)), linkRowId);
}

void TestLinks::externalLink_data()
{
    QTest::addColumn<QString>("link");
    QTest::addColumn<bool>("external");
    QTest::newRow("http") << QStringLiteral("http://example.org") << true;
    QTest::newRow("https") << QStringLiteral("https://example.org/a?b#c") << true;
    QTest::newRow("mailto") << QStringLiteral("mailto:someone@example.org") << true;
    // The scheme is compared with its case: capitals do not count as external.
    QTest::newRow("capital scheme") << QStringLiteral("HTTP://example.org") << false;
    QTest::newRow("word link") << QStringLiteral("lexmere://word?id=100000001") << false;
    QTest::newRow("no slashes") << QStringLiteral("http:example.org") << false;
    QTest::newRow("empty") << QString() << false;
}

void TestLinks::externalLink()
{
    QFETCH(QString, link);
    QFETCH(bool, external);
    QCOMPARE(isExternalLink(link), external);
}

QTEST_GUILESS_MAIN(TestLinks)
#include "tst_links.moc"
