// The main window driven by keys and the mouse: construction, search as you
// type, links and the back history, keys and shortcuts, the Edit menu, and
// the settings it restores.

#include "uitestsupport.h"
#include "windowdriver.h"

#include "app/busycursor.h"
#include "app/mainwindowinstance.h"
#include "links/links.h"
#include "search/lookuptext.h"
#include "search/search.h"
#include "store/dictionarystore.h"
#include "ui/dictbrowser.h"
#include "ui/mainwindow.h"
#include "ui/searchresultdelegate.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QCursor>
#include <QDesktopServices>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMenuBar>
#include <QSettings>
#include <QSignalSpy>
#include <QStackedWidget>
#include <QStatusBar>
#include <QTemporaryDir>
#include <QTest>
#include <QToolBar>
#include <QToolButton>

#include <memory>

// Receives the links handed to the desktop's URL opener.
class UrlCatcher : public QObject {
    Q_OBJECT
public:
    // The URLs in the order they were opened. init() empties the list, so a case sees only the
    // links that it opened itself.
    QList<QUrl> urls;
public slots:
    // QDesktopServices finds this slot by the name "open" given to setUrlHandler and calls it
    // through the meta-object. It must therefore stay invokable, keep that name and take a single
    // QUrl.
    void open(const QUrl &url) { urls << url; }
};

class TestMainWindow : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    // Qt Test calls init() and cleanup() around each test function, and around each row of a
    // function that has data, so every row of navigation() gets its own window and an empty
    // history.
    void init();
    void cleanup();

    void construction();
    void slotsInOrder();
    void busyCursorNests();
    void toolBarOrder();
    void menus();
    void noSearchAidsInTheFile();
    void suggestionsAndMeanings();
    void searchAsYouType_data();
    void searchAsYouType();
    void hitItemRoles();
    void hitIconsPerDictionary();
    void hitsPaintedBeforeNextKey();
    void emptyingTheFieldKeepsHits();
    void statusMessageStaysOverMenus();
    void modeChangeSearchesAgain();
    void navigation_data();
    void navigation();
    void backRerunsRecordedSearch();
    void externalLinkGoesToDesktop();
    void unbuildableWordLinkChangesNothing();
    void focusKeys();
    void returnAndDownInSearchField_data();
    void returnAndDownInSearchField();
    void escapeFocusesSearch();
    void f3SearchesSelection_data();
    void f3SearchesSelection();
    void focusSearchSelectsAll();
    void editMenuStates_data();
    void editMenuStates();
    void editCommands();
    void hugePasteIsBounded_data();
    void hugePasteIsBounded();
    void setSearchText();
    void geometryAndModeRestored();
    void storedModeOutOfRange_data();
    void storedModeOutOfRange();
    void closeWritesOnlyGeometry();

private:
    void newWindow();
    QAction *menuAction(const QString &menu, const QString &text) const;
    void openMenu(const QString &title);

    // Members are destroyed in reverse order of declaration, so the driver goes before the window
    // it was built on, and the window before the database. Keep this order when adding members.
    std::unique_ptr<FixtureDatabase> database;
    std::unique_ptr<MainWindow> window;
    std::unique_ptr<WindowDriver> ui;
    UrlCatcher catcher;
};

// A failure here makes Qt Test skip all the cases, so none of them has to check again that the
// database is open.
void TestMainWindow::initTestCase()
{
    database = std::make_unique<FixtureDatabase>(UiTest::data());
    QVERIFY2(database->isOpen(), qPrintable(database->error()));
    // URL handlers belong to the whole process. While these are set, a link with one of the three
    // schemes ends up in the catcher and no browser or mail program is started.
    for (const char *scheme : {"http", "https", "mailto"})
        QDesktopServices::setUrlHandler(QString::fromLatin1(scheme), &catcher, "open");
}

// Runs after the last cleanup(), so no window is left that could still use the database when it is
// closed here.
void TestMainWindow::cleanupTestCase()
{
    // The handlers refer to the catcher, a member of this object, and so are taken back before it
    // is destroyed.
    for (const char *scheme : {"http", "https", "mailto"})
        QDesktopServices::unsetUrlHandler(QString::fromLatin1(scheme));
    database.reset();
}

void TestMainWindow::newWindow()
{
    // The driver is released first because it works on the old window. That window is then
    // destroyed before the next one is built, so two main windows never exist at once and the new
    // one reads the settings as the old one left them.
    ui.reset();
    window.reset();
    window = std::make_unique<MainWindow>();
    // The global is moved to the current window before that window is shown and starts to handle
    // events.
    mainWindowInstance = window.get();
    ui = std::make_unique<WindowDriver>(window.get());
    window->show();
    // Being visible is not enough: QApplication::focusWidget() is null while no window of the
    // application is active, and many cases compare it.
    QVERIFY(QTest::qWaitForWindowActive(window.get()));
    QCoreApplication::processEvents(); // the zero-delay focus of the search field
}

void TestMainWindow::init()
{
    // This has to come before newWindow(), because the window takes its mode and geometry from the
    // settings as it is built.
    UiTest::clearSettings();
    // The rows of editMenuStates() without clipboard text count on an empty clipboard, as Paste is
    // enabled according to its content.
    QGuiApplication::clipboard()->clear();
    catcher.urls.clear();
    newWindow();
}

void TestMainWindow::cleanup()
{
    ui.reset();
    window.reset();
}

// Looks up an entry directly under a top-level menu. Both texts are compared exactly, with the
// ampersand of the mnemonic, as in "&Edit" and "Cu&t". Entries of submenus such as Theme are not
// searched, and the result is null when nothing matches.
QAction *TestMainWindow::menuAction(const QString &menu, const QString &text) const
{
    for (QAction *top : window->menuBar()->actions()) {
        if (top->text() == menu && top->menu()) {
            for (QAction *action : top->menu()->actions()) {
                if (action->text() == text)
                    return action;
            }
        }
    }
    return nullptr;
}

// Opening the menu is what brings the enabled states of its entries up to date, which
// editMenuStates() relies on. popup() returns at once, unlike exec(), so the menu can be closed in
// the next step. The function returns void because QVERIFY and QFAIL leave it with a plain return.
void TestMainWindow::openMenu(const QString &title)
{
    for (QAction *top : window->menuBar()->actions()) {
        if (top->text() == title) {
            // opened and closed again, as a person looking at it does
            top->menu()->popup(window->mapToGlobal(QPoint(10, 10)));
            QVERIFY(top->menu()->isVisible());
            top->menu()->close();
            return;
        }
    }
    QFAIL("no such menu");
}

void TestMainWindow::construction()
{
    QCOMPARE(window->objectName(), QStringLiteral("MainWindow"));
    QCOMPARE(window->windowTitle(), QStringLiteral("Lexmere for PC v3.2.5"));
    QCOMPARE(window->size(), QSize(735, 526));
    // view() puts what is shown into a short string: "start", "hits", "licence", or a word with
    // its dictionary, so "word:cat@1" is the page of cat in dictionary 1.
    QCOMPARE(ui->view(), QStringLiteral("start"));
    QCOMPARE(ui->status(), QString());
    QVERIFY(!ui->backAction->isEnabled());
    QCOMPARE(QApplication::focusWidget(), ui->searchEdit);

    QCOMPARE(ui->searchEdit->placeholderText(), QStringLiteral("Search Lexmere"));
    QCOMPARE(ui->searchEdit->font().pixelSize(), 22);
    QCOMPARE(ui->searchEdit->minimumHeight(), 36);
    QCOMPARE(ui->modeCombo->font().pixelSize(), 18);
    QCOMPARE(ui->modeCombo->count(), 3);
    QCOMPARE(ui->modeCombo->itemText(0), QStringLiteral("Search All"));
    QCOMPARE(ui->modeCombo->itemText(1), QStringLiteral("English only"));
    QCOMPARE(ui->modeCombo->itemText(2), QStringLiteral("Bulgarian related"));
    QCOMPARE(ui->modeCombo->currentIndex(), 0);
    QVERIFY(!ui->modeCombo->isEditable());

    QCOMPARE(ui->backAction->text(), QStringLiteral("Go Back"));
    QCOMPARE(ui->backAction->toolTip(), QStringLiteral("Go Back (Alt + Left)"));
    QCOMPARE(ui->backAction->shortcut(), QKeySequence(QStringLiteral("Alt+Left")));

    QVERIFY(ui->toolBar && !ui->toolBar->isMovable() && !ui->toolBar->isFloatable());
    QCOMPARE(ui->toolBar->allowedAreas(), Qt::TopToolBarArea);
    QCOMPARE(window->toolBarArea(ui->toolBar), Qt::TopToolBarArea);
    QCOMPARE(ui->toolBar->iconSize(), QSize(36, 36));

    // The stack has two pages: the browser, which shows the start page, the licence and the word
    // entries, and the hit list. Switching between reading and searching is a change of the
    // current page in this stack.
    QCOMPARE(ui->pageStack->count(), 2);
    QCOMPARE(ui->pageStack->widget(0), static_cast<QWidget *>(ui->browser));
    QCOMPARE(ui->pageStack->widget(1), static_cast<QWidget *>(ui->resultList));
    QVERIFY(ui->resultList->uniformItemSizes());
    QCOMPARE(ui->resultList->selectionMode(), QAbstractItemView::SingleSelection);
    QCOMPARE(ui->resultList->horizontalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
    QVERIFY(dynamic_cast<SearchResultDelegate *>(ui->resultList->itemDelegate()));
    QVERIFY(!ui->browser->acceptDrops());
    QCOMPARE(ui->browser->contextMenuPolicy(), Qt::DefaultContextMenu);
    // The object names are part of what is checked. The name doubles as the failure message, so
    // the log tells which object was not found.
    for (const char *name : {"centralWidget", "horizontalLayout", "menuBar", "statusBar"})
        QVERIFY2(window->findChild<QObject *>(QLatin1String(name)), name);
}

void TestMainWindow::slotsInOrder()
{
    // methodOffset() skips what is inherited from QMainWindow and its bases, so the list holds
    // just the signals, slots and invokable methods that the window class declares, in moc's
    // order. Adding, renaming or moving a slot there means changing the expected list too.
    const QMetaObject *meta = window->metaObject();
    QStringList methods;
    for (int i = meta->methodOffset(); i < meta->methodCount(); ++i)
        methods << QString::fromLatin1(meta->method(i).methodSignature());
    QCOMPARE(methods, (QStringList{"currentIndexChanged(int)", "searchTextChanged(QString)",
                                   "resultActivated(QListWidgetItem*)", "linkClicked(QUrl)", "backClicked()",
                                   "searchClicked()", "systemColorSchemeChanged()", "editCut()", "editCopy()",
                                   "editPaste()", "focusSearch()", "updateEditActions()", "switchToDictionary(int)"}));

    // searchClicked is reached through the meta-object only
    ui->searchEdit->setText(QStringLiteral("catc"));
    // Setting the text may already have brought up the hits. With the browser put back in front,
    // the hits checked below can only come from the searchClicked call.
    ui->browser->showHtml(QStringLiteral("<p>elsewhere</p>"));
    ui->pageStack->setCurrentWidget(ui->browser);
    QVERIFY(QMetaObject::invokeMethod(window.get(), "searchClicked"));
    QCOMPARE(ui->view(), QStringLiteral("hits"));
    QCOMPARE(ui->status(), QStringLiteral("Found 1 word"));
}

void TestMainWindow::busyCursorNests()
{
    // overrideCursor() returns null when no override is set, so null here means that the stack of
    // cursors is empty at the start.
    QVERIFY(!QGuiApplication::overrideCursor());
    // The returned shape is read before the guards are destroyed, so it is the cursor seen inside
    // the scope, while the checks after each call see what is left once the guards are gone. With
    // true the function leaves while one guard lives, with false while two do.
    auto guarded = [](bool leaveEarly) {
        BusyCursor outer;
        if (leaveEarly)
            return QGuiApplication::overrideCursor() ? QGuiApplication::overrideCursor()->shape() : Qt::ArrowCursor;
        BusyCursor inner;
        return QGuiApplication::overrideCursor()->shape();
    };
    QCOMPARE(guarded(true), Qt::WaitCursor);
    QVERIFY(!QGuiApplication::overrideCursor());
    QCOMPARE(guarded(false), Qt::WaitCursor);
    QVERIFY(!QGuiApplication::overrideCursor());
    {
        BusyCursor outer;
        {
            BusyCursor inner;
        }
        QVERIFY(QGuiApplication::overrideCursor()); // still shown while the outer guard lives
    }
    QVERIFY(!QGuiApplication::overrideCursor());
    // every search left the cursor as it found it
    QVERIFY(ui->run(QStringLiteral("type:cat,open:0,back,back")));
    QVERIFY(!QGuiApplication::overrideCursor());
}

void TestMainWindow::toolBarOrder()
{
    const QList<QAction *> actions = ui->toolBar->actions();
    QCOMPARE(actions.size(), 4);
    QCOMPARE(actions.at(0), ui->backAction);
    QVERIFY(actions.at(1)->isSeparator());
    // A widget in a tool bar sits behind an action of its own, so the field and the selector are
    // reached through widgetForAction(). The back button, the separator and these two make the
    // four actions.
    QCOMPARE(ui->toolBar->widgetForAction(actions.at(2)), static_cast<QWidget *>(ui->searchEdit));
    QCOMPARE(ui->toolBar->widgetForAction(actions.at(3)), static_cast<QWidget *>(ui->modeCombo));
    // on screen from left to right, as a person sees it
    QVERIFY(ui->toolBar->widgetForAction(ui->backAction)->x() < ui->searchEdit->x());
    // The right edge of the field may touch the left edge of the selector but not pass it, so the
    // two do not overlap.
    QVERIFY(ui->searchEdit->x() + ui->searchEdit->width() <= ui->modeCombo->x());
}

// The fixture has no spelling table and no index of the meanings.
void TestMainWindow::noSearchAidsInTheFile()
{
    QVERIFY(ui->run(QStringLiteral("type:cta")));
    QCOMPARE(ui->hitTitles(), QStringList());
    QCOMPARE(ui->status(), QStringLiteral("Found 0 words"));
    QAction *find = menuAction(QStringLiteral("&Edit"), QStringLiteral("Find in &Meanings"));
    QVERIFY(find);
    QVERIFY(!find->isEnabled());
    QCOMPARE(find->toolTip(), QStringLiteral("This dictionary file has no index of the meanings"));
}

void TestMainWindow::suggestionsAndMeanings()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("content-all.db"));
    QString error;
    QVERIFY2(Fixture::write(path, UiTest::data(), &error) && Fixture::addSearchAids(path, &error), qPrintable(error));
    QVERIFY(DictionaryStore::openDatabase(QFile::encodeName(path).constData()));
    newWindow();

    QVERIFY(ui->run(QStringLiteral("type:cta")));
    QCOMPARE(ui->status(), QStringLiteral("Found 0 words"));
    const QStringList rows = ui->hitTitles();
    QVERIFY2(rows.size() >= 2, qPrintable(rows.join(QLatin1Char(' '))));
    QCOMPARE(rows.mid(0, 2), (QStringList{QStringLiteral("Did you mean"), QStringLiteral("cat")}));
    QVERIFY(!(ui->resultList->item(0)->flags() & Qt::ItemIsSelectable));
    QCOMPARE(ui->resultList->item(1)->data(HitKindRole).toInt(), int(HitRowKind::Suggestion));
    // Return leads past the heading to the first suggestion; a second one searches it.
    QVERIFY(ui->run(QStringLiteral("return")));
    QCOMPARE(ui->resultList->currentRow(), 1);
    QTest::keyClick(ui->resultList, Qt::Key_Return);
    QCOMPARE(ui->searchEdit->text(), QStringLiteral("cat"));
    QCOMPARE(ui->status(), QStringLiteral("Found 8 words"));
    QCOMPARE(ui->hitTitles().first(), QStringLiteral("cat"));

    QAction *find = menuAction(QStringLiteral("&Edit"), QStringLiteral("Find in &Meanings"));
    QVERIFY(find && find->isEnabled());
    QVERIFY(ui->run(QStringLiteral("type:FELINE mammal")));
    QTest::keyClick(window.get(), Qt::Key_F, Qt::ControlModifier | Qt::ShiftModifier);
    QCOMPARE(ui->hitTitles(), QStringList{QStringLiteral("cat")});
    QCOMPARE(ui->status(), QStringLiteral("Found 1 word"));
    QCOMPARE(ui->resultList->item(0)->data(HitMatchesRole).toStringList(),
             (QStringList{QStringLiteral("feline"), QStringLiteral("mammal")}));
    QCOMPARE(ui->resultList->item(0)->data(HitLinkRole).toString().right(8), QStringLiteral("%1").arg(Fixture::linkRow(Fixture::Cat, 5), 8, 16, QLatin1Char('0')));

    QVERIFY(DictionaryStore::openDatabase(QFile::encodeName(database->path()).constData()));
}

void TestMainWindow::menus()
{
    QStringList titles;
    for (QAction *top : window->menuBar()->actions())
        titles << top->text();
    QCOMPARE(titles, (QStringList{QStringLiteral("&Edit"), QStringLiteral("&View"), QStringLiteral("&Word")}));

    QStringList edit;
    QMenu *editMenu = window->menuBar()->actions().at(0)->menu();
    for (QAction *action : editMenu->actions())
        edit << (action->isSeparator() ? QStringLiteral("-") : action->text() + QLatin1Char('=') + action->shortcut().toString());
    QCOMPARE(edit, (QStringList{QStringLiteral("Cu&t=") + QKeySequence(QKeySequence::Cut).toString(),
                                QStringLiteral("&Copy=") + QKeySequence(QKeySequence::Copy).toString(),
                                QStringLiteral("&Paste=") + QKeySequence(QKeySequence::Paste).toString(),
                                QStringLiteral("-"), QStringLiteral("Focus &Search=Ctrl+L"),
                                QStringLiteral("Find in &Meanings=Ctrl+Shift+F")}));

    const auto entries = [](QMenu *menu, int from) {
        QStringList out;
        for (QAction *action : menu->actions().mid(from))
            out << (action->isSeparator() ? QStringLiteral("-") : action->text() + QLatin1Char('=') + action->shortcut().toString());
        return out;
    };
    QMenu *viewMenu = window->menuBar()->actions().at(1)->menu();
    QCOMPARE(viewMenu->actions().size(), 6);
    QCOMPARE(viewMenu->actions().at(0)->text(), QStringLiteral("&Theme"));
    QCOMPARE(viewMenu->actions().at(1)->text(), QStringLiteral("&Accent"));
    QCOMPARE(entries(viewMenu, 2), (QStringList{QStringLiteral("-"), QStringLiteral("Zoom &In=Ctrl++"),
                                               QStringLiteral("Zoom &Out=Ctrl+-"), QStringLiteral("&Actual Size=Ctrl+0")}));
    QCOMPARE(entries(window->menuBar()->actions().at(2)->menu(), 0),
             (QStringList{QStringLiteral("&Hear the Word=Ctrl+K"), QStringLiteral("Hear the &British Reading=Ctrl+Shift+K"),
                          QStringLiteral("&Favourite=Ctrl+D"),
                          QStringLiteral("-"), QStringLiteral("Hi&story\u2026=Ctrl+H"),
                          QStringLiteral("F&avourites\u2026=Ctrl+Shift+D")}));
    QStringList themes;
    for (QAction *action : viewMenu->actions().at(0)->menu()->actions())
        themes << action->text() + QLatin1Char('=') + action->data().toString();
    QCOMPARE(themes, (QStringList{QStringLiteral("&System=system"), QStringLiteral("&Light=light"),
                                  QStringLiteral("&Dark=dark")}));
    QStringList accents;
    for (QAction *action : viewMenu->actions().at(1)->menu()->actions())
        accents << action->text() + QLatin1Char('=') + action->data().toString();
    QCOMPARE(accents, (QStringList{QStringLiteral("Crimson=Crimson"), QStringLiteral("Tangerine=Tangerine"),
                                   QStringLiteral("Goldenrod=Goldenrod"), QStringLiteral("Emerald=Emerald"),
                                   QStringLiteral("Azure=Azure"), QStringLiteral("Amethyst=Amethyst")}));
}

void TestMainWindow::searchAsYouType_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("status");
    QTest::addColumn<QStringList>("firstHits");

    QTest::newRow("capitals are searched in lower case")
        << "Cat" << "Found 8 words" << QStringList{"cat", "cat", "cate", "catch"};
    QTest::newRow("one hit") << "catc" << "Found 1 word" << QStringList{"catch"};
    QTest::newRow("no hit") << "zebra" << "Found 0 words" << QStringList{};
    QTest::newRow("spaces only are searched") << "  " << "Found 0 words" << QStringList{};
    QTest::newRow("phrase") << "cat f" << "Found 1 word" << QStringList{"cat flap"};
    QTest::newRow("cyrillic") << "КОТ" << "Found 4 words" << QStringList{"котка", "котка", "котка"};
    QTest::newRow("row limit") << "dog" << "Found 100 words" << QStringList{"dog001", "dog002"};
}

void TestMainWindow::searchAsYouType()
{
    QFETCH(QString, typed);
    QFETCH(QString, status);
    QFETCH(QStringList, firstHits);

    QVERIFY(ui->run(QStringLiteral("type:") + typed));
    QCOMPARE(ui->view(), QStringLiteral("hits"));
    QCOMPARE(ui->status(), status);
    // Only as many titles as the row lists are compared: for "Cat" the first 5 of 10. The total is
    // covered by the status text above.
    QCOMPARE(ui->hitTitles().mid(0, firstHits.size()), firstHits);
    QCOMPARE(ui->searchEdit->text(), typed); // the field keeps what was typed
    // Typing alone puts nothing into the history. A search is recorded when a page is opened from
    // it.
    QVERIFY(!ui->backAction->isEnabled());
    QCOMPARE(ui->resultList->currentRow(), -1); // nothing is selected by a search
}

void TestMainWindow::hitItemRoles()
{
    QVERIFY(ui->run(QStringLiteral("type:cate")));
    QCOMPARE(ui->hitTitles(), (QStringList{"cate", "category"}));
    QListWidgetItem *item = ui->resultList->item(0);
    // The display role is left empty, and the title and the preview travel under roles of their
    // own.
    QCOMPARE(item->data(Qt::DisplayRole), QVariant());
    QCOMPARE(item->data(HitTitleRole).toString(), QStringLiteral("cate"));
    QCOMPARE(item->data(HitPreviewRole).toString(), QStringLiteral("a dainty food"));
    // The expected link is built from the fixture's row for cate in dictionary 5, the dictionary
    // whose icon is compared below.
    QCOMPARE(item->data(HitLinkRole).toString(),
             makeWordLink(Fixture::Cate, Fixture::linkRow(Fixture::Cate, 5)));
    const QIcon icon = item->data(Qt::DecorationRole).value<QIcon>();
    QVERIFY(!icon.isNull());
    // QImage compares unequal when the formats differ, even if the pixels look the same, so both
    // sides are converted to ARGB32 first.
    QCOMPARE(icon.pixmap(36, 36).toImage().convertToFormat(QImage::Format_ARGB32),
             QImage(QStringLiteral(":/assets/dict5_36.png")).convertToFormat(QImage::Format_ARGB32));

    // The item answers from its hit until a value is set: then that value, for
    // that role only, on the item and on its copy.
    const int roles[] = {Qt::DecorationRole, HitTitleRole, HitPreviewRole, HitLinkRole, Qt::AccessibleTextRole};
    for (const int role : roles) {
        QVERIFY(ui->run(QStringLiteral("type:cate"))); // new items
        QListWidgetItem *other = ui->resultList->item(1);
        // All roles are read before one is changed, so a value that spills over into another role
        // shows up. With HitTitleRole as the changed role, the title must read "set" while
        // preview, link and the others stay as they were.
        QMap<int, QVariant> before;
        for (const int r : roles)
            before[r] = other->data(r);
        QVERIFY2(before[role].isValid(), qPrintable(QString::number(role)));
        other->setData(role, QStringLiteral("set"));
        // The copy is taken after the value was set, so it has to carry both the hit and the value
        // laid over it.
        const std::unique_ptr<QListWidgetItem> copy(other->clone());
        for (const int r : roles) {
            const QVariant expected = r == role ? QVariant(QStringLiteral("set")) : before[r];
            QCOMPARE(other->data(r).toString(), expected.toString());
            QCOMPARE(copy->data(r).toString(), expected.toString());
        }
        // An invalid QVariant counts as a set value too: the item then answers with nothing and
        // does not fall back to its hit.
        other->setData(role, QVariant());
        QCOMPARE(other->data(role), QVariant());
    }
}

// Every item shows its own dictionary's icon, and all the items of one
// dictionary share one icon, over searches too, rather than each decoding its own.
void TestMainWindow::hitIconsPerDictionary()
{
    // Kept over all three searches, which is how an icon made anew by a later search would be
    // noticed: copies of a QIcon share their cache key, while an icon loaded again gets another.
    QHash<qint32, qint64> keyOf; // dictionary -> icon cache key
    for (const QString &typed : {QStringLiteral("cat"), QStringLiteral("кот"), QStringLiteral("ca")}) {
        QVERIFY(ui->run(QStringLiteral("clear")));
        QVERIFY(ui->run(QStringLiteral("type:") + typed));
        int rows = 0;
        // The same search is run directly in mode 0, the mode of a new window, to learn which
        // dictionary each row belongs to. The texts are already lower case, the form in which the
        // window searches.
        const QList<SearchHit> hits = searchWords(typed, rows, 0);
        QCOMPARE(ui->resultList->count(), hits.size());
        for (int i = 0; i < hits.size(); ++i) {
            const qint32 id = hits.at(i).dictionaryId;
            const QIcon icon = ui->resultList->item(i)->data(Qt::DecorationRole).value<QIcon>();
            QCOMPARE(icon.pixmap(36, 36).toImage().convertToFormat(QImage::Format_ARGB32),
                     QImage(QStringLiteral(":/assets/dict%1_36.png").arg(id)).convertToFormat(QImage::Format_ARGB32));
            // When a dictionary is met for the first time, value() falls back to the icon's own
            // key and the check passes. From the second hit on, the key must equal the one stored
            // for that dictionary.
            QCOMPARE(keyOf.value(id, icon.cacheKey()), icon.cacheKey());
            keyOf.insert(id, icon.cacheKey());
        }
    }
    QCOMPARE(keyOf.size(), 5); // the searches reach all five dictionaries
    // Five different keys for five dictionaries: no icon stands for two of them.
    QCOMPARE(QSet<qint64>(keyOf.cbegin(), keyOf.cend()).size(), 5);
}

// Notes whether the result list was painted since its items were last replaced.
class ListPaintWatch : public QObject {
public:
    explicit ListPaintWatch(QListWidget *list)
        : list(list)
    {
        // Item views draw on their viewport, so the paint events arrive there and not at the list
        // itself.
        list->viewport()->installEventFilter(this);
        // Clearing the list resets its model, and the recorded titles go with it. What is found in
        // them later must come from a paint after that reset.
        connect(list->model(), &QAbstractItemModel::modelReset, this, [this] { painted.clear(); });
    }
    QStringList painted; // the titles the list held when it was last painted

protected:
    // Called before the viewport handles the event, so the titles noted are the ones about to be
    // drawn.
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::Paint) {
            // The viewport can be painted more than once for the same items. Starting over each
            // time keeps the titles from being listed twice.
            painted.clear();
            for (int i = 0; i < list->count(); ++i)
                painted << list->item(i)->data(HitTitleRole).toString();
        }
        // Returning false passes the event on. With true the list would not be drawn at all.
        return false;
    }

private:
    QListWidget *list;
};

// Each key's hits are on screen before the next key is handled: keys that
// arrive while a search runs are handled back to back, without a turn of the
// event loop in between, and must not leave a search unpainted.
void TestMainWindow::hitsPaintedBeforeNextKey()
{
    ListPaintWatch watch(ui->resultList);
    for (const QString &typed : {QStringLiteral("c"), QStringLiteral("ca"), QStringLiteral("cat"),
                                 QStringLiteral("catc")}) {
        // Only the last letter is typed, so the field grows from "c" to "ca", "cat" and "catc". As
        // the event loop does not run in between, a repaint that was merely scheduled would not
        // have happened by the next check.
        typeText(ui->searchEdit, typed.right(1)); // no events are processed here
        QCOMPARE(ui->searchEdit->text(), typed);
        // Without this check, an empty list and an empty record would count as equal.
        QVERIFY(!ui->hitTitles().isEmpty());
        QCOMPARE(watch.painted, ui->hitTitles());
    }
}

void TestMainWindow::emptyingTheFieldKeepsHits()
{
    QVERIFY(ui->run(QStringLiteral("type:catc")));
    QCOMPARE(ui->status(), QStringLiteral("Found 1 word"));
    QVERIFY(ui->run(QStringLiteral("clear")));
    QCOMPARE(ui->view(), QStringLiteral("start"));
    QCOMPARE(ui->status(), QString());
    // The items outlive the switch to the start page, and Return below brings them back without a
    // new search.
    QCOMPARE(ui->hitTitles(), QStringList{QStringLiteral("catch")});
    QVERIFY(ui->run(QStringLiteral("return")));
    QCOMPARE(ui->view(), QStringLiteral("hits"));
    QCOMPARE(ui->resultList->currentRow(), 0);
}

// The mouse moved over a point of a widget, with no button held. A menu takes
// no notice of the pointer until it has moved a few times since the menu opened
// (Qt 6.8 counts from where the pointer was then), so the move comes as several.
static void hover(QWidget *widget, const QPoint &point)
{
    for (int i = 0; i < 8; ++i) {
        // The events are handed directly to the widget and the system's pointer stays where it is,
        // so both the local and the global position have to be filled in here.
        QMouseEvent move(QEvent::MouseMove, QPointF(point), widget->mapToGlobal(QPointF(point)), Qt::NoButton,
                         Qt::NoButton, Qt::NoModifier);
        QCoreApplication::sendEvent(widget, &move);
    }
}

void TestMainWindow::statusMessageStaysOverMenus()
{
    QVERIFY(ui->run(QStringLiteral("type:cat")));
    // Qt sends a status tip event when a menu entry becomes active, and by default an entry
    // without a status tip blanks the status bar. That is why the message is compared after every
    // hover below.
    const QString found = ui->status();
    QVERIFY(found.startsWith(QLatin1String("Found ")));

    // every menu opened from the menu bar with the mouse, every entry hovered,
    // the submenus too, then closed with Escape
    QMenuBar *bar = window->menuBar();
    for (QAction *top : bar->actions()) {
        hover(bar, bar->actionGeometry(top).center());
        QTest::mouseClick(bar, Qt::LeftButton, {}, bar->actionGeometry(top).center());
        QMenu *menu = top->menu();
        QTRY_VERIFY(menu->isVisible());
        for (QAction *entry : menu->actions()) {
            if (entry->isSeparator())
                continue;
            hover(menu, menu->actionGeometry(entry).center());
            if (entry->isEnabled()) // a disabled entry is not made active
                QTRY_COMPARE(menu->activeAction(), entry);
            QCOMPARE(ui->status(), found);
            if (QMenu *sub = entry->menu()) {
                // A submenu opens after a short delay, so the check keeps trying while events are
                // processed.
                QTRY_VERIFY(sub->isVisible());
                for (QAction *subEntry : sub->actions()) {
                    hover(sub, sub->actionGeometry(subEntry).center());
                    QTRY_COMPARE(sub->activeAction(), subEntry);
                    QCOMPARE(ui->status(), found);
                }
            }
        }
        // Escape closes the innermost popup. With a submenu open, the first key closes that one
        // and the next closes its parent, so the loop goes on until no popup is left.
        while (QWidget *popup = QApplication::activePopupWidget())
            QTest::keyClick(popup, Qt::Key_Escape);
        QCOMPARE(ui->status(), found);
    }
    hover(ui->resultList->viewport(), ui->resultList->viewport()->rect().center());
    QCOMPARE(ui->status(), found);

    // until a page replaces it
    QVERIFY(ui->run(QStringLiteral("open:0")));
    QCOMPARE(ui->status(), QString());
}

void TestMainWindow::modeChangeSearchesAgain()
{
    QVERIFY(ui->run(QStringLiteral("mode:2")));
    QCOMPARE(QSettings(QLatin1String(settingsOrganisation), QLatin1String(settingsApplication))
                 .value(QStringLiteral("search_mode")).toInt(), 2);
    QCOMPARE(ui->view(), QStringLiteral("start")); // empty field: only stored

    QVERIFY(ui->run(QStringLiteral("type:cat")));
    QCOMPARE(ui->hitTitles(), (QStringList{"cat"})); // dictionary 1 only
    QVERIFY(ui->run(QStringLiteral("mode:1")));
    QCOMPARE(ui->searchEdit->text(), QStringLiteral("cat"));
    QCOMPARE(ui->hitTitles().mid(0, 3), (QStringList{"cat", "cate", "catch"}));
    QCOMPARE(ui->status(), QStringLiteral("Found 7 words"));
    QCOMPARE(QSettings(QLatin1String(settingsOrganisation), QLatin1String(settingsApplication))
                 .value(QStringLiteral("search_mode")).toInt(), 1);
}

void TestMainWindow::navigation_data()
{
    // Steps are separated by commas and run in order by the driver. The view and the state of Back
    // are compared once, after the last step.
    QTest::addColumn<QString>("steps");
    QTest::addColumn<QString>("view");
    QTest::addColumn<bool>("backEnabled");

    // word links: cat has entries in dictionaries 1 and 5, котка in 2, 3 and 4
    QTest::newRow("open a hit") << "type:cat,open:0" << "word:cat@1" << true;
    QTest::newRow("open the second hit") << "type:cat,open:1" << "word:cat@5" << true;
    QTest::newRow("back to the hits") << "type:Cat,open:0,back" << "hits" << true;
    QTest::newRow("back twice to the start") << "type:Cat,open:0,back,back" << "start" << false;
    QTest::newRow("back on the start page") << "back" << "start" << false;
    QTest::newRow("new search, back returns to the page")
        << "type:cat,open:0,type:house,back" << "word:cat@1" << true;
    // The history here is start, hits for cat, page of cat. The search for house is not recorded
    // because nothing was opened from it, so the first Back shows the page, the second the hits
    // for cat, and a third the start page.
    QTest::newRow("new search, back, back") << "type:cat,open:0,type:house,back,back" << "hits" << true;
    QTest::newRow("new search, back three times")
        << "type:cat,open:0,type:house,back,back,back" << "start" << false;
    QTest::newRow("emptied field, back returns to the page")
        << "type:cat,open:0,type:house,clear,back" << "word:cat@1" << true;
    // Opening a page from the second search records that search too, so Back now stops at the hits
    // for house before it reaches the page of cat.
    QTest::newRow("two pages, back") << "type:cat,open:0,type:house,open:0,back" << "hits" << true;
    QTest::newRow("two pages, back, back") << "type:cat,open:0,type:house,open:0,back,back" << "word:cat@1" << true;
    // Return shows the old hits again but is no new search. Opening the word once more adds a
    // second entry for the page, so Back leads from the second opening to the first, and only the
    // next one to the hits.
    QTest::newRow("the same word twice") << "type:cat,open:0,return,open:0,back" << "word:cat@1" << true;
    QTest::newRow("the same word twice, back, back")
        << "type:cat,open:0,return,open:0,back,back" << "hits" << true;
    QTest::newRow("licence page") << "click:lexmere://wordnet_lic" << "licence" << true;
    QTest::newRow("licence page, back") << "click:lexmere://wordnet_lic,back" << "start" << false;
    // The start page that appears when the field is emptied is not recorded. Back from the licence
    // therefore skips it and returns to the page of cat.
    QTest::newRow("word, licence, back")
        << "type:cat,open:0,clear,click:lexmere://wordnet_lic,back" << "word:cat@1" << true;
    QTest::newRow("icon of another dictionary") << "type:cat,open:0,click:lexmere://word?id=" << "word:cat@5" << true;
    QTest::newRow("icon of another dictionary, back")
        << "type:cat,open:0,click:lexmere://word?id=,back" << "word:cat@1" << true;
    // The number counts the entries of the word, not the dictionaries: котка is in 2, 3 and 4, so
    // the third entry is the one in dictionary 4.
    QTest::newRow("ctrl+n opens the n-th dictionary") << "type:котка,open:0,ctrl:3" << "word:котка@4" << true;
    QTest::newRow("ctrl+n, back") << "type:котка,open:0,ctrl:3,back" << "word:котка@2" << true;
    QTest::newRow("ctrl+n on the shown entry") << "type:котка,open:0,ctrl:1,back" << "word:котка@2" << true;
    // The word has two entries, so a third cannot be chosen and the page stays.
    QTest::newRow("ctrl+n beyond the entries") << "type:cat,open:1,ctrl:3" << "word:cat@5" << true;
    QTest::newRow("ctrl+5 is no shortcut") << "type:котка,open:0,ctrl:5" << "word:котка@2" << true;
    // A new search drops the entries that the shortcuts refer to, so the key does nothing on the
    // new hits. When Return merely brings the old hits back, as in the next row, the entries are
    // still known and the key opens the first.
    QTest::newRow("ctrl+n after a new search") << "type:cat,open:1,type:ho,ctrl:1" << "hits" << true;
    QTest::newRow("ctrl+n after return brought the hits back")
        << "type:cat,open:1,return,ctrl:1" << "word:cat@1" << true;
    QTest::newRow("ctrl+n on the licence page") << "click:lexmere://wordnet_lic,ctrl:1" << "licence" << true;
    QTest::newRow("inflected form opens its base word's entry") << "type:cats,open:0" << "word:cats@1" << true;
    QTest::newRow("alt+left") << "type:cat,open:0,altleft" << "hits" << true;
    QTest::newRow("ctrl+left") << "type:cat,open:0,ctrlleft,ctrlleft" << "start" << false;
    // Nothing was opened from the search, so there is nothing to go back to, and the hits must
    // stay as they are.
    QTest::newRow("ctrl+left while back is disabled") << "type:cat,ctrlleft" << "hits" << false;
    QTest::newRow("mouse back button") << "type:cat,open:0,mouseback" << "hits" << true;
    QTest::newRow("mouse back button, twice") << "type:cat,open:0,mouseback,mouseback" << "start" << false;
    QTest::newRow("mouse back button while back is disabled") << "type:cat,mouseback" << "hits" << false;
    QTest::newRow("a mode change is a new search") << "type:cat,open:0,mode:2,back" << "word:cat@1" << true;
}

void TestMainWindow::navigation()
{
    QFETCH(QString, steps);
    QFETCH(QString, view);
    QFETCH(bool, backEnabled);

    QVERIFY(ui->run(steps));
    QCOMPARE(ui->view(), view);
    QCOMPARE(ui->backAction->isEnabled(), backEnabled);
    // Every view other than the hits has an empty status bar. The messages for hits are compared
    // in searchAsYouType().
    if (view != QLatin1String("hits"))
        QCOMPARE(ui->status(), QString());
}

void TestMainWindow::backRerunsRecordedSearch()
{
    // recorded as typed, run again lower-cased in the mode chosen now
    QVERIFY(ui->run(QStringLiteral("type:Cat,open:0,clear,mode:2,back")));
    QCOMPARE(ui->view(), QStringLiteral("hits"));
    QCOMPARE(ui->hitTitles(), (QStringList{"cat"}));
    QCOMPARE(ui->status(), QStringLiteral("Found 1 word"));
    QCOMPARE(ui->searchEdit->text(), QString()); // the field is not changed
    // that search is the one in the history: the next Back goes to the start page
    QVERIFY(ui->run(QStringLiteral("back")));
    QCOMPARE(ui->view(), QStringLiteral("start"));
    QVERIFY(!ui->backAction->isEnabled());
}

void TestMainWindow::externalLinkGoesToDesktop()
{
    // The start page holds this link. The handler set in initTestCase() stands in for the desktop
    // and puts the URL into the catcher.
    QVERIFY(ui->clickAnchor(QStringLiteral("https://")));
    QCOMPARE(catcher.urls.size(), 1);
    QCOMPARE(catcher.urls.first().host(), QStringLiteral("lexmere.org"));
    QCOMPARE(ui->view(), QStringLiteral("start"));
    QVERIFY(!ui->backAction->isEnabled());
}

void TestMainWindow::unbuildableWordLinkChangesNothing()
{
    QVERIFY(ui->run(QStringLiteral("type:cat,open:0,type:house")));
    // a page whose only link names no entry
    ui->browser->showHtml(QStringLiteral("<a href=\"lexmere://word?id=ffff00000001\">gone</a> "
                                         "<a href=\"lexmere://word?id=zz\">bad</a> "
                                         "<a href=\"LEXMERE://word?id=100000001\">shouting</a>"));
    ui->pageStack->setCurrentWidget(ui->browser);
    // The beginning of an address is enough to pick its link. The three links fail in different
    // ways: an id without an entry, an id that is no number, and a scheme in capitals.
    for (const char *href : {"lexmere://word?id=ffff", "lexmere://word?id=zz", "LEXMERE://"}) {
        QVERIFY(ui->clickAnchor(QLatin1String(href)));
        // The word "gone" occurs only on the page made above, so finding it shows that the click
        // did not replace the page.
        QVERIFY(ui->browser->toPlainText().contains(QLatin1String("gone")));
    }
    // the search was still pending, so Back returns to the page before it
    QVERIFY(ui->run(QStringLiteral("back")));
    QCOMPARE(ui->view(), QStringLiteral("word:cat@1"));
}

void TestMainWindow::focusKeys()
{
    QCOMPARE(QApplication::focusWidget(), ui->searchEdit);
    QTest::keyClick(ui->searchEdit, Qt::Key_Tab);
    QCOMPARE(QApplication::focusWidget(), ui->modeCombo);
    // Qt reports Shift+Tab as a key of its own, Key_Backtab, with the Shift modifier still set.
    QTest::keyClick(ui->modeCombo, Qt::Key_Backtab, Qt::ShiftModifier);
    QCOMPARE(QApplication::focusWidget(), ui->searchEdit);
}

void TestMainWindow::returnAndDownInSearchField_data()
{
    QTest::addColumn<int>("key");
    QTest::newRow("return") << int(Qt::Key_Return);
    QTest::newRow("enter") << int(Qt::Key_Enter);
    QTest::newRow("down") << int(Qt::Key_Down);
}

void TestMainWindow::returnAndDownInSearchField()
{
    QFETCH(int, key);
    // with no hits the field keeps the key
    QTest::keyClick(ui->searchEdit, Qt::Key(key));
    QCOMPARE(QApplication::focusWidget(), ui->searchEdit);
    QCOMPARE(ui->view(), QStringLiteral("start"));

    QVERIFY(ui->run(QStringLiteral("type:cat")));
    QTest::keyClick(ui->searchEdit, Qt::Key(key));
    QCOMPARE(QApplication::focusWidget(), ui->resultList);
    // A search leaves no current row, so this key has to select the first hit as well as move the
    // focus. Otherwise the next Return would have no hit to open.
    QCOMPARE(ui->resultList->currentRow(), 0);
    QVERIFY(ui->resultList->item(0)->isSelected());
    QCOMPARE(ui->view(), QStringLiteral("hits"));

    // a second Return (or Enter) in the list opens the hit
    QTest::keyClick(ui->resultList, key == Qt::Key_Enter ? Qt::Key_Enter : Qt::Key_Return);
    QCOMPARE(ui->view(), QStringLiteral("word:cat@1"));
}

void TestMainWindow::escapeFocusesSearch()
{
    QVERIFY(ui->run(QStringLiteral("type:cat,open:0")));
    // The focus is moved away from the search field first, so that finding it there afterwards is
    // the work of Escape.
    ui->browser->setFocus();
    QTest::keyClick(ui->browser, Qt::Key_Escape);
    QCOMPARE(QApplication::focusWidget(), ui->searchEdit);
}

void TestMainWindow::f3SearchesSelection_data()
{
    QTest::addColumn<QString>("selected");
    QTest::addColumn<QString>("searchText");

    QTest::newRow("nothing selected") << "" << "cat";
    QTest::newRow("a word") << "котка" << "котка";
    QTest::newRow("the field's own text") << "cat" << "cat";
}

void TestMainWindow::f3SearchesSelection()
{
    QFETCH(QString, selected);
    QFETCH(QString, searchText);

    QVERIFY(ui->run(QStringLiteral("type:cat,open:0")));
    if (!selected.isEmpty())
        QVERIFY(ui->selectInBrowser(selected));
    // This also holds for the row without a selection, where the text must be empty, so a
    // selection left on the page would be noticed before F3 is pressed.
    QCOMPARE(ui->browser->selectionText(), selected);
    ui->browser->setFocus();
    QTest::keyClick(ui->browser, Qt::Key_F3);
    QCOMPARE(ui->searchEdit->text(), searchText);
    // a new search only when the text changed
    QCOMPARE(ui->view(), searchText == QLatin1String("cat") ? QStringLiteral("word:cat@1") : QStringLiteral("hits"));
}

void TestMainWindow::focusSearchSelectsAll()
{
    QVERIFY(ui->run(QStringLiteral("type:cat,open:0")));
    ui->browser->setFocus();
    QTest::keyClick(window.get(), Qt::Key_L, Qt::ControlModifier);
    QCOMPARE(QApplication::focusWidget(), ui->searchEdit);
    QCOMPARE(ui->searchEdit->selectedText(), QStringLiteral("cat"));
    // The whole text is selected, so the first letter replaces it. If the cursor were merely
    // placed in the field, the result would mix with "cat".
    QTest::keyClicks(ui->searchEdit, "hou");
    QCOMPARE(ui->searchEdit->text(), QStringLiteral("hou"));
    QCOMPARE(ui->hitTitles(), (QStringList{"house", "house"}));
}

void TestMainWindow::editMenuStates_data()
{
    QTest::addColumn<QString>("focus");
    QTest::addColumn<bool>("selection");
    QTest::addColumn<bool>("clipboard");
    QTest::addColumn<QString>("enabled"); // cut, copy, paste as letters

    // In the field, Cut and Copy depend on the selection and Paste on the clipboard, each
    // independently of the other.
    QTest::newRow("field, selection, empty clipboard") << "field" << true << false << "xc-";
    QTest::newRow("field, selection, clipboard") << "field" << true << true << "xcp";
    QTest::newRow("field, no selection, clipboard") << "field" << false << true << "--p";
    QTest::newRow("field, nothing") << "field" << false << false << "---";
    // The page is read-only: even with a selection and text in the clipboard, Copy alone is
    // offered.
    QTest::newRow("page with selection") << "page" << true << true << "-c-";
    QTest::newRow("page without selection") << "page" << false << true << "---";
    QTest::newRow("result list") << "list" << false << true << "---";
    QTest::newRow("mode selector") << "mode" << false << true << "---";
}

void TestMainWindow::editMenuStates()
{
    QFETCH(QString, focus);
    QFETCH(bool, selection);
    QFETCH(bool, clipboard);
    QFETCH(QString, enabled);

    // Common starting point for all rows: a word has been opened and Return has brought its hits
    // back, so the list is on screen and has items when a row gives it the focus.
    QVERIFY(ui->run(QStringLiteral("type:cat,open:0,return")));
    if (clipboard)
        QGuiApplication::clipboard()->setText(QStringLiteral("pasted"));
    if (focus == QLatin1String("field")) {
        QVERIFY(ui->run(QStringLiteral("type:cat")));
        if (selection)
            QTest::keyClick(ui->searchEdit, Qt::Key_A, Qt::ControlModifier);
    } else if (focus == QLatin1String("page")) {
        QVERIFY(ui->run(QStringLiteral("open:0")));
        if (selection)
            QVERIFY(ui->selectInBrowser(QStringLiteral("котка")));
        ui->browser->setFocus();
    } else if (focus == QLatin1String("list")) {
        ui->resultList->setFocus();
    } else {
        ui->modeCombo->setFocus();
    }
    // The focus must be set before this call, because the states are worked out for the widget
    // that has it when the menu opens.
    openMenu(QStringLiteral("&Edit"));
    QAction *cut = menuAction(QStringLiteral("&Edit"), QStringLiteral("Cu&t"));
    QAction *copy = menuAction(QStringLiteral("&Edit"), QStringLiteral("&Copy"));
    QAction *paste = menuAction(QStringLiteral("&Edit"), QStringLiteral("&Paste"));
    const QString states = QString(QLatin1Char(cut->isEnabled() ? 'x' : '-'))
                           + QLatin1Char(copy->isEnabled() ? 'c' : '-') + QLatin1Char(paste->isEnabled() ? 'p' : '-');
    QCOMPARE(states, enabled);

    // the states stay until the menu is opened again
    ui->searchEdit->setFocus();
    QCOMPARE(QString(QLatin1Char(cut->isEnabled() ? 'x' : '-')) + QLatin1Char(copy->isEnabled() ? 'c' : '-')
                 + QLatin1Char(paste->isEnabled() ? 'p' : '-'),
             enabled);
}

void TestMainWindow::editCommands()
{
    QAction *cut = menuAction(QStringLiteral("&Edit"), QStringLiteral("Cu&t"));
    QAction *copy = menuAction(QStringLiteral("&Edit"), QStringLiteral("&Copy"));
    QAction *paste = menuAction(QStringLiteral("&Edit"), QStringLiteral("&Paste"));
    QClipboard *clipboard = QGuiApplication::clipboard();

    QVERIFY(ui->run(QStringLiteral("type:house")));
    ui->searchEdit->setFocus();
    // With "hou" selected, Copy fills the clipboard, Cut leaves "se" with the cursor at the start,
    // and Paste puts "hou" back there, which gives "house" again.
    ui->searchEdit->setSelection(0, 3);
    // The actions are triggered without opening the menu, so each command has to find out for
    // itself which widget has the focus.
    copy->trigger();
    QCOMPARE(clipboard->text(), QStringLiteral("hou"));
    cut->trigger();
    QCOMPARE(ui->searchEdit->text(), QStringLiteral("se"));
    paste->trigger();
    QCOMPARE(ui->searchEdit->text(), QStringLiteral("house"));

    // on a page only Copy acts
    QVERIFY(ui->run(QStringLiteral("type:cat,open:0")));
    QVERIFY(ui->selectInBrowser(QStringLiteral("котка")));
    ui->browser->setFocus();
    copy->trigger();
    QCOMPARE(clipboard->text(), QStringLiteral("котка"));
    // Another text is put into the clipboard so that a Cut that copied the page's selection would
    // show.
    clipboard->setText(QStringLiteral("other"));
    cut->trigger();
    paste->trigger();
    QCOMPARE(clipboard->text(), QStringLiteral("other"));
    QCOMPARE(ui->view(), QStringLiteral("word:cat@1"));

    // on the mode selector nothing happens
    ui->modeCombo->setFocus();
    copy->trigger();
    paste->trigger();
    QCOMPARE(clipboard->text(), QStringLiteral("other"));
    QCOMPARE(ui->searchEdit->text(), QStringLiteral("cat"));
}

void TestMainWindow::hugePasteIsBounded_data()
{
    QTest::addColumn<QString>("pasted");
    QTest::addColumn<QString>("field");

    const int max = LookupText::maxLength;
    QTest::newRow("a megabyte of combining marks")
        << QStringLiteral("a") + QString(1 << 20, QChar(0x301)) << QStringLiteral("a") + QString(max - 1, QChar(0x301));
    QTest::newRow("a megabyte of letters") << QString(1 << 20, QLatin1Char('b')) << QString(max, QLatin1Char('b'));
    QTest::newRow("short") << QStringLiteral("cat") << QStringLiteral("cat");
}

// No paste may hand the field more than a handed-over text may hold.
void TestMainWindow::hugePasteIsBounded()
{
    QFETCH(QString, pasted);
    QFETCH(QString, field);
    QGuiApplication::clipboard()->setText(pasted);
    ui->searchEdit->setFocus();
    menuAction(QStringLiteral("&Edit"), QStringLiteral("&Paste"))->trigger();
    QCOMPARE(ui->searchEdit->text(), field);
    QCOMPARE(ui->view(), QStringLiteral("hits"));
}

void TestMainWindow::setSearchText()
{
    QVERIFY(ui->run(QStringLiteral("type:cat,open:0")));
    // An empty text is ignored. It does not empty the field, which would have led to the start
    // page.
    window->setSearchText(QString());
    QCOMPARE(ui->view(), QStringLiteral("word:cat@1"));
    window->setSearchText(QStringLiteral("cat"));
    QCOMPARE(ui->view(), QStringLiteral("word:cat@1")); // same text: no new search
    // The field keeps the capital although the search runs in lower case.
    window->setSearchText(QStringLiteral("House"));
    QCOMPARE(ui->searchEdit->text(), QStringLiteral("House"));
    QCOMPARE(ui->hitTitles(), (QStringList{"house", "house"}));
}

void TestMainWindow::geometryAndModeRestored()
{
    QVERIFY(ui->run(QStringLiteral("mode:2")));
    window->resize(640, 470);
    window->move(30, 40);
    // The resize and the move may take effect only once their events are handled, so the geometry
    // is read after that.
    QCoreApplication::processEvents();
    const QRect saved = window->geometry();
    window->close();

    newWindow();
    // Only the size is compared, since the window manager has a say in where a window is placed.
    QCOMPARE(window->geometry().size(), saved.size());
    QCOMPARE(ui->modeCombo->currentIndex(), 2);
    QCOMPARE(ui->modeCombo->currentText(), QStringLiteral("Bulgarian related"));
    QCOMPARE(ui->view(), QStringLiteral("start"));
}

void TestMainWindow::storedModeOutOfRange_data()
{
    QTest::addColumn<QVariant>("stored");
    QTest::addColumn<int>("index");
    QTest::addColumn<QVariant>("writtenBack");

    QTest::newRow("not a number") << QVariant(QStringLiteral("many")) << 0 << QVariant(QStringLiteral("many"));
    // The selector has three entries, and QComboBox turns an index beyond them into -1. This
    // counts as a change and is stored, so 7 becomes -1. Text that is no number reads as 0, the
    // index the selector already has, and the stored text stays.
    QTest::newRow("too large") << QVariant(7) << -1 << QVariant(-1);
    QTest::newRow("two") << QVariant(2) << 2 << QVariant(2);
}

void TestMainWindow::storedModeOutOfRange()
{
    QFETCH(QVariant, stored);
    QFETCH(int, index);
    QFETCH(QVariant, writtenBack);

    window->close();
    {
        QSettings settings{QLatin1String(settingsOrganisation), QLatin1String(settingsApplication)};
        settings.setValue(QStringLiteral("search_mode"), stored);
    }
    newWindow();
    QCOMPARE(ui->modeCombo->currentIndex(), index);
    QSettings settings{QLatin1String(settingsOrganisation), QLatin1String(settingsApplication)};
    QCOMPARE(settings.value(QStringLiteral("search_mode")).toString(), writtenBack.toString());
    QCOMPARE(ui->view(), QStringLiteral("start"));
    // a mode outside the list searches everything
    QVERIFY(ui->run(QStringLiteral("type:cat")));
    QCOMPARE(ui->hitTitles().size(), index == 2 ? 1 : 8);
}

void TestMainWindow::closeWritesOnlyGeometry()
{
    QVERIFY(ui->run(QStringLiteral("type:cat")));
    QSettings settings{QLatin1String(settingsOrganisation), QLatin1String(settingsApplication)};
    settings.sync();
    // Both lists are sorted because the order of the keys is not what is tested here.
    QStringList before = settings.allKeys();
    before.sort();
    QCOMPARE(before, (QStringList{"accent", "theme"})); // written at start-up, mode not yet changed
    window->close();
    // This object was created before the window closed, and sync() lets it pick up what was
    // written since.
    settings.sync();
    QStringList after = settings.allKeys();
    after.sort();
    // The search mode is absent although a search was run, because it is written when the
    // selection changes and not on closing.
    QCOMPARE(after, (QStringList{"accent", "geometry", "theme"}));
    QVERIFY(!settings.value(QStringLiteral("geometry")).toByteArray().isEmpty());
}

LEXMERE_UI_TEST_MAIN(TestMainWindow)
#include "tst_mainwindow.moc"
