// Spelling suggestions, Bulgarian in Latin letters and the keyboard layouts,
// on tables of cases; and a database without the search aids, or with
// tables of those names that are not what the builder makes.

#include "fixturedb.h"

#include "search/alternatives.h"
#include "search/keyboard.h"
#include "search/search.h"
#include "search/spelling.h"
#include "store/dictionarystore.h"

#include <QtTest>

#include <sqlite3.h>

// Checks the spelling distance, the index keys, the keyboard readings and the searches built on
// them. The first tests call Spelling and Keyboard functions on plain strings. The later ones
// write a small dictionary file and go through DictionaryStore, whose one open database the
// suggestion and search functions share. A test that changes the file's tables does so while the
// store is closed and opens it afterwards, so that the store meets the tables in their final
// state. Most expectations are tables of rows, added by a _data slot and fetched by its partner.
class TestSpelling : public QObject
{
    Q_OBJECT

private slots:
    void distance_data();
    void distance();
    void keys_data();
    void keys();
    void cyrillicReadings_data();
    void cyrillicReadings();
    void latinReadings_data();
    void latinReadings();
    void indexable_data();
    void indexable();
    void suggestions_data();
    void suggestions();
    void databaseWithoutAids();
    void readingsMergedByFit();
    void aidsThatAreNotTheBuilders_data();
    void aidsThatAreNotTheBuilders();
    void meaningsOfCommonWordsAndBaseForms_data();
    void meaningsOfCommonWordsAndBaseForms();
};

void TestSpelling::distance_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("word");
    // The cost of turning typed into word, added up over the slips. The order of the two matters:
    // a letter left out of typed costs 0.8, one too many in it 1.0.
    QTest::addColumn<double>("distance");
    QTest::newRow("same") << "cat" << "cat" << 0.0;
    QTest::newRow("case and stress ignored") << "Ко́тка" << "котка" << 0.0;
    QTest::newRow("two letters swapped") << "recieve" << "receive" << 0.6;
    // A doubled letter is a cheap slip in both directions, 0.3 here and in the next row, well
    // under the 0.8 and 1.0 of an ordinary missing or extra letter.
    QTest::newRow("a double letter typed once") << "occured" << "occurred" << 0.3;
    QTest::newRow("a letter doubled") << "untill" << "until" << 0.3;
    QTest::newRow("neighbouring key") << "cst" << "cat" << 0.6;
    QTest::newRow("any other letter") << "cbt" << "cat" << 1.0;
    QTest::newRow("a letter missing") << "bok" << "book" << 0.3;
    QTest::newRow("a letter left out") << "brad" << "bread" << 0.8;
    QTest::newRow("a letter too many") << "breads" << "bread" << 1.0;
    QTest::newRow("шт for щ") << "къшта" << "къща" << 0.3;
    QTest::newRow("щ for шт") << "щастие" << "штастие" << 0.3;
    // Two slips add up: 0.3 for а in place of ъ and 0.3 for шт in place of щ.
    QTest::newRow("а for ъ") << "кашта" << "къща" << 0.6;
    QTest::newRow("е for я") << "бел" << "бял" << 0.3;
    QTest::newRow("и for й") << "моите" << "мойте" << 0.3;
    // The wrong letter is cheap if it is a neighbour on either Bulgarian layout: п is near н on
    // BDS, and м is near н on the phonetic one in the next row. щ is near н on neither, so it
    // costs the full 1.0.
    QTest::newRow("BDS layout neighbours") << "кпига" << "книга" << 0.6;
    QTest::newRow("phonetic layout neighbours") << "кмига" << "книга" << 0.6;
    QTest::newRow("Cyrillic letters far apart") << "кщига" << "книга" << 1.0;
    // Letter by letter: c and d are neighbours, 0.6; a and o are not, 1.0; t and g are, 0.6.
    // Together 2.2, where the next row has three full costs.
    QTest::newRow("neighbours all along") << "cat" << "dog" << 2.2;
    QTest::newRow("unrelated") << "cat" << "him" << 3.0;
}

void TestSpelling::distance()
{
    QFETCH(QString, typed);
    QFETCH(QString, word);
    QFETCH(double, distance);
    // QCOMPARE allows doubles a small relative error, so a sum such as 0.6 + 1.0 + 0.6 need not
    // match 2.2 to the last bit. An expected 0.0 leaves no such room and must come out as exactly
    // zero.
    QCOMPARE(Spelling::distance(typed, word), distance);
}

void TestSpelling::keys_data()
{
    QTest::addColumn<QString>("a");
    QTest::addColumn<QString>("b");
    // Whether the two have one and the same key. Where they do, they must meet as well; the rows
    // with false and true meet only through the further keys made for slips.
    QTest::addColumn<bool>("sameKey");
    QTest::addColumn<bool>("meet"); // a key typed a looks up is a key word b is indexed by
    QTest::newRow("щ and шт are one") << "къшта" << "къща" << true << true;
    QTest::newRow("ъ and а are one") << "кашта" << "къща" << true << true;
    QTest::newRow("doubled letters count once") << "occured" << "occurred" << true << true;
    QTest::newRow("stress mark ignored") << "ко́тка" << "котка" << true << true;
    QTest::newRow("swapped letters meet") << "recieve" << "receive" << false << true;
    QTest::newRow("a wrong letter meets") << "seperate" << "separate" << false << true;
    QTest::newRow("an extra letter meets") << "catt" << "cart" << false << true;
    QTest::newRow("two slips apart do not") << "dgo" << "cat" << false << false;
    // маса without its с is маа, and баща without its щ is баа. Since doubled letters count once
    // in a key, these are the cases where a left out letter and a doubled one run together.
    QTest::newRow("a doubled letter for a missing one") << "маа" << "маса" << false << true;
    QTest::newRow("щ left out") << "баа" << "баща" << false << true;
    // Together with the next row this marks a limit: one letter too many and one wrong still meet,
    // one missing and one wrong do not.
    QTest::newRow("a letter too many and a wrong one") << "perximiter" << "perimeter" << false << true;
    QTest::newRow("a letter missing and a wrong one do not") << "parimter" << "perimeter" << false << false;
    QTest::newRow("two letters swapped and one missing") << "lanauge" << "language" << false << true;
    QTest::newRow("two pairs swapped") << "perfomrnace" << "performance" << false << true;
    QTest::newRow("a wrong letter and one missing, met by a swap") << "bisnes" << "business" << false << true;
    QTest::newRow("two letters too many in a long word") << "memeasurement" << "measurement" << false << true;
    // cta is cart with r missing and two letters swapped, the same two slips as in lanauge, but a
    // text this short would meet far too many words.
    QTest::newRow("two slips in a short text do not") << "cta" << "cart" << false << false;
}

void TestSpelling::keys()
{
    QFETCH(QString, a);
    QFETCH(QString, b);
    QFETCH(bool, sameKey);
    QFETCH(bool, meet);
    QCOMPARE(Spelling::key(a) == Spelling::key(b), sameKey);
    // The two sides are not alike: typedKeyHashes makes the keys a typed text looks up, keyHashes
    // those a word is stored under. Swapping a and b would test something else.
    const QList<qint64> ka = Spelling::typedKeyHashes(a);
    const QList<qint64> kb = Spelling::keyHashes(b);
    // The typed keys must come in ascending order; equal neighbours would pass this check.
    QVERIFY(std::is_sorted(ka.cbegin(), ka.cend()));
    bool common = false;
    // One shared hash is enough for the word to be a candidate. The distance, not the number of
    // shared keys, is what is tested for closeness elsewhere.
    for (const qint64 k : ka)
        common = common || kb.contains(k);
    QCOMPARE(common, meet);
}

void TestSpelling::cyrillicReadings_data()
{
    QTest::addColumn<QString>("latin");
    // One Latin spelling can stand for several Bulgarian ones, so the order counts: kashta gives
    // каща first, with a read as а, and къща must still be among the rest.
    QTest::addColumn<QString>("first");   // the likeliest reading
    QTest::addColumn<QString>("among");   // another that must be there
    QTest::newRow("plain letters") << "kniga" << "книга" << "книга";
    QTest::newRow("sht") << "kashta" << "каща" << "къща";
    QTest::newRow("u for ъ") << "kushta" << "куща" << "къща";
    QTest::newRow("y for ъ") << "kyshta" << "къща" << "къща";
    QTest::newRow("zh, ch") << "zhaba" << "жаба" << "жаба";
    QTest::newRow("ch") << "chovek" << "човек" << "човек";
    QTest::newRow("4 for ч") << "4ovek" << "човек" << "човек";
    QTest::newRow("6 for ш") << "6apka" << "шапка" << "шапка";
    QTest::newRow("ya") << "mlyako" << "мляко" << "мляко";
    QTest::newRow("q for я") << "qbalka" << "ябалка" << "ябълка";
    QTest::newRow("yu") << "yunak" << "юнак" << "юнак";
    QTest::newRow("ts") << "tsvete" << "цвете" << "цвете";
    QTest::newRow("c for ц") << "cvete" << "цвете" << "цвете";
    QTest::newRow("j for ж") << "jena" << "жена" << "жена";
    // ja can be я or ж with а. The reading as я comes first even though жаба is the real word: the
    // readings are made from the letters alone.
    QTest::newRow("ja for жа") << "jaba" << "яба" << "жаба";
    QTest::newRow("w for в") << "woda" << "вода" << "вода";
    QTest::newRow("spaces kept") << "dobar den" << "добар ден" << "добър ден";
}

void TestSpelling::cyrillicReadings()
{
    QFETCH(QString, latin);
    QFETCH(QString, first);
    QFETCH(QString, among);
    const QStringList readings = Keyboard::cyrillicReadings(latin);
    // Has to come before first(), which must not be called on an empty list.
    QVERIFY(!readings.isEmpty());
    QCOMPARE(readings.first(), first);
    QVERIFY2(readings.contains(among), qPrintable(readings.join(QLatin1Char(' '))));
    // Every letter with two readings can double their number, so the list has a fixed upper limit
    // that even the longest row must keep.
    QVERIFY(readings.size() <= Keyboard::maxReadings);
}

void TestSpelling::latinReadings_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QStringList>("readings");
    // mid(0, 1) leaves only cat. The second string is what the same keys give on the other layout;
    // it has a bracket in it, so it is no word and must not be returned.
    QTest::newRow("phonetic layout") << "цат" << QStringList{"cat", "[dj"}.mid(0, 1);
    QTest::newRow("BDS layout") << "ъьш" << QStringList{"cat"};
    // The other way round: mid(1) drops the string with the bracket and leaves tav.
    QTest::newRow("both read as letters") << "шьэ" << QStringList{"[xv", "tav"}.mid(1);
    // Both layouts give letters only, so both readings are returned, the phonetic one before the
    // BDS one.
    QTest::newRow("a word on each") << "дог" << QStringList{"dog", "ofh"};
    // A single character that is not a Cyrillic letter is enough for no readings at all.
    QTest::newRow("not all letters") << "кот1" << QStringList{};
    QTest::newRow("Latin text") << "cat" << QStringList{};
}

void TestSpelling::latinReadings()
{
    QFETCH(QString, typed);
    QFETCH(QStringList, readings);
    QCOMPARE(Keyboard::latinReadings(typed), readings);
}

void TestSpelling::indexable_data()
{
    QTest::addColumn<QString>("word");
    QTest::addColumn<bool>("indexable");
    QTest::newRow("word") << "receive" << true;
    QTest::newRow("Bulgarian word") << "къща" << true;
    QTest::newRow("stressed") << "ко́тка" << true;
    // A hyphen is allowed between letters but not at the end, as the last row shows with un-.
    QTest::newRow("inner hyphen") << "e-mail" << true;
    QTest::newRow("phrase") << "wild cat" << false;
    QTest::newRow("one letter") << "a" << false;
    QTest::newRow("digits") << "mp3" << false;
    QTest::newRow("two scripts") << "кotка" << false;
    QTest::newRow("trailing hyphen") << "un-" << false;
}

void TestSpelling::indexable()
{
    QFETCH(QString, word);
    QFETCH(bool, indexable);
    QCOMPARE(Spelling::indexable(word), indexable);
}

// Suggestions from a real spelling table, every word of the same weight, so
// that the distance alone ranks them.
void TestSpelling::suggestions_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QStringList>("words");
    QTest::newRow("one slip; two are too many for a short text") << "cta" << QStringList{"cat"};
    // By the costs in distance_data, language is a swap and a missing letter away, 0.6 + 0.8 =
    // 1.4. lanate is a neighbouring key and a letter too many, 0.6 + 1.0 = 1.6, so it comes second
    // although it looks nearer.
    QTest::newRow("two swapped and one missing, before the nearer-looking")
        << "lanauge" << QStringList{"language", "lanate", "manage"};
    QTest::newRow("two pairs swapped") << "perfomrnace" << QStringList{"performance"};
    // More keys than one statement takes.
    QTest::newRow("two letters too many in a long word") << "memeasurement" << QStringList{"measurement"};
    QTest::newRow("the longest text with two slips looked up, one slip") << "internationalyse" << QStringList{"internationalise"};
    QTest::newRow("too far") << "lngge" << QStringList{};
}

void TestSpelling::suggestions()
{
    QFETCH(QString, typed);
    QFETCH(QStringList, words);
    Fixture::Data data = Fixture::standard();
    // The added words get the ids 400 to 405. They must stay clear of the ids in the standard
    // fixture, whose own words remain in the database.
    qint32 id = 400;
    for (const char *word : {"language", "lanate", "manage", "performance", "measurement", "internationalise"}) {
        data.words.append({id, QString::fromLatin1(word), QVariant(), QVariant()});
        data.entries.append({Fixture::linkRow(id, 5), id, 5, Fixture::linkRow(id, 5), "a word"});
        ++id;
    }
    FixtureDatabase db(data);
    QVERIFY2(db.isOpen(), qPrintable(db.error()));
    // FixtureDatabase has opened the store on this file. It is closed while the aids are written
    // and opened again below, so that the store looks for the tables after they exist.
    DictionaryStore::closeDatabase();
    QString error;
    QVERIFY2(Fixture::addSearchAids(db.path(), &error), qPrintable(error));
    QVERIFY(DictionaryStore::openDatabase(QFile::encodeName(db.path()).constData()));
    QVERIFY(Spelling::available());
    // The whole list is compared, so a word too many fails the row just as a wrong order does.
    QCOMPARE(Spelling::suggest(typed), words);
}

// The fixture has neither table: everything else works, and these give nothing.
void TestSpelling::databaseWithoutAids()
{
    FixtureDatabase db;
    QVERIFY2(db.isOpen(), qPrintable(db.error()));
    QVERIFY(!Spelling::available());
    QVERIFY(!DictionaryStore::hasFullText());
    // cst is one neighbouring key away from cat, which is in the fixture, so it is the missing
    // table that leaves this empty, not the lack of a near word.
    QCOMPARE(Spelling::suggest(QStringLiteral("cst")), QStringList());
    // Starts at a value no search gives, so that the 0 below proves that searchMeanings set it
    // even though it had nothing to search.
    int rows = -1;
    QCOMPARE(searchMeanings(QStringLiteral("feline"), rows).size(), 0);
    QCOMPARE(rows, 0);
    // The search itself is unchanged, the other readings included.
    QCOMPARE(searchAsTyped(QStringLiteral("cat"), rows, 0).first().word, QStringLiteral("cat"));
    const QList<SearchHit> layout = searchAsTyped(QStringLiteral("цат"), rows, 0);
    // Checked first, so that a search without hits fails here instead of calling first() on an
    // empty list.
    QVERIFY(!layout.isEmpty());
    QCOMPARE(layout.first().word, QStringLiteral("cat"));
    const QList<SearchHit> latin = searchAsTyped(QStringLiteral("kotka"), rows, 0);
    QVERIFY(!latin.isEmpty());
    QCOMPARE(latin.first().word, QStringLiteral("котка"));
    // English only has no Bulgarian to read the Latin letters as.
    QCOMPARE(searchAsTyped(QStringLiteral("kotka"), rows, 1).size(), 0);
}

// A word another reading spells out in full comes before the longer words the
// text itself begins; where they fit alike, the text's own hits come first.
void TestSpelling::readingsMergedByFit()
{
    Fixture::Data data = Fixture::standard();
    // The added ids and linkRow values have to be unique in their tables; the dictionary is 2 for
    // the Bulgarian word and 5 for the Latin one.
    const qint32 trunk = 300;
    data.words.append({trunk, QStringLiteral("хобот"), 0, QVariant()});
    data.entries.append({Fixture::linkRow(trunk, 2), trunk, 2, Fixture::linkRow(trunk, 2), "trunk"});
    const qint32 kotk = 301;
    data.words.append({kotk, QStringLiteral("kotka"), 0, QVariant()});
    data.entries.append({Fixture::linkRow(kotk, 5), kotk, 5, Fixture::linkRow(kotk, 5), "a made-up Latin word"});
    FixtureDatabase db(data);
    QVERIFY2(db.isOpen(), qPrintable(db.error()));
    int rows = 0;
    QStringList words;
    for (const SearchHit &hit : searchAsTyped(QStringLiteral("хоб"), rows, 0))
        words.append(hit.word);
    // хоб typed on the phonetic layout is hob, a whole word, while хобот only begins with the
    // text. The reading therefore wins over the text's own hit.
    QCOMPARE(words, (QStringList{QStringLiteral("hob"), QStringLiteral("хобот")}));
    QCOMPARE(rows, 2);
    // The Latin word itself first, then the Bulgarian one it reads as.
    words.clear();
    for (const SearchHit &hit : searchAsTyped(QStringLiteral("kotka"), rows, 0))
        words.append(hit.word);
    // Both words fit in full here, which is the tie the text's own hit wins. Hits after the first
    // two are left open.
    QCOMPARE(words.mid(0, 2), (QStringList{QStringLiteral("kotka"), QStringLiteral("котка")}));
}

void TestSpelling::aidsThatAreNotTheBuilders_data()
{
    QTest::addColumn<QByteArray>("sql");
    // The names and columns are right in this row and the next, but not the kind of table, so
    // looking for the name or the columns alone would accept them.
    QTest::newRow("spelling a view")
        << QByteArray("CREATE VIEW spelling AS SELECT 1 AS key, 1 AS word_id, 1 AS weight");
    QTest::newRow("spelling a virtual table")
        << QByteArray("CREATE VIRTUAL TABLE spelling USING fts5(key, word_id, weight)");
    QTest::newRow("spelling without its columns") << QByteArray("CREATE TABLE spelling(a, b)");
    QTest::newRow("meanings_fts an ordinary table") << QByteArray("CREATE TABLE meanings_fts(meaning)");
    QTest::newRow("meanings_fts a view") << QByteArray("CREATE VIEW meanings_fts AS SELECT 1 AS meaning");
}

void TestSpelling::aidsThatAreNotTheBuilders()
{
    QFETCH(QByteArray, sql);
    FixtureDatabase db;
    QVERIFY2(db.isOpen(), qPrintable(db.error()));
    DictionaryStore::closeDatabase();
    // A second connection, made past the store, puts the foreign table into the file. It is closed
    // again before the store opens the file.
    sqlite3 *raw = nullptr;
    QCOMPARE(sqlite3_open(QFile::encodeName(db.path()).constData(), &raw), SQLITE_OK);
    QCOMPARE(sqlite3_exec(raw, sql.constData(), nullptr, nullptr, nullptr), SQLITE_OK);
    sqlite3_close(raw);
    QVERIFY(DictionaryStore::openDatabase(QFile::encodeName(db.path()).constData()));
    // A foreign table under one of these names does not make the dictionary itself unfit: the
    // check passes and only the aids are reported as missing.
    QVERIFY(DictionaryStore::checkDatabase(nullptr));
    QVERIFY(!Spelling::available());
    QVERIFY(!DictionaryStore::hasFullText());
    QCOMPARE(Spelling::suggest(QStringLiteral("cst")), QStringList());
    int rows = -1;
    QCOMPARE(searchMeanings(QStringLiteral("feline"), rows).size(), 0);
    // The plain word search needs neither table and must still find its word.
    QCOMPARE(searchWords(QStringLiteral("cat"), rows, 0).first().word, QStringLiteral("cat"));
}

void TestSpelling::meaningsOfCommonWordsAndBaseForms_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QByteArray>("change"); // made to the file first: an older or a foreign one
    QTest::addColumn<QStringList>("words"); // of all the hits, in order
    // An empty change leaves the file as it was built, weights included.
    const QByteArray weighed;
    const QByteArray unweighed("DROP TABLE word_weight");
    // galley's shorter meaning fits better, but kitchen weighs more; without
    // the weights, it is in two dictionaries. make's usage example holds both
    // words and make weighs most, but an example uses many words beside the
    // one it shows: the examples come after the glosses.
    QTest::newRow("the commoner word first") << "room cooking" << weighed << QStringList{"kitchen", "galley", "make"};
    // Without weights kitchen still leads, as it has entries in dictionaries 1 and 5 and galley
    // has one in 5 alone.
    QTest::newRow("without weights, by the dictionaries") << "room cooking" << unweighed
                                                          << QStringList{"kitchen", "galley", "make"};
    // galley's meaning holds all three words and kitchen's only room and cooking, so galley leads
    // although it weighs 2 against 4.
    QTest::newRow("some of the words, commoner first") << "room cooking ship" << weighed << QStringList{"galley", "kitchen"};
    // Both in one dictionary: charabanc's shorter meaning fits better.
    QTest::newRow("the weightier word first") << "passengers vehicle" << weighed << QStringList{"bus", "charabanc"};
    QTest::newRow("without weights, the better fit") << "passengers vehicle" << unweighed << QStringList{"charabanc", "bus"};
    // тенджера's shorter meaning fits better, but is a translation.
    QTest::newRow("a translation after, for a Latin text") << "vessel stew" << weighed << QStringList{"pot", "тенджера"};
    // teeth is a form of tooth; no meaning says teeth.
    QTest::newRow("an irregular form") << "teeth" << weighed << QStringList{"dentist"};
    // dentist has both doctor and tooth, the base form of teeth; physician has doctor alone and
    // follows.
    QTest::newRow("with the other words") << "a doctor for teeth" << weighed << QStringList{"dentist", "physician"};
    // Where no meaning holds every word, those that hold some are looked for
    // as written: no meaning says teeth.
    QTest::newRow("some of the words, as written") << "teeth cooking" << weighed << QStringList{"kitchen", "galley"};
    // am is a form of be, a little word that is not looked for.
    QTest::newRow("the base a little word") << "am" << weighed << QStringList{};
    QTest::newRow("a regular form, by its stem") << "doctors" << weighed << QStringList{"dentist", "physician"};
    // No examples where the file has no examples_fts, or a foreign one.
    QTest::newRow("one word in an example") << "wine" << weighed << QStringList{"brandy", "library"};
    // make has the two words in its quoted example only, so it drops out with the index, while the
    // glosses are found as before.
    QTest::newRow("without the examples' index") << "room cooking" << QByteArray("DROP TABLE examples_fts")
                                                 << QStringList{"kitchen", "galley"};
    // library has wine only in its example, so it is lost as well when examples_fts is a view;
    // brandy has it in the gloss and stays.
    QTest::newRow("examples_fts a view")
        << "wine" << QByteArray("DROP TABLE examples_fts; CREATE VIEW examples_fts AS SELECT 1 AS example")
        << QStringList{"brandy"};
    // drive weighs more than automobile and says car twice, but it is first a
    // verb: a text that starts with an article describes a thing.
    QTest::newRow("any word, the weightier first") << "car" << weighed << QStringList{"drive", "automobile"};
    QTest::newRow("a thing, the nouns first") << "a car" << weighed << QStringList{"automobile", "drive"};
}

// A description is mostly of a common word, and says a word as it is used.
void TestSpelling::meaningsOfCommonWordsAndBaseForms()
{
    QFETCH(QString, text);
    QFETCH(QByteArray, change);
    QFETCH(QStringList, words);
    Fixture::Data data;
    // A form has no entry of its own (dictionary 0), its base's id in base.
    struct Row {
        qint32 id;
        // Null in a further entry of a word that an earlier row has already added, as with the
        // second row of kitchen.
        const char *word;
        qint32 base;
        DictionaryId dictionary;
        // Null for a form, which then gets a word row and no entry. The text starts with the part
        // of speech on a line of its own, and usage examples stand in double quotes after the
        // gloss.
        const char *meaning;
        // Kept by word, not by entry, and read only from a row that names its word.
        int weight;
    };
    const Row table[] = {
        {1, "galley", 0, 5, "n.\ncooking room of a ship", 2},
        {2, "kitchen", 0, 1, "n.\nкухня", 4},
        {2, nullptr, 0, 5, "n.\na room equipped for cooking meals", 4},
        {3, "tooth", 0, 1, "n.\nзъб", 0},
        {4, "teeth", 3, 0, nullptr, 0},
        {5, "dentist", 0, 5, "n.\na tooth doctor", 0},
        {6, "physician", 0, 5, "n.\na doctor of medicine", 0},
        {7, "be", 0, 1, "v.\nсъм", 0},
        {8, "am", 7, 0, nullptr, 0},
        {9, "exist", 0, 5, "v.\nto be", 0},
        {10, "room", 0, 1, "n.\nстая", 0},
        {11, "rooms", 10, 0, nullptr, 0},
        {12, "bus", 0, 5, "n.\na large vehicle that carries passengers by road", 12},
        {13, "charabanc", 0, 5, "n.\na vehicle for passengers", 0},
        {14, "pot", 0, 5, "n.\na deep round vessel for stew", 6},
        {15, "тенджера", 0, 2, "n.\nvessel for stew", 6},
        {16, "make", 0, 5, "v.\nengage in; \"make room for cooking\"", 20},
        {17, "brandy", 0, 5, "n.\nstrong spirit distilled from wine", 2},
        {18, "library", 0, 5, "n.\na collection of books kept for lending; \"they drank wine in the library\"", 8},
        {19, "drive", 0, 5, "I.\nv.\noperate a car\n\nII.\nn.\na journey in a car", 14},
        {20, "automobile", 0, 5, "n.\na motor car with four wheels", 10},
    };
    QHash<QString, int> weights;
    // A row can add a word, an entry or both. teeth adds a word that points to id 3 and no entry;
    // the second kitchen row adds an entry to id 2 and no word, which avoids giving that id twice.
    for (const Row &row : table) {
        if (row.word) {
            data.words.append({row.id, QString::fromUtf8(row.word), row.base, QVariant()});
            weights.insert(QString::fromUtf8(row.word), row.weight);
        }
        if (row.meaning)
            data.entries.append({Fixture::linkRow(row.id, row.dictionary), row.id, row.dictionary,
                                 Fixture::linkRow(row.id, row.dictionary), row.meaning});
    }
    // Removes the file with its directory at the end of each row, so every row builds its own
    // database and a table dropped for one is there again for the next.
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("aids.db"));
    QString error;
    // The aids are built from the tables already in the file, so they come second and are skipped
    // if the writing fails. Either failure leaves its reason in error.
    QVERIFY2(Fixture::write(path, data, &error) && Fixture::addSearchAids(path, &error, weights), qPrintable(error));
    if (!change.isEmpty()) {
        sqlite3 *db = nullptr;
        QCOMPARE(sqlite3_open(QFile::encodeName(path).constData(), &db), SQLITE_OK);
        QCOMPARE(sqlite3_exec(db, change.constData(), nullptr, nullptr, nullptr), SQLITE_OK);
        sqlite3_close(db);
    }
    QVERIFY(DictionaryStore::openDatabase(QFile::encodeName(path).constData()));
    // The stemmer finds rooms as room by itself.
    QCOMPARE(baseWords(QStringLiteral("teeth")), QStringList{QStringLiteral("tooth")});
    QCOMPARE(baseWords(QStringLiteral("rooms")), QStringList());
    QCOMPARE(baseWords(QStringLiteral("am")), QStringList());
    int rows = -1;
    QStringList found;
    for (const SearchHit &hit : searchMeanings(text, rows))
        found.append(hit.word);
    // The words are copied out by now. Closing before the comparisons matters because a failed
    // QCOMPARE returns at once and would leave the store open on a file about to be removed.
    DictionaryStore::closeDatabase();
    // Joined into one string, so that a failure prints both lists in full and not just the first
    // place where they differ.
    QCOMPARE(found.join(QLatin1String(", ")), words.join(QLatin1String(", ")));
    // The count given back must agree with the hits returned, down to 0 for a text such as am.
    QCOMPARE(rows, int(words.size()));
}

QTEST_GUILESS_MAIN(TestSpelling)
#include "tst_spelling.moc"
