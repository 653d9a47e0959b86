// The database built from the real Debian packages by the database target.

#include "searchmodes.h"
#include "tools/bench/probe.h"

#include "meaning/meaning.h"
#include "page/wordpage.h"
#include "search/search.h"
#include "store/dictionarystore.h"

#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QtTest>

#include <sqlite3.h>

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
    void formsGroupedByCategory_data();
    void noOtherWordsFormsOnThePage_data();
    void noOtherWordsFormsOnThePage();
    void formsGroupedByCategory();
    void noLinkByCaseAlone_data();
    void noLinkByCaseAlone();
    void modesKeepToTheirDictionaries_data();
    void modesKeepToTheirDictionaries();
    void transcriptionFromTheSources_data();
    void transcriptionFromTheSources();
    void noRegionalVariantAsBritish();
    void commonWordsHaveEnglishEntries();
    void englishDictionaryPages_data();
    void englishDictionaryPages();
    void commonWordFirst_data();
    void commonWordFirst();
    void homographSenseUnderItsStress_data();
    void homographSenseUnderItsStress();
    void commonEnglishWordsOpenWithTheirCommonSense_data();
    void commonEnglishWordsOpenWithTheirCommonSense();
    void commonBulgarianWordsOpenWithTheirCommonSense_data();
    void commonBulgarianWordsOpenWithTheirCommonSense();
    void englishDictionaryOpensCommonWordsWithTheirCommonSense();
    void nounFormsOpenTheBulgarianPage_data();
    void nounFormsOpenTheBulgarianPage();
    void homographOpensWithItsCommonWord_data();
    void homographOpensWithItsCommonWord();
    void pageOpensWithItsCommonSense_data();
    void pageOpensWithItsCommonSense();
    void informalWordAfterThePlainOnes_data();
    void informalWordAfterThePlainOnes();
    void buildTwiceGivesSameBytes();
};

namespace {

// The Bulgarian / English head word that a word typed plain finds first: the
// word itself, or for a homograph split by stress the spelling that leads
// (чета: чета́).
QString leadingBulgarianSpelling(const QString &word)
{
    int rows = 0;
    for (const SearchHit &hit : searchWords(word, rows, 0)) {
        if (hit.dictionaryId == 2 && QString(hit.word).remove(QChar(0x0301)).remove(QChar(0x0300)) == word)
            return hit.word;
    }
    return word;
}

// The senses of a word's entry in one dictionary, or of one part of speech in
// it, each without the gloss that follows it (unless asked for), the qualifier
// and the stress marks.
QStringList sensesOf(const QString &word, int dictionary, const QString &partOfSpeech = QString(),
                     bool withGloss = false)
{
    sqlite3_stmt *stmt = nullptr;
    if (sqlite3_prepare_v2(DictionaryStore::connection(),
                           "SELECT meanings._id, meanings.meaning_blob FROM words, links, meanings "
                           "WHERE words.word = ?1 AND links.word_id = words._id AND links.dictionary_id = ?2 "
                           "AND meanings._id = links.meaning_id",
                           -1, &stmt, nullptr)
        != SQLITE_OK)
        return {};
    const QByteArray utf8 = word.toUtf8();
    sqlite3_bind_text(stmt, 1, utf8.constData(), -1, SQLITE_TRANSIENT);
    sqlite3_bind_int(stmt, 2, dictionary);
    QStringList senses;
    if (sqlite3_step(stmt) == SQLITE_ROW) {
        const QString meaning = DictionaryStore::columnMeaning(stmt, 1, sqlite3_column_int(stmt, 0),
                                                              DictionaryStore::MeaningExtent::WholeBuffer);
        for (const MeaningBlock &block : parseMeaning(meaning, word, false)) {
            if (!partOfSpeech.isEmpty() && block.partOfSpeech != partOfSpeech)
                continue;
            for (const MeaningSense &sense : block.senses) {
                // The line of the word's forms before its senses is no sense.
                if (sense.qualifier == QLatin1String("forms") || sense.qualifier == QStringLiteral("форми"))
                    continue;
                QString text;
                for (const MeaningSegment &segment : sense.segments)
                    text += segment.text;
                text.remove(QChar(0x0301)).remove(QChar(0x0300));
                if (text.startsWith(QLatin1Char('(')))
                    text = text.mid(text.indexOf(QStringLiteral(") ")) + 2);
                senses.append(withGloss ? text.trimmed() : text.section(QStringLiteral(" ("), 0, 0).trimmed());
            }
        }
    }
    sqlite3_finalize(stmt);
    return senses;
}

// A table of first senses, reviewed by hand against every edition of the
// sources that its lines "# reviewed against: PACKAGE VERSION" name. It holds
// on each of them, and is checked whatever edition is installed.
void addTable(const QString &file)
{
    QTest::addColumn<QString>("word");
    QTest::addColumn<QStringList>("acceptable");
    QFile table(QStringLiteral(LEXMERE_TEST_TABLES) + QLatin1Char('/') + file);
    QVERIFY(table.open(QIODevice::ReadOnly | QIODevice::Text));
    while (!table.atEnd()) {
        const QString line = QString::fromUtf8(table.readLine()).trimmed();
        if (line.isEmpty() || line.startsWith(QLatin1Char('#')))
            continue;
        const QStringList fields = line.split(QLatin1Char('\t'));
        QVERIFY2(fields.size() == 2, qPrintable(line));
        QTest::newRow(qPrintable(fields.at(0))) << fields.at(0) << fields.at(1).split(QLatin1Char('|'));
    }
}

} // namespace

void TestRealDatabase::commonEnglishWordsOpenWithTheirCommonSense_data()
{
    addTable(QStringLiteral("common-english-first.txt"));
}

// The English / Bulgarian entry's first translation.
void TestRealDatabase::commonEnglishWordsOpenWithTheirCommonSense()
{
    QFETCH(QString, word);
    QFETCH(QStringList, acceptable);
    const QStringList senses = sensesOf(word, 1);
    QVERIFY2(!senses.isEmpty(), "no English / Bulgarian entry");
    const QString first = senses.first().section(QStringLiteral(", "), 0, 0).trimmed();
    QVERIFY2(acceptable.contains(first), qPrintable(senses.join(QStringLiteral(" | "))));
}

void TestRealDatabase::commonBulgarianWordsOpenWithTheirCommonSense_data()
{
    addTable(QStringLiteral("common-bulgarian-first.txt"));
}

// The Bulgarian / English entry's first English word.
void TestRealDatabase::commonBulgarianWordsOpenWithTheirCommonSense()
{
    QFETCH(QString, word);
    QFETCH(QStringList, acceptable);
    const QStringList senses = sensesOf(leadingBulgarianSpelling(word), 2);
    QVERIFY2(!senses.isEmpty(), "no Bulgarian / English entry");
    QVERIFY2(acceptable.contains(senses.first()), qPrintable(senses.join(QStringLiteral(" | "))));
}

void TestRealDatabase::initTestCase()
{
    // LEXMERE_TEST_DATABASE reads another database, one built from another
    // edition of the sources, say; the default is the database target's.
    const QByteArray path = qEnvironmentVariableIsEmpty("LEXMERE_TEST_DATABASE")
                                ? QByteArray(LEXMERE_REAL_DATABASE)
                                : qgetenv("LEXMERE_TEST_DATABASE");
    QVERIFY2(QFile::exists(QFile::decodeName(path)), path.constData());
    QVERIFY(DictionaryStore::openDatabase(path.constData()));
}

void TestRealDatabase::cleanupTestCase()
{
    DictionaryStore::closeDatabase();
}

void TestRealDatabase::everyDictionaryHasEntries()
{
    // One row for each dictionary id from 1 to 5 is enough: the query succeeds only if a link of
    // that dictionary leads to a stored meaning.
    for (int dictionary = 1; dictionary <= 5; ++dictionary) {
        sqlite3_stmt *stmt = nullptr;
        QCOMPARE(sqlite3_prepare_v2(DictionaryStore::connection(),
                                    "SELECT meanings._id, meanings.meaning_blob FROM links, meanings "
                                    "WHERE links.dictionary_id = ?1 AND meanings._id = links.meaning_id LIMIT 1",
                                    -1, &stmt, nullptr),
                 SQLITE_OK);
        sqlite3_bind_int(stmt, 1, dictionary);
        QCOMPARE(sqlite3_step(stmt), SQLITE_ROW);
        // The blob is decoded with the id of its own meanings row, so both columns are selected.
        // This has to happen before sqlite3_finalize, which ends the life of the column data.
        const QString meaning = DictionaryStore::columnMeaning(stmt, 1, sqlite3_column_int(stmt, 0),
                                                              DictionaryStore::MeaningExtent::WholeBuffer);
        sqlite3_finalize(stmt);
        // A meaning of white space alone counts as empty. The failure message is the dictionary
        // number, since the loop has no row name to show.
        QVERIFY2(!meaning.trimmed().isEmpty(), qPrintable(QString::number(dictionary)));
    }
}

void TestRealDatabase::wordIsItsOwnFirstHit_data()
{
    // text is both the query and the word expected on the first hit; dictionary is the id that hit
    // must carry.
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("dictionary");
    QTest::newRow("cat") << "cat" << 1;
    QTest::newRow("go") << "go" << 1;
    QTest::newRow("книга") << "книга" << 2;
    // Forms with entries of their own list those first.
    QTest::newRow("am") << "am" << 1;
    QTest::newRow("cons") << "cons" << 1;
    QTest::newRow("years") << "years" << 5;
    QTest::newRow("дни") << "дни" << 3;
}

void TestRealDatabase::wordIsItsOwnFirstHit()
{
    QFETCH(QString, text);
    QFETCH(int, dictionary);
    int rows = 0;
    // The last argument is the search mode. This test uses 0; modesKeepToTheirDictionaries covers
    // 1 and 2. The call needs rows, but its value is not examined here.
    const QList<SearchHit> hits = searchWords(text, rows, 0);
    QVERIFY(!hits.isEmpty());
    QCOMPARE(hits.first().word, text);
    QCOMPARE(hits.first().dictionaryId, dictionary);
    // The link is cut down to the id text that WordPage::build takes. sizeof counts the closing
    // zero of the literal, so 19 - 1 = 18 characters are removed. An empty page would mean that
    // the hit cannot be opened.
    QVERIFY(!WordPage::build(hits.first().link.mid(qsizetype(sizeof "lexmere://word?id=") - 1)).isEmpty());
}

void TestRealDatabase::formReachesItsBase_data()
{
    QTest::addColumn<QString>("form");
    QTest::addColumn<QString>("base");
    // Each pair is an inflected form and its base word. Irregular forms stand beside regular ones,
    // and several forms may share a base: "was", "is" and "am" all have to reach "be".
    const char *const pairs[][2] = {
        {"went", "go"}, {"geese", "goose"}, {"better", "good"}, {"cats", "cat"}, {"stopped", "stop"},
        {"years", "year"}, {"days", "day"}, {"older", "old"}, {"played", "play"}, {"going", "go"},
        {"making", "make"}, {"was", "be"}, {"is", "be"}, {"am", "be"}, {"has", "have"}, {"books", "book"},
        {"книгите", "книга"}, {"четях", "чета"}, {"хората", "човек"}, {"годината", "година"},
        {"добрия", "добър"}, {"казал", "кажа"}, {"живее", "живея"}, {"четеш", "чета"}, {"бабата", "баба"},
        {"майките", "майка"}, {"децата", "дете"}, {"дни", "ден"}, {"бях", "съм"}, {"хубавата", "хубав"},
        {"говорихме", "говоря"}, {"написан", "напиша"},
    };
    // The form also names the row, so a failure report shows which pair broke.
    for (const auto &pair : pairs)
        QTest::newRow(pair[0]) << QString::fromUtf8(pair[0]) << QString::fromUtf8(pair[1]);
}

void TestRealDatabase::formReachesItsBase()
{
    QFETCH(QString, form);
    QFETCH(QString, base);
    // One of the first five hits shows an entry of the base word.
    const QSet<qint32> entries = Probe::entriesOf(base);
    // A base word without entries fails here, apart from the case where the base exists but the
    // form does not lead to it.
    QVERIFY(!entries.isEmpty());
    int rows = 0;
    const QList<SearchHit> hits = searchWords(form, rows, 0);
    QStringList seen;
    bool reached = false;
    // The size check lets a search with fewer than five hits end early. The loop goes on after a
    // match, so seen holds the words of all the hits looked at, for the failure message.
    for (qsizetype i = 0; i < hits.size() && i < 5; ++i) {
        seen.append(hits.at(i).word);
        // The comparison is by link row, not by spelling: a hit may be listed under the form
        // itself and still show an entry of the base word.
        reached = reached || entries.contains(Probe::linkRowOf(hits.at(i)));
    }
    QVERIFY2(reached, qPrintable(seen.join(' ')));
}

void TestRealDatabase::formsGroupedByCategory_data()
{
    QTest::addColumn<QString>("word");
    // Each string must occur in the page text exactly as written, so the label, the order of the
    // forms and the punctuation between them are all part of the check.
    QTest::addColumn<QStringList>("lines");
    QTest::newRow("книга") << "книга" << QStringList{"(ед. ч.) книга, книгата", "(мн. ч.) книги, книгите"};
    QTest::newRow("човек") << "човек"
                           << QStringList{"(ед. ч.) човек, човекът (пълен член), човека (кратък член)",
                                          "(мн. ч.) хора, хората"};
    QTest::newRow("добър") << "добър"
                           << QStringList{"(м. р.) добър, добрият (пълен член), добрия (кратък член)",
                                          "(ж. р.) добра, добрата", "(ср. р.) добро, доброто", "(мн. ч.) добри, добрите"};
    QTest::newRow("чета") << "чета"
                          << QStringList{"(сег. вр.) чета, четеш, чете, четем, четете, четат",
                                         "(мин. св. вр.) четох, чете, четохме, четохте, четоха",
                                         "(мин. несв. вр.) четях, четеше, четяхме, четяхте, четяха",
                                         "(мин. св. деят. прич.) чел, чела, чело, чели",
                                         "(мин. страд. прич.) четен, четена, четено, четени"};
    QTest::newRow("съм") << "съм"
                         << QStringList{"(сег. вр.) съм, си, е, сме, сте, са", "(мин. вр.) бях, беше, бе, бяхме, бяхте, бяха"};
    // These two rows are named after a word ending and test it on one example word: везирски for
    // -ски and шовинизъм for -ъм.
    QTest::newRow("-ски") << "везирски" << QStringList{"(мн. ч.) везирски, везирските"};
    QTest::newRow("-ъм") << "шовинизъм"
                        << QStringList{"(ед. ч.) шовинизъм, шовинизмът (пълен член), шовинизма (кратък член)"};
    // Only two past tenses are listed for this verb. The test looks for the given lines and does
    // not object to others on the page.
    QTest::newRow("говоря") << "говоря"
                            << QStringList{"(мин. св. вр.) говорих, говори, говорихме, говорихте, говориха",
                                           "(мин. несв. вр.) говорех, говореше, говорехме, говорехте, говореха"};
}

// The spelling dictionary derives these forms from words they are no form of;
// the reviewed owners leave them off those words' pages and lead them to
// their own word where it has a page.
void TestRealDatabase::noOtherWordsFormsOnThePage_data()
{
    QTest::addColumn<QString>("word");
    QTest::addColumn<QString>("form");
    QTest::addColumn<QString>("owner");
    QTest::newRow("perfective") << "издържам" << "издържите" << QString();
    QTest::newRow("another noun's plural") << "тел" << "телата" << "тяло";
    QTest::newRow("an irregular plural") << "господ" << "господата" << "господин";
    QTest::newRow("a verb's form on a noun") << "меле" << "мелете" << "меля";
    QTest::newRow("an imperative on a noun") << "слез" << "слезте" << "сляза";
    QTest::newRow("a word of its own") << "док" << "докато" << "докато";
}

void TestRealDatabase::noOtherWordsFormsOnThePage()
{
    QFETCH(QString, word);
    QFETCH(QString, form);
    QFETCH(QString, owner);
    const QString page = Probe::pageText(word, 3);
    QVERIFY2(!page.isEmpty(), qPrintable(word));
    QVERIFY2(!page.contains(QStringLiteral("(други форми)")), qPrintable(page));
    QVERIFY2(!page.contains(form), qPrintable(page));
    if (owner.isEmpty())
        return;
    int rows = 0;
    const QList<SearchHit> hits = searchWords(form, rows, 2);
    QVERIFY(!hits.isEmpty());
    QCOMPARE(hits.first().word, owner);
}

void TestRealDatabase::formsGroupedByCategory()
{
    QFETCH(QString, word);
    QFETCH(QStringList, lines);
    // The forms are looked for on the page for dictionary 3, as text without regard to markup.
    const QString page = Probe::pageText(word, 3);
    for (const QString &line : std::as_const(lines))
        QVERIFY2(page.contains(line), qPrintable(page));
}

void TestRealDatabase::noLinkByCaseAlone_data()
{
    // Taking the final s off "has" leaves "ha", which equals the name "HA" if case is ignored. The
    // rows are such pairs, where a rule for endings that ignores case would link two unrelated
    // words.
    QTest::addColumn<QString>("form");
    QTest::addColumn<QString>("name");
    QTest::newRow("has") << "has" << "HA";
    QTest::newRow("was") << "was" << "WA";
    QTest::newRow("gas") << "gas" << "GA";
    QTest::newRow("adds") << "adds" << "ADD";
}

void TestRealDatabase::noLinkByCaseAlone()
{
    QFETCH(QString, form);
    QFETCH(QString, name);
    const QSet<qint32> entries = Probe::entriesOf(name);
    QVERIFY2(!entries.isEmpty(), qPrintable(name));
    int rows = 0;
    // A form may come as its base word's row ("adds" as "add"): no hit at all
    // may lead to the other word's entries.
    const QList<SearchHit> hits = searchWords(form, rows, 0);
    QVERIFY2(!hits.isEmpty(), qPrintable(form));
    for (const SearchHit &hit : hits)
        QVERIFY2(!entries.contains(Probe::linkRowOf(hit)), qPrintable(hit.word + QLatin1Char(' ') + hit.preview));
}

void TestRealDatabase::modesKeepToTheirDictionaries_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("english"); // whether the English dictionary has words so written
    for (const char *text : {"a", "cat", "go", "s"})
        QTest::newRow(text) << QString::fromUtf8(text) << true;
    for (const char *text : {"к", "книга", "п"})
        QTest::newRow(text) << QString::fromUtf8(text) << false;
}

void TestRealDatabase::modesKeepToTheirDictionaries()
{
    QFETCH(QString, text);
    QFETCH(bool, english);
    SearchModes::checkKeepToTheirDictionaries(text, english, true);
}

void TestRealDatabase::commonWordsHaveEnglishEntries()
{
    QFile list(QStringLiteral(LEXMERE_COMMON_WORDS));
    QVERIFY(list.open(QIODevice::ReadOnly | QIODevice::Text));
    QStringList words;
    for (const QByteArray &line : list.readAll().split('\n')) {
        // Blank lines and lines starting with # are not words. The # is looked for in the
        // untrimmed line, so it must be the first character.
        if (!line.trimmed().isEmpty() && !line.startsWith('#'))
            words.append(QString::fromUtf8(line.trimmed()));
    }
    // The fixed count keeps a shortened or wrongly read list from passing with fewer words. It
    // must change together with the list.
    QCOMPARE(words.size(), 300);
    QStringList missing;
    for (const QString &word : std::as_const(words)) {
        // Missing words are collected and reported together, so one run shows the whole gap.
        if (Probe::pageHtml(word, 5).isEmpty())
            missing.append(word);
    }
    QVERIFY2(missing.isEmpty(), qPrintable(missing.join(' ')));
}

void TestRealDatabase::englishDictionaryPages_data()
{
    QTest::addColumn<QString>("word");
    QTest::addColumn<QString>("html");
    QTest::newRow("domain label") << "tort" << "<span class=\"pos\">(law) </span>";
    // Slang is left to the gloss's own "(offensive British slang)".
    QTest::newRow("usage and region labels")
        << "wog" << "<span class=\"pos\">(disparagement) </span>(United Kingdom) (offensive British slang) term";
    QTest::newRow("antonym") << "good" << "— antonyms: bad";
    QTest::newRow("hypernym") << "cat" << "— a kind of: feline, felid";
    QTest::newRow("instance") << "Paris" << "— an instance of: national capital";
    QTest::newRow("see also") << "good" << "— see also: best";
    QTest::newRow("kinds, counted past the first few") << "bird" << "; and 18 more — member of: Aves, class Aves; flock";
    QTest::newRow("derivationally related") << "bird" << "— related forms: birder; <span class=\"headword\">bird</span> (n., sense 1)";
    // Every relation that names the head word says which of its senses.
    QTest::newRow("verb group of the word itself")
        << "eat" << "— verb group: <span class=\"headword\">eat</span> (sense 2); feed, <span class=\"headword\">eat</span> (sense 3)";
    QTest::newRow("part of the word itself")
        << "tomato" << "— part of: <span class=\"headword\">tomato</span> (sense 2), love apple";
    QTest::newRow("verb frames") << "eat" << "— frames: Somebody ----s something";
    QTest::newRow("irregular verb") << "take" << "<span class=\"pos\">(forms) </span>took, taken<br>";
    QTest::newRow("irregular plural") << "child" << "<span class=\"pos\">(forms) </span>children<br>";
    QTest::newRow("irregular comparison") << "good" << "<span class=\"pos\">(forms) </span>better, best<br>";
    // The forms follow the page's parts of speech, the verb first here.
    QTest::newRow("forms in the page's order") << "go" << "<span class=\"pos\">(forms) </span>v. went, gone; n. goes<br>";
    // A past or past participle that is the head word itself is shown.
    QTest::newRow("participle that is the head word")
        << "run" << "<span class=\"pos\">(forms) </span>ran, <span class=\"headword\">run</span>, running<br>";
    QTest::newRow("participle that is the head word, no -ing form")
        << "come" << "<span class=\"pos\">(forms) </span>came, <span class=\"headword\">come</span><br>";
    QTest::newRow("past and participle that are the head word")
        << "put" << "<span class=\"pos\">(forms) </span><span class=\"headword\">put</span>, <span class=\"headword\">put</span>, putting<br>";
    // "(combining form)" is not put before a gloss that says so itself.
    QTest::newRow("label the gloss says in its own words")
        << "good" << "<span class=\"pos\">adv.</span><br><span class=\"sense_num\">1. </span>(often used as a combining form) in a ";
    QTest::newRow("adjective marker") << "galore" << "<span class=\"pos\">(postnominal) </span>";
    QTest::newRow("mended quote") << "side" << "<span class=\"example\">“I'm siding against the current candidate”</span>";
    QTest::newRow("GCIDE article") << "the" << "<span class=\"pos\">(definite article) </span>";
    QTest::newRow("GCIDE pronoun before WordNet's noun") << "I" << "<span class=\"roman\">I.</span><br><span class=\"pos\">pron.</span>";
}

void TestRealDatabase::englishDictionaryPages()
{
    QFETCH(QString, word);
    QFETCH(QString, html);
    const QString page = Probe::pageHtml(word, 5);
    QVERIFY2(page.contains(html), qPrintable(page));
}

void TestRealDatabase::transcriptionFromTheSources_data()
{
    QTest::addColumn<QString>("word");
    QTest::addColumn<QString>("transcription");
    // CMUdict, US: not FreeDict's alphabetically first, regional variant.
    QTest::newRow("cat") << "cat" << "/kæt/ US, /kat/ UK";
    QTest::newRow("water") << "water" << "/ˈwɔtɚ/ US, /ˈwɔːtə/ UK";
    QTest::newRow("secondary stress") << "dictionary" << "ˈdɪkʃəˌnɛɹi";
    QTest::newRow("noun and verb") << "record" << "/ˈɹɛkɚd, ɹəˈkɔɹd/ US, /ˈɹɛkɔːd/ UK";
    // eSpeak NG where neither source has the word, with its mark at the syllable start.
    QTest::newRow("encamp") << "encamp" << "ɛŋˈkæmp";
    // Composed of the CMUdict entries of its parts, where CMUdict lacks the word:
    // a suffix on a known base, a known word and a last element, and a phrase
    // that is complete because its compound is.
    QTest::newRow("suffix on a CMUdict word") << "gainfulness" << "ˈɡeɪnfəlnəs";
    QTest::newRow("word and a last element") << "shirtmaker" << "ˈʃɝtˌmeɪkɚ";
    QTest::newRow("compound in a phrase, break kept") << "bloodwood tree" << "ˈblʌdˌwʊd tɹi";
    // Every word of a phrase; no Roman numeral read out.
    QTest::newRow("rear admiral") << "rear admiral" << "/ɹɪɹ ˈædmɚəl/ US, /ˈɹiəɹ ˈadmɜːɹəl/ UK";
    QTest::newRow("Louis VIII") << "Louis VIII" << "ˈluɪs";
    QTest::newRow("weak forms inside a phrase") << "rock and roll" << "/ɹɑk ənd ɹoʊl/ US, /ɹɒk ən ɹəʊl/ UK";
    // FreeDict's British reading beside the American one.
    QTest::newRow("walk") << "walk" << "/wɔk/ US, /wɔːk/ UK";
    // RP's əʊ; no stress on the -o.
    QTest::newRow("tomato") << "tomato" << "/təˈmeɪtoʊ/ US, /təˈmɑːtəʊ/ UK";
    QTest::newRow("willow") << "willow" << "/ˈwɪloʊ/ US, /ˈwɪləʊ/ UK";
    // Abbreviations letter by letter, unless the lexicon reads them as a word;
    // numerals as numbers; a name in the lexicon's notation.
    QTest::newRow("CIA") << "CIA" << "ˌsiˌaɪˈeɪ";
    QTest::newRow("US") << "US" << "ˌjuˈɛs";
    QTest::newRow("NATO") << "NATO" << "/ˈneɪtoʊ/ US, /ˈneɪtəʊ/ UK";
    QTest::newRow("II Kings") << "II Kings" << "ˈsɛkənd kɪŋz";
    QTest::newRow("Berlin") << "Berlin" << "/bɚˈlɪn/ US, /bɜːˈlɪn/ UK";
    QTest::newRow("42") << "42" << "ˈfɔɹti tu";
    // The stressed spelling of FreeDict for a Bulgarian head word; where FreeDict
    // contradicts itself, the reviewed one, for a homograph each with its sense.
    QTest::newRow("котка") << "котка" << "ко́тка";
    QTest::newRow("април") << "април" << "апри́л";
    QTest::newRow("журнал") << "журнал" << "журна́л";
    QTest::newRow("македонец") << "македонец" << "македо́нец";
    QTest::newRow("добър") << "добър" << "до́бър";
    QTest::newRow("кола") << "кола" << "кола́ (car), ко́ла (cola)";
    QTest::newRow("чета") << "чета" << "чета́ (read), че́та (detachment)";
}

void TestRealDatabase::transcriptionFromTheSources()
{
    QFETCH(QString, word);
    QFETCH(QString, transcription);
    sqlite3_stmt *stmt = nullptr;
    // The head word's own row: the one with entries.
    QCOMPARE(sqlite3_prepare_v2(DictionaryStore::connection(),
                                "SELECT transcription FROM words WHERE word = ?1 "
                                "AND EXISTS(SELECT 1 FROM links WHERE links.word_id = words._id)",
                                -1, &stmt, nullptr),
             SQLITE_OK);
    const QByteArray utf8 = word.toUtf8();
    sqlite3_bind_text(stmt, 1, utf8.constData(), int(utf8.size()), SQLITE_TRANSIENT);
    QCOMPARE(sqlite3_step(stmt), SQLITE_ROW);
    QString shown = DictionaryStore::columnText(stmt, 0);
    sqlite3_finalize(stmt);
    // A row without a British reading checks the American one: some editions
    // of FreeDict give a British one beside it, others none.
    static const QRegularExpression withUk(QStringLiteral("^/(.*)/ US, /.*/ UK$"));
    const QRegularExpressionMatch m = withUk.match(shown);
    if (!transcription.contains(QLatin1String(" UK")) && m.hasMatch())
        shown = m.captured(1);
    QCOMPARE(shown, transcription);
}

void TestRealDatabase::noRegionalVariantAsBritish()
{
    // FreeDict gives these /buːk/, /luːk/ of the North of England beside /bʊk/;
    // RP has the short vowel, as the US does.
    QStringList wrong;
    for (const char *word : {"book", "look", "cook", "hook", "crook", "brook", "cookie"}) {
        sqlite3_stmt *stmt = nullptr;
        QCOMPARE(sqlite3_prepare_v2(DictionaryStore::connection(), "SELECT transcription FROM words WHERE word = ?1", -1,
                                    &stmt, nullptr),
                 SQLITE_OK);
        sqlite3_bind_text(stmt, 1, word, -1, SQLITE_STATIC);
        while (sqlite3_step(stmt) == SQLITE_ROW) {
            const QString shown = DictionaryStore::columnText(stmt, 0);
            if (shown.contains(QStringLiteral("uː")) || !shown.contains(QStringLiteral("ʊk")))
                wrong.append(QString::fromLatin1(word) + QLatin1Char(' ') + shown);
        }
        sqlite3_finalize(stmt);
    }
    QVERIFY2(wrong.isEmpty(), qPrintable(wrong.join(QStringLiteral(", "))));
}

void TestRealDatabase::commonWordFirst_data()
{
    QTest::addColumn<QString>("word");
    QTest::addColumn<QString>("first");
    QTest::addColumn<QString>("once");
    // Alphabetical order of the English words once put building, benign and
    // become first, and house five times.
    QTest::newRow("къща") << "къща" << "house" << "house";
    QTest::newRow("добър") << "добър" << "good" << "good";
    // A verb whose order Debian 12's and 13's FreeDict agree on (the newer one
    // lists отивам first under "become", so "become" leads its page there).
    QTest::newRow("чета") << "чета" << "read" << "read";
    // Homographs split by stress, typed plain: the commoner word's entry leads.
    QTest::newRow("кола") << "кола" << "car" << "car";
    QTest::newRow("пари") << "пари" << "money" << "money";
    QTest::newRow("имам") << "имам" << "have" << "have";
    QTest::newRow("скала") << "скала" << "rock" << "rock";
    QTest::newRow("десен") << "десен" << "right" << "right";
    QTest::newRow("паша") << "паша" << "feed" << "pasture";
    QTest::newRow("котка") << "котка" << "cat" << "cat";
    // A computer term under its own word, its field label as the qualifier.
    QTest::newRow("заявка") << "заявка" << "request" << "query";
}

// The plain-text page's first part of speech and the first words of its first
// sense, past the head word, the transcription, the forms and any labels.
QPair<QString, QString> opening(const QString &page)
{
    static const QSet<QString> markers{"adv.", "prep.", "conj.", "n.", "v.", "adj.", "pron.", "int.", "abbr."};
    static const QRegularExpression roman(QStringLiteral("^[IVX]+\\.$"));
    static const QRegularExpression number(QStringLiteral("^[0-9]+\\. "));
    static const QRegularExpression label(QStringLiteral("^\\([^)]*\\) "));
    QStringList lines;
    for (const QString &line : page.split(QLatin1Char('\n')).mid(2)) {
        if (!line.trimmed().isEmpty())
            lines.append(line);
    }
    const auto skip = [&](bool drop) {
        if (drop)
            lines.removeFirst();
    };
    skip(!lines.isEmpty() && lines.first().startsWith(QLatin1Char('/')));
    skip(!lines.isEmpty() && lines.first().startsWith(QLatin1String("(forms) ")));
    skip(!lines.isEmpty() && roman.match(lines.first()).hasMatch());
    QString marker;
    if (!lines.isEmpty() && markers.contains(lines.first()))
        marker = lines.takeFirst();
    skip(!lines.isEmpty() && lines.first().startsWith(QLatin1String("(forms) ")));
    if (lines.isEmpty())
        return {};
    QString text = lines.first().remove(number);
    while (label.match(text).hasMatch())
        text.remove(label);
    return {marker, text.section(QLatin1Char(' '), 0, 4)};
}

void TestRealDatabase::englishDictionaryOpensCommonWordsWithTheirCommonSense()
{
    QFile file(QStringLiteral(LEXMERE_ENGLISH_OPENINGS));
    QVERIFY(file.open(QIODevice::ReadOnly));
    QStringList wrong;
    int rows = 0;
    for (const QString &line : QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'))) {
        const QStringList fields = line.split(QLatin1Char('\t'));
        if (line.startsWith(QLatin1Char('#')) || fields.size() != 3)
            continue;
        ++rows;
        const QPair<QString, QString> shown = opening(Probe::pageText(fields.at(0), 5));
        if (shown.first != fields.at(1) || shown.second != fields.at(2))
            wrong.append(QStringLiteral("%1: %2 %3").arg(fields.at(0), shown.first, shown.second));
    }
    QCOMPARE(rows, 300);
    QVERIFY2(wrong.isEmpty(), qPrintable(wrong.join(QLatin1Char('\n'))));
}

void TestRealDatabase::nounFormsOpenTheBulgarianPage_data()
{
    QTest::addColumn<QString>("word");
    QTest::addColumn<QString>("line");
    QTest::newRow("feminine") << "книга" << "(форми) книгата; мн. ч. книги";
    // Not градят and гради, which are the verb градя's.
    QTest::newRow("masculine, beside a verb's forms") << "град" << "(форми) градът, града; мн. ч. градове";
    QTest::newRow("neuter, irregular plural") << "дете" << "(форми) детето; мн. ч. деца";
    // Not the archaic човеци that the affix class makes: хора, which hunspell
    // derives from хор and хоро too.
    QTest::newRow("irregular plural, not the affix class's") << "човек" << "(форми) човекът, човека; мн. ч. хора";
    QTest::newRow("irregular plural, not its definite form") << "ухо" << "(форми) ухото; мн. ч. уши";
}

void TestRealDatabase::nounFormsOpenTheBulgarianPage()
{
    QFETCH(QString, word);
    QFETCH(QString, line);
    const QStringList lines = Probe::pageText(word, 2).split(QLatin1Char('\n'));
    // Past the dictionary, the head word, the transcription and the part of speech.
    QVERIFY2(lines.contains(line) && lines.indexOf(line) <= 4, qPrintable(lines.join(QLatin1Char('\n'))));
}

void TestRealDatabase::commonWordFirst()
{
    QFETCH(QString, word);
    QFETCH(QString, first);
    QFETCH(QString, once);
    sqlite3_stmt *stmt = nullptr;
    QCOMPARE(sqlite3_prepare_v2(DictionaryStore::connection(),
                                "SELECT meanings._id, meanings.meaning_blob FROM words, links, meanings "
                                "WHERE words.word = ?1 AND links.word_id = words._id AND links.dictionary_id = 2 "
                                "AND meanings._id = links.meaning_id",
                                -1, &stmt, nullptr),
             SQLITE_OK);
    const QString spelling = leadingBulgarianSpelling(word);
    const QByteArray utf8 = spelling.toUtf8();
    sqlite3_bind_text(stmt, 1, utf8.constData(), -1, SQLITE_TRANSIENT);
    QCOMPARE(sqlite3_step(stmt), SQLITE_ROW);
    const QString meaning = DictionaryStore::columnMeaning(stmt, 1, sqlite3_column_int(stmt, 0),
                                                          DictionaryStore::MeaningExtent::WholeBuffer);
    sqlite3_finalize(stmt);
    // The English word of each sense, without the gloss that follows it.
    QStringList senses;
    for (const MeaningBlock &block : parseMeaning(meaning, spelling, false)) {
        for (const MeaningSense &sense : block.senses) {
            if (sense.qualifier == QStringLiteral("форми"))
                continue; // the noun's forms line, no sense
            QString text;
            for (const MeaningSegment &segment : sense.segments)
                text += segment.text;
            senses.append(text.section(QStringLiteral(" ("), 0, 0).trimmed());
        }
    }
    QVERIFY2(!senses.isEmpty() && senses.first() == first, qPrintable(senses.join('|')));
    QCOMPARE(senses.count(once), 1);
}

void TestRealDatabase::homographSenseUnderItsStress_data()
{
    QTest::addColumn<QString>("spelling");
    QTest::addColumn<QString>("partOfSpeech");
    QTest::addColumn<QString>("english");
    // English words that the reviewed list gives a stress beside its first one.
    QTest::newRow("десе́н: design") << "десе́н" << "същ." << "design";
    QTest::newRow("ска́ла: indicator") << "ска́ла" << "същ." << "indicator";
    QTest::newRow("ко́ла: starch") << "ко́ла" << "същ." << "starch";
    // A sense the list does not name goes to the commoner word, listed first.
    QTest::newRow("па́ша: feed") << "па́ша" << "същ." << "feed";
    // The spelling dictionary gives имам as a verb only; the noun и́мам is no verb.
    QTest::newRow("и́мам: imam") << "и́мам" << "същ." << "imam";
}

// A split homograph's sense stands under its own stress and part of speech.
void TestRealDatabase::homographSenseUnderItsStress()
{
    QFETCH(QString, spelling);
    QFETCH(QString, partOfSpeech);
    QFETCH(QString, english);
    const QStringList senses = sensesOf(spelling, 2, partOfSpeech);
    QVERIFY2(senses.contains(english), qPrintable(sensesOf(spelling, 2).join(QStringLiteral(" | "))));
}

// The spelling dictionary's affix classes put the rarer word first; the
// translations and the thesaurus both know the commoner one first.
void TestRealDatabase::homographOpensWithItsCommonWord_data()
{
    QTest::addColumn<QString>("word");
    QTest::addColumn<QString>("marker");
    QTest::newRow("жена, the woman, not the verb reap") << "жена" << "същ.";
    QTest::newRow("пръстен, the ring, not earthen") << "пръстен" << "същ.";
}

void TestRealDatabase::homographOpensWithItsCommonWord()
{
    QFETCH(QString, word);
    QFETCH(QString, marker);
    const QStringList lines = Probe::pageText(word, 3).split(QLatin1Char('\n'));
    const qsizetype first = lines.indexOf(QStringLiteral("I."));
    QVERIFY2(first > 0 && first + 1 < lines.size() && lines.at(first + 1) == marker,
             qPrintable(lines.join(QLatin1Char('\n'))));
}

// The first sense of the word's page in one dictionary, with its gloss: how it
// opens, and what it must not say.
void TestRealDatabase::pageOpensWithItsCommonSense_data()
{
    QTest::addColumn<QString>("word");
    QTest::addColumn<int>("dictionary");
    QTest::addColumn<QString>("opening");
    QTest::addColumn<QString>("present");
    QTest::addColumn<QString>("absent");
    // Two senses of day name WordNet's first alike; the one whose other
    // explanation is closer leads, not the working day.
    QTest::newRow("ден, a whole day") << "ден" << 2 << "day (" << QString() << "job";
    // със is с before с and з; the explanations of its sense come along.
    QTest::newRow("with, с and със one sense") << "with" << 1 << "с, със (" << "in the company of" << QString();
    // FreeDict gives съм for fifteen explanations of be; the page says one.
    QTest::newRow("съм, one explanation of be") << "съм" << 2 << "be (" << QString() << ";";
}

void TestRealDatabase::pageOpensWithItsCommonSense()
{
    QFETCH(QString, word);
    QFETCH(int, dictionary);
    QFETCH(QString, opening);
    QFETCH(QString, present);
    QFETCH(QString, absent);
    const QStringList senses = sensesOf(word, dictionary, QString(), true);
    QVERIFY(!senses.isEmpty());
    QVERIFY2(senses.first().startsWith(opening), qPrintable(senses.first()));
    QVERIFY2(present.isEmpty() || senses.first().contains(present, Qt::CaseInsensitive), qPrintable(senses.first()));
    QVERIFY2(absent.isEmpty() || !senses.first().contains(absent), qPrintable(senses.first()));
}

// WordNet glosses guy, stab and bird as informal words ("an informal term for a
// youth or man"): the Bulgarian word's page gives them after a plain one.
void TestRealDatabase::informalWordAfterThePlainOnes_data()
{
    QTest::addColumn<QString>("word");
    QTest::addColumn<QString>("plain");
    QTest::addColumn<QString>("informal");
    QTest::newRow("човек") << "човек" << "human being" << "guy";
    QTest::newRow("опит") << "опит" << "experience" << "stab";
    QTest::newRow("притеснение") << "притеснение" << "inconvenience" << "jam";
}

void TestRealDatabase::informalWordAfterThePlainOnes()
{
    QFETCH(QString, word);
    QFETCH(QString, plain);
    QFETCH(QString, informal);
    const QString page = Probe::pageText(word, 2);
    const auto at = [&](const QString &english) {
        const QRegularExpression sense(QStringLiteral("^[0-9]+\\. (\\([^)]*\\) )?") + QRegularExpression::escape(english)
                                           + QStringLiteral("( \\(|$)"),
                                       QRegularExpression::MultilineOption);
        return sense.match(page).capturedStart();
    };
    QVERIFY2(at(plain) >= 0 && at(informal) > at(plain), qPrintable(page));
}

void TestRealDatabase::buildTwiceGivesSameBytes()
{
    // The directory and the second database in it are removed when dir goes out of scope, also
    // when a check returns early.
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString again = dir.path() + QStringLiteral("/content-all.db");
    QProcess process;
    process.start(QStringLiteral(LEXMERE_BUILDDB), {QStringLiteral("--output"), again});
    // The limit is 600000 ms, ten minutes, because this is a full build. The call also returns
    // false if the program could not be started.
    QVERIFY(process.waitForFinished(600000));
    QCOMPARE(process.exitCode(), 0);
    QFile first(QStringLiteral(LEXMERE_REAL_DATABASE));
    QFile second(again);
    QVERIFY(first.open(QIODevice::ReadOnly) && second.open(QIODevice::ReadOnly));
    // Comparing sizes first gives two readable numbers on failure, where the check of the contents
    // only says that they differ. Whatever varies between builds, such as a time stamp or the
    // order of a hash table, would show up here.
    QCOMPARE(first.size(), second.size());
    QVERIFY(first.readAll() == second.readAll());
}

// The guiless main creates a QCoreApplication, so no display is needed. The moc file is included
// below because the Q_OBJECT class is defined in this source file.
QTEST_GUILESS_MAIN(TestRealDatabase)
#include "tst_realdatabase.moc"
