// Word pages: template expansion, and whole pages built from the fixture
// database (icons, links to the other dictionaries, transcription, escaping,
// highlighting, ids that name nothing).

#include "fixturedb.h"

#include "links/links.h"
#include "page/pagetemplate.h"
#include "page/wordpage.h"
#include "search/search.h"

#include <QFile>
#include <QRegularExpression>
#include <QtTest>

using Fixture::linkRow;

namespace {

// Checks word pages in two layers: the replacement of template markers on plain strings, and pages
// built for an id from a fixture database. The id text joins a word and a links row; the build
// looks both up in the dictionary database that is open at the time, so no test passes one in. One
// standard fixture is opened before the first test and shared. Tests that need other rows open
// their own and must bring the standard one back before they end. Helpers build the expected icons
// and links, so most comparisons are on exact text.
const QString iconMarker = QStringLiteral("<!--TEMPLATE:ICON|-->");
const QString similarMarker = QStringLiteral("<!--TEMPLATE:SIMILAR|-->");
const QString wordMarker = QStringLiteral("<!--TEMPLATE:WORD|-->");
const QString transcriptionMarker = QStringLiteral("<!--TEMPLATE:TRANSCRIPTION<p class=\"transcription\">|</p>-->");
const QString meaningMarker = QStringLiteral("<!--TEMPLATE:MEANING<p class=\"meaning\">|</p>-->");
const QString similarCellStart = QStringLiteral("<td align=\"right\" valign=\"top\">");

// Reads the same resource the pages are made from. A missing resource gives an empty string, which
// wordTemplateMarkers() checks for.
QString wordTemplate()
{
    QFile file(QStringLiteral(":/assets/word.html"));
    if (!file.open(QIODevice::ReadOnly))
        return QString();
    return QString::fromUtf8(file.readAll());
}

// The word goes into the high 32 bits and the links row into the low 32, written in hex: word 1
// with row 11 is 10000000b. With the default null list the links are not collected.
QString page(qint32 wordId, qint32 linkRowId, QStringList *dictionaryLinks = nullptr)
{
    return WordPage::build(Fixture::idText(wordId, linkRowId), dictionaryLinks);
}

// Content of the SIMILAR cell.
QString similarCell(const QString &html)
{
    // A missing cell returns a text of its own, so it can't pass for a cell without icons.
    const qsizetype start = html.indexOf(similarCellStart);
    if (start < 0)
        return QStringLiteral("<no cell>");
    const qsizetype from = start + similarCellStart.size();
    return html.mid(from, html.indexOf(QStringLiteral("</td>"), from) - from);
}

// The small icon, 36 in the file name, stands for a link to another dictionary; the page's own is
// the one with 48.
QString icon(qint32 wordId, qint32 linkRowId, DictionaryId dictionaryId)
{
    return QStringLiteral("<a href=\"%1\"><img src=\"qrc:/assets/dict%2_36.png\" /></a>&nbsp;")
        .arg(makeWordLink(wordId, linkRowId))
        .arg(dictionaryId);
}

// The icons of a SIMILAR cell, which come in the database's order, sorted;
// empty when the cell holds anything that is not such an icon.
QStringList sortedIcons(const QString &cell)
{
    static const QRegularExpression one(
        QStringLiteral("<a href=\"lexmere://word\\?id=[0-9a-f]+\"><img src=\"qrc:/assets/dict[1-5]_36.png\" /></a>&nbsp;"));
    QStringList icons;
    QString rest = cell;
    // Matches are read from the untouched cell while each one is cut out of the copy rest.
    // Whatever remains there, even a space, is something other than an icon.
    for (auto it = one.globalMatch(cell); it.hasNext();) {
        const QString m = it.next().captured(0);
        icons << m;
        rest.remove(rest.indexOf(m), m.size());
    }
    // Returned as a list entry, so the failed comparison prints the stray text.
    if (!rest.isEmpty())
        return {QStringLiteral("unexpected: ") + rest};
    icons.sort();
    return icons;
}

} // namespace

class TestWordPage : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();

    void expand_data();
    void expand();
    void expandSearchesInsertedText();
    void wordTemplateMarkers();

    void wholePage();
    void icons_data();
    void icons();
    void similarAndDictionaryLinks_data();
    void similarAndDictionaryLinks();
    void otherStressesAreOneWord_data();
    void otherStressesAreOneWord();
    void transcription_data();
    void transcription();
    void headWordEscaped_data();
    void headWordEscaped();
    void highlighting();
    void meaningWithZeroByteAndEmptyMeanings();
    void idsThatNameNothing_data();
    void idsThatNameNothing();
    void everySearchHitOpensItsPage();
    void linkRowWithBit31FromSearch();
    void overlongMeaningIsCut_data();
    void overlongMeaningIsCut();
    void entryIsBounded();
    void pageAsPlainText();

private:
    // Owned here and replaced by tests that need other rows. They delete the old one before making
    // the new one, then put the standard data back.
    FixtureDatabase *m_db = nullptr;
};

void TestWordPage::initTestCase()
{
    // On the heap rather than a plain member, so that a test can close it and open another in its
    // place.
    m_db = new FixtureDatabase;
    QVERIFY2(m_db->isOpen(), qPrintable(m_db->error()));
}

void TestWordPage::cleanupTestCase()
{
    delete m_db;
}

// A marker reads <!--TEMPLATE: then the name, a prefix, a bar, a suffix and -->. Expanding puts
// prefix, value and suffix in its place. A marker that does not fit this form leaves the page
// unchanged.
void TestWordPage::expand_data()
{
    QTest::addColumn<QString>("page");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("value");
    QTest::addColumn<QString>("expected");

    QTest::newRow("plain marker") << QStringLiteral("<h1><!--TEMPLATE:WORD|--></h1>") << QStringLiteral("WORD")
                                  << QStringLiteral("cat") << QStringLiteral("<h1>cat</h1>");
    QTest::newRow("prefix and suffix") << QStringLiteral("a<!--TEMPLATE:T<p>/|/</p>-->b") << QStringLiteral("T")
                                       << QStringLiteral("v") << QStringLiteral("a<p>/v/</p>b");
    // An empty value still leaves the paragraph tags, so a caller that wants no paragraph must not
    // expand the marker at all.
    QTest::newRow("empty value keeps prefix and suffix")
        << transcriptionMarker << QStringLiteral("TRANSCRIPTION") << QString()
        << QStringLiteral("<p class=\"transcription\"></p>");
    // The value holds a bar and a marker end, neither of which may be taken for part of the
    // marker. It is not escaped here either, so that is up to the caller.
    QTest::newRow("value inserted unchanged") << QStringLiteral("<!--TEMPLATE:W|-->") << QStringLiteral("W")
                                              << QStringLiteral(" <b>&amp; | --> ") << QStringLiteral(" <b>&amp; | --> ");
    QTest::newRow("first marker only") << QStringLiteral("<!--TEMPLATE:A|-->,<!--TEMPLATE:A|-->") << QStringLiteral("A")
                                       << QStringLiteral("1") << QStringLiteral("1,<!--TEMPLATE:A|-->");
    // What follows the matched name counts as prefix: WORD found in WORDS leaves S, hence Sx. A
    // name that begins with another marker's name could therefore be hit by mistake.
    QTest::newRow("name matched as a prefix") << QStringLiteral("<!--TEMPLATE:WORDS|-->") << QStringLiteral("WORD")
                                              << QStringLiteral("x") << QStringLiteral("Sx");
    // The prefix is [ and everything after the first bar, ]|, is the suffix.
    QTest::newRow("first bar splits") << QStringLiteral("<!--TEMPLATE:A[|]|-->") << QStringLiteral("A")
                                      << QStringLiteral("x") << QStringLiteral("[x]|");
    QTest::newRow("no end") << QStringLiteral("<!--TEMPLATE:A|") << QStringLiteral("A") << QStringLiteral("x")
                            << QStringLiteral("<!--TEMPLATE:A|");
    QTest::newRow("no bar") << QStringLiteral("<!--TEMPLATE:A-->") << QStringLiteral("A") << QStringLiteral("x")
                            << QStringLiteral("<!--TEMPLATE:A-->");
    // The end is found before the bar, so the bar outside the marker does not count.
    QTest::newRow("bar beyond the end") << QStringLiteral("<!--TEMPLATE:A--> | x") << QStringLiteral("A")
                                        << QStringLiteral("x") << QStringLiteral("<!--TEMPLATE:A--> | x");
    // The search for A finds no end of its own and runs on to that of B. The prefix becomes the
    // text from after A up to the first bar, B's opening included.
    QTest::newRow("marker without end spans the next")
        << QStringLiteral("<!--TEMPLATE:A x <!--TEMPLATE:B|-->!") << QStringLiteral("A") << QStringLiteral("v")
        << QStringLiteral(" x <!--TEMPLATE:Bv!");
    QTest::newRow("missing name") << QStringLiteral("<!--TEMPLATE:A|-->") << QStringLiteral("B") << QStringLiteral("x")
                                  << QStringLiteral("<!--TEMPLATE:A|-->");
    QTest::newRow("name is case-sensitive") << QStringLiteral("<!--TEMPLATE:word|-->") << QStringLiteral("WORD")
                                            << QStringLiteral("x") << QStringLiteral("<!--TEMPLATE:word|-->");
    QTest::newRow("keyword is case-sensitive") << QStringLiteral("<!--template:WORD|-->") << QStringLiteral("WORD")
                                               << QStringLiteral("x") << QStringLiteral("<!--template:WORD|-->");
    QTest::newRow("empty page") << QString() << QStringLiteral("WORD") << QStringLiteral("x") << QString();
    QTest::newRow("page without markers") << QStringLiteral("<p>a | b --></p>") << QStringLiteral("WORD")
                                          << QStringLiteral("x") << QStringLiteral("<p>a | b --></p>");
    QTest::newRow("marker in the middle of text")
        << QStringLiteral("\u00e9<!--TEMPLATE:X(|)-->\U0001F600") << QStringLiteral("X") << QStringLiteral("\u043a")
        << QStringLiteral("\u00e9(\u043a)\U0001F600");
}

void TestWordPage::expand()
{
    QFETCH(QString, page);
    QFETCH(QString, name);
    QFETCH(QString, value);
    QFETCH(QString, expected);
    // Changes page in place, so the fetched copy is what gets compared.
    PageTemplate::expand(page, name, value);
    QCOMPARE(page, expected);
}

void TestWordPage::expandSearchesInsertedText()
{
    // Each call searches from the start, so an inserted marker is expanded later.
    QString page = QStringLiteral("<!--TEMPLATE:A|-->.<!--TEMPLATE:B|-->");
    PageTemplate::expand(page, QStringLiteral("A"), QStringLiteral("<!--TEMPLATE:B(|)-->"));
    QCOMPARE(page, QStringLiteral("<!--TEMPLATE:B(|)-->.<!--TEMPLATE:B|-->"));
    // The inserted marker stands before the original B and is hit first; its own brackets show
    // which of the two was used.
    PageTemplate::expand(page, QStringLiteral("B"), QStringLiteral("x"));
    QCOMPARE(page, QStringLiteral("(x).<!--TEMPLATE:B|-->"));
    // The B that was in the page from the start needs a call of its own, as one call expands one
    // marker.
    PageTemplate::expand(page, QStringLiteral("B"), QStringLiteral("y"));
    QCOMPARE(page, QStringLiteral("(x).y"));
}

void TestWordPage::wordTemplateMarkers()
{
    const QString html = wordTemplate();
    QVERIFY(!html.isEmpty());
    QVERIFY(html.contains(QStringLiteral("<head></head>")));
    const QStringList parts{QStringLiteral("<body>"),
                            QStringLiteral("<table width=\"100%\" border=\"0\">"),
                            QStringLiteral("<td align=\"left\">") + iconMarker + QStringLiteral("</td>"),
                            similarCellStart + similarMarker + QStringLiteral("</td>"),
                            QStringLiteral("<h1 class=\"word_big\">") + wordMarker + QStringLiteral("</h1>"),
                            transcriptionMarker,
                            meaningMarker,
                            QStringLiteral("</body>")};
    // Moves past each part that is found, so the parts must come in this order and not merely be
    // present.
    qsizetype at = 0;
    for (const QString &part : parts) {
        const qsizetype found = html.indexOf(part, at);
        QVERIFY2(found >= 0, qPrintable(QStringLiteral("missing or out of order: ") + part));
        at = found + part.size();
    }
    // Five in all, so a marker added to the template without an expected part above fails here.
    QCOMPARE(html.count(QStringLiteral("<!--TEMPLATE:")), 5);
}

void TestWordPage::wholePage()
{
    // The template with each marker replaced by hand.
    QString expected = wordTemplate();
    // The replacements repeat each marker's prefix and suffix by hand, without expand(), so a
    // fault there can't hide in the expected page.
    expected.replace(iconMarker, QStringLiteral("<img width=\"48\" height=\"48\" src=\"qrc:/assets/dict1_48.png\" />"));
    expected.replace(similarMarker, QStringLiteral("<a href=\"lexmere://word?id=10000000f\">"
                                                   "<img src=\"qrc:/assets/dict5_36.png\" /></a>&nbsp;"));
    expected.replace(wordMarker, QStringLiteral("cat"));
    expected.replace(transcriptionMarker, QStringLiteral("<p class=\"transcription\">/kæt/</p>"));
    expected.replace(meaningMarker,
                     QStringLiteral("<p class=\"meaning\"><span class=\"pos\">n.</span><br><span class=\"sense_num\">1. "
                                    "</span>котка<br><br><span class=\"sense_num\">2. </span><span class=\"pos\">"
                                    "(зоол.) </span>животно от семейство Felidae</p>"));
    QStringList links;
    QCOMPARE(page(Fixture::Cat, linkRow(Fixture::Cat, 1), &links), expected);
    // The list includes the page's own link, which the icons leave out: row 0xb is 11, dictionary
    // 1, and row 0xf is 15, dictionary 5.
    QCOMPARE(links, (QStringList{"lexmere://word?id=10000000b", "lexmere://word?id=10000000f"}));
    // Nothing is kept between calls.
    QCOMPARE(page(Fixture::Cat, linkRow(Fixture::Cat, 1)), expected);
}

// The word cat has entries in dictionaries 1 and 5 and котка in 2, 3 and 4, so two words cover all
// five icons.
void TestWordPage::icons_data()
{
    QTest::addColumn<qint32>("wordId");
    QTest::addColumn<qint32>("linkRowId");
    QTest::addColumn<int>("dictionaryId");
    QTest::newRow("1") << qint32(Fixture::Cat) << linkRow(Fixture::Cat, 1) << 1;
    QTest::newRow("2") << qint32(Fixture::Kotka) << linkRow(Fixture::Kotka, 2) << 2;
    QTest::newRow("3") << qint32(Fixture::Kotka) << linkRow(Fixture::Kotka, 3) << 3;
    QTest::newRow("4") << qint32(Fixture::Kotka) << linkRow(Fixture::Kotka, 4) << 4;
    QTest::newRow("5") << qint32(Fixture::Cat) << linkRow(Fixture::Cat, 5) << 5;
}

void TestWordPage::icons()
{
    QFETCH(qint32, wordId);
    QFETCH(qint32, linkRowId);
    QFETCH(int, dictionaryId);
    const QString html = page(wordId, linkRowId);
    QVERIFY(html.contains(QStringLiteral("<td align=\"left\"><img width=\"48\" height=\"48\" src=\"qrc:/assets/dict%1_48.png\" /></td>")
                              .arg(dictionaryId)));
    // Counts the large icon across the whole page, so a second one anywhere fails.
    QCOMPARE(html.count(QStringLiteral("_48.png")), 1);
}

void TestWordPage::similarAndDictionaryLinks_data()
{
    QTest::addColumn<qint32>("wordId");
    QTest::addColumn<qint32>("linkRowId");
    QTest::addColumn<QStringList>("similar");         // sorted icons
    QTest::addColumn<QStringList>("dictionaryLinks"); // sorted

    using namespace Fixture;
    // Sorted, because the test sorts the links it got before comparing them.
    const auto words = [](std::initializer_list<std::pair<qint32, qint32>> links) {
        QStringList out;
        for (const auto &l : links)
            out << makeWordLink(l.first, l.second);
        out.sort();
        return out;
    };
    const auto sorted = [](QStringList l) {
        l.sort();
        return l;
    };
    // The two columns differ on purpose: the icons skip the page's own dictionary, the links list
    // keeps it.
    QTest::newRow("other dictionary") << qint32(Cat) << linkRow(Cat, 1) << QStringList{icon(Cat, linkRow(Cat, 5), 5)}
                                      << words({{Cat, linkRow(Cat, 1)}, {Cat, linkRow(Cat, 5)}});
    QTest::newRow("only in this dictionary") << qint32(Catch) << linkRow(Catch, 5) << QStringList{}
                                             << words({{Catch, linkRow(Catch, 5)}});
    // An inflected form without entries: its base word's, with the base word's id.
    QTest::newRow("inflected form") << qint32(Cats) << linkRow(Cat, 5) << QStringList{icon(Cat, linkRow(Cat, 1), 1)}
                                    << words({{Cat, linkRow(Cat, 1)}, {Cat, linkRow(Cat, 5)}});
    // Its own entry and its base word's: two icons for dictionary 3.
    QTest::newRow("inflected form with an entry")
        << qint32(Kotki) << linkRow(Kotka, 2)
        << sorted({icon(Kotka, linkRow(Kotka, 3), 3), icon(Kotki, linkRow(Kotki, 3), 3), icon(Kotka, linkRow(Kotka, 4), 4)})
        << words({{Kotka, linkRow(Kotka, 2)}, {Kotka, linkRow(Kotka, 3)}, {Kotki, linkRow(Kotki, 3)}, {Kotka, linkRow(Kotka, 4)}});
    // Every link of the page's dictionary is left out, the form's own too.
    QTest::newRow("own dictionary left out")
        << qint32(Kotki) << linkRow(Kotki, 3)
        << sorted({icon(Kotka, linkRow(Kotka, 2), 2), icon(Kotka, linkRow(Kotka, 4), 4)})
        << words({{Kotka, linkRow(Kotka, 2)}, {Kotka, linkRow(Kotka, 3)}, {Kotki, linkRow(Kotki, 3)}, {Kotka, linkRow(Kotka, 4)}});
    // The link works one way: the form's page offers the base word's entries, but the form's own
    // entry in dictionary 3 appears in neither column here.
    QTest::newRow("base word does not reach its forms")
        << qint32(Kotka) << linkRow(Kotka, 3)
        << sorted({icon(Kotka, linkRow(Kotka, 2), 2), icon(Kotka, linkRow(Kotka, 4), 4)})
        << words({{Kotka, linkRow(Kotka, 2)}, {Kotka, linkRow(Kotka, 3)}, {Kotka, linkRow(Kotka, 4)}});
}

void TestWordPage::similarAndDictionaryLinks()
{
    QFETCH(qint32, wordId);
    QFETCH(qint32, linkRowId);
    QFETCH(QStringList, similar);
    QFETCH(QStringList, dictionaryLinks);

    // The entry put in first shows whether build() clears the caller's list.
    QStringList links{QStringLiteral("kept")};
    const QString html = page(wordId, linkRowId, &links);
    QVERIFY(!html.isEmpty());
    QCOMPARE(sortedIcons(similarCell(html)), similar);
    // Taking it out also leaves only real links for the loop below, which reads the last eight hex
    // digits as the links row: 0000000f is 15, and 15 % 10 gives dictionary 5.
    QCOMPARE(links.takeFirst(), QStringLiteral("kept")); // appended, not replaced
    // In dictionary order; the fixture's link row ids end in their dictionary id.
    for (qsizetype i = 1; i < links.size(); ++i)
        QVERIFY(links.at(i - 1).right(8).toInt(nullptr, 16) % 10 <= links.at(i).right(8).toInt(nullptr, 16) % 10);
    // The order within one dictionary is left open, so after the check by dictionary the rest is
    // compared sorted.
    links.sort();
    QCOMPARE(links, dictionaryLinks);
}

namespace {
// A homograph split by its stress in the Bulgarian / English Dictionary, its
// plain spelling in the Bulgarian Dictionary and the Thesaurus, and a word
// that differs from it by a capital, which the words index does not tell.
enum StressedWord : qint32 { Read = 900, Band = 901, Plain = 902, Other = 903 };
} // namespace

void TestWordPage::otherStressesAreOneWord_data()
{
    QTest::addColumn<qint32>("wordId");
    QTest::addColumn<DictionaryId>("dictionary");
    QTest::addColumn<QStringList>("similar"); // sorted icons
    QTest::addColumn<QStringList>("dictionaryLinks"); // in order
    using Fixture::linkRow;
    // Each test word has its own links row in each dictionary, so a link tells both apart: Read in
    // dictionary 2 is row 9002.
    const auto link = [](qint32 word, DictionaryId dictionary) { return makeWordLink(word, linkRow(word, dictionary)); };
    const auto sorted = [](QStringList l) {
        l.sort();
        return l;
    };
    QTest::newRow("a stress, to the plain spelling")
        << qint32(Read) << DictionaryId(2) << sorted({icon(Plain, linkRow(Plain, 3), 3), icon(Plain, linkRow(Plain, 4), 4)})
        << QStringList{link(Read, 2), link(Band, 2), link(Plain, 3), link(Plain, 4)};
    // The plain spelling carries no stress, so it stands for both stressed words and gets two
    // icons for dictionary 2.
    QTest::newRow("the plain spelling, to every stress")
        << qint32(Plain) << DictionaryId(3)
        << sorted({icon(Read, linkRow(Read, 2), 2), icon(Band, linkRow(Band, 2), 2), icon(Plain, linkRow(Plain, 4), 4)})
        << QStringList{link(Read, 2), link(Band, 2), link(Plain, 3), link(Plain, 4)};
    // Another stress of the same dictionary is not linked: the page's own dictionary is left out.
    QTest::newRow("not to its own dictionary")
        << qint32(Band) << DictionaryId(2) << sorted({icon(Plain, linkRow(Plain, 3), 3), icon(Plain, linkRow(Plain, 4), 4)})
        << QStringList{link(Band, 2), link(Read, 2), link(Plain, 3), link(Plain, 4)};
    // Finding candidates through an index that ignores case is not enough; the spelling has to be
    // compared again, or Чета would link to чета.
    QTest::newRow("a capital letter is another word") << qint32(Other) << DictionaryId(3) << QStringList{}
                                                    << QStringList{link(Other, 3)};
}

void TestWordPage::otherStressesAreOneWord()
{
    QFETCH(qint32, wordId);
    QFETCH(DictionaryId, dictionary);
    QFETCH(QStringList, similar);
    QFETCH(QStringList, dictionaryLinks);
    // Adds to the standard rows, so the new words are looked up among ordinary ones.
    Fixture::Data data = Fixture::standard();
    // U+0301 is a combining accent after the vowel it stresses. Without it the first two words are
    // the same four letters as the third.
    const std::tuple<qint32, const char *, QList<DictionaryId>> words[] = {
        {Read, "чета\u0301", {2}}, {Band, "че\u0301та", {2}}, {Plain, "чета", {3, 4}}, {Other, "Чета", {3}}};
    for (const auto &[id, text, dictionaries] : words) {
        data.words.append({id, QString::fromUtf8(text), 0, QVariant()});
        for (const DictionaryId d : dictionaries)
            data.entries.append({Fixture::linkRow(id, d), id, d, Fixture::linkRow(id, d), "гл. read"});
    }
    QStringList links;
    // Declared outside the block because the results are compared after the temporary database is
    // gone.
    QString html;
    {
        // Becomes the open dictionary while it lives, although m_db still exists; the page must be
        // built inside this block.
        FixtureDatabase db(data);
        QVERIFY2(db.isOpen(), qPrintable(db.error()));
        html = page(wordId, Fixture::linkRow(wordId, dictionary), &links);
    }
    // Points the shared store back at the standard file. Done ahead of the comparisons, since a
    // failing one returns from the test at once and would leave later tests without data.
    QVERIFY(DictionaryStore::openDatabase(QFile::encodeName(m_db->path()).constData()));
    QVERIFY(!html.isEmpty());
    QCOMPARE(sortedIcons(similarCell(html)), similar);
    QCOMPARE(links, dictionaryLinks);
}

void TestWordPage::transcription_data()
{
    QTest::addColumn<qint32>("wordId");
    QTest::addColumn<qint32>("linkRowId");
    QTest::addColumn<QString>("paragraph"); // empty: none on the page
    QTest::newRow("present") << qint32(Fixture::Cat) << linkRow(Fixture::Cat, 5)
                             << QStringLiteral("<p class=\"transcription\">/kæt/</p>");
    QTest::newRow("empty") << qint32(Fixture::Category) << linkRow(Fixture::Category, 5) << QString();
    // The form has no transcription of its own, and its base word's /kæt/ is not borrowed although
    // the page shows that word's entry.
    QTest::newRow("NULL") << qint32(Fixture::Cats) << linkRow(Fixture::Cat, 5) << QString();
    // Only an empty transcription is dropped; three spaces count as content and are not trimmed.
    QTest::newRow("spaces are shown") << qint32(Fixture::Hob) << linkRow(Fixture::Hob, 5)
                                      << QStringLiteral("<p class=\"transcription\">/   /</p>");
    QTest::newRow("markup escaped") << qint32(Fixture::ALessB) << linkRow(Fixture::ALessB, 5)
                                    << QStringLiteral("<p class=\"transcription\">/&lt;b&gt;ab&lt;/b&gt;/</p>");
    QTest::newRow("ampersand escaped") << qint32(Fixture::RAndD) << linkRow(Fixture::RAndD, 5)
                                       << QStringLiteral("<p class=\"transcription\">/ɑːr &amp; diː/</p>");
    QTest::newRow("cyrillic page") << qint32(Fixture::Kotka) << linkRow(Fixture::Kotka, 2)
                                   << QStringLiteral("<p class=\"transcription\">/ˈkɔtkə/</p>");
}

void TestWordPage::transcription()
{
    QFETCH(qint32, wordId);
    QFETCH(qint32, linkRowId);
    QFETCH(QString, paragraph);
    const QString html = page(wordId, linkRowId);
    QVERIFY(!html.isEmpty());
    if (paragraph.isEmpty()) {
        // The marker is not expanded with an empty value, which would leave an empty paragraph on
        // the page.
        QCOMPARE(html.count(transcriptionMarker), 1); // left as an invisible comment
        // Taken out first because the marker itself contains the word searched for next.
        const QString shown = QString(html).remove(transcriptionMarker);
        QVERIFY(!shown.contains(QStringLiteral("transcription")));
        QVERIFY(!shown.contains(QStringLiteral("//</p>")));
    } else {
        QCOMPARE(html.count(QStringLiteral("<p class=\"transcription\">")), 1);
        QVERIFY2(html.contains(paragraph), qPrintable(html));
    }
}

void TestWordPage::headWordEscaped_data()
{
    QTest::addColumn<qint32>("wordId");
    QTest::addColumn<QString>("heading");
    QTest::addColumn<QString>("meaning");
    QTest::newRow("less-than") << qint32(Fixture::ALessB) << QStringLiteral("<h1 class=\"word_big\">a&lt;b</h1>")
                               << QStringLiteral("<p class=\"meaning\">less &lt;than&gt; &amp; more</p>");
    QTest::newRow("ampersand") << qint32(Fixture::RAndD) << QStringLiteral("<h1 class=\"word_big\">R&amp;D</h1>")
                               << QStringLiteral("<p class=\"meaning\">research and development</p>");
    // The word ends at its zero byte, unlike a meaning, which keeps its own.
    QTest::newRow("zero byte ends the word")
        << qint32(Fixture::ZeroInWord) << QStringLiteral("<h1 class=\"word_big\">zero</h1>")
        << QStringLiteral("<p class=\"meaning\">a word cut short</p>");
    // Quotes are escaped in the heading too, although in element text they would do no harm.
    QTest::newRow("quotes") << qint32(Fixture::SayHi) << QStringLiteral("<h1 class=\"word_big\">say &quot;hi&quot;</h1>")
                            << QStringLiteral("<p class=\"meaning\">a greeting</p>");
}

void TestWordPage::headWordEscaped()
{
    QFETCH(qint32, wordId);
    QFETCH(QString, heading);
    QFETCH(QString, meaning);
    // These words are all looked up in dictionary 5, so the word id alone picks the row.
    const QString html = page(wordId, linkRow(wordId, 5));
    QVERIFY2(html.contains(heading), qPrintable(html));
    QVERIFY2(html.contains(meaning), qPrintable(html));
    // No markup from the database reaches the page.
    QVERIFY(!html.contains(QStringLiteral("<b>")));
    // The raw meaning of a<b has <than> in it; only its escaped form may appear.
    QVERIFY(!html.contains(QStringLiteral("<than>")));
}

void TestWordPage::highlighting()
{
    // Dictionary 5: the head word in any case, in examples too.
    const QString english = page(Fixture::Cat, linkRow(Fixture::Cat, 5));
    // The example is split into three spans so that the head word can have a class of its own
    // inside it: the text before, cat, and the text after.
    QVERIFY2(english.contains(QStringLiteral("<span class=\"example\">\u201Cthe </span><span class=\"example_headword\">"
                                             "cat</span><span class=\"example\"> sat on the mat\u201D</span>")),
             qPrintable(english));
    QVERIFY(english.contains(QStringLiteral("<span class=\"example_headword\">Cat</span>")));
    // Other dictionaries: only the upper-case head word, never in examples.
    const QString bulgarian = page(Fixture::House, linkRow(Fixture::House, 1));
    // The lower-case house inside the example stays unmarked while HOUSE before it is marked.
    QVERIFY2(bulgarian.contains(QStringLiteral("<span class=\"headword\">HOUSE</span> music "
                                               "<span class=\"example\">\u201Chouse party\u201D</span>")),
             qPrintable(bulgarian));
    // The head word of the page is the form's, not its base word's.
    const QString form = page(Fixture::Cats, linkRow(Fixture::Cat, 5));
    QVERIFY(form.contains(QStringLiteral("<h1 class=\"word_big\">cats</h1>")));
    // Also rules out example_headword, which contains this text. The entry speaks of cat, so the
    // head word cats is not found in it.
    QVERIFY(!form.contains(QStringLiteral("headword")));
}

void TestWordPage::meaningWithZeroByteAndEmptyMeanings()
{
    // The page takes the whole unscrambled meaning, zero byte included.
    const QString nul = page(Fixture::NulByte, linkRow(Fixture::NulByte, 5));
    // The zero is joined in as a QChar so that the expected text plainly holds it between the two
    // words.
    QVERIFY(nul.contains(QStringLiteral("<p class=\"meaning\">before") + QChar(0) + QStringLiteral("after</p>")));
    for (qint32 wordId : {qint32(Fixture::Blank), qint32(Fixture::Hollow)}) {
        const QString html = page(wordId, linkRow(wordId, 5));
        // An empty meaning keeps its paragraph, unlike an empty transcription.
        QVERIFY(html.contains(QStringLiteral("<p class=\"meaning\"></p>")));
    }
}

void TestWordPage::idsThatNameNothing_data()
{
    QTest::addColumn<QString>("idText");
    QTest::newRow("empty") << QString();
    QTest::newRow("zero") << QStringLiteral("0");
    QTest::newRow("zeros") << QStringLiteral("0000000000000000");
    QTest::newRow("not hexadecimal") << QStringLiteral("xyz");
    // A valid start is not enough: 10000000f alone opens cat in dictionary 5, but the whole text
    // must be hexadecimal.
    QTest::newRow("hexadecimal then not") << QStringLiteral("10000000fg");
    QTest::newRow("negative") << QStringLiteral("-1");
    // Seventeen hex digits. Cut to 64 bits it would become another number, so it has to be refused
    // instead.
    QTest::newRow("beyond 64 bits") << QStringLiteral("1ffffffffffffffff");
    QTest::newRow("whole link instead of id") << QStringLiteral("lexmere://word?id=10000000f");
    // The number parser alone would accept these forms of a valid id.
    QTest::newRow("0x prefix") << QStringLiteral("0x10000000f");
    QTest::newRow("plus sign") << QStringLiteral("+10000000f");
    QTest::newRow("surrounding spaces") << QStringLiteral(" 10000000f ");
    // The word exists and the links row does not; the next row has it the other way round. Both
    // halves must be found.
    QTest::newRow("word without that link") << Fixture::idText(Fixture::Cat, 0xffff);
    QTest::newRow("link of no word") << Fixture::idText(0xfff, linkRow(Fixture::Cat, 5));
    QTest::newRow("word id zero") << Fixture::idText(0, linkRow(Fixture::Cat, 5));
    // Zero in either half is refused by itself, even when the other half names a real row.
    QTest::newRow("link row id zero") << Fixture::idText(Fixture::Cat, 0);
    // A links row 0x80000001 exists; the low half binds as a negative number.
    QTest::newRow("link row id with bit 31") << QStringLiteral("2880000001");
    QTest::newRow("all ones") << QStringLiteral("ffffffffffffffff");
}

void TestWordPage::idsThatNameNothing()
{
    QFETCH(QString, idText);
    QStringList links{QStringLiteral("kept")};
    QCOMPARE(WordPage::build(idText, &links), QString());
    // A refused id leaves the caller's list as it was, with nothing added before the refusal.
    QCOMPARE(links, QStringList{QStringLiteral("kept")});
    QCOMPARE(WordPage::build(idText), QString());
}

void TestWordPage::everySearchHitOpensItsPage()
{
    int rowCount = 0;
    // Every word of the fixture's c, and a form that shows its base word's entries.
    QList<SearchHit> hits = searchWords(QStringLiteral("c"), rowCount, int(SearchMode::All));
    QVERIFY(hits.size() >= 8);
    hits += searchWords(QStringLiteral("cats"), rowCount, int(SearchMode::All));
    // The results for cats were appended, so the last hit shows that the form was found under its
    // own spelling.
    QCOMPARE(hits.last().word, QStringLiteral("cats"));
    for (const SearchHit &hit : hits) {
        QVERIFY(hit.link.startsWith(QLatin1String(Links::wordPrefix)));
        QStringList links;
        // wordPrefix is a char array, so its sizeof counts the closing zero; one less is the
        // length of the prefix, and the id text remains.
        const QString html = WordPage::build(hit.link.mid(qsizetype(sizeof(Links::wordPrefix)) - 1), &links);
        // The heading must be the word the hit shows, also where the entry belongs to the base
        // word. Escaped here, as the page escapes it.
        QVERIFY2(html.contains(QStringLiteral("<h1 class=\"word_big\">") + hit.word.toHtmlEscaped() + QStringLiteral("</h1>")),
                 qPrintable(hit.link));
        QVERIFY(html.contains(QStringLiteral("dict%1_48.png").arg(hit.dictionaryId)));
        // The list holds at least the page's own link, so it is not empty for a page that opens.
        QVERIFY(!links.isEmpty());
    }
}

void TestWordPage::linkRowWithBit31FromSearch()
{
    int rowCount = 0;
    const QList<SearchHit> hits = searchWords(QStringLiteral("overflow"), rowCount, int(SearchMode::All));
    QCOMPARE(hits.size(), 1);
    // The high half 0x28 is word 40 and the low half is links row 0x80000001, which as a signed
    // 32-bit number is negative. The search writes it as unsigned hex and shows a preview, while
    // build() returns nothing for the same id.
    QCOMPARE(hits.first().link, QStringLiteral("lexmere://word?id=2880000001"));
    QCOMPARE(hits.first().preview, QStringLiteral("past the signed range"));
    QCOMPARE(WordPage::build(QStringLiteral("2880000001")), QString());
}

// Makes the main function with a core application, so no display is needed. The member functions
// defined after it still belong to the class declared above.
QTEST_GUILESS_MAIN(TestWordPage)
void TestWordPage::overlongMeaningIsCut_data()
{
    QTest::addColumn<QString>("meaning");
    QTest::addColumn<QString>("kept"); // what the meaning ends with, just before the mark
    QTest::addColumn<QString>("gone"); // what comes after the cut

    // Many short lines: cut after the 1024th line.
    QString lines;
    for (int i = 1; lines.size() < 200000; ++i)
        lines += QStringLiteral("line%1\n").arg(i);
    // The 1024 lines add up to 8109 units, well under 16,384, so here the line limit is the one
    // that acts.
    QTest::newRow("many lines: cut after 1024 lines") << lines << QStringLiteral("\nline1024\n")
                                                      << QStringLiteral("line1025");

    // Long lines: cut at the last line end within 16,384 units.
    QString longLines;
    // Fourteen times seven characters and a line feed make 99 units a line, so the length limit is
    // reached long before the 1024th line.
    for (int i = 1; longLines.size() < 200000; ++i)
        longLines += QStringLiteral("%1 ").arg(i, 6, 10, QLatin1Char('0')).repeated(14) + QStringLiteral("\n");
    const qsizetype cut = longLines.lastIndexOf(QLatin1Char('\n'), 16384);
    const QString lastKept = longLines.left(cut).section(QLatin1Char('\n'), -1);
    const QString firstGone = longLines.mid(cut + 1).section(QLatin1Char('\n'), 0, 0);
    QTest::newRow("long lines: cut at a line end") << longLines << lastKept + QStringLiteral("\n") << firstGone;

    // There is no line end to go back to, so exactly 16,384 letters stay. The mark still goes on a
    // line of its own, hence the line feed in the expected text.
    QTest::newRow("one long line: cut at the limit")
        << QString(16384, QLatin1Char('x')) + QStringLiteral("after") << QString(20, QLatin1Char('x')) + QStringLiteral("\n")
        << QStringLiteral("after");

    // A character outside the BMP straddles the limit: it goes whole.
    QTest::newRow("no half character")
        << QString(16383, QLatin1Char('y')) + QString::fromUcs4(U"\U0001F600") + QStringLiteral("after")
        << QString(20, QLatin1Char('y')) + QStringLiteral("\n") << QString::fromUcs4(U"\U0001F600");
}

void TestWordPage::overlongMeaningIsCut()
{
    QFETCH(QString, meaning);
    QFETCH(QString, kept);
    QFETCH(QString, gone);
    const Fixture::Data data{{{1, QStringLiteral("long"), 0, QVariant()}}, {{11, 1, 5, 11, meaning.toUtf8()}}};
    // The old fixture goes first, so that its destructor can't close the database the new one has
    // opened.
    delete m_db;
    m_db = new FixtureDatabase(data);
    QVERIFY2(m_db->isOpen(), qPrintable(m_db->error()));

    const QString page = WordPage::build(Fixture::idText(1, 11));
    // The mark must follow the kept text directly and close the paragraph. Only the last 80
    // characters are printed on failure, as the page is long.
    QVERIFY2(page.contains(kept + QStringLiteral("\u2026</p>")), qPrintable(page.right(80)));
    QVERIFY(!page.contains(gone));
    // Each high surrogate needs its partner. After 16,383 letters the emoji takes units 16383 and
    // 16384, one on either side of the limit; a plain cut would keep the first half.
    for (qsizetype i = 0; i < page.size(); ++i)
        QVERIFY(!page.at(i).isHighSurrogate() || (i + 1 < page.size() && page.at(i + 1).isLowSurrogate()));

    delete m_db; // the other tests read the standard data
    m_db = new FixtureDatabase;
    QVERIFY(m_db->isOpen());
}

// A head word, a transcription and a link count far beyond any real entry
// are cut, so the page stays small whatever the row holds.
void TestWordPage::entryIsBounded()
{
    // Both texts are 300 characters, 44 over the 256 that are kept before the mark.
    Fixture::Data data{{{1, QString(300, QLatin1Char('h')), 0, QString(300, QLatin1Char('t'))}},
                       {{11, 1, 5, 11, QByteArray("n. long")}}};
    // Forty links spread over dictionaries 1 to 4, ten in each and none in the page's dictionary
    // 5, so that all of them could become icons.
    for (int i = 0; i < 40; ++i)
        data.entries.append({20 + i, 1, 1 + i % 4, 12, QByteArray("x")});
    delete m_db;
    m_db = new FixtureDatabase(data);
    QVERIFY2(m_db->isOpen(), qPrintable(m_db->error()));

    QStringList links;
    const QString page = WordPage::build(Fixture::idText(1, 11), &links);
    QVERIFY(page.contains(QString(256, QLatin1Char('h')) + QStringLiteral("\u2026</h1>")));
    QVERIFY(page.contains(QStringLiteral("/") + QString(256, QLatin1Char('t')) + QStringLiteral("\u2026/")));
    // Of the forty, 32 are shown, and the list handed to the caller stops at the same number.
    QCOMPARE(page.count(QStringLiteral("_36.png")), 32);
    QCOMPARE(links.size(), 32);
    // The text page must keep to the same limits; it has no icons, so its written-out links are
    // counted instead.
    const QString text = WordPage::text(Fixture::idText(1, 11));
    QVERIFY(text.startsWith(QStringLiteral("[English Dictionary]\n") + QString(256, QLatin1Char('h'))
                            + QStringLiteral("\u2026\n/")));
    QCOMPARE(text.count(QStringLiteral("lexmere://word?id=")), 32);

    delete m_db;
    m_db = new FixtureDatabase;
    QVERIFY(m_db->isOpen());
}

// The plain-text page comes from the same entry and the same meaning layout
// as the HTML one; a line feed inside a sense is white space there too.
void TestWordPage::pageAsPlainText()
{
    // Word 1 has entries in two dictionaries. Word 3 has line breaks in its word and
    // transcription. Word 0 and its entry are there so that key 0 would find something if it were
    // looked up.
    const Fixture::Data data{{{1, QStringLiteral("sense"), 0, QStringLiteral("s")},
                              {2, QStringLiteral("other"), 0, QVariant()},
                              {3, QStringLiteral("two\rlines\nhere"), 0, QStringLiteral("a\rb\nc")},
                              {0, QStringLiteral("nought"), 0, QVariant()}},
                             {{11, 1, 5, 11, QByteArray("I. n.\n1. first sense\nmore of the first sense\n2. two")},
                              {12, 1, 2, 12, QByteArray("x")},
                              {31, 3, 5, 31, QByteArray("x")},
                              {0, 0, 5, 0, QByteArray("x")}}};
    delete m_db;
    m_db = new FixtureDatabase(data);
    QVERIFY2(m_db->isOpen(), qPrintable(m_db->error()));
    // The line feed inside the first sense turns into a space, while the senses stay apart by an
    // empty line. The entry in dictionary 2 comes last as a link under its dictionary's name.
    QCOMPARE(WordPage::text(Fixture::idText(1, 11)),
             QStringLiteral("[English Dictionary]\nsense\n/s/\nI.\nn.\n1. first sense more of the first sense\n\n"
                            "2. two\n\nAlso in:\n  Bulgarian / English: ")
                 + makeWordLink(1, 12) + QStringLiteral("\n"));
    // The heading comes from the word half of the id and the meaning from the row half. Word 2 has
    // a NULL transcription and no entries of its own, so both the slashes and the list of other
    // dictionaries are left out.
    QCOMPARE(WordPage::text(Fixture::idText(2, 11)), QStringLiteral("[English Dictionary]\nother\nI.\nn.\n"
                                                                    "1. first sense more of the first sense\n\n2. two\n"));
    // The head word and the transcription keep to a line of their own.
    QCOMPARE(WordPage::text(Fixture::idText(3, 31)), QStringLiteral("[English Dictionary]\ntwo lines here\n/a b c/\nx\n"));
    // Key 0 names nothing, even where a word and a links row 0 exist.
    QCOMPARE(WordPage::text(QStringLiteral("0")), QString());
    // Nine zeros are as long as a real id such as 10000000f, so the refusal must rest on the value
    // and not on the length.
    QCOMPARE(WordPage::build(QStringLiteral("000000000")), QString());

    // The standard rows come back last, once the pages above have been read from this fixture.
    delete m_db;
    m_db = new FixtureDatabase;
    QVERIFY(m_db->isOpen());
}

#include "tst_wordpage.moc"
