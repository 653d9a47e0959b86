// lexmere-lookup as a child process on fixture databases: hits, JSON, word
// pages, exit statuses and error lines; and where the application looks for
// its database, through executables copied into directory layouts of our own.

#include "fixturedb.h"

#include "links/links.h"
#include "page/wordpage.h"
#include "search/search.h"
#include "store/userstore.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>
#include <QtEndian>
#include <QtTest>

#include <sqlite3.h>

namespace {

// What one finished child process left behind. The tool reports through its exit status: 0 for
// something found or done, 1 for nothing found, 2 for an error. The initial -1 is none of these,
// so a process that did not start or crashed fails the status comparisons of the tests.
struct Run {
    int exitCode = -1;
    QString out;
    QString err;
};

// Unset: a null string. Set but empty: an empty string.
Run run(const QString &program, const QStringList &arguments, const QString &lexmereDb = QString())
{
    QProcess process;
    // The child inherits the environment as it is at this moment, including an XDG_DATA_HOME that
    // a test has just set with qputenv. An inherited LEXMERE_DB is taken out first, as a
    // developer's own setting would otherwise choose the database the tests look at.
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.remove(QStringLiteral("LEXMERE_DB"));
    if (!lexmereDb.isNull())
        env.insert(QStringLiteral("LEXMERE_DB"), lexmereDb);
    process.setProcessEnvironment(env);
    process.start(program, arguments);
    Run result;
    // Waits without a time limit. A program that cannot be started makes waitForFinished return
    // false, and a crash shows in exitStatus; both return the untouched result with exitCode -1
    // and no output.
    if (!process.waitForFinished(-1) || process.exitStatus() != QProcess::NormalExit)
        return result;
    result.exitCode = process.exitCode();
    result.out = QString::fromUtf8(process.readAllStandardOutput());
    result.err = QString::fromUtf8(process.readAllStandardError());
    return result;
}

// Runs the built lexmere-lookup from its place in the build. Most tests pass --db in arguments;
// lexmereDb is for those that name the database through the environment instead.
Run lookup(const QStringList &arguments, const QString &lexmereDb = QString())
{
    return run(QStringLiteral(LEXMERE_TEST_LOOKUP), arguments, lexmereDb);
}

// The hits of the standard fixture as the tool prints them, one row each:
// dictionary, word, preview and link, by tabs.
const QString catchLine =
    QStringLiteral("English Dictionary\tcatch\tv. 1. take hold of, seize\tlexmere://word?id=300000023\n");

// The expected rows for "cat", without their line feeds. The exact word leads, longer words that
// begin with it follow, and "Cat" and "wild cat" come last. A link is the word id in hexadecimal
// and then the link row id in eight hexadecimal digits: cat is word 1, its row in dictionary 5 is
// 1 * 10 + 5 = 15, so the id is 1 and 0000000f. With bulgarian false the row of dictionary 1 is
// left out, as in English mode.
QStringList catHits(bool bulgarian)
{
    const QString catBg = QStringLiteral("English / Bulgarian\t%1\tn. 1. котка 2. (зоол.) животно от семейство Felidae\t"
                                         "lexmere://word?id=%2");
    const QString catEn = QStringLiteral("English Dictionary\t%1\tn. 1. feline mammal, usually having thick soft fur "
                                         "\"the cat sat on the mat\" 2. (informal) a man \"a cool Cat\"\t"
                                         "lexmere://word?id=%2");
    QStringList rows;
    if (bulgarian)
        rows << catBg.arg(QStringLiteral("cat"), QStringLiteral("10000000b"));
    // The category row below pins where a long preview is cut: the repeated phrase has 51
    // characters, three of them make 153, and the 7 of "a colle" bring it to 160 before the three
    // dots. catchLine loses its line feed there because these rows are compared after splitting
    // the output at line feeds.
    rows << catEn.arg(QStringLiteral("cat"), QStringLiteral("10000000f"));
    // cats shows cat's two entries, which are listed already.
    rows << QStringLiteral("English Dictionary\tcate\ta dainty food\tlexmere://word?id=800000055")
         << catchLine.chopped(1)
         << QStringLiteral("English Dictionary\tcategory\t")
                + QStringLiteral("a collection of things sharing a common attribute; ").repeated(3)
                + QStringLiteral("a colle...\tlexmere://word?id=40000002d")
         << QStringLiteral("English Dictionary\tcat flap\ta small door for a cat\tlexmere://word?id=70000004b")
         << QStringLiteral("English Dictionary\tCat\ta proper name\tlexmere://word?id=500000037")
         << QStringLiteral("English Dictionary\twild cat\ta cat that lives in the wild\tlexmere://word?id=600000041");
    return rows;
}

QStringList kotkaHits()
{
    // котка is word 20 (hexadecimal 14) with link rows 202, 203 and 204, which end the links as
    // ca, cb and cc. Its inflected form котки is word 21 (15) and adds just its own row 213 (d5).
    return {QStringLiteral("Bulgarian / English\tкотка\tcat\tlexmere://word?id=14000000ca"),
            QStringLiteral("Bulgarian Dictionary\tкотка\tсъщ. 1. домашно животно\tlexmere://word?id=14000000cb"),
            QStringLiteral("Bulgarian Thesaurus\tкотка\tмачка, писана\tlexmere://word?id=14000000cc"),
            // котки's own entry; those of котка are listed already.
            QStringLiteral("Bulgarian Dictionary\tкотки\tмн.ч. от котка\tlexmere://word?id=15000000d5")};
}

// The first 100 rows by word id: "dog" itself, with a higher id, is beyond them.
QStringList dogHits()
{
    QStringList rows;
    // The fixture holds 120 numbered dogs, with word ids from 1001, and the result stops at 100
    // rows, so dog100 is the last one expected.
    for (int i = 1; i <= 100; ++i) {
        const int wordId = 1000 + i;
        // For i = 1 the word is dog001, the word id 1001 is 3e9 and the link row 10015 is
        // 0000271f, which gives the link id 3e90000271f. The padding to eight digits matters,
        // since the two numbers are joined without a separator.
        rows << QStringLiteral("English Dictionary\tdog%1\ta numbered dog\tlexmere://word?id=%2%3")
                    .arg(i, 3, 10, QLatin1Char('0'))
                    .arg(wordId, 0, 16)
                    .arg(wordId * 10 + 5, 8, 16, QLatin1Char('0'));
    }
    return rows;
}

// Replaces what is at path. Comparing the written count with the size catches a short write, and
// empty content still succeeds and leaves a file of zero bytes, which one of the bad database
// cases needs.
bool writeFile(const QString &path, const QByteArray &content)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(content) == content.size();
}

// A file that cannot be opened reads as empty, the same as a file of zero bytes. A caller who must
// tell the two apart has to check for existence as well.
QByteArray readFile(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Makes the missing directories, copies the file and carries its permissions over, without which
// the copy could not be started. QFile::copy does not overwrite, so nothing may exist at to yet.
bool copyExecutable(const QString &from, const QString &to)
{
    return QDir().mkpath(QFileInfo(to).path()) && QFile::copy(from, to)
           && QFile::setPermissions(to, QFile::permissions(from));
}

// One line on stderr, naming the file, and nothing on stdout.
#define VERIFY_ONE_ERROR_LINE(r, path)                                                                              \
    do {                                                                                                            \
        QCOMPARE((r).exitCode, 2);                                                                                  \
        QCOMPARE((r).out, QString());                                                                               \
        QVERIFY2((r).err.startsWith(QStringLiteral("lexmere-lookup: ")), qPrintable((r).err));                    \
        QVERIFY2((r).err.endsWith(QLatin1Char('\n')) && (r).err.count(QLatin1Char('\n')) == 1, qPrintable((r).err)); \
        QVERIFY2((r).err.contains(path), qPrintable((r).err));                                                      \
    } while (false)

} // namespace

// Qt Test runs these slots in the order they are declared, initTestCase first and cleanupTestCase
// last, and calls a slot with _data before its namesake to fill the rows that QFETCH reads. The
// tests share one standard database and don't write to it; a test that needs other content or
// another layout builds it in a temporary directory of its own.
class TestLookup : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();

    void hitsInScoredOrder_data();
    void hitsInScoredOrder();
    void oneKnownLine();
    void suggestionsAndMeanings_data();
    void suggestionsAndMeanings();
    void json();
    void rowsAreEscaped();
    void jsonIsEscaped();
    void noHits_data();
    void noHits();
    void pageAsText();
    void pageAsHtml();
    void pageThatNamesNothing_data();
    void pageThatNamesNothing();
    void badDatabase_data();
    void badDatabase();
    void usageErrors_data();
    void usageErrors();
    void errorLinesAreEscaped();
    void help();
    void databaseFromEnvironment();
    void userLists();
    void userListsWithoutAFile();
    void speakToWav_data();
    void speakToWav();

    void databasePath_data();
    void databasePath();
    void lookupFindsDatabaseBesideItself();

private:
    // Owns the temporary directory with the shared database and keeps it open in this process,
    // where pageAsHtml builds its expected page. The children open the same file by its path.
    FixtureDatabase *m_db = nullptr;
    // Path of the shared database file, valid as long as m_db lives. This file has no search aids,
    // which suggestionsAndMeanings relies on.
    QString m_dbPath;
};

void TestLookup::initTestCase()
{
    // Checked first, so that a tool that was not built shows up here and not as a string of wrong
    // exit statuses later.
    QVERIFY(QFileInfo(QStringLiteral(LEXMERE_TEST_LOOKUP)).isExecutable());
    m_db = new FixtureDatabase;
    QVERIFY2(m_db->isOpen(), qPrintable(m_db->error()));
    m_dbPath = m_db->path();
}

// The history and the favourites of $XDG_DATA_HOME/lexmere/user.db, in the
// rows of a look-up: the first sense read from the dictionary, every field
// escaped, the file left as it was.
void TestLookup::userLists()
{
    QTemporaryDir home;
    // The child finds user.db through this variable, which run() passes on with the rest of the
    // environment. It is unset again at the end so that later tests don't see this directory.
    qputenv("XDG_DATA_HOME", QFile::encodeName(home.path()));
    const QString path = home.filePath(QStringLiteral("lexmere/user.db"));
    const QString cat = QStringLiteral("lexmere://word?id=") + Fixture::idText(Fixture::Cat, Fixture::linkRow(Fixture::Cat, 5));
    // Despite its name this links to cat, in the English / Bulgarian dictionary, where the meaning
    // is котка: word 1 and link row 11 give the id 10000000b.
    const QString kotka = QStringLiteral("lexmere://word?id=") + Fixture::idText(Fixture::Cat, Fixture::linkRow(Fixture::Cat, 1));
    {
        // The store lives in a block of its own, so it is destroyed before the bytes of the file
        // are taken for the later comparison and before the tool reads it.
        UserStore store;
        QVERIFY(store.open(path));
        QVERIFY(store.addHistory({QStringLiteral("cat"), 5, cat, QDateTime::fromString(QStringLiteral("2027-01-01T10:00:00Z"), Qt::ISODate)}));
        // An entry that tests two things at once: the tab in the word would forge a column, and
        // the escape sequence at the end of the link makes it name no entry, so no sense can be
        // read for it.
        QVERIFY(store.addHistory({QStringLiteral("tab\there"), 1, kotka + QStringLiteral("\x1b[2J"),
                                  QDateTime::fromString(QStringLiteral("2027-01-01T11:00:00Z"), Qt::ISODate)}));
        QVERIFY(store.setFavourite({QStringLiteral("cat"), 1, kotka, QDateTime()}, true));
    }
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QByteArray before = file.readAll();
    file.close();

    const Run history = lookup({"--db", m_dbPath, "--history"});
    QCOMPARE(history.exitCode, 0);
    // The later entry, of 11:00, comes first. Its sense column is empty because its link leads
    // nowhere, while its dictionary name still comes out from the stored id 1. For cat the sense
    // is shorter than the preview of a search: no part of speech, no number and no quoted example.
    QCOMPARE(history.out, QStringLiteral("English / Bulgarian\ttab\\x09here\t\t") + kotka + QStringLiteral("\\x1b[2J\n")
                              + QStringLiteral("English Dictionary\tcat\tfeline mammal, usually having thick soft fur\t") + cat
                              + QStringLiteral("\n"));
    const Run favourites = lookup({"--db", m_dbPath, "--favourites"});
    QCOMPARE(favourites.exitCode, 0);
    QCOMPARE(favourites.out, QStringLiteral("English / Bulgarian\tcat\tкотка\t") + kotka + QStringLiteral("\n"));
    QVERIFY(file.open(QIODevice::ReadOnly));
    // Opening the file again starts reading at its beginning, so this compares the whole content
    // with what was there before both runs.
    QCOMPARE(file.readAll(), before);
    qunsetenv("XDG_DATA_HOME");
}

void TestLookup::userListsWithoutAFile()
{
    QTemporaryDir home;
    qputenv("XDG_DATA_HOME", QFile::encodeName(home.path()));
    const Run r = lookup({"--db", m_dbPath, "--history"});
    // A missing history counts as an empty one, status 1, and not as an error, status 2.
    QCOMPARE(r.exitCode, 1); // nothing found
    QCOMPARE(r.out, QString());
    QVERIFY(QDir(home.path()).entryList(QDir::NoDotAndDotDot | QDir::AllEntries).isEmpty()); // nothing made
    qunsetenv("XDG_DATA_HOME");
}

// A real eSpeak NG: a WAV file of 16-bit mono PCM with speech in it.
void TestLookup::speakToWav_data()
{
    QTest::addColumn<QString>("word");
    QTest::newRow("english") << QStringLiteral("hello");
    QTest::newRow("bulgarian") << QStringLiteral("котка");
}

void TestLookup::speakToWav()
{
    QFETCH(QString, word);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("word.wav"));
    // No --db is given, so speaking has to work without naming a database.
    const Run r = lookup({"--speak", word, "--wav", path});
    QCOMPARE(r.exitCode, 0);
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QByteArray wav = file.readAll();
    // The header takes 44 bytes and the samples follow it. This check comes before the reads
    // below, which use fixed offsets up to byte 43 and don't test the length themselves.
    QVERIFY(wav.size() > 44);
    const auto u16 = [&wav](int at) { return qFromLittleEndian<quint16>(wav.constData() + at); };
    const auto u32 = [&wav](int at) { return qFromLittleEndian<quint32>(wav.constData() + at); };
    QCOMPARE(wav.left(4), QByteArray("RIFF"));
    // The RIFF size leaves out its own field and the four letters before it, hence 8 less than the
    // file. The data size at offset 40 leaves out the whole header, hence 44 less. Both would be
    // wrong if the tool wrote the header without knowing the final length.
    QCOMPARE(u32(4), quint32(wav.size() - 8));
    QCOMPARE(wav.mid(8, 8), QByteArray("WAVEfmt "));
    QCOMPARE(u16(20), quint16(1)); // PCM
    QCOMPARE(u16(22), quint16(1)); // mono
    QCOMPARE(u16(34), quint16(16));
    const quint32 rate = u32(24);
    QCOMPARE(wav.mid(36, 4), QByteArray("data"));
    QCOMPARE(u32(40), quint32(wav.size() - 44));
    // A word takes a few tenths of a second, and is not silence.
    const double seconds = double(wav.size() - 44) / 2 / rate;
    // A sample takes two bytes and the rate comes from the header, so 44100 bytes of data at a
    // rate of 22050 would be one second. The limits are wide, as the exact length is up to the
    // speech engine.
    QVERIFY2(seconds > 0.2 && seconds < 3, qPrintable(QString::number(seconds)));
    // Counts samples louder than 3000 out of a possible 32767. The cast to qint16 brings back the
    // sign: the bytes 00 f0 read as 0xf000, which is -4096, and count as loud. The loop condition
    // skips a lone last byte.
    int loud = 0;
    for (int at = 44; at + 1 < wav.size(); at += 2)
        loud += qAbs(qint16(u16(at))) > 3000;
    QVERIFY(loud > 100);

    // Without --wav the command is a usage error that names the absent option, and a file that
    // cannot be created is an error too. Both give 2, not the 1 of a search without result.
    const Run bad = lookup({"--speak", word});
    QCOMPARE(bad.exitCode, 2);
    QVERIFY(bad.err.contains(QStringLiteral("--wav")));
    const Run unwritable = lookup({"--speak", word, "--wav", dir.filePath(QStringLiteral("no/such/dir.wav"))});
    QCOMPARE(unwritable.exitCode, 2);
}

void TestLookup::cleanupTestCase()
{
    // The fixture's temporary directory goes with it. If initTestCase stopped at its first check,
    // m_db is still null and the delete does nothing.
    delete m_db;
}

void TestLookup::hitsInScoredOrder_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QStringList>("rows");
    // Without --mode, "cat" also brings the English / Bulgarian row, which --mode english drops.
    // The capitals in "CaT" and "КОТ" change nothing, in Latin or in Cyrillic, and separate
    // arguments are joined by a space into one search text.
    QTest::newRow("cat") << QStringList{"cat"} << catHits(true);
    QTest::newRow("lower-cased") << QStringList{"CaT"} << catHits(true);
    QTest::newRow("words joined") << QStringList{"cat", "flap"}
                                  << QStringList{"English Dictionary\tcat flap\ta small door for a cat\t"
                                                 "lexmere://word?id=70000004b"};
    QTest::newRow("english") << QStringList{"--mode", "english", "cat"} << catHits(false);
    QTest::newRow("bulgarian") << QStringList{"--mode", "bulgarian", "кот"} << kotkaHits();
    QTest::newRow("all") << QStringList{"--mode", "all", "КОТ"} << kotkaHits();
    QTest::newRow("row limit") << QStringList{"dog"} << dogHits();
    QTest::newRow("quotes") << QStringList{"say \"hi\""}
                            << QStringList{"English Dictionary\tsay \"hi\"\ta greeting\tlexmere://word?id=10000000a5"};
}

void TestLookup::hitsInScoredOrder()
{
    QFETCH(QStringList, arguments);
    QFETCH(QStringList, rows);
    const Run r = lookup(QStringList{"--db", m_dbPath} + arguments);
    QCOMPARE(r.exitCode, 0);
    QCOMPARE(r.err, QString());
    // The output ends with a line feed, so splitting it leaves an empty string at the end, and the
    // expected list gets one too. That makes the last line feed part of the test, and a failure
    // names the first row that differs.
    QCOMPARE(r.out.split(QLatin1Char('\n')), (rows + QStringList{QString()}));
}

void TestLookup::oneKnownLine()
{
    const Run r = lookup({"--db", m_dbPath, "catch"});
    QCOMPARE(r.exitCode, 0);
    QCOMPARE(r.out, catchLine);
    const Run ho = lookup({"--db", m_dbPath, "ho"});
    QStringList words;
    for (const QString &line : ho.out.split(QLatin1Char('\n'), Qt::SkipEmptyParts))
        words << line.section(QLatin1Char('\t'), 1, 1);
    // Takes the second column of each row. The shortest word leads, house appears once for each of
    // its two entries, and hollow is listed although its meaning is empty.
    QCOMPARE(words, (QStringList{"hob", "house", "house", "hollow"}));
}

void TestLookup::suggestionsAndMeanings_data()
{
    QTest::addColumn<bool>("aids");
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QString>("out");
    QTest::addColumn<QString>("err");
    const QString catLink = QStringLiteral("lexmere://word?id=10000000f");
    // A row with aids set runs on a database that has the search aids, the others on the shared
    // one without them. Their absence must look like "nothing found", status 1 with no message,
    // and not like a broken database. The hint "did you mean" goes to stderr, so a script that
    // reads stdout sees nothing.
    QTest::newRow("suggestions, best first") << true << QStringList{"--suggest", "cta"} << 0 << "cat\n" << "";
    QTest::newRow("no suggestion") << true << QStringList{"--suggest", "xyzzyq"} << 1 << "" << "";
    QTest::newRow("no spelling table") << false << QStringList{"--suggest", "cta"} << 1 << "" << "";
    QTest::newRow("nothing found, did you mean") << true << QStringList{"cta"} << 1 << ""
                                                 << "did you mean: cat\n";
    QTest::newRow("nothing found, nothing to suggest") << false << QStringList{"cta"} << 1 << "" << "";
    QTest::newRow("meanings") << true << QStringList{"--full-text", "feline", "MAMMAL"} << 0
                              << "English Dictionary\tcat\tn. 1. feline mammal, usually having thick soft fur "
                                 "\"the cat sat on the mat\" 2. (informal) a man \"a cool Cat\"\t" + catLink + "\n"
                              << "";
    QTest::newRow("meanings as JSON")
        << true << QStringList{"--json", "--full-text", "soft fur"} << 0
        << "[\n    {\n        \"dictionaryId\": 5,\n        \"link\": \"" + catLink
               + "\",\n        \"preview\": \"n. 1. feline mammal, usually having thick soft fur \\\"the cat sat on "
                 "the mat\\\" 2. (informal) a man \\\"a cool Cat\\\"\",\n        \"word\": \"cat\"\n    }\n]\n"
        << "";
    // The meaning of cat contains "fur", which must not be enough to match "furniture".
    QTest::newRow("meanings, nothing found") << true << QStringList{"--full-text", "furniture"} << 1 << "" << "";
    QTest::newRow("no index of the meanings") << false << QStringList{"--full-text", "feline"} << 1 << "" << "";
}

void TestLookup::suggestionsAndMeanings()
{
    QFETCH(bool, aids);
    QFETCH(QStringList, arguments);
    QFETCH(int, exitCode);
    QFETCH(QString, out);
    QFETCH(QString, err);
    QTemporaryDir dir;
    QString path = m_dbPath;
    if (aids) {
        path = dir.filePath(QStringLiteral("aids.db"));
        QString error;
        // addSearchAids works on a database that write() has made, so the order counts, and &&
        // leaves error with the message of the step that failed. The shared file stays without
        // aids.
        QVERIFY2(Fixture::write(path, Fixture::standard(), &error) && Fixture::addSearchAids(path, &error),
                 qPrintable(error));
    }
    const Run r = lookup(QStringList{"--db", path} + arguments);
    QCOMPARE(r.exitCode, exitCode);
    QCOMPARE(r.out, out);
    QCOMPARE(r.err, err);
}

void TestLookup::json()
{
    // cats is word 2 and has no entries of its own, so it shows those of cat under its own id:
    // word 2 with link row 11 gives 20000000b, and with row 15 it gives 20000000f. In a search for
    // "cat" the same two entries are listed under cat alone.
    const Run r = lookup({"--db", m_dbPath, "--json", "Cats"});
    QCOMPARE(r.exitCode, 0);
    QJsonParseError error;
    const QJsonDocument doc = QJsonDocument::fromJson(r.out.toUtf8(), &error);
    QCOMPARE(error.error, QJsonParseError::NoError);
    QVERIFY(doc.isArray());
    struct Hit {
        const char *preview;
        int dictionaryId;
        const char *link;
    };
    const Hit expected[] = {
        {"n. 1. котка 2. (зоол.) животно от семейство Felidae", 1, "lexmere://word?id=20000000b"},
        {"n. 1. feline mammal, usually having thick soft fur \"the cat sat on the mat\" 2. (informal) a man \"a cool Cat\"",
         5, "lexmere://word?id=20000000f"},
    };
    const QJsonArray array = doc.array();
    QCOMPARE(array.size(), qsizetype(std::size(expected)));
    for (qsizetype i = 0; i < array.size(); ++i) {
        const QJsonObject o = array.at(i).toObject();
        // QJsonObject keeps its keys sorted, so this checks which keys there are and not the order
        // in which they were printed.
        QCOMPARE(o.keys(), (QStringList{"dictionaryId", "link", "preview", "word"}));
        QCOMPARE(o.value(QStringLiteral("word")).toString(), QStringLiteral("cats"));
        QCOMPARE(o.value(QStringLiteral("preview")).toString(), QString::fromUtf8(expected[i].preview));
        // The id has to be a JSON number; toInt alone would give 0 for a string and hide the
        // reason for the failure.
        QVERIFY(o.value(QStringLiteral("dictionaryId")).isDouble());
        QCOMPARE(o.value(QStringLiteral("dictionaryId")).toInt(), expected[i].dictionaryId);
        QCOMPARE(o.value(QStringLiteral("link")).toString(), QString::fromLatin1(expected[i].link));
    }
    // Texts that need escaping in JSON.
    const Run quoted = lookup({"--db", m_dbPath, "--json", "say \"hi"});
    QCOMPARE(quoted.exitCode, 0);
    const QJsonArray one = QJsonDocument::fromJson(quoted.out.toUtf8()).array();
    QCOMPARE(one.size(), 1);
    QCOMPARE(one.at(0).toObject().value(QStringLiteral("word")).toString(), QStringLiteral("say \"hi\""));
}

// Words and meanings with characters that would forge a row or reach the
// terminal: a tab, a line feed, escape sequences, DEL, a C1 control and a
// right-to-left mark.
Fixture::Data unsafeData()
{
    Fixture::Data data;
    const QString words[] = {QStringLiteral("ztab\there"), QStringLiteral("zline\nfeed"),
                             QStringLiteral("zesc\x1b]0;title\x07"), QString::fromUtf16(u"zdel\u007f\u009b2J"),
                             QStringLiteral("zrtl\u200Fexe")};
    // These are bytes of UTF-8: c2 9b is the control U+009B and e2 80 8f the right-to-left mark
    // U+200F, the same characters as in the words above.
    const QByteArray meanings[] = {"a\tb", "one\x1b[2Jtwo", "bell\x07", "del\x7f c1\xc2\x9b", "gnp\xe2\x80\x8f.exe"};
    for (int i = 0; i < 5; ++i) {
        data.words.append({i + 1, words[i], 0, QVariant()});
        // Word ids run from 1 to 5 and each word has one entry in dictionary 5. The first gets
        // link row 15 and meaning id 15, following the numbering of the standard data, so the
        // links can be worked out by hand.
        data.entries.append({Fixture::linkRow(i + 1, 5), i + 1, 5, Fixture::linkRow(i + 1, 5), meanings[i]});
    }
    return data;
}

void TestLookup::rowsAreEscaped()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("unsafe.db"));
    QVERIFY(Fixture::write(path, unsafeData()));
    const Run r = lookup({"--db", path, "z"});
    QCOMPARE(r.exitCode, 0);
    // Shortest words first, as everywhere.
    QCOMPARE(r.out, QStringLiteral("English Dictionary\tzdel\\x7f\\x9b2J\tdel\\x7f c1\\x9b\tlexmere://word?id=40000002d\n"
                                   "English Dictionary\tzrtl\\u200fexe\tgnp\\u200f.exe\tlexmere://word?id=500000037\n"
                                   "English Dictionary\tztab\\x09here\ta\\x09b\tlexmere://word?id=10000000f\n"
                                   "English Dictionary\tzline\\x0afeed\tone\\x1b[2Jtwo\tlexmere://word?id=200000019\n"
                                   "English Dictionary\tzesc\\x1b]0;title\\x07\tbell\\x07\tlexmere://word?id=300000023\n"));
}

void TestLookup::jsonIsEscaped()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("unsafe.db"));
    QVERIFY(Fixture::write(path, unsafeData()));
    const Run r = lookup({"--db", path, "--json", "z"});
    QCOMPARE(r.exitCode, 0);
    // Only the document's own layout is left raw.
    for (const QChar c : r.out)
        QVERIFY2(c == QLatin1Char('\n') || (c >= QLatin1Char(' ') && c <= QLatin1Char('~')), qPrintable(r.out));
    for (const char *escaped : {R"("word": "ztab\there")", R"("preview": "a\tb")", R"("word": "zline\nfeed")",
                                R"("preview": "one\u001b[2Jtwo")", R"("word": "zesc\u001b]0;title\u0007")",
                                R"("word": "zdel\u007f\u009b2J")", R"("preview": "del\u007f c1\u009b")",
                                R"("word": "zrtl\u200fexe")", R"("preview": "gnp\u200f.exe")"})
        QVERIFY2(r.out.contains(QLatin1String(escaped)), escaped);
    // And it means the same.
    const QJsonArray array = QJsonDocument::fromJson(r.out.toUtf8()).array();
    // The order is the one of rowsAreEscaped, by length: index 1 is zrtl and index 4 is zesc, the
    // longest.
    QCOMPARE(array.size(), 5);
    QCOMPARE(array.at(4).toObject().value(QStringLiteral("word")).toString(), QStringLiteral("zesc\x1b]0;title\x07"));
    QCOMPARE(array.at(1).toObject().value(QStringLiteral("preview")).toString(), QStringLiteral("gnp\u200F.exe"));
}

void TestLookup::noHits_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::newRow("no such word") << QStringList{"zzzz"};
    QTest::newRow("json") << QStringList{"--json", "zzzz"};
    QTest::newRow("mode leaves nothing") << QStringList{"--mode", "english", "котка"};
    QTest::newRow("lone quote") << QStringList{"\""};
    // NOT has to be taken as a word like the others. Read as a search operator, it would find the
    // words with "cat" but without "flap" and the status would be 0.
    QTest::newRow("operators") << QStringList{"cat", "NOT", "flap"};
    QTest::newRow("only spaces") << QStringList{"   "};
}

void TestLookup::noHits()
{
    QFETCH(QStringList, arguments);
    const Run r = lookup(QStringList{"--db", m_dbPath} + arguments);
    QCOMPARE(r.exitCode, 1);
    // This holds for the --json row too: with no hits nothing is printed, not even an empty array.
    QCOMPARE(r.out, QString());
}

void TestLookup::pageAsText()
{
    const QString link = makeWordLink(Fixture::Cat, Fixture::linkRow(Fixture::Cat, 5));
    const Run r = lookup({"--db", m_dbPath, "--page", link});
    QCOMPARE(r.exitCode, 0);
    QCOMPARE(r.err, QString());
    QVERIFY2(r.out.startsWith(QStringLiteral("[English Dictionary]\ncat\n/kæt/\n")), qPrintable(r.out));
    // The page sets curly quotation marks where the preview of a search keeps the straight ones of
    // the meaning.
    QVERIFY(r.out.contains(QStringLiteral("1. feline mammal, usually having thick soft fur \u201Cthe cat sat on the mat\u201D")));
    QVERIFY(r.out.contains(QStringLiteral("2. (informal) a man \u201Ca cool Cat\u201D")));
    QVERIFY(r.out.endsWith(QStringLiteral("\nAlso in:\n  English / Bulgarian: lexmere://word?id=10000000b\n")));
    QVERIFY(!r.out.contains(QLatin1Char('<')));
    QVERIFY(!r.out.contains(QStringLiteral("&nbsp;")));

    // The id text alone serves too.
    QCOMPARE(lookup({"--db", m_dbPath, "--page", link.mid(qsizetype(sizeof(Links::wordPrefix)) - 1)}).out, r.out);

    // Escaped on the page, plain again as text.
    const Run odd = lookup({"--db", m_dbPath, "--page", makeWordLink(Fixture::ALessB, Fixture::linkRow(Fixture::ALessB, 5))});
    QCOMPARE(odd.exitCode, 0);
    // The angle brackets here are characters of the word, its transcription and its meaning. They
    // must survive the way through the page, neither dropped as tags nor left as entities.
    QVERIFY2(odd.out.startsWith(QStringLiteral("[English Dictionary]\na<b\n/<b>ab</b>/\nless <than> & more")),
             qPrintable(odd.out));

    // A word in one dictionary only lists no others.
    const Run single = lookup({"--db", m_dbPath, "--page", makeWordLink(Fixture::Catch, Fixture::linkRow(Fixture::Catch, 5))});
    QCOMPARE(single.exitCode, 0);
    QVERIFY(!single.out.contains(QStringLiteral("Also in")));
}

void TestLookup::pageAsHtml()
{
    // The word id of котки with a link row of котка, 21 and 202, gives 15000000ca: a page reached
    // through an inflected form.
    const QString id = Fixture::idText(Fixture::Kotki, Fixture::linkRow(Fixture::Kotka, 2));
    const Run r = lookup({"--db", m_dbPath, "--html", "--page", id});
    QCOMPARE(r.exitCode, 0);
    // The expected page is built in this process, on the connection that m_db holds to the same
    // file. The comparison is exact, so the tool may not add even a line feed.
    QCOMPARE(r.out, WordPage::build(id));
}

void TestLookup::pageThatNamesNothing_data()
{
    QTest::addColumn<QString>("link");
    QTest::newRow("zero") << QStringLiteral("0");
    QTest::newRow("not hexadecimal") << QStringLiteral("lexmere://word?id=xyz");
    // Well formed, but no entry of the standard data has the link row 65535.
    QTest::newRow("no such entry") << makeWordLink(Fixture::Cat, 0xffff);
    // This row does exist in the fixture: word 40 is hexadecimal 28 and its link row is
    // 0x80000001, or 2147483649, which is more than a signed 32-bit number holds. It must count as
    // not found instead of turning into a negative id.
    QTest::newRow("link row id with bit 31") << QStringLiteral("lexmere://word?id=2880000001");
    QTest::newRow("empty") << QString();
}

void TestLookup::pageThatNamesNothing()
{
    QFETCH(QString, link);
    // The first round asks for the page as text and the second adds --html to the same --page, so
    // both output forms are tested.
    for (const char *format : {"--page", "--html"}) {
        QStringList arguments{"--db", m_dbPath, "--page", link};
        if (qstrcmp(format, "--html") == 0)
            arguments << QStringLiteral("--html");
        const Run r = lookup(arguments);
        QCOMPARE(r.exitCode, 1);
        QCOMPARE(r.out, QString());
    }
}

void TestLookup::badDatabase_data()
{
    QTest::addColumn<QByteArray>("content"); // null: no file at all
    QTest::addColumn<bool>("otherSqlite");
    QTest::newRow("missing") << QByteArray() << false;
    QTest::newRow("text file") << QByteArray("not a database\n").repeated(64) << false;
    // QByteArray("") is empty but not null, so a file of zero bytes is made, unlike in the first
    // row. SQLite accepts such a file as a database without tables, so opening it is no proof that
    // it can be used.
    QTest::newRow("empty file") << QByteArray("") << false;
    QTest::newRow("sqlite without our tables") << QByteArray() << true;
}

void TestLookup::badDatabase()
{
    QFETCH(QByteArray, content);
    QFETCH(bool, otherSqlite);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("content-all.db"));
    if (otherSqlite) {
        sqlite3 *db = nullptr;
        QCOMPARE(sqlite3_open(path.toUtf8().constData(), &db), SQLITE_OK);
        // A real database that even has a table named words, but with a column of another name, so
        // looking for the table's name would not be enough to reject it.
        QCOMPARE(sqlite3_exec(db, "CREATE TABLE words (x); INSERT INTO words VALUES (1);", nullptr, nullptr, nullptr),
                 SQLITE_OK);
        sqlite3_close(db);
    } else if (!content.isNull()) {
        QVERIFY(writeFile(path, content));
    }
    // Both are needed: readFile gives the same empty result for a missing file and for an empty
    // one, and SQLite by default creates a file that is not there.
    const bool existed = QFileInfo::exists(path);
    const QByteArray before = readFile(path);

    for (const QStringList &arguments :
         {QStringList{"cat"}, QStringList{"--json", "cat"}, QStringList{"--page", "10000000f"}}) {
        const Run r = lookup(QStringList{"--db", path} + arguments);
        VERIFY_ONE_ERROR_LINE(r, path);
        // The same through LEXMERE_DB.
        const Run env = lookup(arguments, path);
        VERIFY_ONE_ERROR_LINE(env, path);
    }
    // Never created or changed.
    QCOMPARE(QFileInfo::exists(path), existed);
    QCOMPARE(readFile(path), before);
}

void TestLookup::usageErrors_data()
{
    QTest::addColumn<QStringList>("arguments");
    // Here the command line holds --db and its value but no word to search for.
    QTest::newRow("nothing to look up") << QStringList{};
    QTest::newRow("unknown mode") << QStringList{"--mode", "french", "cat"};
    // Must not read as "nothing found" (1) to a script.
    QTest::newRow("unknown option") << QStringList{"--bogus", "cat"};
    QTest::newRow("missing option value") << QStringList{"--page"};
}

void TestLookup::usageErrors()
{
    QFETCH(QStringList, arguments);
    const Run r = lookup(QStringList{"--db", m_dbPath} + arguments);
    // These cases name a good database, so the status 2 can come from the arguments alone.
    QCOMPARE(r.exitCode, 2);
    QCOMPARE(r.out, QString());
    QVERIFY2(r.err.startsWith(QStringLiteral("lexmere-lookup: ")), qPrintable(r.err));
    QCOMPARE(r.err.count(QLatin1Char('\n')), 1);
}

// An error line quotes what it was given (and SQLite's messages can quote
// the file's schema): what would act on the terminal is escaped, and the
// message stays on its line.
void TestLookup::errorLinesAreEscaped()
{
    const Run mode = lookup({"--db", m_dbPath, "--mode", "x\x1b]0;title\x07\ny", "cat"});
    QCOMPARE(mode.exitCode, 2);
    // The line feed inside the quoted mode becomes \x0a, which leaves the one that ends the
    // message as the only real one.
    QCOMPARE(mode.err, QStringLiteral("lexmere-lookup: unknown mode 'x\\x1b]0;title\\x07\\x0ay': "
                                      "use all, english or bulgarian\n"));
    QTemporaryDir dir;
    const QString missing = dir.filePath(QStringLiteral("a\x1b[2J\nb.db"));
    const Run file = lookup({"--db", missing, "cat"});
    QCOMPARE(file.exitCode, 2);
    QCOMPARE(file.err, QStringLiteral("lexmere-lookup: cannot open database %1/a\\x1b[2J\\x0ab.db: no such file\n")
                           .arg(dir.path()));
}

void TestLookup::help()
{
    const Run r = lookup({"--help"});
    QCOMPARE(r.exitCode, 0);
    QVERIFY(r.out.contains(QStringLiteral("--page")));
}

void TestLookup::databaseFromEnvironment()
{
    const Run r = lookup({"catch"}, m_dbPath);
    QCOMPARE(r.exitCode, 0);
    QCOMPARE(r.out, catchLine);
    // --db wins over LEXMERE_DB.
    QTemporaryDir dir;
    // The environment names a file that does not exist, which would end with status 2 if it were
    // used, so status 0 shows that --db was taken.
    const Run both = lookup({"--db", m_dbPath, "catch"}, dir.filePath(QStringLiteral("missing.db")));
    QCOMPARE(both.exitCode, 0);
}

void TestLookup::databasePath_data()
{
    QTest::addColumn<bool>("withDevPath");
    QTest::addColumn<QString>("lexmereDb"); // null: unset
    QTest::addColumn<QString>("shared");    // "file", "dir" or empty: what stands at ../share/lexmere/content-all.db
    QTest::addColumn<bool>("beside");       // a file content-all.db next to the executable
    QTest::addColumn<QString>("expected");  // "shared", "beside", "dev" or the value of LEXMERE_DB

    const QString unset;
    // The shared file comes before the one beside the executable, and that one before the
    // development path. If nothing exists and no development path is built in, the path beside the
    // executable is the answer all the same, so that an error message has a file to name.
    QTest::newRow("shared wins") << false << unset << "file" << true << "shared";
    QTest::newRow("shared only") << false << unset << "file" << false << "shared";
    QTest::newRow("beside only") << false << unset << "" << true << "beside";
    // Existence is what counts: a directory at the shared path is chosen even though a real file
    // stands beside the executable.
    QTest::newRow("a directory counts") << false << unset << "dir" << true << "shared";
    QTest::newRow("nothing, no development path") << false << unset << "" << false << "beside";
    QTest::newRow("nothing, development path") << true << unset << "" << false << "dev";
    QTest::newRow("candidate before development path") << true << unset << "" << true << "beside";
    QTest::newRow("empty LEXMERE_DB is unset") << false << QStringLiteral("") << "file" << true << "shared";
    // A value in LEXMERE_DB is passed on letter by letter: neither checked for existence nor
    // trimmed nor tidied, as the leading space and the ".." in the next row show.
    QTest::newRow("LEXMERE_DB used unchecked") << false << "/nonexistent/lexmere.db" << "file" << true
                                               << "/nonexistent/lexmere.db";
    QTest::newRow("LEXMERE_DB unchanged") << true << " relative/../odd name.db" << "" << false
                                          << " relative/../odd name.db";
}

void TestLookup::databasePath()
{
    QFETCH(bool, withDevPath);
    QFETCH(QString, lexmereDb);
    QFETCH(QString, shared);
    QFETCH(bool, beside);
    QFETCH(QString, expected);

    QTemporaryDir root;
    // Paths are compared as text below, so symbolic links on the way to the temporary directory
    // are resolved first.
    const QString top = QDir(root.path()).canonicalPath();
    const QString bin = top + QStringLiteral("/bin");
    const QString probe = bin + QStringLiteral("/probe");
    // The candidates are found relative to the executable, so the copy in bin makes this directory
    // the layout under test. The two probes differ in whether a development path is built in.
    QVERIFY(copyExecutable(QString::fromUtf8(withDevPath ? LEXMERE_TEST_PROBE : LEXMERE_TEST_PROBE_NODEV), probe));
    const QString sharedPath = top + QStringLiteral("/share/lexmere/content-all.db");
    if (shared == QLatin1String("file")) {
        QVERIFY(QDir().mkpath(top + QStringLiteral("/share/lexmere")));
        // One letter is enough, as the probe picks a path and its answer does not depend on a
        // valid database.
        QVERIFY(writeFile(sharedPath, "x"));
    } else if (shared == QLatin1String("dir")) {
        QVERIFY(QDir().mkpath(sharedPath));
    }
    if (beside)
        QVERIFY(writeFile(bin + QStringLiteral("/content-all.db"), "x"));

    // Turns the short name in the row into a full path. A value that is none of the three names
    // stays as it is, which serves the LEXMERE_DB rows. The shared path keeps its "/../", since
    // the program's answer is compared without being normalised.
    QString path = expected;
    if (expected == QLatin1String("shared"))
        path = bin + QStringLiteral("/../share/lexmere/content-all.db");
    else if (expected == QLatin1String("beside"))
        path = bin + QStringLiteral("/content-all.db");
    else if (expected == QLatin1String("dev"))
        path = QStringLiteral(LEXMERE_TEST_DEV_DB_PATH);
    if (expected == QLatin1String("dev") && path.isEmpty())
        QSKIP("this build configures no development path");

    const Run r = run(probe, {}, lexmereDb);
    QCOMPARE(r.exitCode, 0);
    // The probe prints the bare path, without a line feed.
    QCOMPARE(r.out, path);
}

void TestLookup::lookupFindsDatabaseBesideItself()
{
    // Installed layout: bin/lexmere-lookup and share/lexmere/content-all.db.
    QTemporaryDir root;
    const QString top = QDir(root.path()).canonicalPath();
    const QString tool = top + QStringLiteral("/bin/lexmere-lookup");
    QVERIFY(copyExecutable(QStringLiteral(LEXMERE_TEST_LOOKUP), tool));
    QVERIFY(QDir().mkpath(top + QStringLiteral("/share/lexmere")));
    QVERIFY(Fixture::write(top + QStringLiteral("/share/lexmere/content-all.db"), Fixture::standard()));
    // A broken file next to the tool is not reached: the shared one comes first.
    QVERIFY(writeFile(top + QStringLiteral("/bin/content-all.db"), "not a database"));

    // No --db and no LEXMERE_DB, so the tool has to find the database from its own place.
    const Run r = run(tool, {"catch"});
    QCOMPARE(r.exitCode, 0);
    QCOMPARE(r.out, catchLine);

    // Without the shared file, the broken one is used and reported.
    QVERIFY(QFile::remove(top + QStringLiteral("/share/lexmere/content-all.db")));
    // A shared file that is gone moves the choice on to the file beside the tool, and the error
    // line must name that one.
    const Run broken = run(tool, {"catch"});
    VERIFY_ONE_ERROR_LINE(broken, top + QStringLiteral("/bin/content-all.db"));

    // LEXMERE_DB naming a missing file is not replaced by a candidate.
    QVERIFY(Fixture::write(top + QStringLiteral("/share/lexmere/content-all.db"), Fixture::standard()));
    const QString missing = top + QStringLiteral("/missing.db");
    // The shared database is back in place, so quietly falling back to it would give status 0 and
    // be noticed here.
    const Run env = run(tool, {"catch"}, missing);
    VERIFY_ONE_ERROR_LINE(env, missing);
    QVERIFY(!QFileInfo::exists(missing));
}

// Starts the tests with a QCoreApplication, so no display is needed. The moc file is included
// below because the class with Q_OBJECT is defined in this source file and not in a header.
QTEST_GUILESS_MAIN(TestLookup)
#include "tst_lookup.moc"
