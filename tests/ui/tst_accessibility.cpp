// What a screen reader is told, read through Qt's accessibility interfaces
// and the events they send: each hit's text, the names of the dictionary
// icons on the pages and of the tool bar's controls, the first hit on Return
// and the page's name when it opens, a page text without placeholders; that
// none of it changes a pixel; and that the widget with the keyboard focus
// always shows it.

#include "uitestsupport.h"
#include "windowdriver.h"

#include "app/mainwindowinstance.h"
#include "ui/dictbrowser.h"
#include "ui/mainwindow.h"
#include "ui/searchresultdelegate.h"

#include <QAccessible>
#include <QAccessibleInterface>
#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QStackedWidget>
#include <QTest>
#include <QTextBlock>
#include <QToolBar>
#include <QToolButton>

#include <memory>

namespace {

struct Named {
    QAccessible::Role role;
    QString name;
    bool operator==(const Named &other) const { return role == other.role && name == other.name; }
};

char *toString(const Named &named)
{
    return qstrdup(QStringLiteral("(%1, %2)").arg(int(named.role)).arg(named.name).toUtf8().constData());
}

// The pictures and links among the page view's children.
QList<Named> pageIcons(DictBrowser *browser)
{
    QList<Named> icons;
    QAccessibleInterface *view = QAccessible::queryAccessibleInterface(browser);
    for (int i = 0; view && i < view->childCount(); ++i) {
        QAccessibleInterface *child = view->child(i);
        if (child && (child->role() == QAccessible::Graphic || child->role() == QAccessible::Link))
            icons << Named{child->role(), child->text(QAccessible::Name)};
    }
    return icons;
}

QAccessibleInterface *pageIcon(DictBrowser *browser, const QString &name)
{
    QAccessibleInterface *view = QAccessible::queryAccessibleInterface(browser);
    for (int i = 0; view && i < view->childCount(); ++i) {
        QAccessibleInterface *child = view->child(i);
        if (child && child->text(QAccessible::Name) == name)
            return child;
    }
    return nullptr;
}

// The events the window sends a screen reader, each with what the object it
// names said at that moment.
struct Heard {
    QAccessible::Event type;
    QObject *object;
    QString name;
};
QList<Heard> heard;

void listen(QAccessibleEvent *event)
{
    QAccessibleInterface *iface = event->accessibleInterface();
    heard << Heard{event->type(), event->object(), iface ? iface->text(QAccessible::Name) : QString()};
}

// The last focus event, and whether any text event for the same object
// came after it.
const Heard *lastFocus(bool *textAfter)
{
    const Heard *focus = nullptr;
    *textAfter = false;
    for (const Heard &event : std::as_const(heard)) {
        if (event.type == QAccessible::Focus) {
            focus = &event;
            *textAfter = false;
        } else if (focus && event.object == focus->object
                   && (event.type == QAccessible::TextInserted || event.type == QAccessible::TextRemoved
                       || event.type == QAccessible::TextUpdated)) {
            *textAfter = true;
        }
    }
    return focus;
}

// Whether the AT-SPI bridge takes events: only then does the toolkit send
// any. It comes on a moment after the application starts.
bool bridgeActive()
{
    for (int i = 0; i < 100 && !QAccessible::isActive(); ++i)
        QTest::qWait(20);
    return QAccessible::isActive();
}

} // namespace

class TestAccessibility : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void hitsAreReadOut();
    void hitTextPaintsNothing();
    void startPageIcons();
    void wordPageIcons();
    void toolBarNames();
    void focusIsAlwaysVisible_data();
    void focusIsAlwaysVisible();
    void focusAfterOpeningAHit();
    void viewsAreNamed();
    void returnAnnouncesFirstHit();
    void openingAPageAnnouncesIt();
    void pageTextHasNoPlaceholders_data();
    void pageTextHasNoPlaceholders();

private:
    std::unique_ptr<FixtureDatabase> database;
    std::unique_ptr<MainWindow> window;
    std::unique_ptr<WindowDriver> ui;
};

void TestAccessibility::initTestCase()
{
    database = std::make_unique<FixtureDatabase>(UiTest::data());
    QVERIFY2(database->isOpen(), qPrintable(database->error()));
}

void TestAccessibility::init()
{
    UiTest::clearSettings();
    window = std::make_unique<MainWindow>();
    mainWindowInstance = window.get();
    ui = std::make_unique<WindowDriver>(window.get());
    window->show();
    // On an X server without a window manager, nothing activates a window
    // but the window itself.
    QVERIFY(QTest::qWaitForWindowExposed(window.get()));
    window->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(window.get()));
    QCoreApplication::processEvents();
}

void TestAccessibility::cleanup()
{
    QAccessible::installUpdateHandler(nullptr);
    heard.clear();
    ui.reset();
    window.reset();
}

void TestAccessibility::hitsAreReadOut()
{
    QVERIFY(ui->run(QStringLiteral("type:cat")));
    QAccessibleInterface *list = QAccessible::queryAccessibleInterface(ui->resultList);
    QVERIFY(list && list->tableInterface());
    QCOMPARE(list->tableInterface()->rowCount(), ui->resultList->count());
    QStringList names;
    for (int row = 0; row < ui->resultList->count(); ++row) {
        QAccessibleInterface *cell = list->tableInterface()->cellAt(row, 0);
        QVERIFY(cell);
        names << cell->text(QAccessible::Name);
        // the word and its dictionary first, then what the row's second line shows
        const QString title = ui->resultList->item(row)->data(HitTitleRole).toString();
        const QString preview = ui->resultList->item(row)->data(HitPreviewRole).toString();
        QVERIFY2(names.last().startsWith(title + QStringLiteral(", ")), qPrintable(names.last()));
        QVERIFY2(names.last().endsWith(QStringLiteral(": ") + preview), qPrintable(names.last()));
    }
    QVERIFY2(names.contains(QStringLiteral("cat, English / Bulgarian: n. 1. котка 2. (зоол.) животно от семейство Felidae")),
             qPrintable(names.join(QLatin1Char('\n'))));
    QVERIFY(std::any_of(names.cbegin(), names.cend(), [](const QString &name) {
        return name.startsWith(QLatin1String("cat, English Dictionary: n. 1. feline mammal"));
    }));
}

void TestAccessibility::hitTextPaintsNothing()
{
    QVERIFY(ui->run(QStringLiteral("type:cat,return")));
    ui->resultList->resize(420, 300);
    const QImage withText = ui->resultList->grab().toImage();
    for (int row = 0; row < ui->resultList->count(); ++row) {
        QListWidgetItem *item = ui->resultList->item(row);
        QVERIFY(!item->data(Qt::AccessibleTextRole).toString().isEmpty());
        QVERIFY(item->data(Qt::DisplayRole).toString().isEmpty());
        item->setData(Qt::AccessibleTextRole, QVariant());
    }
    QCOMPARE(ui->resultList->grab().toImage(), withText);
}

void TestAccessibility::startPageIcons()
{
    QCOMPARE(ui->view(), QStringLiteral("start"));
    const QList<Named> expected{{QAccessible::Graphic, QStringLiteral("English Dictionary")},
                                {QAccessible::Graphic, QStringLiteral("English / Bulgarian")},
                                {QAccessible::Graphic, QStringLiteral("Bulgarian / English")},
                                {QAccessible::Graphic, QStringLiteral("Bulgarian Dictionary")},
                                {QAccessible::Graphic, QStringLiteral("Bulgarian Thesaurus")}};
    QCOMPARE(pageIcons(ui->browser), expected);
    QCOMPARE(QAccessible::queryAccessibleInterface(ui->browser)->text(QAccessible::Name), QStringLiteral("Page"));
}

void TestAccessibility::wordPageIcons()
{
    // cat in the English Dictionary: its own icon, and a link to English / Bulgarian
    QVERIFY(ui->run(QStringLiteral("type:cat")));
    int row = 0;
    while (row < ui->resultList->count()
           && ui->resultList->item(row)->data(Qt::AccessibleTextRole).toString().startsWith(
               QLatin1String("cat, English Dictionary")) == false)
        ++row;
    QVERIFY(row < ui->resultList->count());
    QVERIFY(ui->run(QStringLiteral("open:%1").arg(row)));
    QCOMPARE(ui->view(), QStringLiteral("word:cat@5"));
    const QList<Named> expected{{QAccessible::Graphic, QStringLiteral("English Dictionary")},
                                {QAccessible::Link, QStringLiteral("English / Bulgarian")}};
    QCOMPARE(pageIcons(ui->browser), expected);
    // the page itself is named after its word and dictionary
    QCOMPARE(QAccessible::queryAccessibleInterface(ui->browser)->text(QAccessible::Name),
             QStringLiteral("cat, English Dictionary"));

    // The icon is where it is painted, and the link's action opens its page.
    QAccessibleInterface *link = pageIcon(ui->browser, QStringLiteral("English / Bulgarian"));
    QVERIFY(link && link->actionInterface());
    const QRect viewport(ui->browser->viewport()->mapToGlobal(QPoint(0, 0)), ui->browser->viewport()->size());
    QVERIFY(viewport.contains(link->rect()));
    QCOMPARE(link->rect().size(), QSize(36, 36));
    link->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
    QCOMPARE(ui->view(), QStringLiteral("word:cat@1"));
    const QList<Named> after{{QAccessible::Graphic, QStringLiteral("English / Bulgarian")},
                             {QAccessible::Link, QStringLiteral("English Dictionary")}};
    QCOMPARE(pageIcons(ui->browser), after);
    QCOMPARE(QAccessible::queryAccessibleInterface(ui->browser)->text(QAccessible::Name),
             QStringLiteral("cat, English / Bulgarian"));
}

void TestAccessibility::toolBarNames()
{
    for (QWidget *widget : ui->toolBar->findChildren<QWidget *>()) {
        if (!widget->isVisible() || widget->focusPolicy() == Qt::NoFocus)
            continue;
        QAccessibleInterface *control = QAccessible::queryAccessibleInterface(widget);
        QVERIFY(control);
        QVERIFY2(!control->text(QAccessible::Name).isEmpty(), widget->metaObject()->className());
    }
    QToolButton *back = nullptr;
    for (QToolButton *button : ui->toolBar->findChildren<QToolButton *>()) {
        if (button->defaultAction() == ui->backAction)
            back = button;
    }
    QVERIFY(back);
    QCOMPARE(QAccessible::queryAccessibleInterface(back)->text(QAccessible::Name), QStringLiteral("Go Back"));
    QCOMPARE(QAccessible::queryAccessibleInterface(ui->searchEdit)->text(QAccessible::Name),
             QStringLiteral("Search Lexmere"));
    // the mode selector is named by the mode it shows
    QCOMPARE(QAccessible::queryAccessibleInterface(ui->modeCombo)->text(QAccessible::Name),
             QStringLiteral("Search All"));
}

// Whatever the Tab key reaches shows that it has the focus: its pixels
// differ from those it had just before, without it.
void TestAccessibility::focusIsAlwaysVisible_data()
{
    QTest::addColumn<QString>("steps"); // what is on screen while tabbing
    QTest::addColumn<QString>("expected"); // the widgets Tab stops at after the search field
    QTest::newRow("start page") << "" << "QComboBox,DictBrowser";
    QTest::newRow("hits") << "type:cat" << "QComboBox,QListWidget";
    QTest::newRow("word page") << "type:cat,open:0" << "QComboBox,DictBrowser";
}

void TestAccessibility::focusIsAlwaysVisible()
{
    QFETCH(QString, steps);
    QFETCH(QString, expected);
    QVERIFY(ui->run(steps));
    ui->searchEdit->setFocus(Qt::OtherFocusReason);
    QApplication::processEvents();
    QStringList stops;
    for (int i = 0; i < 8; ++i) {
        QWidget *before = QApplication::focusWidget();
        QVERIFY(before);
        // the widget that will have the focus next, grabbed without it
        QWidget *next = before->nextInFocusChain();
        while (next != before && (!next->isVisible() || !(next->focusPolicy() & Qt::TabFocus) || !next->isEnabled()))
            next = next->nextInFocusChain();
        if (before == ui->searchEdit)
            next = ui->modeCombo; // the search field's Tab goes to the mode selector
        const QImage without = next->grab().toImage();
        QTest::keyClick(before, Qt::Key_Tab);
        QApplication::processEvents();
        QWidget *focus = QApplication::focusWidget();
        QVERIFY(focus);
        if (focus == ui->searchEdit && i > 0)
            break;
        if (focus != next) // a view that moves its focus inside (the page's links)
            continue;
        stops << QString::fromLatin1(focus->metaObject()->className());
        QVERIFY2(focus->grab().toImage() != without, focus->metaObject()->className());
    }
    stops.removeDuplicates();
    QCOMPARE(stops.join(QLatin1Char(',')), expected);
}

// A hit opened with Return passes the focus on to the page, which shows it;
// one opened with the mouse leaves the page as it always looked.
void TestAccessibility::focusAfterOpeningAHit()
{
    QVERIFY(ui->run(QStringLiteral("type:cat")));
    QListWidgetItem *first = ui->resultList->item(0);
    const QRect row = ui->resultList->visualItemRect(first);
    QTest::mousePress(ui->resultList->viewport(), Qt::LeftButton, Qt::NoModifier, row.center());
    QTest::mouseDClick(ui->resultList->viewport(), Qt::LeftButton, Qt::NoModifier, row.center());
    QVERIFY(ui->view().startsWith(QLatin1String("word:")));
    const QImage byMouse = ui->browser->grab().toImage();
    ui->searchEdit->setFocus(Qt::MouseFocusReason);
    QApplication::processEvents();
    QCOMPARE(ui->browser->grab().toImage(), byMouse);

    QVERIFY(ui->run(QStringLiteral("type:cat,open:0")));
    QVERIFY(ui->browser->hasFocus());
    QVERIFY(ui->browser->grab().toImage() != byMouse);
    QTest::mouseClick(ui->browser->viewport(), Qt::LeftButton, Qt::NoModifier, QPoint(200, 150));
    QApplication::processEvents();
    QCOMPARE(ui->browser->grab().toImage(), byMouse);
}

// Named before any page is open, and a word page after its word.
void TestAccessibility::viewsAreNamed()
{
    QAccessibleInterface *list = QAccessible::queryAccessibleInterface(ui->resultList);
    QAccessibleInterface *page = QAccessible::queryAccessibleInterface(ui->browser);
    QCOMPARE(list->text(QAccessible::Name), QStringLiteral("Search results"));
    QCOMPARE(page->text(QAccessible::Name), QStringLiteral("Page"));
    QVERIFY(ui->run(QStringLiteral("type:cat,open:0")));
    QCOMPARE(page->text(QAccessible::Name), QStringLiteral("cat, English / Bulgarian"));
}

// Return in the field: the focus goes to the list and then to its first
// row, so that the row's text is what is heard.
void TestAccessibility::returnAnnouncesFirstHit()
{
    if (!bridgeActive())
        QSKIP("needs the AT-SPI bridge (run by tests/ui/atspi.sh)");
    QAccessible::installUpdateHandler(listen);
    QVERIFY(ui->run(QStringLiteral("type:cat")));
    heard.clear();
    QTest::keyClick(ui->searchEdit, Qt::Key_Return);
    bool textAfter = false;
    const Heard *focus = lastFocus(&textAfter);
    QVERIFY(focus);
    QCOMPARE(focus->object, ui->resultList);
    QCOMPARE(focus->name, QStringLiteral("cat, English / Bulgarian: n. 1. котка 2. (зоол.) животно от семейство Felidae"));
}

// A page opened with Return: the focus comes last, after the page's text,
// and names the word and its dictionary.
void TestAccessibility::openingAPageAnnouncesIt()
{
    if (!bridgeActive())
        QSKIP("needs the AT-SPI bridge (run by tests/ui/atspi.sh)");
    QAccessible::installUpdateHandler(listen);
    QVERIFY(ui->run(QStringLiteral("type:cat")));
    QTest::keyClick(ui->searchEdit, Qt::Key_Return);
    heard.clear();
    QTest::keyClick(ui->resultList, Qt::Key_Return);
    QVERIFY(ui->view().startsWith(QLatin1String("word:")));
    bool textAfter = true;
    const Heard *focus = lastFocus(&textAfter);
    QVERIFY(focus);
    QCOMPARE(focus->object, ui->browser);
    QCOMPARE(focus->name, QStringLiteral("cat, English / Bulgarian"));
    QVERIFY(!textAfter);
    QVERIFY(ui->browser->hasFocus());
}

void TestAccessibility::pageTextHasNoPlaceholders_data()
{
    QTest::addColumn<QString>("steps");
    QTest::addColumn<QStringList>("spoken"); // parts of the text, in this order
    QTest::newRow("start page") << "" << QStringList{"English Dictionary", "English / Bulgarian"};
    QTest::newRow("word page") << "type:cat,open:0" << QStringList{"English / Bulgarian", "cat"};
}

// The page's text as a screen reader (and its braille line) reads it: each
// image its alternative text, no frame or object placeholder, and offsets
// that lead back to the same places of the page.
void TestAccessibility::pageTextHasNoPlaceholders()
{
    QFETCH(QString, steps);
    QFETCH(QStringList, spoken);
    if (!steps.isEmpty())
        QVERIFY(ui->run(steps));
    QAccessibleInterface *page = QAccessible::queryAccessibleInterface(ui->browser);
    QAccessibleTextInterface *text = page->textInterface();
    QVERIFY(text);
    const QString all = text->text(0, text->characterCount());
    QCOMPARE(page->text(QAccessible::Value), all);
    for (QChar placeholder : {QChar(0xfdd0), QChar(0xfdd1), QChar(0xfffc), QChar(QChar::ParagraphSeparator)})
        QVERIFY2(!all.contains(placeholder), qPrintable(all));
    qsizetype from = 0;
    for (const QString &part : spoken) {
        from = all.indexOf(part, from);
        QVERIFY2(from >= 0, qPrintable(part + QLatin1String(" in ") + all));
    }
    // The cursor put at an offset reads back there (the last one is the
    // page's text, not an image's alternative text).
    const qsizetype word = all.lastIndexOf(spoken.last());
    text->setCursorPosition(int(word));
    QCOMPARE(text->cursorPosition(), int(word));
    QCOMPARE(text->text(int(word), int(word + spoken.last().size())), spoken.last());
    QCOMPARE(ui->browser->textCursor().block().text().mid(ui->browser->textCursor().positionInBlock(),
                                                          spoken.last().size()),
             spoken.last());
}

LEXMERE_UI_TEST_MAIN(TestAccessibility)
#include "tst_accessibility.moc"
