// The browser view, its context menu, the accent table and the hit delegate's painting.

#include "uitestsupport.h"
#include "windowdriver.h"

#include "app/mainwindowinstance.h"
#include "ui/accent.h"
#include "ui/dictbrowser.h"
#include "ui/mainwindow.h"
#include "ui/searchresultdelegate.h"

#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QFile>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPainter>
#include <QSignalSpy>
#include <QStackedWidget>
#include <QStyle>
#include <QStyleFactory>
#include <QTest>
#include <QTimer>

#include <functional>
#include <memory>

namespace {

// A resource that can't be opened gives a null string and no error of its own, so a caller learns
// of it only through the comparison it makes.
QString resourceText(const QString &name)
{
    QFile file(name);
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

// What a context menu showed: one line per entry, "-" for a separator.
struct ShownMenu {
    // Counts the menus found open. It stays 0 when no popup was active as the timer fired, which
    // is how contextMenuWithoutSelection tells that none appeared.
    int count = 0;
    // Each line is the text, a bar and the shortcut. "|no icon" is added only when the icon is
    // missing, so expecting "Search|F3" also requires an icon.
    QStringList entries;
};

// Opens the browser's context menu at the centre of its viewport; while it is
// open, pick is called with it (it may trigger an entry), then it is closed.
ShownMenu openContextMenu(DictBrowser *browser, const std::function<void(QMenu *)> &pick = {})
{
    ShownMenu shown;
    // Queued before the event is sent: a menu that runs its own event loop holds up sendEvent
    // until it closes, so only something already waiting can look at it. The lambda captures shown
    // and pick by reference, so it has to run before this function returns; the processEvents call
    // at the end covers the case where no menu loop ran it.
    QTimer::singleShot(0, browser, [&] {
        auto *menu = qobject_cast<QMenu *>(QApplication::activePopupWidget());
        if (!menu)
            return;
        ++shown.count;
        for (QAction *action : menu->actions()) {
            shown.entries << (action->isSeparator()
                                  ? QStringLiteral("-")
                                  : action->text() + QLatin1Char('|') + action->shortcut().toString()
                                        + (action->icon().isNull() ? QStringLiteral("|no icon") : QString()));
        }
        if (pick)
            pick(menu);
        // Triggering an action from code does not close its menu, so it is closed here in every
        // case, whether or not pick chose an entry.
        menu->close();
    });
    const QPoint local = browser->viewport()->rect().center();
    // A scroll area gets its mouse and context menu events through the viewport, so both the
    // position and the receiver are the viewport's.
    QContextMenuEvent event(QContextMenuEvent::Mouse, local, browser->viewport()->mapToGlobal(local));
    QCoreApplication::sendEvent(browser->viewport(), &event);
    QCoreApplication::processEvents(); // the timer of a menu that never opened
    return shown;
}

// Compares the whole text, so a mnemonic ampersand would count as part of it. The first match
// wins, and null means there is no such entry.
QAction *menuEntry(QMenu *menu, const QString &text)
{
    for (QAction *action : menu->actions()) {
        if (action->text() == text)
            return action;
    }
    return nullptr;
}

// Left- and rightmost columns in which a band of rows differs from the background.
std::pair<int, int> inkColumns(const QImage &image, int top, int bottom, const QColor &background)
{
    // Both stay -1 when the whole band is background, so a caller can tell blank from ink in
    // column 0.
    int left = -1;
    int right = -1;
    for (int x = 0; x < image.width(); ++x) {
        // Both row bounds are inclusive. Callers therefore pass the last row itself, such as 47
        // for a row 48 pixels high.
        for (int y = top; y <= bottom; ++y) {
            // The comparison is exact, so even the faintest antialiased edge counts as ink.
            if (image.pixelColor(x, y) != background) {
                if (left < 0)
                    left = x;
                // Overwritten at each inked column, so the last one remains. Ink in columns 5 and
                // 9 alone gives {5, 9}; the gap between them is not reported.
                right = x;
                break;
            }
        }
    }
    return {left, right};
}

} // namespace

// The context menu tests share one main window, its driver and the fixture database, while the
// other browser tests build a DictBrowser of their own. The delegate tests paint into images and
// use the list only as widget and model. Qt Test runs initTestCase first and cleanupTestCase last,
// and calls a _data slot before the test of the same name. Tests on the shared window load their
// own page first, since the one before leaves its page behind.
class TestViews : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();

    void accentTable();
    void accentFind_data();
    void accentFind();
    void cssRules_data();
    void cssRules();

    void browserConstruction();
    void showHtmlSetsBaseUrl();
    void showResource_data();
    void showResource();
    void themeBeforeAnyPage();
    void linksAreNotFollowed();
    void selectionTextJoinsParagraphs();
    void contextMenuWithoutSelection_data();
    void contextMenuWithoutSelection();
    void contextMenuEntries();
    void contextMenuSearch_data();
    void contextMenuSearch();
    void contextMenuCopy();

    void delegateSizeHint();
    void delegatePaint_data();
    void delegatePaint();
    void delegateSelectedRow();
    void delegateLinesAsDrawText();
    void delegateSkipsBlankPanel_data();
    void delegateSkipsBlankPanel();

private:
    // Kept out of the slots so that Qt Test doesn't run it as a test. It replaces the list's
    // contents and returns one row painted on white, 48 pixels high.
    QImage paintRow(const QString &title, const QString &preview, bool icon, bool selected, int width = 320);

    // Declared first and so destroyed last: cleanupTestCase doesn't reset it, and it outlives the
    // window.
    std::unique_ptr<FixtureDatabase> database;
    std::unique_ptr<MainWindow> window;
    // Built on the raw window pointer, so it has to go before the window does.
    std::unique_ptr<WindowDriver> ui;
    std::unique_ptr<QListWidget> list;
};

void TestViews::initTestCase()
{
    database = std::make_unique<FixtureDatabase>(UiTest::data());
    // A failure in initTestCase makes Qt Test skip the test functions, which is why they use the
    // members without checking them.
    QVERIFY2(database->isOpen(), qPrintable(database->error()));
    // Comes before the window is constructed, so that its constructor already meets the test's
    // settings and open database.
    UiTest::clearSettings();
    window = std::make_unique<MainWindow>();
    // A plain pointer to the window this class owns, set before the window is first shown.
    mainWindowInstance = window.get();
    ui = std::make_unique<WindowDriver>(window.get());
    window->show();
    QVERIFY(QTest::qWaitForWindowActive(window.get()));
    list = std::make_unique<QListWidget>();
    list->resize(320, 200);
}

void TestViews::cleanupTestCase()
{
    // The driver is released before the window it was built on. The database follows later, with
    // the test object itself.
    list.reset();
    ui.reset();
    window.reset();
}

void TestViews::accentTable()
{
    // Each entry becomes one string, so a single comparison covers the names, the light and dark
    // colours and their order.
    QStringList rows;
    for (const Accent::Entry &entry : Accent::all())
        rows << entry.name + QLatin1Char(' ') + entry.light + QLatin1Char(' ') + entry.dark;
    QCOMPARE(rows, (QStringList{"Crimson #D62130 #FF99A0", "Tangerine #D2541E #FF9C5A", "Goldenrod #B8860B #F7C965",
                                "Emerald #1F8F3B #62DE80", "Azure #1F6FE5 #83B9FF", "Amethyst #6D34C9 #C2A1F8"}));
    QCOMPARE(Accent::defaultName(), QStringLiteral("Crimson"));
}

void TestViews::accentFind_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("found");
    QTest::newRow("exact") << "Azure" << "Azure";
    QTest::newRow("last") << "Amethyst" << "Amethyst";
    // The lookup is case-sensitive: "azure" is not Azure and falls back to the default.
    QTest::newRow("lower case") << "azure" << "Crimson";
    // This gives Crimson through the fallback, not through a match, as the row above shows for
    // another name.
    QTest::newRow("lower-case first") << "crimson" << "Crimson";
    QTest::newRow("empty") << "" << "Crimson";
    QTest::newRow("unknown") << "Vermilion" << "Crimson";
}

void TestViews::accentFind()
{
    QFETCH(QString, name);
    QFETCH(QString, found);
    QCOMPARE(Accent::find(name).name, found);
}

void TestViews::cssRules_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("dark");
    QTest::addColumn<QString>("colour");
    QTest::newRow("Azure dark") << "Azure" << true << "#83B9FF";
    QTest::newRow("Azure light") << "Azure" << false << "#1F6FE5";
    // An unknown name takes the default accent's pair, and the dark flag still picks the shade
    // from it: #D62130 for light, #FF99A0 for dark.
    QTest::newRow("unknown light") << "nope" << false << "#D62130";
    QTest::newRow("unknown dark") << "nope" << true << "#FF99A0";
}

void TestViews::cssRules()
{
    QFETCH(QString, name);
    QFETCH(bool, dark);
    QFETCH(QString, colour);
    // arg() replaces every %1 at once, so one colour fills all four rules. The final newline is
    // part of the expected text.
    QCOMPARE(Accent::cssRules(name, dark), QStringLiteral(".roman { color:%1; }\n.sense_num { color:%1; }\n"
                                                          ".headword { color:%1; }\n.example_headword { color:%1; }\n")
                                               .arg(colour));
}

void TestViews::browserConstruction()
{
    DictBrowser browser;
    QVERIFY(!browser.openLinks());
    QVERIFY(!browser.openExternalLinks());
    QVERIFY(browser.isReadOnly());
    // The style sheet is the resource file, a newline, then the accent rules. A new browser starts
    // out light and with the Crimson accent.
    QCOMPARE(browser.document()->defaultStyleSheet(),
             resourceText(QStringLiteral(":/assets/browser.css")) + QLatin1Char('\n')
                 + Accent::cssRules(QStringLiteral("Crimson"), false));
    QCOMPARE(browser.toPlainText(), QString());
    QCOMPARE(browser.metaObject()->className(), "DictBrowser");
    // methodOffset is where the class's own entries begin in the meta-object, after the inherited
    // ones, so the difference counts what DictBrowser itself declares. Adding another signal, slot
    // or invokable method to it makes this test fail.
    QCOMPARE(browser.metaObject()->methodCount() - browser.metaObject()->methodOffset(), 1);
    QCOMPARE(browser.metaObject()->method(browser.metaObject()->methodOffset()).name(), QByteArray("searchSelected"));
}

void TestViews::showHtmlSetsBaseUrl()
{
    DictBrowser browser;
    browser.resize(200, 120);
    browser.show();
    QVERIFY(QTest::qWaitForWindowExposed(&browser));
    // a name relative to the resource folder is found through the base URL
    browser.showHtml(QStringLiteral("<body style=\"background-color:white\"><img src=\"dict3_48.png\"></body>"));
    QCOMPARE(browser.document()->baseUrl(), QUrl(QStringLiteral("qrc:/assets/")));
    // Grabs what the viewport really paints, so an image that was named in the page but not loaded
    // can't pass.
    const QImage shown = browser.viewport()->grab().toImage();
    const QImage icon(QStringLiteral(":/assets/dict3_48.png"));
    const QPoint iconCentre(24, 24);
    bool found = false;
    // The page margin isn't assumed: each x and y from 0 to 39 is tried as the icon's top left
    // corner, and the pixel 24 further right and down is compared with the icon's own. White is
    // refused as a match, since the page background would satisfy it anywhere.
    for (int x = 0; x < 40 && !found; ++x) {
        for (int y = 0; y < 40 && !found; ++y)
            found = shown.pixelColor(x + iconCentre.x(), y + iconCentre.y()) == icon.pixelColor(iconCentre)
                    && shown.pixelColor(x + iconCentre.x(), y + iconCentre.y()) != QColor(Qt::white);
    }
    QVERIFY2(found, "the relatively named icon is drawn");
}

void TestViews::showResource_data()
{
    QTest::addColumn<QString>("url");
    QTest::addColumn<QString>("shows");
    QTest::newRow("start page") << "qrc:/assets/main.html" << "Bulgarian Thesaurus";
    QTest::newRow("licence page") << "qrc:/assets/wordnet_lic.html" << "WordNet 3.0 license";
    // %6D is the letter m, so this is main.html again: the URL's path has to be decoded before it
    // is used as a resource name.
    QTest::newRow("encoded path") << "qrc:/assets/%6Dain.html" << "Bulgarian Thesaurus";
    QTest::newRow("missing page keeps the old one") << "qrc:/assets/nothing.html" << "before";
}

void TestViews::showResource()
{
    QFETCH(QString, url);
    QFETCH(QString, shows);
    DictBrowser browser;
    // Gives the missing-page row something to keep; without it an emptied browser couldn't be told
    // from an untouched one.
    browser.showHtml(QStringLiteral("<p>before</p>"));
    browser.showResource(QUrl(url));
    QVERIFY2(browser.toPlainText().contains(shows), qPrintable(browser.toPlainText().left(200)));
    // Holds for the missing page too, where the base URL is the one showHtml set.
    QCOMPARE(browser.document()->baseUrl(), QUrl(QStringLiteral("qrc:/assets/")));
}

void TestViews::themeBeforeAnyPage()
{
    DictBrowser browser;
    browser.setDarkTheme(true);
    browser.setAccent(QStringLiteral("Emerald"));
    // Changing theme or accent with no page loaded must not bring up any text, yet the style sheet
    // has to be ready for the first page.
    QCOMPARE(browser.toPlainText(), QString());
    QCOMPARE(browser.document()->defaultStyleSheet(),
             resourceText(QStringLiteral(":/assets/browser-dark.css")) + QLatin1Char('\n')
                 + Accent::cssRules(QStringLiteral("Emerald"), true));
}

void TestViews::linksAreNotFollowed()
{
    DictBrowser browser;
    browser.resize(300, 100);
    browser.show();
    QVERIFY(QTest::qWaitForWindowExposed(&browser));
    browser.showHtml(QStringLiteral("<p><a href=\"lexmere://word?id=100000001\">word</a> "
                                    "<a href=\"https://lexmere.org\">web</a></p>"));
    // Set up after the page is loaded and before the first click, so it records just the two
    // clicks below.
    QSignalSpy clicked(&browser, &QTextBrowser::anchorClicked);
    const QString before = browser.toHtml();
    // find() returns a cursor with the match selected and its position at the end, so cursorRect
    // is the right edge of the word. Stepping 8 pixels left from there lands on the link's text.
    QTextCursor cursor = browser.document()->find(QStringLiteral("word"));
    const QRect rect = browser.cursorRect(cursor);
    QTest::mouseClick(browser.viewport(), Qt::LeftButton, {}, QPoint(rect.left() - 8, rect.center().y()));
    cursor = browser.document()->find(QStringLiteral("web"));
    const QRect webRect = browser.cursorRect(cursor);
    QTest::mouseClick(browser.viewport(), Qt::LeftButton, {}, QPoint(webRect.left() - 8, webRect.center().y()));
    QCOMPARE(clicked.count(), 2);
    QCOMPARE(clicked.at(0).at(0).toUrl().toString(), QStringLiteral("lexmere://word?id=100000001"));
    QCOMPARE(clicked.at(1).at(0).toUrl().toString(), QStringLiteral("https://lexmere.org"));
    // Unchanged HTML and a source that is still empty show that the clicks were only reported and
    // nothing was loaded in the page's place.
    QCOMPARE(browser.toHtml(), before);
    QCOMPARE(browser.source(), QUrl());
}

void TestViews::selectionTextJoinsParagraphs()
{
    DictBrowser browser;
    browser.showHtml(QStringLiteral("<p>first line</p><p>second line</p>"));
    QTextCursor cursor(browser.document());
    // The anchor stays at the start of the document while the position moves to its end, which
    // selects everything.
    cursor.movePosition(QTextCursor::End, QTextCursor::KeepAnchor);
    browser.setTextCursor(cursor);
    QCOMPARE(browser.selectionText(), QStringLiteral("first line\nsecond line"));
    // Qt itself puts U+2029 between selected paragraphs. Checking the raw text shows that the
    // newline above comes from selectionText and not from the cursor.
    QVERIFY(browser.textCursor().selectedText().contains(QChar::ParagraphSeparator));
}

void TestViews::contextMenuWithoutSelection_data()
{
    QTest::addColumn<QString>("html");
    QTest::addColumn<bool>("selectAll");
    QTest::newRow("no selection") << "<p>word</p>" << false;
    // Something is selected here, but only blanks, and that has to count as no selection.
    QTest::newRow("spaces and line breaks only") << "<p>   </p><p> </p>" << true;
}

void TestViews::contextMenuWithoutSelection()
{
    QFETCH(QString, html);
    QFETCH(bool, selectAll);
    ui->browser->showHtml(html);
    if (selectAll)
        ui->browser->selectAll();
    // openContextMenu has let its timer run by now, so 0 means that no popup was open, not that
    // nobody looked.
    QCOMPARE(openContextMenu(ui->browser).count, 0);
}

void TestViews::contextMenuEntries()
{
    ui->browser->showHtml(QStringLiteral("<p>a word</p>"));
    ui->browser->selectAll();
    const ShownMenu shown = openContextMenu(ui->browser);
    QCOMPARE(shown.count, 1);
    // The Copy shortcut's text is taken from Qt because it can differ between platforms. Neither
    // entry ends in "|no icon", so both must carry one.
    QCOMPARE(shown.entries, (QStringList{QStringLiteral("Copy|") + QKeySequence(QKeySequence::Copy).toString(),
                                         QStringLiteral("-"), QStringLiteral("Search|F3")}));
    // the entries live only while the menu is open
    QVERIFY(ui->browser->findChildren<QMenu *>().isEmpty());
}

void TestViews::contextMenuSearch_data()
{
    QTest::addColumn<QString>("html");
    QTest::addColumn<QString>("searched");
    QTest::newRow("a word with spaces around") << "<p>  котка </p>" << "котка";
    // The paragraph break arrives in the search field as a newline character, as in
    // selectionTextJoinsParagraphs.
    QTest::newRow("two paragraphs") << "<p>cat</p><p>house</p>" << "cat\nhouse";
}

void TestViews::contextMenuSearch()
{
    QFETCH(QString, html);
    QFETCH(QString, searched);
    // The field starts out empty, so the first Search is sure to change its text. The second half
    // of the test depends on the opposite, a text that stays the same.
    ui->searchEdit->clear();
    ui->browser->showHtml(html);
    ui->browser->selectAll();
    const ShownMenu shown = openContextMenu(ui->browser, [](QMenu *menu) {
        menuEntry(menu, QStringLiteral("Search"))->trigger();
    });
    QCOMPARE(shown.count, 1);
    QCOMPARE(ui->searchEdit->text(), searched);
    QCOMPARE(ui->view(), QStringLiteral("hits"));

    // the same selection again: the field holds it already, so no new search
    ui->pageStack->setCurrentWidget(ui->browser);
    // The selection made above is used again, so the browser's page must still hold it after the
    // page stack has switched away and back.
    openContextMenu(ui->browser, [](QMenu *menu) { menuEntry(menu, QStringLiteral("Search"))->trigger(); });
    QCOMPARE(ui->pageStack->currentWidget(), static_cast<QWidget *>(ui->browser));
}

void TestViews::contextMenuCopy()
{
    // Emptied first, so the text found at the end can only come from this copy.
    QGuiApplication::clipboard()->clear();
    ui->browser->showHtml(QStringLiteral("<p>lexicon entry</p>"));
    QTextCursor cursor = ui->browser->document()->find(QStringLiteral("lexicon"));
    // Only the first of the two words is selected, so copying the whole page would fail.
    ui->browser->setTextCursor(cursor);
    openContextMenu(ui->browser, [](QMenu *menu) { menuEntry(menu, QStringLiteral("Copy"))->trigger(); });
    QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("lexicon"));
}

void TestViews::delegateSizeHint()
{
    SearchResultDelegate delegate(list.get());
    QStyleOptionViewItem option;
    // The height stays 48 from a tiny font to a large one, and the width of 0 leaves the width to
    // the view. The index is invalid on purpose: the size may not depend on a row's data.
    for (int pixels : {8, 16, 40}) {
        option.font.setPixelSize(pixels);
        QCOMPARE(delegate.sizeHint(option, QModelIndex()), QSize(0, 48));
    }
}

QImage TestViews::paintRow(const QString &title, const QString &preview, bool icon, bool selected, int width)
{
    // Removes the rows of earlier calls, so that the new item is row 0, the one painted below.
    list->clear();
    // Passing the list as parent both appends the item and hands its ownership to the list.
    auto *item = new QListWidgetItem(list.get());
    if (icon)
        item->setData(Qt::DecorationRole, QIcon(QStringLiteral(":/assets/dict5_36.png")));
    item->setData(HitTitleRole, title);
    item->setData(HitPreviewRole, preview);

    SearchResultDelegate delegate(list.get());
    QStyleOptionViewItem option;
    // Fills in the palette, font, rectangle and state from the viewport, so it has to come before
    // the lines that override them. Otherwise the desktop's own colours and sizes would decide the
    // pixels.
    option.initFrom(list->viewport());
    option.widget = list.get();
    option.rect = QRect(0, 0, width, 48);
    // delegatePaint derives its 12-point title font from this size; change both together.
    option.font.setPointSize(10);
    option.palette.setColor(QPalette::Base, Qt::white);
    option.palette.setColor(QPalette::Text, Qt::black);
    // delegateSelectedRow expects this same colour as the row's fill.
    option.palette.setColor(QPalette::Highlight, QColor(0x1f, 0x6f, 0xe5));
    option.palette.setColor(QPalette::HighlightedText, Qt::white);
    option.state = QStyle::State_Enabled | (selected ? QStyle::State_Selected : QStyle::State_None);

    QImage image(width, 48, QImage::Format_ARGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    // A new delegate for each call, so no lines kept from an earlier row take part;
    // delegateLinesAsDrawText covers those.
    delegate.paint(&painter, option, list->model()->index(0, 0));
    return image;
}

void TestViews::delegatePaint_data()
{
    QTest::addColumn<bool>("icon");
    QTest::addColumn<QString>("title");
    QTest::addColumn<int>("textLeft");
    QTest::addColumn<bool>("elided");

    const QString longTitle = QStringLiteral("pneumonoultramicroscopicsilicovolcanoconiosis and a great deal more");
    // Text starts at 52 beside an icon: 8 of margin, 36 of icon and 8 of gap. Without an icon only
    // the margin is left, so it starts at 8.
    QTest::newRow("icon, short title") << true << "cat" << 52 << false;
    QTest::newRow("icon, long title") << true << longTitle << 52 << true;
    QTest::newRow("no icon, short title") << false << "cat" << 8 << false;
    QTest::newRow("no icon, long title") << false << longTitle << 8 << true;
}

void TestViews::delegatePaint()
{
    QFETCH(bool, icon);
    QFETCH(QString, title);
    QFETCH(int, textLeft);
    QFETCH(bool, elided);

    const int width = 320;
    const QImage image = paintRow(title, QStringLiteral("a short preview"), icon, false, width);
    const QColor background(Qt::white);

    // the icon: a 36-pixel square 8 pixels from the left, centred vertically
    const QImage iconImage = QImage(QStringLiteral(":/assets/dict5_36.png")).convertToFormat(QImage::Format_ARGB32);
    if (icon) {
        // Gives 6, so the icon covers rows 6 to 41 of the 48.
        const int top = (47 - 35) / 2;
        QCOMPARE(image.pixelColor(8 + 18, top + 18), iconImage.pixelColor(18, 18));
        // A second sample away from the middle, since the centre pixel alone says little about a
        // shifted or mirrored icon.
        QCOMPARE(image.pixelColor(8 + 10, top + 25), iconImage.pixelColor(10, 25));
    }
    const int firstInk = inkColumns(image, 0, 47, background).first;
    if (icon) {
        int iconInk = 0;
        // The icon's left edge may be transparent, so the first visible column is looked up along
        // its row 18. This takes that row to reach as far left as any other, which a replacement
        // icon would have to respect. Testing iconInk first keeps pixel() inside the image.
        while (iconInk < 36 && qAlpha(iconImage.pixel(iconInk, 18)) == 0)
            ++iconInk;
        QCOMPARE(firstInk, 8 + iconInk);
    } else {
        // A glyph may begin a little to the right of its origin, hence up to 3 pixels past column
        // 8.
        QVERIFY2(firstInk >= 8 && firstInk <= 11, qPrintable(QString::number(firstInk)));
    }

    // the title row starts at the text column and stays inside it
    QFont titleFont; // the row's font, 10 points, bold and two points larger
    titleFont.setPointSize(12);
    titleFont.setWeight(QFont::Bold);
    // The title begins at row 4, and the 1 is taken off because inkColumns includes its last row.
    const int titleBottom = 4 + QFontMetrics(titleFont).height() - 1;
    const int right = inkColumns(image, 4, titleBottom, background).second;
    // Cutting the image at the text column removes the icon, so this position counts from
    // textLeft, while right counts from the image's own left edge.
    const int textStart = inkColumns(image.copy(textLeft, 0, width - textLeft, 48), 4, titleBottom, background).first;
    QVERIFY2(textStart >= 0 && textStart <= 3, qPrintable(QString::number(textStart)));
    // At a width of 320 the last column allowed is 311, which leaves 8 free on the right.
    QVERIFY(right <= width - 1 - 8);
    const QFontMetrics metrics(titleFont);
    // At a width of 320 this is 259 with an icon and 303 without.
    const int textWidth = width - 1 - textLeft - 8;
    if (elided) {
        // Makes sure that the long title really is too wide in the font at hand, as otherwise the
        // next check would prove nothing.
        QVERIFY(metrics.horizontalAdvance(title) > textWidth);
        // The shortened title must still nearly fill its space. Ending more than two Ms and 12
        // pixels before the limit would mean too much text was cut.
        QVERIFY2(right > textLeft + textWidth - metrics.horizontalAdvance(QStringLiteral("MM")) - 12,
                 qPrintable(QString::number(right)));
    } else {
        QVERIFY(qAbs(right - (textLeft + metrics.horizontalAdvance(title))) <= 3);
    }

    // the preview below, fainter than the title
    int darkestPreview = 255;
    for (int x = textLeft; x < width; ++x) {
        // Starts below the title's last row, so that its descenders aren't taken for preview text.
        for (int y = titleBottom + 3; y < 47; ++y)
            darkestPreview = qMin(darkestPreview, image.pixelColor(x, y).red());
    }
    int darkestTitle = 255;
    for (int x = textLeft; x < width; ++x) {
        for (int y = 4; y <= titleBottom; ++y)
            darkestTitle = qMin(darkestTitle, image.pixelColor(x, y).red());
    }
    // On black-on-white text the red channel serves as the grey level. Black at opacity 140 of
    // 255, the pen delegateLinesAsDrawText uses for its preview, gives 115 on white, well inside
    // 80 to 200. The lower limit rules out full-strength text, the upper one a preview that wasn't
    // drawn.
    QVERIFY2(darkestTitle < 40, qPrintable(QString::number(darkestTitle)));
    QVERIFY2(darkestPreview > 80 && darkestPreview < 200, qPrintable(QString::number(darkestPreview)));
}

void TestViews::delegateSelectedRow()
{
    const QImage image = paintRow(QStringLiteral("cat"), QStringLiteral("a feline"), true, true);
    const QColor highlight(0x1f, 0x6f, 0xe5);
    QCOMPARE(image.pixelColor(2, 2), highlight);
    // The last pixel of the 320 by 48 row: the fill has to reach the corner, not just surround the
    // text.
    QCOMPARE(image.pixelColor(319, 47), highlight);
    // the title in the selected-text colour, the preview a blend towards the fill
    bool whiteTitle = false;
    // One pure white pixel is enough, since thin strokes are mostly blended at their edges.
    for (int x = 52; x < 90 && !whiteTitle; ++x) {
        for (int y = 4; y < 24 && !whiteTitle; ++y)
            whiteTitle = image.pixelColor(x, y) == QColor(Qt::white);
    }
    QVERIFY(whiteTitle);
    int lightestPreview = 0;
    for (int x = 52; x < 120; ++x) {
        for (int y = 26; y < 46; ++y)
            lightestPreview = qMax(lightestPreview, image.pixelColor(x, y).red());
    }
    // The fill's red is 0x1f, or 31, so the lightest preview pixel must be above 131 yet short of
    // pure white.
    QVERIFY2(lightestPreview > highlight.red() + 100 && lightestPreview < 255, qPrintable(QString::number(lightestPreview)));
}

// The delegate keeps each row's elided, laid-out lines for the next paint. What it
// draws must stay what eliding and drawing the text plainly draws, on the first
// paint and from its store, after the row narrows and after the font changes.
void TestViews::delegateLinesAsDrawText()
{
    const QStringList titles = {
        QStringLiteral("cat"),
        QStringLiteral("pneumonoultramicroscopicsilicovolcanoconiosis and a great deal more"),
        QStringLiteral("четá"),
        QString(),
    };
    // These cover short, elided, accented and empty text. The fourth ends in a repeated
    // right-to-left run, long enough for the cut to fall inside it.
    const QStringList previews = {
        QStringLiteral("a feline"),
        QStringLiteral("I. n. 1. разбиране (ability to grasp the full meaning of knowledge  ability to infer) 2. съгласие "
                       "(informal contract  mutual agreement) 3. разби́ране  споразуме..."),
        QStringLiteral("/ˈpiːpəl/ AV Ta Wo fi ffl — хора, народ; население, жители"),
        QStringLiteral("a long preview in one direction, then another: ") + QString(5, QLatin1Char('x'))
            + QString::fromUtf8("\u202b\u05e9\u05dc\u05d5\u05dd \u05e2\u05d5\u05dc\u05dd\u202c").repeated(12),
        QString(),
    };
    // One delegate serves all the passes, so lines it kept from one paint are there to be reused,
    // or wrongly reused, in the next.
    SearchResultDelegate delegate(list.get());
    // With plain set, the row is drawn by QPainter::drawText as the reference; otherwise the
    // delegate paints it. Everything before that choice is shared, so the two images can differ
    // only in the drawing.
    const auto paint = [&](const QString &title, const QString &preview, int width, int points, bool italic, bool plain) {
        list->clear();
        auto *item = new QListWidgetItem(list.get());
        item->setData(HitTitleRole, title);
        item->setData(HitPreviewRole, preview);
        QStyleOptionViewItem option;
        option.initFrom(list->viewport());
        option.widget = list.get();
        option.rect = QRect(0, 0, width, 48);
        option.font.setPointSize(points);
        option.font.setItalic(italic);
        option.palette.setColor(QPalette::Base, Qt::white);
        option.palette.setColor(QPalette::Text, Qt::black);
        option.state = QStyle::State_Enabled;
        QImage image(width, 48, QImage::Format_ARGB32);
        image.fill(Qt::white);
        QPainter painter(&image);
        if (!plain) {
            delegate.paint(&painter, option, list->model()->index(0, 0));
            return image;
        }
        // From here on the delegate's layout is repeated by hand. A change to its fonts, margins
        // or preview opacity has to be made here too.
        QFont titleFont = option.font;
        titleFont.setWeight(QFont::Bold);
        titleFont.setPointSizeF(titleFont.pointSizeF() + 2);
        // The row's width less 17: 403 at 420 pixels, and only 13 at 30, where hardly any text
        // fits.
        const int textWidth = width - 1 - 8 - 8;
        const QRect titleRect(8, 4, textWidth, QFontMetrics(titleFont).height());
        painter.setFont(titleFont);
        painter.setPen(Qt::black);
        painter.drawText(titleRect, Qt::AlignLeft | Qt::AlignVCenter,
                         QFontMetrics(titleFont).elidedText(title, Qt::ElideRight, textWidth));
        // QRect::bottom() is the last row inside the rectangle, so adding 2 leaves one row blank.
        // A title 20 high covers rows 4 to 23, and the preview starts at 25.
        const QRect previewRect(8, titleRect.bottom() + 2, textWidth, QFontMetrics(option.font).height());
        painter.setFont(option.font);
        painter.setPen(QColor(0, 0, 0, 140));
        painter.drawText(previewRect, Qt::AlignLeft | Qt::AlignVCenter,
                         QFontMetrics(option.font).elidedText(preview, Qt::ElideRight, textWidth));
        return image;
    };
    // The order matters. The second pass repeats the first and so can be served from the store;
    // then the row narrows twice, the font turns italic, then grows, and the last pass returns to
    // the first setting. Lines kept for another width or font would show up as a difference.
    const struct {
        int width;
        int points;
        bool italic;
    } passes[] = {{420, 10, false}, {420, 10, false}, {180, 10, false}, {30, 10, false},
                  {420, 10, true},  {420, 13, false}, {420, 10, false}};
    for (const auto &pass : passes) {
        for (const QString &title : titles) {
            for (const QString &preview : previews) {
                const QString row = QStringLiteral("%1 / %2 at %3 px, %4 pt%5")
                                        .arg(title.left(12), preview.left(12))
                                        .arg(pass.width)
                                        .arg(pass.points)
                                        .arg(pass.italic ? QStringLiteral(" italic") : QString());
                // Compares whole images with no tolerance, so a glyph that moves by a single pixel
                // fails. The row's label says which text, width and font it was.
                QVERIFY2(paint(title, preview, pass.width, pass.points, pass.italic, false)
                             == paint(title, preview, pass.width, pass.points, pass.italic, true),
                         qPrintable(row));
            }
        }
    }
}

void TestViews::delegateSkipsBlankPanel_data()
{
    QTest::addColumn<QString>("styleName");
    QTest::addColumn<int>("state");
    QTest::addColumn<int>("features");
    QTest::addColumn<bool>("brush");
    QTest::addColumn<bool>("dark");
    QTest::addColumn<bool>("skipped");

    // The starting point for the rows below, most of which change one thing from a plain row in an
    // active window.
    const int active = QStyle::State_Enabled | QStyle::State_Active;
    const int shown = QStyleOptionViewItem::HasDisplay | QStyleOptionViewItem::HasDecoration;
    for (const QString &style : {QStringLiteral("fusion"), QStringLiteral("windows")}) {
        // Puts the style's name in front, so that the same cases under both styles get different
        // row names. Returning the row lets the values be streamed into it.
        const auto row = [&](const char *name) -> QTestData & { return QTest::addRow("%s, %s", qPrintable(style), name); };
        row("a plain row") << style << active << shown << false << false << true;
        row("under the mouse") << style << (active | int(QStyle::State_MouseOver)) << shown << false << false << true;
        row("in an inactive window") << style << int(QStyle::State_Enabled) << shown << false << false << true;
        row("disabled") << style << int(QStyle::State_None) << shown << false << true << true;
        row("alternate, dark") << style << active << (shown | int(QStyleOptionViewItem::Alternate)) << false << true
                               << true;
        // In this row and the two after it the style has something of its own to paint: a focus
        // frame, a check box or a background. The panel may not be skipped there.
        row("with focus") << style << (active | int(QStyle::State_HasFocus)) << shown << false << false << false;
        row("with a check box") << style << active << (shown | int(QStyleOptionViewItem::HasCheckIndicator)) << false
                                << false << false;
        row("with a background") << style << active << shown << true << false << false;
    }
}

// A row asks the style for its panel only where the style would paint some of
// it: where the row skips it, the style must paint not one pixel.
void TestViews::delegateSkipsBlankPanel()
{
    QFETCH(QString, styleName);
    QFETCH(int, state);
    QFETCH(int, features);
    QFETCH(bool, brush);
    QFETCH(bool, dark);
    QFETCH(bool, skipped);

    // The factory hands over ownership, and it returns null for a style it doesn't know, which the
    // next line catches.
    const std::unique_ptr<QStyle> style(QStyleFactory::create(styleName));
    QVERIFY(style);
    QStyleOptionViewItem option;
    option.initFrom(list->viewport());
    option.widget = list.get();
    option.rect = QRect(0, 0, 320, 48);
    option.state = QStyle::State(state);
    // The option's text and icon are left empty although the flags announce them, so whatever
    // drawControl paints further down belongs to the panel and not to the contents.
    option.features = QStyleOptionViewItem::ViewItemFeatures(features);
    option.showDecorationSelected = true;
    if (brush)
        option.backgroundBrush = QColor(200, 230, 200);
    if (dark) {
        option.palette.setColor(QPalette::Base, QColor(0x20, 0x20, 0x20));
        option.palette.setColor(QPalette::AlternateBase, QColor(0x30, 0x30, 0x30));
        option.palette.setColor(QPalette::Text, Qt::white);
    }
    QCOMPARE(SearchResultDelegate::styleDrawsNothing(style.get(), option), skipped);
    // Where the panel isn't skipped, the answer itself is all that is checked; the painting below
    // only backs up a claim that there is nothing to draw.
    if (!skipped)
        return;

    QImage image(320, 48, QImage::Format_ARGB32_Premultiplied);
    // Starting out transparent makes any paint visible, even in the row's own base colour, which a
    // white image would hide.
    image.fill(Qt::transparent);
    {
        // The inner block ends the painter before the image is read.
        QPainter painter(&image);
        style->drawControl(QStyle::CE_ItemViewItem, &option, &painter, list.get());
    }
    QImage blank(320, 48, QImage::Format_ARGB32_Premultiplied);
    blank.fill(Qt::transparent);
    QVERIFY(image == blank);
}

LEXMERE_UI_TEST_MAIN(TestViews)
#include "tst_views.moc"
