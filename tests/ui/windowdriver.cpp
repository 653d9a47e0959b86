/*
 * Operates a main window through simulated key and mouse events and reports what it shows as short
 * strings that a test can compare. A script goes to run(), which hands its steps one by one to
 * step(), and view(), hitTitles() and status() read the outcome. Steps work on whatever state the
 * previous ones left, so their order matters. The widgets are looked up once, in the constructor,
 * so the window must be fully built by then and must outlive the driver.
 */
#include "windowdriver.h"

#include "ui/dictbrowser.h"
#include "ui/mainwindow.h"
#include "ui/searchresultdelegate.h"

#include <QAction>
#include <QComboBox>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QListWidget>
#include <QRegularExpression>
#include <QStackedWidget>
#include <QStatusBar>
#include <QTest>
#include <QTextBlock>
#include <QToolBar>

// Lookups without a name take the first child of that type, so a second line edit, combo box, list
// or stack in the window could change which one is driven. The others depend on the object names.
WindowDriver::WindowDriver(MainWindow *w)
    : window(w)
    , searchEdit(w->findChild<QLineEdit *>())
    , modeCombo(w->findChild<QComboBox *>())
    , resultList(w->findChild<QListWidget *>())
    , pageStack(w->findChild<QStackedWidget *>())
    , browser(w->findChild<DictBrowser *>(QStringLiteral("webView")))
    , backAction(w->findChild<QAction *>(QStringLiteral("actionBack")))
    , toolBar(w->findChild<QToolBar *>(QStringLiteral("mainToolBar")))
    , statusBar(w->findChild<QStatusBar *>(QStringLiteral("statusBar")))
{
}

// Sends one key event per UTF-16 unit. A letter such as "a" goes through the ASCII key table,
// while a Cyrillic letter is sent as an unknown key that carries the character as its text.
void typeText(QWidget *widget, const QString &text)
{
    for (const QChar c : text) {
        if (c.unicode() < 0x80)
            QTest::keyClick(widget, c.toLatin1());
        else // keys that the ASCII key table does not know
            QTest::sendKeyEvent(QTest::Click, widget, Qt::Key_unknown, QString(c), Qt::NoModifier);
    }
}

// Sums up a word page as head word and icon digit: a page headed "lexicon" whose first icon is
// dict5_48.png gives "lexicon@5". A page without such an icon gives an empty string.
QString describePage(QTextBrowser *browser)
{
    const QString html = browser->document()->toHtml();
    const QRegularExpression icon(QStringLiteral("dict(\\d)_48\\.png"));
    const QRegularExpressionMatch match = icon.match(html);
    if (!match.hasMatch())
        return QString();
    // The head word is the first line of text after the icons.
    QString text = browser->toPlainText();
    // Images appear in the plain text as object replacement characters, which would otherwise end
    // up in the head word.
    text.remove(QChar::ObjectReplacementCharacter);
    const QString head = text.trimmed().section(QLatin1Char('\n'), 0, 0).trimmed();
    return head + QLatin1Char('@') + match.captured(1);
}

// Names the visible page: "hits", "licence", "start", "word:" plus the result of describePage(),
// or "?" when nothing fits. The fixed phrases are tested first, so a page containing them is never
// reported as a word.
QString WindowDriver::view() const
{
    if (pageStack->currentWidget() == resultList)
        return QStringLiteral("hits");
    if (pageStack->currentWidget() != browser)
        return QStringLiteral("?");
    const QString text = browser->toPlainText();
    if (text.contains(QLatin1String("WordNet 3.0 license")))
        return QStringLiteral("licence");
    if (text.contains(QLatin1String("Bulgarian Thesaurus")) && text.contains(QLatin1String("Contact us")))
        return QStringLiteral("start");
    const QString page = describePage(browser);
    return page.isEmpty() ? QStringLiteral("?") : QStringLiteral("word:") + page;
}

QStringList WindowDriver::hitTitles() const
{
    QStringList titles;
    for (int row = 0; row < resultList->count(); ++row)
        titles << resultList->item(row)->data(HitTitleRole).toString();
    return titles;
}

QString WindowDriver::status() const
{
    return statusBar->currentMessage();
}

// Runs steps separated by commas, such as "type:lex,open:0", and stops at the first that fails.
// Empty parts are skipped, so an empty script succeeds. An argument cannot contain a comma.
bool WindowDriver::run(const QString &steps)
{
    for (const QString &s : steps.split(QLatin1Char(','), Qt::SkipEmptyParts)) {
        if (!step(s)) {
            qWarning("step failed: %s", qPrintable(s));
            return false;
        }
    }
    return true;
}

// Splits at the first colon only, so later colons stay in the argument. For many verbs true means
// just that the events were sent; whether the window reacted has to be checked with view() or
// status().
bool WindowDriver::step(const QString &s)
{
    const QString verb = s.section(QLatin1Char(':'), 0, 0);
    const QString arg = s.section(QLatin1Char(':'), 1);
    if (verb == QLatin1String("type")) { // replace the search text by typing
        searchEdit->setFocus();
        QTest::keyClick(searchEdit, Qt::Key_A, Qt::ControlModifier);
        // In an empty field Ctrl+A selects nothing, and Backspace is left out.
        if (searchEdit->hasSelectedText())
            QTest::keyClick(searchEdit, Qt::Key_Backspace);
        typeText(searchEdit, arg);
        return searchEdit->text() == arg;
    }
    if (verb == QLatin1String("clear")) {
        searchEdit->setFocus();
        QTest::keyClick(searchEdit, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClick(searchEdit, Qt::Key_Backspace);
        return searchEdit->text().isEmpty();
    }
    if (verb == QLatin1String("open")) { // hit number arg, by keyboard from the search field
        searchEdit->setFocus();
        QTest::keyClick(searchEdit, Qt::Key_Down);
        // Down in the search field must land on the first hit. The count below relies on that:
        // "open:2" presses Down twice more and opens row 2, counted from 0.
        if (resultList->currentRow() != 0)
            return false;
        for (int i = 0; i < arg.toInt(); ++i)
            QTest::keyClick(resultList, Qt::Key_Down);
        QTest::keyClick(resultList, Qt::Key_Return);
        return true;
    }
    if (verb == QLatin1String("return")) { // Return in the search field
        searchEdit->setFocus();
        QTest::keyClick(searchEdit, Qt::Key_Return);
        return true;
    }
    if (verb == QLatin1String("click"))
        return clickAnchor(arg);
    if (verb == QLatin1String("ctrl")) {
        // The digit keys have consecutive codes, so "ctrl:3" presses Ctrl+3. The argument must be
        // a single digit.
        QTest::keyClick(window, Qt::Key(Qt::Key_0 + arg.toInt()), Qt::ControlModifier);
        return true;
    }
    if (verb == QLatin1String("back")) { // the tool bar button
        // The result is null when the action is not on the tool bar, and the step then fails.
        QWidget *button = toolBar->widgetForAction(backAction);
        if (!button)
            return false;
        QTest::mouseClick(button, Qt::LeftButton);
        return true;
    }
    if (verb == QLatin1String("altleft")) {
        QTest::keyClick(window, Qt::Key_Left, Qt::AltModifier);
        return true;
    }
    if (verb == QLatin1String("ctrlleft")) {
        QTest::keyClick(window, Qt::Key_Left, Qt::ControlModifier);
        return true;
    }
    if (verb == QLatin1String("mouseback")) { // the mouse's Back button over the page
        // The event goes to the viewport of whichever page is showing, since scroll areas receive
        // their mouse input there.
        QWidget *target = pageStack->currentWidget() == resultList ? resultList->viewport() : browser->viewport();
        QTest::mousePress(target, Qt::BackButton, {}, target->rect().center());
        QTest::mouseRelease(target, Qt::BackButton, {}, target->rect().center());
        return true;
    }
    if (verb == QLatin1String("mode")) { // pick a search mode with the keyboard
        modeCombo->setFocus();
        const int wanted = arg.toInt();
        // Moves one entry per key press, so going from 0 to 2 also passes through mode 1. The
        // wanted index must exist, because the loops end only on reaching it.
        while (modeCombo->currentIndex() < wanted)
            QTest::keyClick(modeCombo, Qt::Key_Down);
        while (modeCombo->currentIndex() > wanted)
            QTest::keyClick(modeCombo, Qt::Key_Up);
        return modeCombo->currentIndex() == wanted;
    }
    // An unknown verb fails, so a misspelt step stops the script.
    return false;
}

// Titles are compared with their ampersands, so the submenu must be given exactly as the menu
// spells it. No match gives an empty list.
QList<QAction *> WindowDriver::viewMenuActions(const QString &submenu) const
{
    for (QAction *top : window->menuBar()->actions()) {
        if (top->text() != QLatin1String("&View"))
            continue;
        for (QAction *sub : top->menu()->actions()) {
            if (sub->text() == submenu)
                return sub->menu()->actions();
        }
    }
    return {};
}

// Data is compared as text, so an action holding the number 5 is found with "5".
QAction *WindowDriver::viewAction(const QString &submenu, const QString &data) const
{
    for (QAction *action : viewMenuActions(submenu)) {
        if (action->data().toString() == data)
            return action;
    }
    return nullptr;
}

// Clicks the first link, in document order, whose target starts with href, so a prefix is enough.
// The page is not scrolled, so the link must already be in view.
bool WindowDriver::clickAnchor(const QString &href)
{
    QTextDocument *doc = browser->document();
    for (QTextBlock block = doc->begin(); block.isValid(); block = block.next()) {
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextFragment fragment = it.fragment();
            if (!fragment.charFormat().isAnchor() || !fragment.charFormat().anchorHref().startsWith(href))
                continue;
            QTextCursor cursor(doc);
            cursor.setPosition(fragment.position());
            const QRect first = browser->cursorRect(cursor);
            cursor.setPosition(fragment.position() + 1);
            const QRect second = browser->cursorRect(cursor);
            // Aims at the middle of the link's first character, away from its edges: left sides at
            // 40 and 48 give x = 44.
            const QPoint point((first.left() + second.left()) / 2, first.center().y());
            QTest::mouseClick(browser->viewport(), Qt::LeftButton, {}, point);
            return true;
        }
    }
    return false;
}

// Selects the first occurrence of the text by dragging over it with the mouse, as a user would.
// The search ignores case, and both ends must be in view.
bool WindowDriver::selectInBrowser(const QString &text)
{
    const QTextCursor found = browser->document()->find(text);
    if (found.isNull())
        return false;
    QTextCursor cursor(browser->document());
    cursor.setPosition(found.selectionStart());
    const QRect start = browser->cursorRect(cursor);
    cursor.setPosition(found.selectionEnd());
    const QRect end = browser->cursorRect(cursor);
    QWidget *viewport = browser->viewport();
    QTest::mousePress(viewport, Qt::LeftButton, {}, QPoint(start.left() + 1, start.center().y()));
    // Built by hand so that the move reports the left button as held, which makes it a drag that
    // extends the selection.
    QMouseEvent move(QEvent::MouseMove, QPointF(end.left(), end.center().y()), viewport->mapToGlobal(QPointF(end.left(), end.center().y())),
                     Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(viewport, &move);
    QTest::mouseRelease(viewport, Qt::LeftButton, {}, QPoint(end.left(), end.center().y()));
    return true;
}
