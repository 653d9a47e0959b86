/*
 * Shows HTML pages in a text browser and restyles them without losing the reader's place. Qt
 * applies a document's default style sheet only while HTML is being set, so showHtml() keeps the
 * source of the page. The setters for theme, zoom and accent store their value and end in
 * applyStyleSheet(), which builds the CSS and sets that source again. Links are not followed here
 * but reported through anchorClicked.
 */
#include "ui/dictbrowser.h"

#include "app/mainwindowinstance.h"
#include "ui/accent.h"
#include "ui/accessibility.h"
#include "ui/mainwindow.h"

#include <QContextMenuEvent>
#include <QFile>
#include <QKeySequence>
#include <QMenu>
#include <QRegularExpression>
#include <QScrollBar>
#include <QTextDocument>

namespace {

const QUrl &pageBaseUrl()
{
    // The slash at the end makes relative names resolve inside the folder: "copy_16.png" becomes
    // "qrc:/assets/copy_16.png". Without it the last part of the path would be replaced.
    static const QUrl url(QStringLiteral("qrc:/assets/"));
    return url;
}

QString readResourceText(const QString &name, bool *ok = nullptr)
{
    QFile file(name);
    const bool opened = file.open(QIODevice::ReadOnly);
    // Tells a file that failed to open from an empty one, as both give an empty string.
    if (ok)
        *ok = opened;
    return opened ? QString::fromUtf8(file.readAll()) : QString();
}

} // namespace

DictBrowser::DictBrowser(QWidget *parent)
    : QTextBrowser(parent)
    , accentName(Accent::defaultName())
{
    setOpenLinks(false);
    setOpenExternalLinks(false);
    Accessibility::attach(this);
    // No page is stored yet, so this only sets the style sheet that the first page will be read
    // with.
    applyStyleSheet();
}

void DictBrowser::showHtml(const QString &html)
{
    currentHtml = html;
    setHtml(html);
    document()->setBaseUrl(pageBaseUrl());
}

void DictBrowser::showResource(const QUrl &url)
{
    bool ok = false;
    // "qrc:/assets/a%20b.html" is opened as ":/assets/a b.html", the form QFile takes. If that
    // fails, the page shown before stays.
    const QString html = readResourceText(QLatin1Char(':') + url.path(QUrl::FullyDecoded), &ok);
    if (ok)
        showHtml(html);
}

void DictBrowser::setDarkTheme(bool dark)
{
    darkTheme = dark;
    applyStyleSheet();
}

void DictBrowser::setZoom(int percent)
{
    if (percent == zoomPercent)
        return;
    zoomPercent = percent;
    // Headings without a size of their own are sized from the default font.
    if (baseFontSize <= 0)
        baseFontSize = document()->defaultFont().pointSizeF();
    // The unscaled size is read once, so zooms do not build on each other: from 10 points, 150
    // percent gives 15 and a later 120 gives 12, not 18. A font sized in pixels reports -1 and is
    // left alone.
    if (baseFontSize > 0) {
        QFont font = document()->defaultFont();
        font.setPointSizeF(baseFontSize * percent / 100.0);
        document()->setDefaultFont(font);
    }
    applyStyleSheet();
}

void DictBrowser::setAccent(const QString &name)
{
    accentName = name;
    applyStyleSheet();
}

QString DictBrowser::selectionText() const
{
    QString text = textCursor().selectedText();
    // Qt separates the paragraphs of a selection with U+2029, which other programs and the search
    // field would not take as a line break.
    text.replace(QChar::ParagraphSeparator, QLatin1Char('\n'));
    return text;
}

void DictBrowser::searchSelected()
{
    if (mainWindowInstance)
        mainWindowInstance->setSearchText(selectionText().trimmed());
}

void DictBrowser::contextMenuEvent(QContextMenuEvent *event)
{
    if (selectionText().trimmed().isEmpty())
        return;

    QMenu menu(this);
    QAction *copyEntry = menu.addAction(QIcon(QStringLiteral(":/assets/copy_16.png")), tr("Copy"));
    copyEntry->setShortcut(QKeySequence::Copy);
    connect(copyEntry, &QAction::triggered, this, &QTextEdit::copy);
    menu.addSeparator();
    QAction *searchEntry = menu.addAction(QIcon(QStringLiteral(":/assets/search_16.png")), tr("Search"));
    searchEntry->setShortcut(QKeySequence(QStringLiteral("F3")));
    connect(searchEntry, &QAction::triggered, this, &DictBrowser::searchSelected);
    menu.exec(event->globalPos());
}

void DictBrowser::applyStyleSheet()
{
    QString css = readResourceText(darkTheme ? QStringLiteral(":/assets/browser-dark.css")
                                             : QStringLiteral(":/assets/browser.css"));
    css += QLatin1Char('\n');
    // The accent rules come after the theme's, so they win where both are equally specific, and
    // they are in place before the zoom scales the sizes.
    css += Accent::cssRules(accentName, darkTheme);
    if (zoomPercent != 100) {
        // At 150 percent "12pt" becomes "18.0pt". Only sizes in pt and px match; relative units
        // follow the default font that setZoom() scaled. The text between matches is copied
        // unchanged, with last marking where the previous match ended.
        static const QRegularExpression size(QStringLiteral("(\\d+(?:\\.\\d+)?)(pt|px)"));
        QString scaled;
        qsizetype last = 0;
        for (auto it = size.globalMatch(css); it.hasNext();) {
            const QRegularExpressionMatch m = it.next();
            scaled += QStringView(css).mid(last, m.capturedStart() - last);
            scaled += QString::number(m.captured(1).toDouble() * zoomPercent / 100.0, 'f', 1) + m.captured(2);
            last = m.capturedEnd();
        }
        scaled += QStringView(css).mid(last);
        css = scaled;
    }
    document()->setDefaultStyleSheet(css);
    if (!currentHtml.isEmpty()) {
        // The same page laid out anew: the reader keeps the place and the selection.
        const int anchor = textCursor().anchor();
        const int position = textCursor().position();
        const int top = verticalScrollBar()->value();
        const int shownEnd = cursorForPosition(QPoint(0, viewport()->height())).position();
        // Setting the page resets cursor and scroll position, so all four values are read before
        // this.
        setHtml(currentHtml);
        document()->setBaseUrl(pageBaseUrl());
        const int last = document()->characterCount() - 1;
        const auto cursorAt = [this, last](int from, int to) {
            QTextCursor cursor(document());
            // The clamp keeps both ends inside the new document. Anchor first, then position,
            // preserves the direction of the selection.
            cursor.setPosition(qBound(0, from, last));
            cursor.setPosition(qBound(0, to, last), QTextCursor::KeepAnchor);
            return cursor;
        };
        // A long page is laid out a part at a time, and its scroll range grows with
        // the part: bringing the end of what was shown into view lays it out so far.
        setTextCursor(cursorAt(shownEnd, shownEnd));
        setTextCursor(cursorAt(anchor, position));
        // This comes last because setting the cursor scrolls to it, which would undo the restored
        // position.
        verticalScrollBar()->setValue(top);
    }
}
