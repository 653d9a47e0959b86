// The database built from the real Debian packages by the database target.

#include "page/wordpage.h"
#include "search/search.h"
#include "store/dictionarystore.h"

#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

#include <sqlite3.h>

namespace {

qint32 wordId(const QString &word)
{
    sqlite3_stmt *stmt = nullptr;
    qint32 id = 0;
    if (sqlite3_prepare_v2(DictionaryStore::connection(), "SELECT _id, inflection_of FROM words WHERE word = ?1 ORDER BY _id",
                           -1, &stmt, nullptr) == SQLITE_OK) {
        const QByteArray utf8 = word.toUtf8();
        sqlite3_bind_text(stmt, 1, utf8.constData(), -1, SQLITE_TRANSIENT);
        if (sqlite3_step(stmt) == SQLITE_ROW)
            id = sqlite3_column_int(stmt, 0);
    }
    sqlite3_finalize(stmt);
    return id;
}

} // namespace

class TestRealDatabase : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void everyDictionaryHasEntries();
    void wordIsItsOwnFirstHit_data();
    void wordIsItsOwnFirstHit();
    void formReachesItsBase_data();
    void formReachesItsBase();
    void modesKeepToTheirDictionaries_data();
    void modesKeepToTheirDictionaries();
    void buildTwiceGivesSameBytes();
};

void TestRealDatabase::initTestCase()
{
    QVERIFY2(QFile::exists(QStringLiteral(LEXMERE_REAL_DATABASE)), LEXMERE_REAL_DATABASE);
    QVERIFY(DictionaryStore::openDatabase(LEXMERE_REAL_DATABASE));
}

void TestRealDatabase::cleanupTestCase()
{
    DictionaryStore::closeDatabase();
}

void TestRealDatabase::everyDictionaryHasEntries()
{
    for (int dictionary = 1; dictionary <= 5; ++dictionary) {
        sqlite3_stmt *stmt = nullptr;
        QCOMPARE(sqlite3_prepare_v2(DictionaryStore::connection(),
                                    "SELECT meanings._id, meanings.meaning_blob FROM links, meanings "
                                    "WHERE links.dictionary_id = ?1 AND meanings._id = links.meaning_id LIMIT 1",
                                    -1, &stmt, nullptr),
                 SQLITE_OK);
        sqlite3_bind_int(stmt, 1, dictionary);
        QCOMPARE(sqlite3_step(stmt), SQLITE_ROW);
        const QString meaning = DictionaryStore::columnMeaning(stmt, 1, sqlite3_column_int(stmt, 0),
                                                              DictionaryStore::MeaningExtent::WholeBuffer);
        sqlite3_finalize(stmt);
        QVERIFY2(!meaning.trimmed().isEmpty(), qPrintable(QString::number(dictionary)));
    }
}

void TestRealDatabase::wordIsItsOwnFirstHit_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("dictionary");
    QTest::newRow("cat") << "cat" << 1;
    QTest::newRow("go") << "go" << 1;
    QTest::newRow("книга") << "книга" << 2;
}

void TestRealDatabase::wordIsItsOwnFirstHit()
{
    QFETCH(QString, text);
    QFETCH(int, dictionary);
    int rows = 0;
    const QList<SearchHit> hits = searchWords(text, rows, 0);
    QVERIFY(!hits.isEmpty());
    QCOMPARE(hits.first().word, text);
    QCOMPARE(hits.first().dictionaryId, dictionary);
    QVERIFY(!WordPage::build(hits.first().link.mid(qsizetype(sizeof "lexmere://word?id=") - 1)).isEmpty());
}

void TestRealDatabase::formReachesItsBase_data()
{
    QTest::addColumn<QString>("form");
    QTest::addColumn<QString>("base");
    QTest::newRow("went") << "went" << "go";
    QTest::newRow("geese") << "geese" << "goose";
    QTest::newRow("cats") << "cats" << "cat";
    QTest::newRow("stopped") << "stopped" << "stop";
    QTest::newRow("книгите") << "книгите" << "книга";
    QTest::newRow("четях") << "четях" << "чета";
}

void TestRealDatabase::formReachesItsBase()
{
    QFETCH(QString, form);
    QFETCH(QString, base);
    // The form's first hit shows an entry of the base word: its link's word id is the base's.
    int rows = 0;
    const QList<SearchHit> hits = searchWords(form, rows, 0);
    QVERIFY(!hits.isEmpty());
    QCOMPARE(hits.first().word, form);
    QStringList links;
    QVERIFY(!WordPage::build(hits.first().link.mid(qsizetype(sizeof "lexmere://word?id=") - 1), &links).isEmpty());
    const QString baseId = QString::number(wordId(base), 16);
    bool reached = false;
    for (const QString &link : std::as_const(links)) {
        const QString key = link.mid(qsizetype(sizeof "lexmere://word?id=") - 1);
        if (key.left(key.size() - 8) == baseId)
            reached = true;
    }
    QVERIFY2(reached, qPrintable(links.join(' ')));
}

void TestRealDatabase::modesKeepToTheirDictionaries_data()
{
    QTest::addColumn<QString>("text");
    for (const char *text : {"a", "cat", "go", "к", "книга", "п", "s"})
        QTest::newRow(text) << QString::fromUtf8(text);
}

void TestRealDatabase::modesKeepToTheirDictionaries()
{
    QFETCH(QString, text);
    int rows = 0;
    for (const SearchHit &hit : searchWords(text, rows, 1))
        QCOMPARE(hit.dictionaryId, 5);
    for (const SearchHit &hit : searchWords(text, rows, 2))
        QVERIFY(hit.dictionaryId >= 1 && hit.dictionaryId <= 4);
}

void TestRealDatabase::buildTwiceGivesSameBytes()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString again = dir.path() + QStringLiteral("/content-all.db");
    QProcess process;
    process.start(QStringLiteral(LEXMERE_BUILDDB), {QStringLiteral("--output"), again});
    QVERIFY(process.waitForFinished(600000));
    QCOMPARE(process.exitCode(), 0);
    QFile first(QStringLiteral(LEXMERE_REAL_DATABASE));
    QFile second(again);
    QVERIFY(first.open(QIODevice::ReadOnly) && second.open(QIODevice::ReadOnly));
    QCOMPARE(first.size(), second.size());
    QVERIFY(first.readAll() == second.readAll());
}

QTEST_GUILESS_MAIN(TestRealDatabase)
#include "tst_realdatabase.moc"
