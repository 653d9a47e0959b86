// What a screen reader is told, read through Qt's accessibility interfaces:
// each hit's text, the names of the dictionary icons on the pages and of the
// tool bar's controls; that none of it changes a pixel; and that the widget
// with the keyboard focus always shows it.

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
    QVERIFY(QTest::qWaitForWindowActive(window.get()));
    QCoreApplication::processEvents();
}

void TestAccessibility::cleanup()
{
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
    QCOMPARE(QAccessible::queryAccessibleInterface(ui->browser)->text(QAccessible::Name), QString());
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

LEXMERE_UI_TEST_MAIN(TestAccessibility)
#include "tst_accessibility.moc"
