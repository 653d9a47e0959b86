// The compiled-in resources: entries, sizes and storage, the fonts, the two
// fixed pages and the style sheets.

#include <QFile>
#include <QFontDatabase>
#include <QGuiApplication>
#include <QImage>
#include <QRegularExpression>
#include <QResource>
#include <QTest>
#include <QTextDocument>

namespace {

// Gives the whole file decoded as UTF-8, or a null string when it cannot be opened. A missing
// resource therefore shows up as a failed text check in the calling test, not as an error here.
QString resourceText(const QString &name)
{
    QFile file(name);
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

// selector -> declarations as written, e.g. "body" -> "font-family:...; font-size:12pt; ..."
QMap<QString, QStringList> parseCss(QString css)
{
    // Comments go first because the selector pattern below takes any run of characters without
    // braces, so a comment ahead of a rule would become part of its selector. The lazy match ends
    // each comment at its own closing mark, and the dot option lets it span lines.
    css.remove(QRegularExpression(QStringLiteral("/\\*.*?\\*/"), QRegularExpression::DotMatchesEverythingOption));
    QMap<QString, QStringList> rules;
    // Matches flat rules only: a selector, then a body up to the first closing brace. A nested
    // block such as a media query would not be parsed as a unit. A selector group like "a, b"
    // stays one key.
    const QRegularExpression rule(QStringLiteral("([^{}]+)\\{([^}]*)\\}"));
    for (auto it = rule.globalMatch(css); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        QStringList declarations;
        for (const QString &d : m.captured(2).split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
            // Spaces are dropped inside the declaration too, so "font-size: 12pt" and
            // "font-size:12pt" compare equal. This also turns a quoted "Noto Sans" into
            // "NotoSans", which is how the expected values must spell it. Blank pieces, such as
            // the line break after the last semicolon, are skipped.
            if (!d.trimmed().isEmpty())
                declarations << d.trimmed().remove(QLatin1Char(' '));
        }
        // If a selector occurs twice in a sheet, the later rule replaces the earlier one; the
        // declarations are not merged.
        rules.insert(m.captured(1).trimmed(), declarations);
    }
    return rules;
}

// Normalises text for comparison regardless of line wrapping. Whitespace after a hyphen is
// removed, so "non-" at a line end followed by "exclusive" becomes "non-exclusive"; other
// whitespace runs shrink to one space. Both sides of a comparison have to pass through it.
QString words(QString text)
{
    text.replace(QRegularExpression(QStringLiteral("-\\s+")), QStringLiteral("-"));
    return text.simplified();
}

} // namespace

// Qt Test runs each private slot as a test and feeds it the rows of the slot with the same name
// plus "_data", so the two names must change together. Q_OBJECT in a .cpp file is also why the
// generated .moc is included at the end.
class TestResources : public QObject {
    Q_OBJECT

private slots:
    void entries_data();
    void entries();
    void fonts_data();
    void fonts();
    void startPage();
    void licencePage();
    void licenceTextIsWordNets();
    void styleSheets_data();
    void styleSheets();
    void styleSheetComments();
};

void TestResources::entries_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<QSize>("imageSize"); // invalid for entries that are no images
    QTest::addColumn<int>("compression");

    const int none = int(QResource::NoCompression);
    // A default-constructed QSize is invalid (-1 x -1), which makes entries() skip the image
    // checks.
    const QSize text;
    QTest::newRow("main.html") << ":/assets/main.html" << text << int(QResource::ZstdCompression);
    for (const char *page : {"wordnet_lic.html", "word.html", "browser.css", "browser-dark.css"})
        QTest::newRow(page) << QStringLiteral(":/assets/") + QLatin1String(page) << text << none;
    for (const char *face : {"Regular", "Bold", "Italic"})
        QTest::newRow(face) << QStringLiteral(":/assets/fonts/NotoSans-%1.ttf").arg(QLatin1String(face)) << text << none;
    QTest::newRow("icon_32x32.png") << ":/assets/icon_32x32.png" << QSize(32, 32) << none;
    QTest::newRow("logo.png") << ":/assets/logo.png" << QSize(230, 70) << none;
    QTest::newRow("back.png") << ":/assets/back.png" << QSize(36, 36) << none;
    QTest::newRow("search.png") << ":/assets/search.png" << QSize(36, 36) << none;
    QTest::newRow("copy_16.png") << ":/assets/copy_16.png" << QSize(16, 16) << none;
    QTest::newRow("search_16.png") << ":/assets/search_16.png" << QSize(16, 16) << none;
    // Ten rows, five ids in two sizes: id 1 with size 36 expects ":/assets/dict1_36.png" to be 36
    // x 36.
    for (int id = 1; id <= 5; ++id) {
        for (int size : {36, 48}) {
            const QString name = QStringLiteral("dict%1_%2.png").arg(id).arg(size);
            QTest::newRow(qPrintable(name)) << QStringLiteral(":/assets/") + name << QSize(size, size) << none;
        }
    }
}

void TestResources::entries()
{
    QFETCH(QString, path);
    QFETCH(QSize, imageSize);
    QFETCH(int, compression);

    const QResource resource(path);
    QVERIFY2(resource.isValid(), qPrintable(path));
    QVERIFY(resource.size() > 0);
    // Compared as int because the data column is declared as int.
    QCOMPARE(int(resource.compressionAlgorithm()), compression);
    if (imageSize.isValid()) {
        // An image that fails to decode is null and has size 0 x 0, so the size comparison catches
        // it as well.
        const QImage image(path);
        QCOMPARE(image.size(), imageSize);
        QVERIFY(image.hasAlphaChannel());
    }
}

void TestResources::fonts_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("style");
    QTest::newRow("regular") << ":/assets/fonts/NotoSans-Regular.ttf" << "Regular";
    QTest::newRow("bold") << ":/assets/fonts/NotoSans-Bold.ttf" << "Bold";
    QTest::newRow("italic") << ":/assets/fonts/NotoSans-Italic.ttf" << "Italic";
}

void TestResources::fonts()
{
    QFETCH(QString, path);
    QFETCH(QString, style);
    const int id = QFontDatabase::addApplicationFont(path);
    // addApplicationFont() returns -1 when the font cannot be loaded.
    QVERIFY(id >= 0);
    QCOMPARE(QFontDatabase::applicationFontFamilies(id), QStringList{QStringLiteral("Noto Sans")});
    QVERIFY(QFontDatabase::styles(QStringLiteral("Noto Sans")).contains(style));
}

void TestResources::startPage()
{
    const QString html = resourceText(QStringLiteral(":/assets/main.html"));
    QVERIFY(html.contains(QLatin1String("<div align=\"center\">")));
    QVERIFY(html.contains(QLatin1String("<img src=\"qrc:/assets/logo.png\" width=\"230\" height=\"70\"")));
    QVERIFY(html.contains(QLatin1String("<table class=\"dictionary_name\" border=\"0\" cellpadding=\"6\">")));

    // one row per dictionary, in the order 5, 1, 2, 3, 4, icon then name
    const QRegularExpression row(QStringLiteral(
        "<tr><td align=\"center\" valign=\"middle\"><img src=\"qrc:/assets/dict(\\d)_36.png\"[^>]*></td>"
        "<td align=\"left\" valign=\"middle\">(.*?)</td></tr>"));
    QStringList rows;
    // Each match becomes the icon digit, a space and the cell content, e.g. "3 Bulgarian
    // Dictionary". The pattern allows further attributes on the image, but the dot does not cross
    // line breaks, so a name has to stand on one line. A row with different markup is not matched
    // and goes missing from the list.
    for (auto it = row.globalMatch(html); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        rows << m.captured(1) + QLatin1Char(' ') + m.captured(2);
    }
    // Comparing whole lists checks the number and order of the rows along with their text.
    QCOMPARE(rows, (QStringList{
                       "5 <a class=\"dictionary_name\" href=\"lexmere://wordnet_lic\">English Dictionary</a>",
                       "1 English / Bulgarian", "2 Bulgarian / English", "3 Bulgarian Dictionary",
                       "4 Bulgarian Thesaurus"}));
    QVERIFY(html.contains(QLatin1String("<table width=\"230\" style=\"font-size:120%; font-weight:bold\">")));
    QVERIFY(html.contains(QLatin1String("<td align=\"center\"><a href=\"https://lexmere.org\">Contact us</a></td>")));
}

void TestResources::licencePage()
{
    const QString html = resourceText(QStringLiteral(":/assets/wordnet_lic.html"));
    QVERIFY(html.contains(QLatin1String("<img src=\"logo.png\" width=\"230\" height=\"70\"")));
    QVERIFY(html.contains(QLatin1String("<table class=\"dictionary_name\" width=\"80%\"")));
    QVERIFY(html.contains(QLatin1String("<span class=\"word_big blacktext\">WordNet 3.0 license</span>")));
    QVERIFY(html.contains(QLatin1String("built on WordNet 3.0")));
    // Counts only bare row tags; a row tag with attributes would not be included.
    QCOMPARE(html.count(QLatin1String("<tr>")), 3);
    QVERIFY(html.contains(QLatin1String("<td align=\"justify\">")));
}

void TestResources::licenceTextIsWordNets()
{
    // the licence as Debian's wordnet-base ships it
    QFile copyright(QStringLiteral("/usr/share/doc/wordnet-base/copyright"));
    QVERIFY2(copyright.open(QIODevice::ReadOnly), "wordnet-base is installed");
    const QStringList lines = QString::fromUtf8(copyright.readAll()).split(QLatin1Char('\n'));
    // Needs a line that equals this text exactly, since indexOf() on a list compares whole items.
    const qsizetype start = lines.indexOf(QStringLiteral("License: WordNet3.0"));
    QVERIFY(start >= 0);
    QString licence;
    // The licence body is the indented block after the heading; the first line not starting with a
    // space, including an empty one, ends it. A line holding just a dot stands for a blank line in
    // this format and is left out.
    for (qsizetype i = start + 1; i < lines.size() && lines.at(i).startsWith(QLatin1Char(' ')); ++i) {
        if (lines.at(i).trimmed() != QLatin1String("."))
            licence += lines.at(i) + QLatin1Char(' ');
    }
    // Guards the final check: an empty string is contained in any text, so a failed extraction
    // would otherwise pass.
    QVERIFY(licence.size() > 1000);

    QTextDocument page;
    // QTextDocument renders the HTML, so the comparison sees plain text with tags dropped and
    // entities decoded.
    page.setHtml(resourceText(QStringLiteral(":/assets/wordnet_lic.html")));
    QVERIFY2(words(page.toPlainText()).contains(words(licence)), qPrintable(words(page.toPlainText())));
}

void TestResources::styleSheets_data()
{
    QTest::addColumn<QString>("selector");
    QTest::addColumn<QStringList>("light");
    QTest::addColumn<QStringList>("dark");

    // Builds the expected lists of both sheets from the declarations they share plus those of one
    // theme. The theme part is appended as a single item even if it holds several declarations;
    // the split lambda below separates them.
    auto both = [](const QString &shared, const QString &light, const QString &dark) {
        QStringList l = shared.split(QLatin1Char(';'), Qt::SkipEmptyParts);
        QStringList d = l;
        if (!light.isEmpty())
            l << light;
        if (!dark.isEmpty())
            d << dark;
        return std::make_pair(l, d);
    };
    const struct {
        const char *selector, *shared, *light, *dark;
    } table[] = {
        {"body", "font-family:\"NotoSans\",sans-serif;font-size:12pt", "color:#066ac1;background-color:white",
         "color:#4ea3f0;background-color:#2e2e2e"},
        {"a", "text-decoration:none", "color:#066ac1", "color:#4ea3f0"},
        {".word", "font-weight:bold;font-size:17pt", "color:black", "color:#e6e6e6"},
        {".word_big", "font-weight:bold;font-size:18pt", "color:black", "color:#e6e6e6"},
        {".meaning", "font-weight:normal;font-size:15pt;text-align:left", "color:#111", "color:#e6e6e6"},
        {".search_meaning", "font-weight:normal;font-size:15pt;text-align:justify", "color:#777", "color:#9a9a9a"},
        {".transcription", "font-size:18pt;font-weight:bold", "color:black", "color:#e6e6e6"},
        {".dictionary_name", "font-size:17pt", "color:black", "color:#e6e6e6"},
        {".roman", "font-weight:bold;font-size:15pt", "", ""},
        {".sense_num", "font-weight:bold", "", ""},
        {".pos", "font-style:italic", "color:#777", "color:#9a9a9a"},
        {".example", "font-style:italic", "color:#777", "color:#9a9a9a"},
        {".example_headword", "font-style:italic", "", ""},
    };
    for (const auto &row : table) {
        auto [light, dark] = both(QLatin1String(row.shared), QLatin1String(row.light), QLatin1String(row.dark));
        // For "body" the light list starts with three items, the last being
        // "color:#066ac1;background-color:white", and ends with four. Sorting matches the sorting
        // in styleSheets(), so the order of declarations in a sheet does not matter.
        auto split = [](QStringList list) {
            QStringList out;
            for (const QString &item : list)
                out << item.split(QLatin1Char(';'), Qt::SkipEmptyParts);
            out.sort();
            return out;
        };
        QTest::newRow(row.selector) << QString::fromLatin1(row.selector) << split(light) << split(dark);
    }
    // The empty selector makes styleSheets() compare the sets of selectors instead of one rule.
    QTest::newRow("no other selector") << QString() << QStringList() << QStringList();
}

void TestResources::styleSheets()
{
    QFETCH(QString, selector);
    QFETCH(QStringList, light);
    QFETCH(QStringList, dark);

    const QMap<QString, QStringList> lightRules = parseCss(resourceText(QStringLiteral(":/assets/browser.css")));
    const QMap<QString, QStringList> darkRules = parseCss(resourceText(QStringLiteral(":/assets/browser-dark.css")));
    if (selector.isEmpty()) {
        // QMap keeps its keys sorted, so the order of rules in the files is irrelevant. The 13
        // equals the number of table rows above; a new selector needs a row there, a rule in both
        // sheets and a new count here.
        QCOMPARE(lightRules.keys(), darkRules.keys());
        QCOMPARE(lightRules.size(), 13);
        return;
    }
    // A missing selector yields an empty list, which fails the comparison because every table row
    // expects at least one declaration.
    QStringList gotLight = lightRules.value(selector);
    QStringList gotDark = darkRules.value(selector);
    gotLight.sort();
    gotDark.sort();
    QCOMPARE(gotLight, light);
    QCOMPARE(gotDark, dark);
}

void TestResources::styleSheetComments()
{
    for (const char *name : {":/assets/browser.css", ":/assets/browser-dark.css"}) {
        // Works on the raw text, as parseCss() would strip the comment being tested. The comment
        // has to begin at the very first character of the sheet.
        const QString css = resourceText(QLatin1String(name));
        QVERIFY(css.startsWith(QLatin1String("/*")));
        const QString comment = css.left(css.indexOf(QLatin1String("*/")));
        QVERIFY(comment.contains(QLatin1String("pseudo-classes")));
        QVERIFY(comment.contains(QLatin1String("cellpadding")) && comment.contains(QLatin1String("cellspacing")));
    }
}

// Creates the application object before the tests run, which the font database needs.
QTEST_MAIN(TestResources)
#include "tst_resources.moc"
