// Search: the MATCH text, the score, preview shaping, and searchWords on the
// fixture database (order, modes, inflected forms, the row limit, odd texts).

#include "fixturedb.h"

#include "links/links.h"
#include "search/search.h"

#include <QtTest>

namespace {

// Runs the search functions and compares words, order, scores, previews and links with fixed
// expectations. buildMatchExpression, hitScore and shapePreview are tested on their own first; the
// later tests go through searchWords, which returns the hits and sets a row count, and wordsOf
// reduces those hits to their words in order. searchWords is given no database, so it reads the
// one that is open: initTestCase opens the standard fixture, and a test that opens another has to
// bring the standard one back.
QStringList wordsOf(const QList<SearchHit> &hits)
{
    QStringList words;
    for (const SearchHit &hit : hits)
        words << hit.word;
    return words;
}

// Expected links come from makeWordLink itself, so comparing with them checks the ids alone; the
// written form is pinned by the literal in hitFields.
QString link(qint32 wordId, qint32 linkRowId)
{
    return makeWordLink(wordId, linkRowId);
}

} // namespace

// Qt Test runs the private slots in the order they are declared, with initTestCase before and
// cleanupTestCase after them. A slot ending in _data fills the rows of the test whose name it
// extends, so the two names have to stay in step.
class TestSearch : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();

    void matchExpression_data();
    void matchExpression();
    void score_data();
    void score();
    void preview_data();
    void preview();

    void scoredStableOrder_data();
    void scoredStableOrder();
    void hitFields();
    void inflectedFormReachesBaseLinks();
    void modes_data();
    void modes();
    void rowLimit();
    void previewsFromDatabase_data();
    void previewsFromDatabase();
    void previewsOfOneWordInThreeDictionaries();
    void previewsOfBytes_data();
    void previewsOfBytes();
    void oddSearchTexts_data();
    void oddSearchTexts();
    void boundedHits_data();
    void boundedHits();

private:
    // Owned here and deleted by hand. boundedHits swaps it for a fixture of its own and back, so a
    // pointer or path taken from it must not be kept from one test to the next.
    FixtureDatabase *m_db = nullptr;
};

void TestSearch::initTestCase()
{
    m_db = new FixtureDatabase;
    // A failure here makes Qt Test skip the test functions, which would otherwise run without
    // their data.
    QVERIFY2(m_db->isOpen(), qPrintable(m_db->error()));
}

void TestSearch::cleanupTestCase()
{
    delete m_db;
}

// The text becomes one quoted phrase with a star after it, so it matches as a prefix and nothing
// in it acts as query syntax. Only the plain double quote needs care, since it would end the
// phrase: it is written twice.
void TestSearch::matchExpression_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QByteArray>("match");
    QTest::newRow("word") << QStringLiteral("cat") << QByteArray("\"cat\"*");
    QTest::newRow("quotes doubled") << QStringLiteral("say \"hi\"") << QByteArray("\"say \"\"hi\"\"\"*");
    // Opening quote, the doubled one, closing quote: four in all before the star.
    QTest::newRow("single quote character") << QStringLiteral("\"") << QByteArray("\"\"\"\"*");
    QTest::newRow("operators kept as they are") << QStringLiteral("a:b (x)") << QByteArray("\"a:b (x)\"*");
    QTest::newRow("spaces not trimmed") << QStringLiteral(" cat ") << QByteArray("\" cat \"*");
    QTest::newRow("no case change") << QStringLiteral("NEAR Cat") << QByteArray("\"NEAR Cat\"*");
    QTest::newRow("apostrophe untouched") << QStringLiteral("it's") << QByteArray("\"it's\"*");
    // Five letters of two bytes each: the expression is built in UTF-8.
    QTest::newRow("utf-8") << QStringLiteral("котка") << QByteArray("\"\xd0\xba\xd0\xbe\xd1\x82\xd0\xba\xd0\xb0\"*");
    QTest::newRow("typographic quotes untouched")
        << QStringLiteral("\u201Cx\u201D") << QByteArray("\"\xe2\x80\x9cx\xe2\x80\x9d\"*");
}

void TestSearch::matchExpression()
{
    QFETCH(QString, text);
    QFETCH(QByteArray, match);
    const QByteArray built = buildMatchExpression(text);
    QCOMPARE(built, match);
    // size() leaves out the terminator, so this reads the byte just past the text. It must be zero
    // if the expression is to be used as a C string.
    QCOMPARE(built.constData()[built.size()], '\0');
}

// The score is the number of code units that query and word share from the start. If the word
// begins with the whole query, 50 is added, less one for each further unit but not below zero: cat
// against category gives 3 + 50 - 5 = 48. Case counts, so Cat scores 0 for cat.
void TestSearch::score_data()
{
    QTest::addColumn<QString>("query");
    QTest::addColumn<QString>("word");
    QTest::addColumn<int>("score");
    QTest::newRow("exact") << QStringLiteral("cat") << QStringLiteral("cat") << 53;
    QTest::newRow("one more") << QStringLiteral("cat") << QStringLiteral("cats") << 52;
    QTest::newRow("two more") << QStringLiteral("cat") << QStringLiteral("catch") << 51;
    QTest::newRow("five more") << QStringLiteral("cat") << QStringLiteral("category") << 48;
    QTest::newRow("capital initial") << QStringLiteral("cat") << QStringLiteral("Cat") << 0;
    QTest::newRow("contained further on") << QStringLiteral("cat") << QStringLiteral("wild cat") << 0;
    QTest::newRow("ho / house") << QStringLiteral("ho") << QStringLiteral("house") << 49;
    QTest::newRow("ho / hob") << QStringLiteral("ho") << QStringLiteral("hob") << 51;
    // The word does not begin with the whole query, so just the two shared letters count.
    QTest::newRow("common beginning only") << QStringLiteral("cab") << QStringLiteral("cat") << 2;
    QTest::newRow("word shorter than query") << QStringLiteral("cats") << QStringLiteral("cat") << 3;
    QTest::newRow("trailing space, word") << QStringLiteral("cat ") << QStringLiteral("cat") << 3;
    // The space counts as a typed unit: 4 + 50 - 4 = 50. In the row before, the word lacks it and
    // gets 3 without the bonus.
    QTest::newRow("trailing space, phrase") << QStringLiteral("cat ") << QStringLiteral("cat flap") << 50;
    QTest::newRow("49 extra") << QStringLiteral("a") << QStringLiteral("a") + QString(49, QLatin1Char('x')) << 2;
    // With 50 extra units the bonus is used up and the one shared unit remains. The row with 80
    // scores the same, so a long word does not fall below one that shares nothing.
    QTest::newRow("50 extra") << QStringLiteral("a") << QStringLiteral("a") + QString(50, QLatin1Char('x')) << 1;
    QTest::newRow("80 extra") << QStringLiteral("a") << QStringLiteral("a") + QString(80, QLatin1Char('x')) << 1;
    QTest::newRow("cyrillic") << QStringLiteral("кот") << QStringLiteral("котка") << 51;
    QTest::newRow("cyrillic capital") << QStringLiteral("кот") << QStringLiteral("Котка") << 0;
    // The stress mark is left out of both the comparison and the length: 4 + 50 = 54, as if the
    // head word were plain.
    QTest::newRow("stress mark in the head word") << QStringLiteral("имам") << QStringLiteral("и\u0301мам") << 54;
    // Typed with a stress mark, the homograph of that stress scores one more.
    QTest::newRow("stress typed, same stress") << QStringLiteral("кола\u0301") << QStringLiteral("кола\u0301") << 55;
    // The letters match in full for 54; the extra point needs the mark on the same vowel.
    QTest::newRow("stress typed, other stress") << QStringLiteral("кола\u0301") << QStringLiteral("ко\u0301ла") << 54;
    QTest::newRow("stress typed, plain head word") << QStringLiteral("кола\u0301") << QStringLiteral("кола") << 54;
    // Code units, not characters: the supplementary character counts twice.
    QTest::newRow("surrogate pair") << QStringLiteral("\U0001D400") << QStringLiteral("\U0001D400b") << 51;
    // The two characters share their high surrogate, which counts as one unit. The low ones
    // differ, so the word does not begin with the query and there is no bonus.
    QTest::newRow("half a surrogate pair")
        << QStringLiteral("\U0001D400") << QStringLiteral("\U0001D401") << 1;
}

void TestSearch::score()
{
    QFETCH(QString, query);
    QFETCH(QString, word);
    QFETCH(int, score);
    QCOMPARE(hitScore(query, word), score);
}

// Each run of line breaks turns into one space, other white space stays, and then at most 160 code
// units are kept. The three dots are added on top of the 160 and appear only if something was cut.
void TestSearch::preview_data()
{
    QTest::addColumn<QString>("meaning");
    QTest::addColumn<QString>("preview");
    const QString x160(160, QLatin1Char('x'));
    QTest::newRow("empty") << QString() << QString();
    QTest::newRow("plain") << QStringLiteral("a dainty food") << QStringLiteral("a dainty food");
    QTest::newRow("line feed") << QStringLiteral("one\ntwo") << QStringLiteral("one two");
    QTest::newRow("run of breaks") << QStringLiteral("one\r\n\r\ntwo") << QStringLiteral("one two");
    QTest::newRow("comma kept") << QStringLiteral("one, two") << QStringLiteral("one, two");
    QTest::newRow("comma before a line break") << QStringLiteral("one,\r\ntwo") << QStringLiteral("one, two");
    QTest::newRow("other white space kept") << QStringLiteral("a\tb  c") << QStringLiteral("a\tb  c");
    // Breaks at the ends become spaces too; the preview is not trimmed.
    QTest::newRow("break at the ends") << QStringLiteral("\nab\n") << QStringLiteral(" ab ");
    QTest::newRow("160 stays whole") << x160 << x160;
    QTest::newRow("161 cut") << x160 + QLatin1Char('y') << x160 + QStringLiteral("...");
    // 163 units go in, but the four break characters become one space: 2 + 158 = 160, so nothing
    // is cut.
    QTest::newRow("length counted after shaping")
        << QStringLiteral("a\n\r\n\n") + QString(158, QLatin1Char('x')) << QStringLiteral("a ") + QString(158, QLatin1Char('x'));
    // Shown as a page would show it before it is counted.
    QTest::newRow("controls dropped before the count") << QString(5, QChar(0x202E)) + x160 << x160;
    QTest::newRow("marks beyond 30 in a row dropped")
        << QStringLiteral("a") + QString(40, QChar(0x0301)) + QStringLiteral("\nb")
        << QStringLiteral("a") + QString(30, QChar(0x0301)) + QStringLiteral(" b");
    // 80 pairs are exactly 160 units, so with a letter after them the cut falls between
    // characters. With a letter in front, the 160th unit is the first half of a pair, and the cut
    // moves back to 159.
    const QString pairs80 = QStringLiteral("\U0001D400").repeated(80);
    QTest::newRow("cut counts code units") << pairs80 + QStringLiteral("z") << pairs80 + QStringLiteral("...");
    // A cut that would split a surrogate pair keeps the whole pair out:
    // half a pair shows as a broken glyph and is no valid text.
    QTest::newRow("cut before a pair") << QStringLiteral("a") + pairs80
                                       << (QStringLiteral("a") + pairs80).left(159) + QStringLiteral("...");
}

void TestSearch::preview()
{
    QFETCH(QString, meaning);
    QFETCH(QString, preview);
    QCOMPARE(shapePreview(meaning), preview);
}

void TestSearch::scoredStableOrder_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QStringList>("words");
    // cat 53 (two entries), cate 52, catch 51, category 48 and "cat flap" 48
    // in word-id order, then the words that do not begin with the text, "Cat"
    // before "wild cat". cats (52) shows its base word's two entries, which
    // are listed already.
    QTest::newRow("cat") << QStringLiteral("cat")
                         << QStringList{"cat", "cat", "cate", "catch", "category", "cat flap", "Cat", "wild cat"};
    // The trailing space: only "cat flap" begins with the text.
    QTest::newRow("cat and a space")
        << QStringLiteral("cat ") << QStringList{"cat flap", "cat", "cat", "catch", "category", "cate", "Cat", "wild cat"};
    // The form typed in full comes first, with its base word's entries.
    QTest::newRow("cats") << QStringLiteral("cats") << QStringList{"cats", "cats"};
    // hob scores 51, house 49 for each of its two entries, hollow 48.
    QTest::newRow("ho") << QStringLiteral("ho") << QStringList{"hob", "house", "house", "hollow"};
    // Scores 54 and 50. cat is missing because a word has to match the whole prefix to be read at
    // all.
    QTest::newRow("cate") << QStringLiteral("cate") << QStringList{"cate", "category"};
}

void TestSearch::scoredStableOrder()
{
    QFETCH(QString, text);
    QFETCH(QStringList, words);
    // No search can count -1 rows, so a call that left rowCount alone would fail the last check.
    int rowCount = -1;
    const QList<SearchHit> hits = searchWords(text, rowCount, int(SearchMode::All));
    // The whole list is compared in order, ties included. For cat and a space, five hits score 3
    // and follow "cat flap" in word-id order, which a sort that is not stable could break.
    QCOMPARE(wordsOf(hits), words);
    QCOMPARE(rowCount, hits.size());
}

void TestSearch::hitFields()
{
    int rowCount = -1;
    const QList<SearchHit> hits = searchWords(QStringLiteral("catch"), rowCount, int(SearchMode::All));
    QCOMPARE(rowCount, 1);
    QCOMPARE(hits.size(), 1);
    const SearchHit &hit = hits.first();
    QCOMPARE(hit.word, QStringLiteral("catch"));
    QCOMPARE(hit.preview, QStringLiteral("v. 1. take hold of, seize"));
    QCOMPARE(hit.dictionaryId, 5);
    // The row part is eight hexadecimal digits: 00000023 is 35. The literal catches a change of
    // format that the next comparison, built with makeWordLink, would let pass.
    QCOMPARE(hit.link, QStringLiteral("lexmere://word?id=300000023")); // word 3, link row 35
    QCOMPARE(hit.link, link(Fixture::Catch, Fixture::linkRow(Fixture::Catch, 5)));
}

void TestSearch::inflectedFormReachesBaseLinks()
{
    int rowCount = -1;
    QList<SearchHit> hits = searchWords(QStringLiteral("cats"), rowCount, int(SearchMode::All));
    QCOMPARE(rowCount, 2);
    // Both hits show the same word and so score alike. They are put in dictionary order here so
    // that the checks below can address them by index.
    std::sort(hits.begin(), hits.end(), [](const SearchHit &a, const SearchHit &b) { return a.dictionaryId < b.dictionaryId; });
    // The form's own text and id, the base word's link rows and meanings.
    QCOMPARE(wordsOf(hits), (QStringList{"cats", "cats"}));
    QCOMPARE(hits.at(0).dictionaryId, 1);
    // The two ids belong to different words: the form gives the word id, its base word the link
    // row.
    QCOMPARE(hits.at(0).link, link(Fixture::Cats, Fixture::linkRow(Fixture::Cat, 1)));
    QCOMPARE(hits.at(0).preview, QStringLiteral("n. 1. котка 2. (зоол.) животно от семейство Felidae"));
    QCOMPARE(hits.at(1).dictionaryId, 5);
    QCOMPARE(hits.at(1).link, link(Fixture::Cats, Fixture::linkRow(Fixture::Cat, 5)));

    // A form with an entry of its own has that one and its base word's.
    hits = searchWords(QStringLiteral("котки"), rowCount, int(SearchMode::All));
    // Three rows of the base word, in dictionaries 2, 3 and 4, and the form's own row in 3.
    QCOMPARE(rowCount, 4);
    QStringList links;
    for (const SearchHit &hit : hits) {
        QCOMPARE(hit.word, QStringLiteral("котки"));
        links << hit.link;
    }
    // Both lists are sorted as text, which makes the comparison ignore the order of the hits but
    // still catch a missing or doubled link.
    links.sort();
    QStringList expected{link(Fixture::Kotki, Fixture::linkRow(Fixture::Kotka, 2)),
                         link(Fixture::Kotki, Fixture::linkRow(Fixture::Kotka, 3)),
                         link(Fixture::Kotki, Fixture::linkRow(Fixture::Kotka, 4)),
                         link(Fixture::Kotki, Fixture::linkRow(Fixture::Kotki, 3))};
    expected.sort();
    QCOMPARE(links, expected);
}

// The expected values are dictionary ids, one for each hit. Mode 1 keeps dictionary 5 and mode 2
// dictionaries 1 to 4, so the eight hits for cat split into seven and one. Mode 0 searches them
// all, and so does a number that is no mode.
void TestSearch::modes_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("mode");
    QTest::addColumn<QList<int>>("dictionaries"); // sorted
    QTest::newRow("cat, all") << QStringLiteral("cat") << 0 << QList<int>{1, 5, 5, 5, 5, 5, 5, 5};
    QTest::newRow("cat, english only") << QStringLiteral("cat") << 1 << QList<int>{5, 5, 5, 5, 5, 5, 5};
    QTest::newRow("cat, bulgarian related") << QStringLiteral("cat") << 2 << QList<int>{1};
    QTest::newRow("кот, all") << QStringLiteral("кот") << 0 << QList<int>{2, 3, 3, 4};
    // Nothing in dictionary 5 matches, which gives an empty list and a count of 0.
    QTest::newRow("кот, english only") << QStringLiteral("кот") << 1 << QList<int>{};
    QTest::newRow("кот, bulgarian related") << QStringLiteral("кот") << 2 << QList<int>{2, 3, 3, 4};
    QTest::newRow("house, english only") << QStringLiteral("house") << 1 << QList<int>{5};
    QTest::newRow("house, bulgarian related") << QStringLiteral("house") << 2 << QList<int>{1};
    QTest::newRow("other value 3 searches all") << QStringLiteral("house") << 3 << QList<int>{1, 5};
    QTest::newRow("other value -1 searches all") << QStringLiteral("house") << -1 << QList<int>{1, 5};
}

void TestSearch::modes()
{
    QFETCH(QString, text);
    QFETCH(int, mode);
    QFETCH(QList<int>, dictionaries);
    int rowCount = -1;
    QList<int> found;
    for (const SearchHit &hit : searchWords(text, rowCount, mode))
        found << hit.dictionaryId;
    // Hits arrive by score, so their ids are put in order before they are compared with the sorted
    // column.
    std::sort(found.begin(), found.end());
    QCOMPARE(found, dictionaries);
    QCOMPARE(rowCount, dictionaries.size());
}

void TestSearch::rowLimit()
{
    // 120 words "dog001".. with ids below that of "dog" itself: only the
    // first 100 rows by word id are read, so the exact word is missing.
    int rowCount = -1;
    // The limit applies before the scoring: dog would score 53 and lead the list, but its row is
    // not among those read. The words with three digits get 3 + 50 - 3 = 50 each.
    const QList<SearchHit> hits = searchWords(QStringLiteral("dog"), rowCount, int(SearchMode::All));
    QCOMPARE(rowCount, 100);
    QCOMPARE(hits.size(), 100);
    QVERIFY(!wordsOf(hits).contains(QStringLiteral("dog")));
    QCOMPARE(hits.first().word, QStringLiteral("dog001"));
    QCOMPARE(hits.last().word, QStringLiteral("dog100"));
    // All score alike, so they keep ascending word id.
    for (int i = 0; i < hits.size(); ++i)
        QCOMPARE(hits.at(i).link, link(1001 + i, Fixture::linkRow(1001 + i, 5)));

    // Fewer matches than the limit: all of them, the exact word first.
    const QList<SearchHit> few = searchWords(QStringLiteral("dog12"), rowCount, int(SearchMode::All));
    // dog012 does not begin with dog12, so dog120 is the one match.
    QCOMPARE(wordsOf(few), (QStringList{"dog120"}));
    QCOMPARE(rowCount, 1);
}

void TestSearch::previewsFromDatabase_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("preview");
    // 51 units four times make 204, well past the cut at 160.
    const QString attribute = QStringLiteral("a collection of things sharing a common attribute; ").repeated(4);
    QTest::newRow("commas and line breaks") << QStringLiteral("house")
                                            << QStringLiteral("one, two, three four");
    QTest::newRow("long meaning cut") << QStringLiteral("category") << attribute.left(160) + QStringLiteral("...");
    // A NULL meaning and an empty one both give an empty preview, and the word is still listed.
    QTest::newRow("NULL blob") << QStringLiteral("blank") << QString();
    QTest::newRow("empty blob") << QStringLiteral("hollow") << QString();
    // What follows a zero byte is not shown, whether it stands in the meaning, as here, or in the
    // head word, as in the next row.
    QTest::newRow("zero byte ends the preview") << QStringLiteral("nul") << QStringLiteral("before");
    QTest::newRow("zero byte ends the word") << QStringLiteral("zero") << QStringLiteral("a word cut short");
}

void TestSearch::previewsFromDatabase()
{
    QFETCH(QString, text);
    QFETCH(QString, preview);
    int rowCount = -1;
    // This mode leaves house with one hit, the one in dictionary 5, so first() is the entry whose
    // preview the row gives.
    const QList<SearchHit> hits = searchWords(text, rowCount, int(SearchMode::EnglishOnly));
    // first() needs a list that is not empty, so a search without hits has to stop the test here.
    QVERIFY(!hits.isEmpty());
    const SearchHit &hit = hits.first();
    QCOMPARE(hit.word, text);
    QCOMPARE(hit.preview, preview);
}

void TestSearch::previewsOfOneWordInThreeDictionaries()
{
    int rowCount = -1;
    QStringList previews;
    // The mode limits the word to dictionaries 2, 3 and 4. The three hits show the same word and
    // tie, so their previews are sorted as text before the comparison.
    for (const SearchHit &hit : searchWords(QStringLiteral("котка"), rowCount, int(SearchMode::BulgarianRelated)))
        previews << hit.preview;
    previews.sort();
    // Meaning ids 202 and 204 are even, 203 odd: both keys unscramble.
    QCOMPARE(previews, (QStringList{"cat", "мачка, писана", "същ. 1. домашно животно"}));
}

// The preview as the meaning's bytes decode, whether valid UTF-8 or not:
// what is no character shows as U+FFFD, never as another character.
void TestSearch::previewsOfBytes_data()
{
    // The meaning is a byte array because a QString cannot carry broken UTF-8 to the fixture. Each
    // byte that belongs to no valid character gives one U+FFFD, and decoding goes on with the next
    // byte, so the b that follows survives.
    QTest::addColumn<QByteArray>("meaning");
    QTest::addColumn<QString>("preview");
    QTest::newRow("two-byte characters") << QByteArray("\xd0\xba\xd0\xbe\xd1\x82, \xc3\xa9") << QStringLiteral("кот, é");
    // The literal is split before the b, which is a hex digit and would otherwise be read as part
    // of the escape.
    QTest::newRow("three-byte character") << QByteArray("a\xe2\x82\xac" "b") << QStringLiteral("a€b");
    QTest::newRow("four-byte character") << QByteArray("a\xf0\x9f\x98\x80" "b") << QStringLiteral("a\U0001F600b");
    QTest::newRow("byte order mark dropped") << QByteArray("\xef\xbb\xbf" "abc") << QStringLiteral("abc");
    QTest::newRow("lone continuation byte") << QByteArray("a\x80" "b") << QStringLiteral("a\uFFFDb");
    // Taken at face value the two bytes would give U+0041 and show an A. Each is replaced by
    // itself instead, here and in the longer spellings of the same letter below.
    QTest::newRow("overlong two bytes") << QByteArray("a\xc1\x81" "b") << QStringLiteral("a\uFFFD\uFFFDb");
    QTest::newRow("overlong three bytes") << QByteArray("a\xe0\x81\x81" "b") << QStringLiteral("a\uFFFD\uFFFD\uFFFDb");
    QTest::newRow("overlong four bytes") << QByteArray("a\xf0\x80\x81\x81" "b")
                                         << QStringLiteral("a\uFFFD\uFFFD\uFFFD\uFFFDb");
    // These four bytes would stand for U+110000, one past the last code point.
    QTest::newRow("beyond U+10FFFF") << QByteArray("a\xf4\x90\x80\x80" "b") << QStringLiteral("a\uFFFD\uFFFD\uFFFD\uFFFDb");
    // The three bytes would stand for U+D800, half of a surrogate pair, which is not valid in
    // UTF-8.
    QTest::newRow("encoded surrogate") << QByteArray("a\xed\xa0\x80" "b") << QStringLiteral("a\uFFFD\uFFFD\uFFFDb");
    // A break run collapses to one space: the text after the first 512 bytes is read too.
    QTest::newRow("invalid byte, text after long breaks") << QByteArray("a\x80") + QByteArray(600, '\n') + "tail"
                                                         << QStringLiteral("a\uFFFD tail");
    // The character lacks its third byte. The two that are there give one U+FFFD each, and the b
    // is not swallowed in place of the third.
    QTest::newRow("character cut short") << QByteArray("a\xe2\x82" "b") << QStringLiteral("a\uFFFD\uFFFDb");
}

void TestSearch::previewsOfBytes()
{
    QFETCH(QByteArray, meaning);
    QFETCH(QString, preview);
    // The other tests read the standard fixture.
    const auto reopen = qScopeGuard([this] { DictionaryStore::openDatabase(m_db->path().toUtf8().constData()); });
    {
        // One word with one entry in dictionary 5. The fixture lives in an inner block so that it
        // is destroyed before the scope guard reopens the standard database, and that order also
        // holds when a failed check returns early.
        const FixtureDatabase db(Fixture::Data{{{1, QStringLiteral("word"), 0, QVariant()}},
                                               {{Fixture::linkRow(1, 5), 1, 5, Fixture::linkRow(1, 5), meaning}}});
        QVERIFY2(db.isOpen(), qPrintable(db.error()));
        int rowCount = -1;
        const QList<SearchHit> hits = searchWords(QStringLiteral("word"), rowCount, 0);
        QCOMPARE(hits.size(), 1);
        QCOMPARE(hits.first().preview, preview);
    }
}

// Operators, quotes and SQL in the text are words or punctuation like others. The words have to
// stand side by side in the order typed, case is ignored, and punctuation between them is passed
// over.
void TestSearch::oddSearchTexts_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QStringList>("words");
    QTest::newRow("quotes in the word") << QStringLiteral("say \"hi\"") << QStringList{"say \"hi\""};
    // The star after the phrase makes its last word a prefix, so h reaches hi although the quote
    // is still open.
    QTest::newRow("open quote") << QStringLiteral("say \"h") << QStringList{"say \"hi\""};
    // Text without a single word finds nothing, and the row count is 0.
    QTest::newRow("a lone quote") << QStringLiteral("\"") << QStringList{};
    QTest::newRow("three quotes") << QStringLiteral("\"\"\"") << QStringList{};
    QTest::newRow("only spaces") << QStringLiteral("   ") << QStringList{};
    QTest::newRow("only punctuation") << QStringLiteral("?!.,") << QStringList{};
    QTest::newRow("less-than") << QStringLiteral("a<b") << QStringList{"a<b"};
    QTest::newRow("ampersand") << QStringLiteral("r&d") << QStringList{"R&D"};
    QTest::newRow("NEAR is a word") << QStringLiteral("NEAR miss") << QStringList{"near miss"};
    QTest::newRow("AND is a word") << QStringLiteral("rock AND roll") << QStringList{"rock and roll"};
    // As an operator, OR would have found cat. As a phrase, the three words stand together in no
    // entry.
    QTest::newRow("OR is a word") << QStringLiteral("cat OR dog") << QStringList{};
    QTest::newRow("NOT is a word") << QStringLiteral("cat NOT flap") << QStringList{};
    QTest::newRow("column filter is text") << QStringLiteral("word:near") << QStringList{};
    QTest::newRow("column filter braces") << QStringLiteral("{word}: near") << QStringList{};
    QTest::newRow("caret") << QStringLiteral("^rock") << QStringList{"rock and roll"};
    QTest::newRow("plus") << QStringLiteral("rock + and") << QStringList{"rock and roll"};
    // The minus excludes nothing: it is passed over, and roll is found as the last word of the
    // entry.
    QTest::newRow("minus") << QStringLiteral("-roll") << QStringList{"rock and roll"};
    // The star counts in the score: words beginning with ca share two units and get 2 without the
    // bonus, so they stay in word-id order and cate comes after "cat flap". Cat and "wild cat" get
    // 0.
    QTest::newRow("star") << QStringLiteral("ca*") << QStringList{"cat", "cat", "catch", "category", "cat flap", "cate",
                                                                  "Cat", "wild cat"};
    QTest::newRow("parentheses") << QStringLiteral("(near) miss") << QStringList{"near miss"};
    QTest::newRow("sql quote") << QStringLiteral("' or 1=1 --") << QStringList{};
    // Searched for as text, it finds nothing; the search for catch that ends the test shows that
    // the words can still be read.
    QTest::newRow("sql statement") << QStringLiteral("cat'); DROP TABLE words; --") << QStringList{};
}

void TestSearch::oddSearchTexts()
{
    QFETCH(QString, text);
    QFETCH(QStringList, words);
    int rowCount = -1;
    const QList<SearchHit> hits = searchWords(text, rowCount, int(SearchMode::All));
    QCOMPARE(wordsOf(hits), words);
    // This has to be checked before the next search, which overwrites rowCount.
    QCOMPARE(rowCount, words.size());
    // The database is still whole.
    QCOMPARE(searchWords(QStringLiteral("catch"), rowCount, int(SearchMode::All)).size(), 1);
}


// Each head word begins with bound, the text that is searched for, and has one entry. Long words
// and meanings are read only in part, so the rows either compare with the preview of the whole
// text or spell out where the cut shows.
void TestSearch::boundedHits_data()
{
    QTest::addColumn<QString>("word");
    QTest::addColumn<QString>("meaning");
    QTest::addColumn<QString>("shownWord");
    QTest::addColumn<QString>("preview");

    // A long meaning: only a prefix of it is decoded, with the same preview.
    QString longMeaning;
    // The loop stops at 300000 units or just above. Each sense carries its own number, so a
    // preview taken from another place in the text would differ.
    for (int i = 1; longMeaning.size() < 300000; ++i)
        longMeaning += QStringLiteral("%1. sense, with commas\nand lines\r\n").arg(i);
    QTest::newRow("megabyte meaning") << "bound" << longMeaning << "bound" << shapePreview(longMeaning);
    // Only where the first 2048 bytes flatten to 160 units or fewer (no real
    // meaning does) the preview is that of the prefix.
    const QString runs = QString(150, QLatin1Char(',')) + QStringLiteral("x");
    QTest::newRow("runs of separators") << "bound" << runs.repeated(50) << "bound"
                                        << shapePreview(runs.repeated(50).left(2048));
    // 5 + 400 units are cut to 5 + 251 = 256, and the ellipsis comes on top of them.
    QTest::newRow("head word cut to its bound")
        << "bound" + QString(400, QLatin1Char('w')) << "n." << "bound" + QString(251, QLatin1Char('w')) + "\u2026"
        << "n.";
    // Only a bounded prefix of the word is read: controls dropped from it
    // leave it short, but it still says that it was cut, and no character
    // is cut in two.
    QTest::newRow("word of controls beyond the bound")
        << "bound" + QString(300, QChar(0x202E)) + "tail" << "n." << "bound\u2026" << "n.";
    // 2049 bytes hold three of these: the read of 2048 ends inside the third
    // letter, which is left out rather than shown as a broken one.
    const QString split = QString(681, QLatin1Char('\n')) + QStringLiteral("ж");
    // Each piece is 681 + 2 = 683 bytes, and three make 2049. The third run of breaks is still
    // read and gives the space at the end.
    QTest::newRow("prefix read ends inside a character") << "bound" << split.repeated(20) << "bound"
                                                         << QStringLiteral(" ж ж ");
    // Read as Qt decodes the whole text, the prefix read or not.
    QTest::newRow("byte order mark at the start") << "bound" << "\uFEFFa\uFEFFb" << "bound" << "a\uFEFFb";
    // Characters of one, two and four bytes stand side by side, so a cut counted in bytes would
    // fall elsewhere than one at 160 UTF-16 units.
    QTest::newRow("non-ASCII runs") << "bound" << QStringLiteral("котка, \U0001D400\u00e9\n").repeated(60) << "bound"
                                    << shapePreview(QStringLiteral("котка, \U0001D400\u00e9\n").repeated(60));
    // Decoded from the blob run by run: the marks counted across two-byte
    // characters and ASCII, the cut inside a run of Cyrillic letters.
    const QString marks = QStringLiteral("у") + QString(40, QChar(0x0301)) + QStringLiteral(",б\u0301a") + QString(31, QChar(0x0301));
    QTest::newRow("marks beyond 30 in a row dropped") << "bound" << marks << "bound" << shapePreview(marks);
    // The first letter, one space and 158 Cyrillic letters make 160 units, although those letters
    // take two bytes each.
    QTest::newRow("cut inside a run of letters") << "bound" << "a\n" + QString(200, QChar(0x0436)) << "bound"
                                                 << "a " + QString(158, QChar(0x0436)) + "...";
    // Controls are dropped from the head word and from the meaning alike; the space between two of
    // them stays.
    QTest::newRow("bidi controls dropped") << "bound\u202Egnp.exe" << "a\u2067b\u2069 \u202Ec"
                                           << "boundgnp.exe" << "ab c";
}

void TestSearch::boundedHits()
{
    QFETCH(QString, word);
    QFETCH(QString, meaning);
    QFETCH(QString, shownWord);
    QFETCH(QString, preview);
    const Fixture::Data data{{{1, word, 0, QVariant()}}, {{11, 1, 5, 11, meaning.toUtf8()}}};
    // The old fixture goes before the new one is made, so two never exist at once and the search
    // below reads the data of this row.
    delete m_db;
    m_db = new FixtureDatabase(data);
    QVERIFY2(m_db->isOpen(), qPrintable(m_db->error()));
    int rowCount = 0;
    const QList<SearchHit> hits = searchWords(QStringLiteral("bound"), rowCount, 0);
    QCOMPARE(hits.size(), 1);
    QCOMPARE(hits.first().word, shownWord);
    QCOMPARE(hits.first().preview, preview);
    delete m_db; // the other tests read the standard data
    m_db = new FixtureDatabase;
    QVERIFY(m_db->isOpen());
}

// The guiless main creates a QCoreApplication, so no window system is needed. The moc output is
// included after it because the class with Q_OBJECT is declared in a source file, not in a header.
QTEST_GUILESS_MAIN(TestSearch)
#include "tst_search.moc"
