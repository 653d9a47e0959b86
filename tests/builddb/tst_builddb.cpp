// lexmere-builddb on small sources of every format, written by the test: the
// database it makes is searched and paged through the engine.

#include "page/wordpage.h"
#include "search/search.h"
#include "store/dictionarystore.h"

#include <QFile>
#include <QProcess>
#include <QSet>
#include <QTemporaryDir>
#include <QtTest>

#include <sqlite3.h>
#include <zlib.h>

namespace {

QByteArray dictdNumber(qint64 value)
{
    static const char digits[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    QByteArray out;
    do {
        out.prepend(digits[value % 64]);
        value /= 64;
    } while (value > 0);
    return out;
}

QByteArray cp1251(const QString &text)
{
    QByteArray out;
    for (const QChar c : text) {
        const char16_t u = c.unicode();
        if (u >= 0x0410 && u <= 0x044F)
            out.append(char(0xC0 + (u - 0x0410)));
        else
            out.append(char(u));
    }
    return out;
}

bool writeFile(const QString &path, const QByteArray &data)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(data) == data.size();
}

bool writeGzip(const QString &path, const QByteArray &data)
{
    gzFile file = gzopen(QFile::encodeName(path).constData(), "wb9");
    if (!file)
        return false;
    const bool ok = gzwrite(file, data.constData(), unsigned(data.size())) == int(data.size());
    return gzclose(file) == Z_OK && ok;
}

// The first hit of a search, or an empty hit.
SearchHit firstHit(const QString &text, int mode = 0)
{
    int rows = 0;
    const QList<SearchHit> hits = searchWords(text, rows, mode);
    return hits.isEmpty() ? SearchHit() : hits.first();
}

QString pageOf(const SearchHit &hit)
{
    return WordPage::build(hit.link.mid(qsizetype(sizeof "lexmere://word?id=") - 1));
}

} // namespace

class TestBuildDb : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void summaryCountsMalformedLines();
    void firstHits_data();
    void firstHits();
    void modesKeepToTheirDictionaries_data();
    void modesKeepToTheirDictionaries();
    void formsComeAfterHeadWords();
    void pagesReadLikeADictionary_data();
    void pagesReadLikeADictionary();
    void missingSourceNamesItsPackage_data();
    void missingSourceNamesItsPackage();
    void sameSourcesGiveSameBytes();

private:
    QStringList sourceArguments() const;
    int build(const QStringList &extra, const QString &output, QByteArray *out = nullptr, QByteArray *err = nullptr) const;

    QTemporaryDir m_dir;
    QString m_database;
    QByteArray m_output;
};

QStringList TestBuildDb::sourceArguments() const
{
    const QString d = m_dir.path();
    return {"--freedict", d + "/freedict",       "--computer-terms", d + "/computer-terms.dat",
            "--wordnet", d + "/wordnet",         "--english-words", d + "/english",
            "--hunspell", d + "/bg",             "--bulgarian-words", d + "/bulgarian",
            "--thesaurus", d + "/thesaurus.dat"};
}

int TestBuildDb::build(const QStringList &extra, const QString &output, QByteArray *out, QByteArray *err) const
{
    QProcess process;
    process.start(QStringLiteral(LEXMERE_BUILDDB), sourceArguments() + extra + QStringList{"--output", output});
    if (!process.waitForFinished(120000))
        return -1;
    if (out)
        *out = process.readAllStandardOutput();
    if (err)
        *err = process.readAllStandardError();
    return process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
}

void TestBuildDb::initTestCase()
{
    QVERIFY(m_dir.isValid());
    const QString d = m_dir.path();

    // FreeDict: a dictd index of base-64 offsets into the gzip-compressed text,
    // and one index line that points nowhere.
    const QList<QByteArray> entries = {
        "cat /kæt/ <n>\n1. ко́тка, котка\ndomestic species\n2. котара́к\nmale cat of some length beyond a qualifier\n",
        "go //ɡoʊ// <v>\nотивам, ходя\nto move through space\n",
        "book /bʊk/ <n>\nкни́га\ncollection of sheets of paper\n",
        "read /ɹiːd/ <v>\nчета\nto look at and interpret letters\n",
        "goose /ɡuːs/ <n>\nгъ́ска\na grazing waterfowl\n",
    };
    QByteArray dict;
    QByteArray index = "00databaseshort\tA\tB\n";
    for (const QByteArray &entry : entries) {
        const QByteArray word = entry.left(entry.indexOf(' '));
        index += word + '\t' + dictdNumber(dict.size()) + '\t' + dictdNumber(entry.size()) + '\n';
        dict += entry;
    }
    index += "broken\tline\n";
    QVERIFY(writeGzip(d + "/freedict.dict.dz", dict));
    QVERIFY(writeFile(d + "/freedict.index", index));

    // Computer terms: CP1251, NUL-separated records after a header.
    QVERIFY(writeFile(d + "/computer-terms.dat",
                      QByteArray("\0", 1) + cp1251("access\n(n)\nдостъп; access control контрол на достъпа")
                          + QByteArray("\0", 1) + cp1251("cat\n(v)\nизвеждам файл")));

    // WordNet: two nouns and a verb, with exception lists for the irregular forms.
    QVERIFY(QDir(d).mkpath("wordnet"));
    const QString wn = d + "/wordnet/";
    QVERIFY(writeFile(wn + "data.noun",
                      "  1 This software and database is being provided to you\n"
                      "02121620 05 n 02 cat 0 true_cat 0 000 | feline mammal usually having thick soft fur; \"domestic cats\"  \n"
                      "01855672 05 n 01 goose 0 000 | web-footed long-necked typically gregarious migratory aquatic birds  \n"
                      "bad line\n"));
    QVERIFY(writeFile(wn + "index.noun",
                      "cat n 1 0 1 0 02121620  \ngoose n 1 0 1 0 01855672  \ntrue_cat n 1 0 1 0 02121620  \n"));
    QVERIFY(writeFile(wn + "data.verb", "01835496 38 v 01 go 0 000 00 | change location; move; \"go home\"  \n"));
    QVERIFY(writeFile(wn + "index.verb", "go v 1 0 1 5 01835496  \n"));
    for (const char *pos : {"adj", "adv"}) {
        QVERIFY(writeFile(wn + "data." + pos, ""));
        QVERIFY(writeFile(wn + "index." + pos, ""));
        QVERIFY(writeFile(wn + pos + ".exc", ""));
    }
    QVERIFY(writeFile(wn + "verb.exc", "went go\n"));
    QVERIFY(writeFile(wn + "noun.exc", "geese goose\n"));
    QVERIFY(writeFile(d + "/english", "cat\ncats\ngoes\ngoing\nCat's\n"));

    // Hunspell: a noun and a verb class, the lemmas, and the full word list.
    QVERIFY(writeFile(d + "/bg.aff", "SET UTF-8\n\nSFX K Y 3\nSFX K а ата .\nSFX K а и .\nSFX K а ите .\n\n"
                                     "SFX U Y 2\nSFX U а ях а\nSFX U а еш а\n"));
    QVERIFY(writeFile(d + "/bg.dic", "3\nкнига/K\nчета/U\nи\n"));
    QVERIFY(writeFile(d + "/bulgarian", "и\nкнига\nкнигата\nкниги\nкнигите\nчета\nчетях\nчетеш\n"));
    QVERIFY(writeFile(d + "/thesaurus.dat", "UTF-8\nкнига|2\n(същ.)|том|съчинение\n(същ.)|тефтер\n"
                                            "чета|1\n(гл.)|прочитам\nnot a record\n"));

    m_database = d + "/content-all.db";
    QByteArray err;
    QCOMPARE(build({}, m_database, &m_output, &err), 0);
    QVERIFY2(err.isEmpty(), err.constData());
    QVERIFY(DictionaryStore::openDatabase(QFile::encodeName(m_database).constData()));
}

void TestBuildDb::cleanupTestCase()
{
    DictionaryStore::closeDatabase();
}

void TestBuildDb::summaryCountsMalformedLines()
{
    // The index line that points nowhere, the bad WordNet data line and the
    // thesaurus line that is no record: counted, skipped, reported.
    QVERIFY2(m_output.contains("Malformed lines skipped: 3"), m_output.constData());
    QVERIFY(m_output.contains("[7/7]"));
    QVERIFY(m_output.contains("5 English Dictionary"));
}

void TestBuildDb::firstHits_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("mode");
    QTest::addColumn<QString>("word");
    QTest::addColumn<int>("dictionary");
    QTest::addColumn<QString>("pageText");

    QTest::newRow("exact English") << "cat" << 0 << "cat" << 1 << "ко́тка";
    QTest::newRow("English only") << "cat" << 1 << "cat" << 5 << "feline mammal";
    QTest::newRow("irregular verb") << "went" << 1 << "went" << 5 << "change location";
    QTest::newRow("irregular plural") << "geese" << 0 << "geese" << 1 << "гъ́ска";
    QTest::newRow("regular plural") << "cats" << 1 << "cats" << 5 << "feline mammal";
    QTest::newRow("regular verb form") << "goes" << 1 << "goes" << 5 << "change location";
    QTest::newRow("Bulgarian head word") << "котка" << 0 << "котка" << 2 << "domestic species";
    QTest::newRow("stress marks dropped") << "котарак" << 2 << "котарак" << 2 << "cat";
    QTest::newRow("computer term") << "достъп" << 2 << "достъп" << 2 << "access";
    QTest::newRow("Bulgarian lemma") << "книга" << 2 << "книга" << 2 << "book";
    QTest::newRow("Bulgarian noun form") << "книгите" << 2 << "книгите" << 2 << "book";
    QTest::newRow("Bulgarian verb form") << "четях" << 2 << "четях" << 2 << "read";
    QTest::newRow("prefix") << "кни" << 0 << "книга" << 2 << "book";
    QTest::newRow("multi-word head word") << "true c" << 0 << "true cat" << 5 << "feline mammal";
}

void TestBuildDb::firstHits()
{
    QFETCH(QString, text);
    QFETCH(int, mode);
    QFETCH(QString, word);
    QFETCH(int, dictionary);
    QFETCH(QString, pageText);
    const SearchHit hit = firstHit(text, mode);
    QCOMPARE(hit.word, word);
    QCOMPARE(hit.dictionaryId, dictionary);
    const QString page = pageOf(hit);
    QVERIFY2(page.contains(pageText), qPrintable(page));
}

void TestBuildDb::modesKeepToTheirDictionaries_data()
{
    QTest::addColumn<QString>("text");
    QTest::newRow("c") << "c";
    QTest::newRow("cat") << "cat";
    QTest::newRow("к") << "к";
    QTest::newRow("ч") << "ч";
    QTest::newRow("g") << "g";
}

void TestBuildDb::modesKeepToTheirDictionaries()
{
    QFETCH(QString, text);
    QSet<int> all;
    for (int mode = 0; mode <= 2; ++mode) {
        int rows = 0;
        for (const SearchHit &hit : searchWords(text, rows, mode)) {
            if (mode == 1)
                QCOMPARE(hit.dictionaryId, 5);
            if (mode == 2)
                QVERIFY(hit.dictionaryId >= 1 && hit.dictionaryId <= 4);
            if (mode == 0)
                all.insert(hit.dictionaryId);
        }
    }
    QVERIFY(!all.isEmpty());
}

void TestBuildDb::formsComeAfterHeadWords()
{
    // Head words by their case-folded text, then every form after them.
    sqlite3 *db = DictionaryStore::connection();
    sqlite3_stmt *stmt = nullptr;
    QCOMPARE(sqlite3_prepare_v2(db, "SELECT _id, word, inflection_of, EXISTS(SELECT 1 FROM links WHERE word_id = words._id) "
                                    "FROM words ORDER BY _id", -1, &stmt, nullptr), SQLITE_OK);
    QStringList heads;
    bool inForms = false;
    QStringList forms;
    while (sqlite3_step(stmt) == SQLITE_ROW) {
        const QString word = DictionaryStore::columnText(stmt, 1);
        const bool hasLinks = sqlite3_column_int(stmt, 3) != 0;
        if (!hasLinks) {
            inForms = true;
            QVERIFY(sqlite3_column_int(stmt, 2) != sqlite3_column_int(stmt, 0));
            forms.append(word);
        } else {
            QVERIFY2(!inForms, qPrintable(word));
            heads.append(word);
        }
    }
    sqlite3_finalize(stmt);
    QStringList sorted = heads;
    std::sort(sorted.begin(), sorted.end(), [](const QString &a, const QString &b) {
        return a.toCaseFolded() != b.toCaseFolded() ? a.toCaseFolded() < b.toCaseFolded() : a < b;
    });
    QCOMPARE(heads, sorted);
    for (const char *form : {"went", "geese", "cats", "книгите", "четях"})
        QVERIFY2(forms.contains(QString::fromUtf8(form)), form);
    // Second-person verb forms are listed on the page but are no words of their own.
    QVERIFY(!forms.contains(QStringLiteral("четеш")));
}

void TestBuildDb::pagesReadLikeADictionary_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("mode");
    QTest::addColumn<QString>("html");

    QTest::newRow("qualifier from the category") << "cat" << 1 << "<span class=\"pos\">(animal) </span>";
    QTest::newRow("example in quotes") << "go" << 1 << "<span class=\"example\">“</span><span class=\"example_headword\">go";
    QTest::newRow("parts of speech numbered") << "cat" << 0 << "<span class=\"roman\">II.</span>";
    QTest::newRow("English marker") << "cat" << 0 << "<span class=\"pos\">v.</span>";
    QTest::newRow("senses numbered") << "cat" << 0 << "<span class=\"sense_num\">2. </span>";
    QTest::newRow("Bulgarian marker") << "книга" << 2 << "<span class=\"pos\">същ.</span>";
    QTest::newRow("transcription") << "go" << 1 << "ɡoʊ";
}

void TestBuildDb::pagesReadLikeADictionary()
{
    QFETCH(QString, text);
    QFETCH(int, mode);
    QFETCH(QString, html);
    const QString page = pageOf(firstHit(text, mode));
    QVERIFY2(page.contains(html), qPrintable(page));
}

void TestBuildDb::missingSourceNamesItsPackage_data()
{
    QTest::addColumn<QString>("option");
    QTest::addColumn<QString>("package");
    QTest::addColumn<QString>("dictionary");
    QTest::newRow("FreeDict") << "--freedict" << "dict-freedict-eng-bul" << "English / Bulgarian";
    QTest::newRow("computer terms") << "--computer-terms" << "bgoffice-computer-terms" << "Bulgarian / English";
    QTest::newRow("WordNet") << "--wordnet" << "wordnet-base" << "English Dictionary";
    QTest::newRow("English words") << "--english-words" << "wamerican" << "English Dictionary";
    QTest::newRow("hunspell") << "--hunspell" << "hunspell-bg" << "Bulgarian Dictionary";
    QTest::newRow("Bulgarian words") << "--bulgarian-words" << "wbulgarian" << "Bulgarian Dictionary";
    QTest::newRow("thesaurus") << "--thesaurus" << "mythes-bg" << "Bulgarian Thesaurus";
}

void TestBuildDb::missingSourceNamesItsPackage()
{
    QFETCH(QString, option);
    QFETCH(QString, package);
    QFETCH(QString, dictionary);
    // An existing database stays as it was; no partial file is left behind.
    const QString output = m_dir.path() + "/missing/content-all.db";
    QVERIFY(QDir(m_dir.path()).mkpath("missing"));
    QVERIFY(writeFile(output, "previous database"));
    QByteArray err;
    QCOMPARE(build({option, m_dir.path() + "/nowhere"}, output, nullptr, &err), 1);
    QVERIFY2(err.contains(package.toUtf8()) && err.contains(dictionary.toUtf8()), err.constData());
    QCOMPARE(err.count('\n'), 1);
    QFile file(output);
    QVERIFY(file.open(QIODevice::ReadOnly));
    QCOMPARE(file.readAll(), QByteArray("previous database"));
    QCOMPARE(QDir(m_dir.path() + "/missing").entryList(QDir::Files | QDir::Hidden).size(), 1);
}

void TestBuildDb::sameSourcesGiveSameBytes()
{
    const QString again = m_dir.path() + "/again.db";
    QCOMPARE(build({}, again), 0);
    QFile first(m_database);
    QFile second(again);
    QVERIFY(first.open(QIODevice::ReadOnly) && second.open(QIODevice::ReadOnly));
    QVERIFY(first.readAll() == second.readAll());
}

QTEST_GUILESS_MAIN(TestBuildDb)
#include "tst_builddb.moc"
