/*
 * Shows one dictionary page, or a nothing-found note, in a popup window. lookUp turns text into
 * hits and hands the first one's link to showEntry, which builds the page; clicked links come back
 * into the same two methods. shownLink ties them to the keyboard: it names the page on view, is
 * empty after a failed lookup, and is what Return sends out.
 */
#include "ui/popup.h"

#include "links/links.h"
#include "page/wordpage.h"
#include "search/alternatives.h"
#include "search/search.h"
#include "search/spelling.h"
#include "store/dictionarystore.h"
#include "ui/dictbrowser.h"

#include <QCursor>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QPainter>
#include <QScreen>
#include <QTimer>
#include <QUrl>
#include <QVBoxLayout>

#include <cstdio>
#include <time.h>

WordPopup::WordPopup(bool dark, const QString &accent, QWidget *parent)
    : QWidget(parent, Qt::Popup | Qt::FramelessWindowHint)
    , view(new DictBrowser)
{
    // Closing also deletes the popup, so it must live on the heap and no pointer to it may be used
    // later.
    setAttribute(Qt::WA_DeleteOnClose);
    setObjectName(QStringLiteral("wordPopup"));
    view->setDarkTheme(dark);
    view->setAccent(accent);
    view->setFrameShape(QFrame::NoFrame);
    view->setZoom(85); // a small window: the page a little smaller than in the main one
    auto *layout = new QVBoxLayout(this);
    // The one-pixel margin keeps the view off the border that paintEvent draws.
    layout->setContentsMargins(1, 1, 1, 1);
    layout->addWidget(view);
    resize(popupWidth, popupHeight);
    // Paint events arrive at the viewport and keys at the view itself, so both are watched.
    view->viewport()->installEventFilter(this);
    view->installEventFilter(this);
    // Another dictionary's icon shows that page here, and a suggestion its best
    // hit; a web link is not followed.
    connect(view, &QTextBrowser::anchorClicked, this, [this](const QUrl &url) {
        const QString link = url.toString();
        if (link.startsWith(QLatin1String(Links::searchPrefix)))
            lookUp(link.mid(qsizetype(qstrlen(Links::searchPrefix))));
        else
            showEntry(link);
    });
}

bool WordPopup::lookUp(const QString &text)
{
    int rowCount = 0;
    // As the window searches: text in Latin letters or on the wrong layout finds
    // its word too, and a misspelt one offers the words it may be.
    const QString query = text.toLower();
    const QList<SearchHit> hits = text.isEmpty() ? QList<SearchHit>() : searchAsTyped(query, rowCount, int(SearchMode::All));
    // Only the first hit is tried; if its page cannot be built, the text counts as not found.
    if (!hits.isEmpty() && showEntry(hits.first().link))
        return true;
    // With no link kept, Return just closes the popup.
    shownLink.clear();
    setWindowTitle(text);
    QString html = QStringLiteral("<p class=\"meaning\">%1</p>")
                       .arg(tr("Nothing found for \u201c%1\u201d").arg(text.toHtmlEscaped()));
    const QStringList suggestions = text.isEmpty() ? QStringList() : Spelling::suggest(query);
    if (!suggestions.isEmpty()) {
        QStringList links;
        for (const QString &word : suggestions) {
            // Both values go in with one call: with chained calls, an escape such as %2C in the
            // encoded link would be taken for the second placeholder.
            links.append(QStringLiteral("<a href=\"%1\">%2</a>")
                             .arg(QString::fromLatin1(QUrl(QLatin1String(Links::searchPrefix) + word).toEncoded()).toHtmlEscaped(),
                                  word.toHtmlEscaped()));
        }
        html += QStringLiteral("<p class=\"meaning\">%1 %2</p>").arg(tr("Did you mean"), links.join(QStringLiteral(", ")));
    }
    view->showHtml(html);
    return false;
}

bool WordPopup::showEntry(const QString &link)
{
    if (!link.startsWith(QLatin1String(Links::wordPrefix)))
        return false;
    WordPage::Entry entry;
    const QString html = WordPage::build(link.mid(qsizetype(qstrlen(Links::wordPrefix))), nullptr, &entry);
    if (html.isEmpty())
        return false;
    // Nothing changes before this point, so a refused link leaves the old page, title and link in
    // step.
    shownLink = link;
    setWindowTitle(entry.headWord);
    view->showHtml(html);
    return true;
}

void WordPopup::placeAtPointer()
{
    const QPoint pointer = QCursor::pos();
    QScreen *screen = QGuiApplication::screenAt(pointer);
    if (!screen)
        screen = QGuiApplication::primaryScreen();
    QRect area = screen ? screen->availableGeometry() : QRect(QPoint(0, 0), size());
    // Shrinking to the screen also keeps the upper bounds below from falling under the lower ones,
    // which qBound requires.
    QSize shown = size().boundedTo(area.size());
    resize(shown);
    // Below and right of the pointer where it fits, else above or left of it.
    QPoint at = pointer + QPoint(12, 12);
    // right() is the last column inside, hence the + 1. On a 1920 wide area with the pointer at
    // 1600, 1612 + 440 passes 1920, so x becomes 1148.
    if (at.x() + shown.width() > area.right() + 1)
        at.setX(pointer.x() - 12 - shown.width());
    if (at.y() + shown.height() > area.bottom() + 1)
        at.setY(pointer.y() - 12 - shown.height());
    // Either side may be too small: in a 600 high area with the pointer at 310, flipping gives
    // -22, which is raised to 0.
    at.setX(qBound(area.left(), at.x(), area.right() + 1 - shown.width()));
    at.setY(qBound(area.top(), at.y(), area.bottom() + 1 - shown.height()));
    if (screen)
        setScreen(screen);
    move(at);
}

void WordPopup::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Escape) {
        close();
        return;
    }
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        // Copied before closing; the deletion is only scheduled by close(), so the signal can
        // still be sent.
        const QString link = shownLink;
        close();
        if (!link.isEmpty())
            emit openInWindow(link);
        return;
    }
    QWidget::keyPressEvent(event);
}

bool WordPopup::eventFilter(QObject *watched, QEvent *event)
{
    // Caught before the browser sees them, as it would use Return itself to follow a focused link.
    if (event->type() == QEvent::KeyPress && watched == view) {
        const int key = static_cast<QKeyEvent *>(event)->key();
        if (key == Qt::Key_Escape || key == Qt::Key_Return || key == Qt::Key_Enter) {
            keyPressEvent(static_cast<QKeyEvent *>(event));
            return true;
        }
    }
    if (event->type() == QEvent::Paint && watched == view->viewport() && !painted) {
        painted = true;
        // For the benchmark: the wall clock once the first painting of the
        // page has reached the screen (after this paint event and its flush).
        if (qEnvironmentVariableIsSet("LEXMERE_TRACE_POPUP")) {
            QTimer::singleShot(0, this, [] {
                timespec now{};
                clock_gettime(CLOCK_REALTIME, &now);
                std::fprintf(stderr, "lexmere: popup painted %lld\n",
                             static_cast<long long>(now.tv_sec) * 1000000000LL + now.tv_nsec);
            });
        }
    }
    return QWidget::eventFilter(watched, event);
}

void WordPopup::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setPen(palette().color(QPalette::Mid));
    painter.setBrush(palette().color(QPalette::Base));
    // A one-pixel outline reaches one past the rectangle's size, so 439 by 319 fills a 440 by 320
    // popup exactly.
    painter.drawRect(rect().adjusted(0, 0, -1, -1));
}
