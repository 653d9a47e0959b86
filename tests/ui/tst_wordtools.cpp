// The window's history, favourites, speaker, zoom and popup, on a real
// user.db in a temporary $XDG_DATA_HOME, a real eSpeak NG and real widgets.
#include "uitestsupport.h"

#include "app/mainwindowinstance.h"
#include "links/links.h"
#include "store/dictionarystore.h"
#include "store/userstore.h"
#include "ui/dictbrowser.h"
#include "ui/historyview.h"
#include "ui/mainwindow.h"
#include "ui/popup.h"
#include "ui/searchresultdelegate.h"
#include "ui/speech.h"
#include "ui/wordtools.h"

#include <QAction>
#include <QApplication>
#include <QCursor>
#include <QDir>
#include <QLineEdit>
#include <QListWidget>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QSettings>
#include <QSignalSpy>
#include <QStatusBar>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>

#include <memory>

#include <sqlite3.h>

namespace {

// Builds the address that openEntry() takes: the prefix from Links, then the id text made from the
// word id and the row that links the word to the dictionary. link(Fixture::Cat, 5) is the page
// that tableRows() reports as "cat@5".
QString link(qint32 word, qint32 dictionary)
{
    return QLatin1String(Links::wordPrefix) + Fixture::idText(word, Fixture::linkRow(word, dictionary));
}

// Read from the environment at each call, so it follows the temporary directory set up before the
// application object exists. init() removes the folder that holds this file.
QString userDb()
{
    return qEnvironmentVariable("XDG_DATA_HOME") + QStringLiteral("/lexmere/user.db");
}

// The rows of a table of user.db as "word@dictionary", in the file's order.
QStringList tableRows(const char *table)
{
    // Stays empty when the file cannot be opened or the table cannot be read, so an empty result
    // covers a missing user.db as well as an empty table.
    QStringList rows;
    sqlite3 *db = nullptr;
    // A second connection beside the window's own, read-only so that looking can neither create
    // the file nor change it. It sees only what the store has committed.
    if (sqlite3_open_v2(QFile::encodeName(userDb()).constData(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
        sqlite3_stmt *stmt = nullptr;
        // SQLite cannot bind a table name as a parameter, so the name is joined into the
        // statement. The callers pass fixed names.
        const QByteArray sql = QByteArray("SELECT word || '@' || dictionary_id FROM ") + table + " ORDER BY rowid";
        if (sqlite3_prepare_v2(db, sql.constData(), -1, &stmt, nullptr) == SQLITE_OK) {
            while (sqlite3_step(stmt) == SQLITE_ROW)
                rows << QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(stmt, 0)));
        }
        // Outside the inner check because finalizing a null statement does nothing. Likewise the
        // close below runs after a failed open too, since SQLite can hand back a handle even then.
        sqlite3_finalize(stmt);
    }
    sqlite3_close(db);
    return rows;
}

} // namespace

// The dictionary database is shared by the whole run, while each test makes its own window. A test
// that replaces the open dictionary must therefore put the shared one back before it ends.
class TestWordTools : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void cleanupTestCase();

    void historyKeepsOpenedPages();
    void historySettingOffKeepsNone();
    void historyViewSearchesOpensAndClears();
    void favouriteStarAndKey();
    void favouritesViewAndExport();
    void damagedUserDbIsMovedAside();
    void zoomKeys_data();
    void zoomKeys();
    void zoomWheelAndSetting();
    void speakerWithoutAudio();
    void speakerSaysTheWord();
    void britishReading();
    void popupShowsTheBestHit();
    void popupReadsAndSuggestsAsTheWindow();
    void popupStaysOnTheScreen();

private:
    // Called by the tests themselves and not by init(), so that a test can first write a setting,
    // an environment variable or a damaged user.db that the new window is to meet.
    void newWindow();
    std::unique_ptr<FixtureDatabase> database;
    std::unique_ptr<MainWindow> window;
};

void TestWordTools::initTestCase()
{
    database = std::make_unique<FixtureDatabase>(UiTest::data());
    QVERIFY2(database->isOpen(), qPrintable(database->error()));
}

void TestWordTools::init()
{
    // Settings, user.db and the audio device go back to their defaults, so no zoom, history row or
    // device name carries over from the test before. cleanup() has already destroyed that test's
    // window, so the folder is not removed under an open store.
    UiTest::clearSettings();
    QDir(qEnvironmentVariable("XDG_DATA_HOME") + QStringLiteral("/lexmere")).removeRecursively();
    qunsetenv("LEXMERE_AUDIO_DEVICE");
}

void TestWordTools::cleanup()
{
    // The window goes first and the global pointer is cleared after it, so that the pointer does
    // not lead into the next test with a destroyed window behind it.
    window.reset();
    mainWindowInstance = nullptr;
}

void TestWordTools::cleanupTestCase()
{
    database.reset();
}

void TestWordTools::newWindow()
{
    window = std::make_unique<MainWindow>();
    mainWindowInstance = window.get();
    window->show();
    QVERIFY(QTest::qWaitForWindowExposed(window.get()));
    // Handles what showing the window has queued, so the test starts from a settled window.
    QCoreApplication::processEvents();
}

void TestWordTools::historyKeepsOpenedPages()
{
    newWindow();
    QVERIFY(window->openEntry(link(Fixture::Cat, 5)));
    QVERIFY(window->openEntry(link(Fixture::Kotka, 2)));
    QVERIFY(!window->openEntry(QStringLiteral("lexmere://word?id=ffffff"))); // no page, no row
    window->lookUp(QStringLiteral("cat")); // a search is no page
    // tableRows() lists by rowid, so the oldest page comes first. The store's rows() below gives
    // the newest first, which is why котка leads there though it was opened second.
    QCOMPARE(tableRows("history"), (QStringList{"cat@5", "котка@2"}));
    const QList<UserStore::Row> rows = window->wordTools()->store().rows(UserStore::List::History);
    QCOMPARE(rows.size(), 2);
    QCOMPARE(rows.first().word, QStringLiteral("котка"));
    QCOMPARE(rows.first().link, link(Fixture::Kotka, 2));
}

void TestWordTools::historySettingOffKeepsNone()
{
    // Written before the window is made, so the setting already holds for the first page it opens.
    QSettings(QLatin1String(settingsOrganisation), QLatin1String(settingsApplication))
        .setValue(QStringLiteral("history"), false);
    newWindow();
    QVERIFY(window->openEntry(link(Fixture::Cat, 5)));
    QCOMPARE(tableRows("history"), QStringList());
    // Favourites are kept all the same.
    QTest::keyClick(window.get(), Qt::Key_D, Qt::ControlModifier);
    QCOMPARE(tableRows("favourites"), QStringList{"cat@5"});
}

void TestWordTools::historyViewSearchesOpensAndClears()
{
    newWindow();
    QVERIFY(window->openEntry(link(Fixture::House, 1)));
    QVERIFY(window->openEntry(link(Fixture::Cat, 5)));
    QVERIFY(window->openEntry(link(Fixture::Kotka, 2)));
    QTest::keyClick(window.get(), Qt::Key_H, Qt::ControlModifier);
    auto *view = window->findChild<UserListView *>();
    QVERIFY(view && view->isVisible());
    QCOMPARE(view->list(), UserStore::List::History);
    // Takes each row's text up to its first space. That is the whole head word here, because the
    // three words opened have no space in them.
    const auto shown = [view] {
        QStringList words;
        for (int i = 0; i < view->rowList()->count(); ++i)
            words << view->rowList()->item(i)->text().section(QLatin1Char(' '), 0, 0);
        return words;
    };
    QCOMPARE(shown(), (QStringList{"котка", "cat", "house"}));
    // Capitals in the filter still match "cat", while "house" and the Cyrillic "котка" drop out.
    QTest::keyClicks(view->filterField(), QStringLiteral("CA"));
    QCOMPARE(shown(), QStringList{"cat"});
    // Emitting the signal stands in for activating the row by mouse or keyboard. Of the filtered
    // list, row 0 is cat.
    emit view->rowList()->itemActivated(view->rowList()->item(0));
    QCoreApplication::processEvents();
    QCOMPARE(window->wordTools()->starButton()->isVisible(), true);
    QCOMPARE(window->windowTitle().isEmpty(), false);
    // cat was the second of three pages opened, so finding it at the end by rowid shows that
    // opening it from the list was recorded as a new visit.
    QCOMPARE(tableRows("history").last(), QStringLiteral("cat@5")); // opened again from the list

    window->wordTools()->showList(UserStore::List::History);
    // Looked up again, so the test does not depend on the earlier view still being the one in use.
    view = window->findChild<UserListView *>();
    QVERIFY(view);
    const QList<QPushButton *> buttons = view->findChildren<QPushButton *>();
    QPushButton *clear = nullptr;
    for (QPushButton *button : buttons) {
        // A button's text keeps the "&" that marks its shortcut letter, so it is taken out before
        // comparing. text() returns a copy, and the button itself stays as it is.
        if (button->text().remove(QLatin1Char('&')) == QStringLiteral("Clear History"))
            clear = button;
    }
    QVERIFY(clear);
    clear->click();
    // Clearing has to reach both the file and the rows on screen.
    QCOMPARE(tableRows("history"), QStringList());
    QCOMPARE(view->rowList()->count(), 0);
}

void TestWordTools::favouriteStarAndKey()
{
    newWindow();
    QVERIFY(window->openEntry(link(Fixture::Cat, 5)));
    WordTools *tools = window->wordTools();
    QToolButton *star = tools->starButton();
    QVERIFY(star->isVisible());
    QCOMPARE(star->accessibleName(), QStringLiteral("Add to favourites"));
    // The star and Ctrl+D switch the same state: the click adds the page and the key below takes
    // it away again. After the click, the star's accessible name and the checked action must both
    // follow the stored row.
    QTest::mouseClick(star, Qt::LeftButton);
    QCOMPARE(tableRows("favourites"), QStringList{"cat@5"});
    QCOMPARE(star->accessibleName(), QStringLiteral("Remove from favourites"));
    QVERIFY(tools->favouriteAction()->isChecked());
    QTest::keyClick(window.get(), Qt::Key_D, Qt::ControlModifier);
    QCOMPARE(tableRows("favourites"), QStringList());
    QCOMPARE(star->accessibleName(), QStringLiteral("Add to favourites"));
    // The star beside the head word, on the page.
    QVERIFY(star->geometry().top() >= 0 && star->geometry().bottom() < window->findChild<DictBrowser *>()->viewport()->height());
    // No page, no star: Ctrl+D on the hits changes nothing.
    window->lookUp(QStringLiteral("cat"));
    QVERIFY(!star->isVisible());
    QTest::keyClick(window.get(), Qt::Key_D, Qt::ControlModifier);
    QCOMPARE(tableRows("favourites"), QStringList());
}

void TestWordTools::favouritesViewAndExport()
{
    newWindow();
    // Dictionary 5 is made a favourite first and dictionary 1 second. One head word in two
    // dictionaries gives two separate favourites.
    for (const QString &l : {link(Fixture::Cat, 5), link(Fixture::Cat, 1)}) {
        QVERIFY(window->openEntry(l));
        QTest::keyClick(window.get(), Qt::Key_D, Qt::ControlModifier);
    }
    QTest::keyClick(window.get(), Qt::Key_D, Qt::ControlModifier | Qt::ShiftModifier);
    auto *view = window->findChild<UserListView *>();
    QVERIFY(view && view->isVisible());
    QCOMPARE(view->list(), UserStore::List::Favourites);
    QCOMPARE(view->rowList()->count(), 2);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("cards.csv"));
    QVERIFY(view->exportTo(path));
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    // The newest favourite comes first, so dictionary 1 leads. Lines end in CRLF, and a field is
    // quoted only where it needs it: the English sense holds a comma and gets quotes, while котка
    // does not. Only the first sense of an entry is exported.
    QCOMPARE(QString::fromUtf8(file.readAll()),
             QStringLiteral("#separator:Comma\r\n#html:false\r\n#columns:Word,Dictionary,First sense,Link\r\n"
                            "cat,English / Bulgarian,котка,%1\r\n"
                            "cat,English Dictionary,\"feline mammal, usually having thick soft fur\",%2\r\n")
                 .arg(link(Fixture::Cat, 1), link(Fixture::Cat, 5)));
    // The export does not create missing folders; it reports failure by returning false.
    QVERIFY(!view->exportTo(dir.filePath(QStringLiteral("no/such/dir.csv"))));
}

void TestWordTools::damagedUserDbIsMovedAside()
{
    // init() has removed the folder, so it must be made again before the junk file can be written.
    QDir().mkpath(QFileInfo(userDb()).absolutePath());
    QFile junk(userDb());
    QVERIFY(junk.open(QIODevice::WriteOnly));
    // A run of '#' lacks the header of an SQLite file. The length of 5000 serves as a mark by
    // which the moved file is recognised below.
    junk.write(QByteArray(5000, '#'));
    junk.close();
    newWindow();
    QTRY_VERIFY(window->statusBar()->currentMessage().contains(QStringLiteral("user.db.broken-")));
    // The full size under the dated name shows that the file was renamed with its content kept,
    // not emptied or replaced.
    QCOMPARE(QFileInfo(UserStore::brokenName(userDb(), QDate::currentDate())).size(), 5000);
    QVERIFY(window->openEntry(link(Fixture::Cat, 5)));
    // A fresh user.db has taken the old one's place and records pages at once.
    QCOMPARE(tableRows("history"), QStringList{"cat@5"});
}

void TestWordTools::zoomKeys_data()
{
    QTest::addColumn<QStringList>("keys");
    QTest::addColumn<int>("zoom");
    QTest::newRow("in") << QStringList{"Ctrl++"} << 110;
    // Where "+" shares a key with "=", pressing that key without Shift sends Ctrl+=, so both must
    // zoom in.
    QTest::newRow("equals is in") << QStringList{"Ctrl+="} << 110;
    QTest::newRow("out") << QStringList{"Ctrl+-"} << 90;
    QTest::newRow("in twice, reset") << QStringList{"Ctrl++", "Ctrl++", "Ctrl+0"} << 100;
    // Twelve presses in a row must end exactly on the bound, here 300 and in the next row 50.
    QTest::newRow("at most 300") << QStringList(12, QStringLiteral("Ctrl++")) << 300;
    QTest::newRow("at least 50") << QStringList(12, QStringLiteral("Ctrl+-")) << 50;
}

void TestWordTools::zoomKeys()
{
    QFETCH(QStringList, keys);
    QFETCH(int, zoom);
    newWindow();
    QVERIFY(window->openEntry(link(Fixture::Cat, 5)));
    for (const QString &key : keys)
        QTest::keySequence(window.get(), QKeySequence(key));
    // One zoom has to agree in the tools, the page, the result list and the stored setting. Icons
    // are 36 pixels and rows 48 at 100 percent: at 110 that makes 39.6 and 52.8, rounded to 40 and
    // 53, and at 50 it makes 18 and 24.
    QCOMPARE(window->wordTools()->zoom(), zoom);
    QCOMPARE(window->findChild<DictBrowser *>()->zoom(), zoom);
    auto *list = window->findChild<QListWidget *>();
    QCOMPARE(list->iconSize(), QSize(qRound(36 * zoom / 100.0), qRound(36 * zoom / 100.0)));
    QCOMPARE(list->itemDelegate()->sizeHint(QStyleOptionViewItem(), QModelIndex()).height(), qRound(48 * zoom / 100.0));
    QCOMPARE(QSettings(QLatin1String(settingsOrganisation), QLatin1String(settingsApplication))
                 .value(QStringLiteral("zoom"), 100)
                 .toInt(),
             zoom);
}

void TestWordTools::zoomWheelAndSetting()
{
    QSettings(QLatin1String(settingsOrganisation), QLatin1String(settingsApplication))
        .setValue(QStringLiteral("zoom"), 150);
    newWindow();
    QCOMPARE(window->wordTools()->zoom(), 150);
    window->lookUp(QStringLiteral("cat"));
    auto *list = window->findChild<QListWidget *>();
    const QPoint at = list->viewport()->rect().center();
    // An angle delta of 120 is one notch of an ordinary wheel. The event goes to the viewport, the
    // widget that gets wheel events over a list, with Ctrl held.
    QWheelEvent up(at, list->viewport()->mapToGlobal(at), QPoint(), QPoint(0, 120), Qt::NoButton, Qt::ControlModifier,
                   Qt::NoScrollPhase, false);
    QApplication::sendEvent(list->viewport(), &up);
    // The steps are wider here than near 100: one notch up leads from 150 to 175, and the two
    // notches down lead through 150 to 125.
    QCOMPARE(window->wordTools()->zoom(), 175);
    QWheelEvent down(at, list->viewport()->mapToGlobal(at), QPoint(), QPoint(0, -120), Qt::NoButton,
                     Qt::ControlModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(list->viewport(), &down);
    QApplication::sendEvent(list->viewport(), &down);
    QCOMPARE(window->wordTools()->zoom(), 125);
    // A damaged value is brought into the range.
    window.reset();
    QSettings(QLatin1String(settingsOrganisation), QLatin1String(settingsApplication))
        .setValue(QStringLiteral("zoom"), 100000);
    newWindow();
    QCOMPARE(window->wordTools()->zoom(), 300);
}

void TestWordTools::speakerWithoutAudio()
{
    // Set before the window is made, so that its speech player meets a device that does not exist.
    qputenv("LEXMERE_AUDIO_DEVICE", "lexmere-no-such-device");
    newWindow();
    QVERIFY(window->openEntry(link(UiTest::Lexicon, 5)));
    QToolButton *speaker = window->wordTools()->speakerButton();
    QVERIFY(speaker->isVisible());
    // Retried because the device's failure may become known only after the page is shown. The
    // button stays visible but disabled, and its tool tip gives the reason.
    QTRY_VERIFY(speaker->toolTip().startsWith(QStringLiteral("No audio output")));
    QVERIFY(!speaker->isEnabled());
    QVERIFY(!window->wordTools()->speakAction()->isEnabled());
}

// ALSA's null device takes the samples as a sound card would.
void TestWordTools::speakerSaysTheWord()
{
    qputenv("LEXMERE_AUDIO_DEVICE", "null");
    newWindow();
    QVERIFY(window->openEntry(link(UiTest::Lexicon, 5)));
    WordTools *tools = window->wordTools();
    QTRY_VERIFY(tools->speech()->isAvailable());
    QVERIFY(tools->speakerButton()->isEnabled());
    QCOMPARE(tools->speakAction()->shortcut(), QKeySequence(QStringLiteral("Ctrl+K")));
    // The spy is connected before the key press so that it records the signal whenever it comes.
    // wait() counts only signals that arrive after it is called, so started() is expected from a
    // later turn of the event loop, within five seconds.
    QSignalSpy started(tools->speech(), &SpeechPlayer::started);
    QTest::keyClick(window.get(), Qt::Key_K, Qt::ControlModifier);
    QVERIFY(started.wait(5000));
    // Beside the transcription: below the star, on the line under it.
    QVERIFY(tools->speakerButton()->y() > tools->starButton()->y());
}

// Beside a British reading, the British voice says the word too; without
// one the entry is off.
void TestWordTools::britishReading()
{
    qputenv("LEXMERE_AUDIO_DEVICE", "null");
    Fixture::Data data = UiTest::data();
    // Changes a copy of the data, so the shared database keeps cat's usual transcription.
    for (Fixture::Word &word : data.words) {
        if (word.word == QLatin1String("cat"))
            word.transcription = QStringLiteral("/kæt/ US, /kat/ UK");
    }
    // This database takes over as the open dictionary, so the window made below reads the changed
    // transcription.
    auto british = std::make_unique<FixtureDatabase>(data);
    QVERIFY2(british->isOpen(), qPrintable(british->error()));
    newWindow();
    WordTools *tools = window->wordTools();
    QTRY_VERIFY(tools->speech()->isAvailable());
    QCOMPARE(tools->speakBritishAction()->shortcut(), QKeySequence(QStringLiteral("Ctrl+Shift+K")));
    // The entry is judged page by page: lexicon has a single transcription without a UK part, so
    // the action is off, and opening cat turns it on.
    QVERIFY(window->openEntry(link(UiTest::Lexicon, 5)));
    QVERIFY(!tools->speakBritishAction()->isEnabled());
    QVERIFY(window->openEntry(link(Fixture::Cat, 5)));
    QVERIFY(tools->speakBritishAction()->isEnabled());
    QSignalSpy started(tools->speech(), &SpeechPlayer::started);
    QTest::keyClick(window.get(), Qt::Key_K, Qt::ControlModifier | Qt::ShiftModifier);
    QVERIFY(started.wait(5000));
    // The window goes before the dictionary it reads. The shared database is then opened again,
    // because the tests that follow use it.
    window.reset();
    british.reset();
    QVERIFY(DictionaryStore::openDatabase(QFile::encodeName(database->path()).constData()));
}

void TestWordTools::popupShowsTheBestHit()
{
    // Made with new and never deleted here, because the popup deletes itself once closed. The
    // QPointer turns null when that has happened.
    auto *popup = new WordPopup(false, QStringLiteral("Azure"));
    QSignalSpy open(popup, &WordPopup::openInWindow);
    QPointer<WordPopup> gone(popup);
    QVERIFY(popup->lookUp(QStringLiteral("Cat")));
    QCOMPARE(popup->windowTitle(), QStringLiteral("cat"));
    QVERIFY(popup->windowFlags() & Qt::FramelessWindowHint);
    QVERIFY(popup->browser()->toHtml().contains(QStringLiteral("dict5_36.png"))); // another dictionary's icon
    popup->show();
    QVERIFY(QTest::qWaitForWindowExposed(popup));
    // Copied while the popup lives, since Return closes it and the pointer must not be used
    // afterwards.
    const QString shownLink = popup->link();
    QVERIFY(shownLink.startsWith(QLatin1String(Links::wordPrefix)));
    QTest::keyClick(popup->browser(), Qt::Key_Return);
    QCOMPARE(open.size(), 1);
    QCOMPARE(open.first().first().toString(), shownLink);
    QTRY_VERIFY(gone.isNull()); // closed and deleted

    auto *other = new WordPopup(true, QStringLiteral("Azure"));
    QPointer<WordPopup> otherGone(other);
    QSignalSpy otherOpen(other, &WordPopup::openInWindow);
    // Nothing is found, yet the popup can still be shown and closed. Escape must close it without
    // asking for the window, so the spy stays empty.
    QVERIFY(!other->lookUp(QStringLiteral("zzzzqq")));
    other->show();
    QVERIFY(QTest::qWaitForWindowExposed(other));
    QTest::keyClick(other->browser(), Qt::Key_Escape);
    QTRY_VERIFY(otherGone.isNull());
    QCOMPARE(otherOpen.size(), 0);

    // A click elsewhere closes it too.
    auto *third = new WordPopup(false, QStringLiteral("Azure"));
    QPointer<WordPopup> thirdGone(third);
    QVERIFY(third->lookUp(QStringLiteral("house")));
    third->show();
    QVERIFY(QTest::qWaitForWindowExposed(third));
    // The point is relative to the popup's own corner, so it lies 20 pixels to the left of it and
    // 20 above.
    QTest::mouseClick(third, Qt::LeftButton, Qt::NoModifier, QPoint(-20, -20));
    QTRY_VERIFY(thirdGone.isNull());
}

// Selected text is looked up as typed text is: in Latin letters it finds its
// Bulgarian word, and misspelt it offers links to the words it may be.
void TestWordTools::popupReadsAndSuggestsAsTheWindow()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("content-all.db"));
    QString error;
    // The shared database lacks the search aids, so this test writes one of its own that has them.
    QVERIFY2(Fixture::write(path, UiTest::data(), &error) && Fixture::addSearchAids(path, &error), qPrintable(error));
    QVERIFY(DictionaryStore::openDatabase(QFile::encodeName(path).constData()));

    // These popups are never shown, so they can live on the stack and end with the test.
    WordPopup latin(false, QStringLiteral("Azure"));
    QVERIFY(latin.lookUp(QStringLiteral("kotka")));
    QCOMPARE(latin.windowTitle(), QStringLiteral("котка"));

    WordPopup misspelt(false, QStringLiteral("Azure"));
    // lookUp() returns false although the page offers suggestions: only a word that was found
    // counts as a hit.
    QVERIFY(!misspelt.lookUp(QStringLiteral("cta")));
    const QString html = misspelt.browser()->toHtml();
    QVERIFY2(html.contains(QStringLiteral("Did you mean")), qPrintable(html));
    QVERIFY2(html.contains(QStringLiteral("href=\"lexmere://search?id=cat\"")), qPrintable(html));
    // Following a suggestion searches again in the same popup, which then has a title and a link
    // as after a direct hit.
    emit misspelt.browser()->anchorClicked(QUrl(QStringLiteral("lexmere://search?id=cat")));
    QCOMPARE(misspelt.windowTitle(), QStringLiteral("cat"));
    QVERIFY(misspelt.link().startsWith(QLatin1String(Links::wordPrefix)));

    // Without the search aids, a misspelt word finds nothing and offers nothing.
    QVERIFY(DictionaryStore::openDatabase(QFile::encodeName(database->path()).constData()));
    WordPopup plain(false, QStringLiteral("Azure"));
    QVERIFY(!plain.lookUp(QStringLiteral("cta")));
    QVERIFY(!plain.browser()->toHtml().contains(QStringLiteral("Did you mean")));
}

void TestWordTools::popupStaysOnTheScreen()
{
    QScreen *screen = QGuiApplication::primaryScreen();
    const QRect area = screen->availableGeometry();
    // The corners leave no room on one side of the pointer, so the popup has to move to another.
    // QRect's bottomRight() is still inside the area, and so is the point 2 pixels in from it.
    for (const QPoint &pointer : {area.topLeft() + QPoint(5, 5), area.bottomRight() - QPoint(2, 2), area.center()}) {
        QCursor::setPos(screen, pointer);
        // Some platforms ignore setPos(). The placement could not be judged there, so the whole
        // test is skipped.
        if (QCursor::pos(screen) != pointer)
            QSKIP("this platform cannot place the pointer");
        WordPopup popup(false, QStringLiteral("Azure"));
        // Sets the geometry without showing the popup, which is enough to check where it would
        // appear.
        popup.placeAtPointer();
        QVERIFY2(area.contains(popup.geometry()), qPrintable(QStringLiteral("%1,%2").arg(pointer.x()).arg(pointer.y())));
        QVERIFY(!popup.geometry().contains(pointer)); // beside the pointer, not under it
    }
}

LEXMERE_UI_TEST_MAIN(TestWordTools)
#include "tst_wordtools.moc"
