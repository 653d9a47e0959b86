// lexmere-builddb on small sources of every format, written by the test: the
// database it makes is searched and paged through the engine.

#include "tools/bench/probe.h"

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

// WordNet data and index lines for made-up nouns, offsets from 07000000 on.
QByteArray wordNetNouns(const QList<QByteArray> &words)
{
    QByteArray out;
    for (qsizetype i = 0; i < words.size(); ++i)
        out += QByteArray::number(7000000 + i).rightJustified(8, '0') + " 06 n 01 " + words.at(i) + " 0 000 | a made-up thing  \n";
    return out;
}

QByteArray wordNetIndex(const QList<QByteArray> &words)
{
    QByteArray out;
    for (qsizetype i = 0; i < words.size(); ++i)
        out += words.at(i) + " n 1 0 1 0 " + QByteArray::number(7000000 + i).rightJustified(8, '0') + "  \n";
    return out;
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
    void oneOrderForEveryRow();
    void noLinkByCaseAlone();
    void formsDoNotCrowdTheHits();
    void prunedIndexGivesTheSameRows();
    void pagesReadLikeADictionary_data();
    void pagesReadLikeADictionary();
    void formsGroupedByCategory_data();
    void formsGroupedByCategory();
    void missingSourceNamesItsPackage_data();
    void missingSourceNamesItsPackage();
    void sameSourcesGiveSameBytes();

private:
    QStringList sourceArguments() const;
    QStringList words() const;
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
    QList<QByteArray> entries = {
        "cat /kæt/ <n>\n1. ко́тка, котка\ndomestic species\n2. котара́к\nmale cat of some length beyond a qualifier\n",
        "go //ɡoʊ// <v>\nотивам, ходя\nto move through space\n",
        "book /bʊk/ <n>\nкни́га\ncollection of sheets of paper\n",
        "read /ɹiːd/ <v>\nчета\nto look at and interpret letters\n",
        "goose /ɡuːs/ <n>\nгъ́ска\na grazing waterfowl\n",
        "going /ˈɡoʊɪŋ/ <n>\nхо́дене\nthe act of departing\n",
    };
    // Enough words under one letter that a search of its short prefixes reads more
    // than the 100 rows it may return, in every mode.
    QList<QByteArray> manyWords;
    for (char a = 'a'; a <= 'g'; ++a) {
        for (char b = 'a'; b <= 'z'; ++b)
            manyWords.append(QByteArray("b") + a + b);
    }
    for (const QByteArray &word : std::as_const(manyWords))
        entries.append(word + " <n>\nдума\na made-up word\n");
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
                      "06666666 27 n 01 HA 0 000 | a symbol written in capitals  \n"
                      + wordNetNouns(manyWords) + "bad line\n"));
    QVERIFY(writeFile(wn + "index.noun",
                      "cat n 1 0 1 0 02121620  \ngoose n 1 0 1 0 01855672  \nha n 1 0 1 0 06666666  \n"
                      "true_cat n 1 0 1 0 02121620  \n" + wordNetIndex(manyWords)));
    QVERIFY(writeFile(wn + "data.verb", "01835496 38 v 01 go 0 000 00 | change location; move; \"go home\"  \n"));
    QVERIFY(writeFile(wn + "index.verb", "go v 1 0 1 5 01835496  \n"));
    for (const char *pos : {"adj", "adv"}) {
        QVERIFY(writeFile(wn + "data." + pos, ""));
        QVERIFY(writeFile(wn + "index." + pos, ""));
        QVERIFY(writeFile(wn + pos + ".exc", ""));
    }
    QVERIFY(writeFile(wn + "verb.exc", "went go\n"));
    QVERIFY(writeFile(wn + "noun.exc", "geese goose\n"));
    QVERIFY(writeFile(d + "/english", "cat\ncats\ngoes\ngoing\nhas\nCat's\n" + manyWords.join("s\n") + "s\n"));

    // Hunspell: noun, adjective and verb classes, the lemmas, and the full word
    // list. The verb's -ения fits no category.
    QByteArray verbRules;
    const char *const verbEndings[] = {"еш", "е", "ем", "ете", "ат", "ох", "охме", "охте", "оха", "ях", "еше", "яхме",
                                       "яхте", "яха", "ял", "яла", "яло", "ели", "и", "ейки", "ения"};
    for (const char *ending : verbEndings)
        verbRules += QByteArray("SFX U а ") + ending + " а\n";
    QVERIFY(writeFile(d + "/bg.aff", "SET UTF-8\n\nSFX K Y 3\nSFX K а ата .\nSFX K а и .\nSFX K а ите .\n\n"
                                     "SFX D Y 4\nSFX D 0 а .\nSFX D 0 ове .\nSFX D 0 овете .\nSFX D 0 ът .\n\n"
                                     "SFX A Y 8\nSFX A 0 а .\nSFX A 0 ата .\nSFX A 0 и .\nSFX A 0 ите .\n"
                                     "SFX A 0 ия .\nSFX A 0 ият .\nSFX A 0 о .\nSFX A 0 ото .\n\n"
                                     "SFX U Y " + QByteArray::number(std::size(verbEndings)) + "\n" + verbRules));
    // баба and бабата are lemmas without affixes: бабата becomes a form of баба.
    QByteArray lemmas = "книга/K\nстол/D\nнов/A\nчета/U\nи\nбаба\nбабата\n";
    QByteArray bulgarian = "и\nкнига\nкнигата\nкниги\nкнигите\nбаба\nбабата\nстол\nстола\nстолове\nстоловете\nстолът\n"
                           "нов\nнова\nновата\nнови\nновите\nновия\nновият\nново\nновото\nчета\n";
    for (const char *ending : verbEndings)
        bulgarian += QByteArray("чет") + ending + "\n";
    for (const char *first : {"а", "е", "и", "о", "у"}) {
        for (const char *second : {"б", "в", "г", "д", "ж", "з", "к", "л", "м", "н", "п", "р", "с", "т", "ф", "х", "ц", "ч", "ш"}) {
            const QByteArray stem = QByteArray("б") + first + second;
            lemmas += stem + "а/K\n";
            bulgarian += stem + "а\n" + stem + "ата\n" + stem + "и\n" + stem + "ите\n";
        }
    }
    QVERIFY(writeFile(d + "/bg.dic", QByteArray::number(lemmas.count('\n')) + "\n" + lemmas));
    QVERIFY(writeFile(d + "/bulgarian", bulgarian));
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
    // A form that no other head word begins with is a token of its base's row.
    QTest::newRow("irregular verb") << "went" << 1 << "go" << 5 << "change location";
    QTest::newRow("irregular plural") << "geese" << 0 << "goose" << 1 << "гъ́ска";
    QTest::newRow("regular plural") << "cats" << 1 << "cat" << 5 << "feline mammal";
    QTest::newRow("regular verb form") << "goes" << 1 << "go" << 5 << "change location";
    // A form with entries of its own shows them first.
    QTest::newRow("form with its own entry") << "going" << 0 << "going" << 1 << "хо́дене";
    QTest::newRow("Bulgarian head word") << "котка" << 0 << "котка" << 2 << "domestic species";
    QTest::newRow("stress marks dropped") << "котарак" << 2 << "котарак" << 2 << "cat";
    QTest::newRow("computer term") << "достъп" << 2 << "достъп" << 2 << "access";
    QTest::newRow("Bulgarian lemma") << "книга" << 2 << "книга" << 2 << "book";
    QTest::newRow("Bulgarian noun form") << "книгите" << 2 << "книга" << 2 << "book";
    QTest::newRow("Bulgarian past form") << "четях" << 2 << "чета" << 2 << "read";
    QTest::newRow("Bulgarian present form") << "четеш" << 2 << "чета" << 2 << "read";
    // A lemma of the spelling dictionary that is a definite form has no page of its own.
    QTest::newRow("lemma that is a form") << "бабата" << 2 << "баба" << 3 << "бабата";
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

void TestBuildDb::oneOrderForEveryRow()
{
    // Head words and form rows together in the order of their case-folded text.
    sqlite3 *db = DictionaryStore::connection();
    sqlite3_stmt *stmt = nullptr;
    QCOMPARE(sqlite3_prepare_v2(db, "SELECT word, _id = inflection_of FROM words ORDER BY _id", -1, &stmt, nullptr),
             SQLITE_OK);
    QStringList words;
    QStringList formRows;
    while (sqlite3_step(stmt) == SQLITE_ROW) {
        words.append(DictionaryStore::columnText(stmt, 0));
        if (!sqlite3_column_int(stmt, 1))
            formRows.append(words.last());
    }
    sqlite3_finalize(stmt);
    QStringList sorted = words;
    std::stable_sort(sorted.begin(), sorted.end(), [](const QString &a, const QString &b) {
        return a.toCaseFolded() != b.toCaseFolded() ? a.toCaseFolded() < b.toCaseFolded() : a < b;
    });
    QCOMPARE(words, sorted);
    // Rows only for forms that other head words begin with or that have entries of their own.
    QVERIFY2(formRows.contains(QStringLiteral("going")), qPrintable(formRows.join(' ')));
    for (const char *token : {"went", "geese", "cats", "книгите", "четях", "четеш", "бабата"})
        QVERIFY2(!formRows.contains(QString::fromUtf8(token)), token);
}

void TestBuildDb::noLinkByCaseAlone()
{
    // "has" would be a plural of the lemma "ha", which WordNet writes only as HA.
    int rows = 0;
    QVERIFY(searchWords(QStringLiteral("has"), rows, 0).isEmpty());
    QCOMPARE(firstHit(QStringLiteral("ha")).word, QStringLiteral("HA"));
}

void TestBuildDb::formsDoNotCrowdTheHits()
{
    // The verb's forms are tokens of its row: "чет" lists чета once per dictionary.
    int rows = 0;
    QSet<QString> words;
    for (const SearchHit &hit : searchWords(QStringLiteral("чет"), rows, 0))
        words.insert(hit.word);
    QCOMPARE(words, QSet<QString>{QStringLiteral("чета")});
    QCOMPARE(rows, 3);
}

void TestBuildDb::prunedIndexGivesTheSameRows()
{
    QVERIFY2(!m_output.contains(" 0 short prefixes pruned"), m_output.constData());
    const QString unpruned = m_dir.path() + "/unpruned.db";
    QCOMPARE(build({"--keep-short-prefixes"}, unpruned), 0);
    // Every prefix of one to six characters of every word the sources hold.
    QSet<QString> prefixSet;
    for (const char *file : {"/english", "/bulgarian"}) {
        QFile list(m_dir.path() + file);
        QVERIFY(list.open(QIODevice::ReadOnly));
        for (const QByteArray &line : list.readAll().split('\n')) {
            const QString word = QString::fromUtf8(line).toLower();
            for (qsizetype n = 1; n <= 6 && n <= word.size(); ++n)
                prefixSet.insert(word.left(n));
        }
    }
    for (const QString &word : words()) {
        for (qsizetype n = 1; n <= 6 && n <= word.size(); ++n)
            prefixSet.insert(word.toLower().left(n));
    }
    QStringList prefixes = prefixSet.values();
    std::sort(prefixes.begin(), prefixes.end());
    QList<QStringList> pruned;
    int full = 0;
    for (const QString &prefix : std::as_const(prefixes)) {
        for (int mode = 0; mode <= 2; ++mode) {
            pruned.append(Probe::searchRows(prefix, mode));
            full += pruned.last().size() == 100 ? 1 : 0;
        }
    }
    // The fixture fills the row limit, or it would prune nothing.
    QVERIFY(full >= 3);
    DictionaryStore::closeDatabase();
    QVERIFY(DictionaryStore::openDatabase(QFile::encodeName(unpruned).constData()));
    qsizetype k = 0;
    for (const QString &prefix : std::as_const(prefixes)) {
        for (int mode = 0; mode <= 2; ++mode, ++k)
            QVERIFY2(Probe::searchRows(prefix, mode) == pruned.at(k), qPrintable(QStringLiteral("\"%1\" mode %2").arg(prefix).arg(mode)));
    }
    DictionaryStore::closeDatabase();
    QVERIFY(DictionaryStore::openDatabase(QFile::encodeName(m_database).constData()));
}

QStringList TestBuildDb::words() const
{
    QStringList out;
    sqlite3_stmt *stmt = nullptr;
    if (sqlite3_prepare_v2(DictionaryStore::connection(), "SELECT word FROM words", -1, &stmt, nullptr) != SQLITE_OK)
        return out;
    while (sqlite3_step(stmt) == SQLITE_ROW)
        out.append(DictionaryStore::columnText(stmt, 0));
    sqlite3_finalize(stmt);
    return out;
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

void TestBuildDb::formsGroupedByCategory_data()
{
    QTest::addColumn<QString>("word");
    QTest::addColumn<QStringList>("lines");
    QTest::newRow("feminine noun") << "книга" << QStringList{"1. (ед. ч.) книга, книгата", "2. (мн. ч.) книги, книгите"};
    QTest::newRow("masculine noun")
        << "стол"
        << QStringList{"1. (ед. ч.) стол, столът (пълен член), стола (кратък член)", "2. (мн. ч.) столове, столовете",
                       "3. (бройна форма) стола"};
    QTest::newRow("adjective") << "нов"
                               << QStringList{"1. (м. р.) нов, новият (пълен член), новия (кратък член)",
                                              "2. (ж. р.) нова, новата", "3. (ср. р.) ново, новото", "4. (мн. ч.) нови, новите"};
    // Aorist and imperfect told apart by their second and third person; the
    // participle by the imperfect's stem; -ения by nothing, so it is not labelled.
    QTest::newRow("verb") << "чета"
                          << QStringList{"1. (сег. вр.) чета, четеш, чете, четем, четете, четат",
                                         "2. (мин. св. вр.) четох, чете, четохме, четохте, четоха",
                                         "3. (мин. несв. вр.) четях, четеше, четяхме, четяхте, четяха",
                                         "4. (повелително наклонение) чети, четете",
                                         "5. (мин. несв. деят. прич.) четял, четяла, четяло, четели",
                                         "6. (деепричастие) четейки", "7. (други форми) четения"};
    QTest::newRow("lemma that is a form")
        << "баба" << QStringList{"1. (ед. ч.) баба, бабата", "2. (мн. ч.) баби, бабите"};
}

void TestBuildDb::formsGroupedByCategory()
{
    QFETCH(QString, word);
    QFETCH(QStringList, lines);
    const QString page = Probe::pageText(word, 3);
    QStringList shown;
    for (const QString &line : page.split(QLatin1Char('\n'))) {
        if (!line.trimmed().isEmpty() && line.at(0).isDigit())
            shown.append(line.trimmed());
    }
    QVERIFY2(shown == lines, qPrintable(page));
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
