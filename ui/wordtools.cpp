/*
 * Keeps the star, the speaker, the menu items and the zoom in step with the page on screen, the
 * user store and the speech player. pageShown stores the link and entry that speaking, favouring
 * and button placement work from until pageLeft. Buttons and menu items call the same methods, and
 * updateStar and updateSpeaker then set both from the store and the player. Whether speech works
 * is learned later, through a signal, so the speaker starts out disabled.
 */
#include "ui/wordtools.h"

#include "page/speech.h"
#include "ui/dictbrowser.h"
#include "ui/historyview.h"
#include "ui/mainwindow.h"
#include "ui/searchresultdelegate.h"
#include "ui/speech.h"

#include <QAction>
#include <QEvent>
#include <QListWidget>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QPainter>
#include <QPainterPath>
#include <QScrollBar>
#include <QSettings>
#include <QStatusBar>
#include <QTextBlock>
#include <QTextDocument>
#include <QTimer>
#include <QToolButton>
#include <QWheelEvent>

#include <cmath>
#include <iterator>

namespace {

// Must stay ascending and end at minZoom and maxZoom: zoomIn takes the first larger step, zoomOut,
// reading backwards, the first smaller one. From 105 they give 110 and 100.
constexpr int zoomSteps[] = {50, 67, 75, 80, 90, 100, 110, 125, 150, 175, 200, 250, 300};
constexpr int buttonSide = 28;

// The star and the speaker are drawn, in the text colour of the page, so
// that they follow the theme and need no font with those symbols.
QIcon drawnIcon(bool starShape, bool filled, const QColor &colour)
{
    // Larger than the 22 pixels a button shows, so the icon is scaled down, not up.
    QPixmap pixmap(48, 48);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(colour, 3, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    if (starShape) {
        QPainterPath path;
        // Ten corners 36 degrees apart, alternately on the outer and the inner radius. The quarter
        // turn subtracted puts the first at the top, at (24, 4), as y grows downwards.
        for (int i = 0; i < 10; ++i) {
            const qreal radius = i % 2 ? 9.5 : 21;
            const qreal angle = M_PI / 5 * i - M_PI / 2;
            const QPointF point(24 + radius * std::cos(angle), 25 + radius * std::sin(angle));
            i ? path.lineTo(point) : path.moveTo(point);
        }
        path.closeSubpath();
        p.setBrush(filled ? QColor(0xf5, 0xb4, 0x00) : Qt::transparent);
        p.drawPath(path);
    } else {
        QPainterPath body;
        body.moveTo(6, 18);
        body.lineTo(15, 18);
        body.lineTo(26, 8);
        body.lineTo(26, 40);
        body.lineTo(15, 30);
        body.lineTo(6, 30);
        body.closeSubpath();
        p.setBrush(colour);
        p.drawPath(body);
        p.setBrush(Qt::NoBrush);
        // Qt counts arc angles in sixteenths of a degree from three o'clock, so each wave runs
        // from 50 degrees below to 50 above, open towards the speaker.
        p.drawArc(QRectF(22, 14, 14, 20), -50 * 16, 100 * 16);
        p.drawArc(QRectF(20, 7, 24, 34), -50 * 16, 100 * 16);
    }
    return QIcon(pixmap);
}

QToolButton *pageButton(QWidget *viewport, const QString &name)
{
    auto *button = new QToolButton(viewport);
    button->setAutoRaise(true);
    button->setFocusPolicy(Qt::NoFocus); // the keys are in the menu
    button->setIconSize(QSize(buttonSide - 6, buttonSide - 6));
    button->resize(buttonSide, buttonSide);
    button->setAccessibleName(name);
    // Without a cursor of its own the button would take over the one the viewport shows for text
    // or links.
    button->setCursor(Qt::ArrowCursor);
    button->hide();
    return button;
}

// The rectangle, in viewport coordinates, of the end of the first block whose
// text is text; null when there is none.
QRect blockEnd(DictBrowser *browser, const QString &text)
{
    // An empty text would match the first blank paragraph.
    if (text.isEmpty())
        return QRect();
    for (QTextBlock block = browser->document()->begin(); block.isValid(); block = block.next()) {
        if (block.text().trimmed() == text) {
            QTextCursor cursor(block);
            cursor.movePosition(QTextCursor::EndOfBlock);
            // cursorRect already counts in the scroll position, so the result holds only until the
            // page scrolls or is laid out anew.
            return browser->cursorRect(cursor);
        }
    }
    return QRect();
}

} // namespace

WordTools::WordTools(const Parts &parts, const QString &userDbPath)
    : QObject(parts.window)
    , parts(parts)
    , settings(new QSettings(QLatin1String(settingsOrganisation), QLatin1String(settingsApplication), this))
    , player(new SpeechPlayer(this))
    , star(pageButton(parts.browser->viewport(), tr("Add to favourites")))
    , speaker(pageButton(parts.browser->viewport(), tr("Hear the word")))
{
    star->setObjectName(QStringLiteral("favouriteStar"));
    speaker->setObjectName(QStringLiteral("speaker"));
    connect(star, &QToolButton::clicked, this, &WordTools::toggleFavourite);
    connect(speaker, &QToolButton::clicked, this, &WordTools::speak);
    connect(player, &SpeechPlayer::availabilityKnown, this, &WordTools::updateSpeaker);
    connect(player, &SpeechPlayer::failed, this, &WordTools::tell);
    // Has to come before updateSpeaker, which uses the actions made here.
    buildMenus(parts.menuBar, parts.viewMenu);

    parts.browser->viewport()->installEventFilter(this);
    parts.list->viewport()->installEventFilter(this);
    connect(parts.browser->verticalScrollBar(), &QScrollBar::valueChanged, this, &WordTools::placeButtons);
    connect(parts.browser->horizontalScrollBar(), &QScrollBar::valueChanged, this, &WordTools::placeButtons);

    // The unscaled size, read before setZoom changes the font. It is -1 for a font set in pixels,
    // and setZoom then leaves the font alone.
    listPointSize = parts.list->font().pointSizeF();
    setZoom(settings->value(QStringLiteral("zoom"), 100).toInt());

    // The window goes on without user.db when it cannot be had.
    user.open(userDbPath.isEmpty() ? UserStore::defaultPath() : userDbPath);
    if (!user.notice().isEmpty()) {
        qWarning("lexmere: %s", qPrintable(user.notice()));
        // Waits for the event loop, so the message is shown after the construction now under way
        // has finished.
        QTimer::singleShot(0, this, [this] { tell(user.notice()); });
    }
    updateSpeaker();
}

WordTools::~WordTools() = default;

void WordTools::buildMenus(QMenuBar *menuBar, QMenu *viewMenu)
{
    QMenu *menu = menuBar->addMenu(tr("&Word"));
    speakWord = menu->addAction(tr("&Hear the Word"), this, &WordTools::speak);
    speakWord->setShortcut(QKeySequence(QStringLiteral("Ctrl+K")));
    // Beside a British reading ("/wɔk/ US, /wɔːk/ UK"), the British voice too.
    speakBritish = menu->addAction(tr("Hear the &British Reading"), this, [this] {
        // Asks for the British voice outright, where speak lets the word and its transcription
        // choose.
        if (onPage && player->isAvailable() && hasBritishReading())
            player->say(shownEntry.headWord, QStringLiteral("en-gb"));
    });
    speakBritish->setShortcut(QKeySequence(QStringLiteral("Ctrl+Shift+K")));
    favouriteToggle = menu->addAction(tr("&Favourite"), this, &WordTools::toggleFavourite);
    // A click flips the check mark before toggleFavourite runs; updateStar then sets it from the
    // store, which also takes it back when saving failed.
    favouriteToggle->setCheckable(true);
    favouriteToggle->setShortcut(QKeySequence(QStringLiteral("Ctrl+D")));
    menu->addSeparator();
    QAction *history = menu->addAction(tr("Hi&story\u2026"), this, [this] { showList(UserStore::List::History); });
    history->setShortcut(QKeySequence(QStringLiteral("Ctrl+H")));
    QAction *favourites =
        menu->addAction(tr("F&avourites\u2026"), this, [this] { showList(UserStore::List::Favourites); });
    favourites->setShortcut(QKeySequence(QStringLiteral("Ctrl+Shift+D")));
    // These three need a page; the history and favourites lists can be opened without one.
    for (QAction *action : {speakWord, speakBritish, favouriteToggle})
        action->setEnabled(false);

    viewMenu->addSeparator();
    QAction *in = viewMenu->addAction(tr("Zoom &In"), this, &WordTools::zoomIn);
    // Ctrl+= too: on most layouts "+" is a shifted key.
    in->setShortcuts({QKeySequence(QStringLiteral("Ctrl++")), QKeySequence(QStringLiteral("Ctrl+="))});
    QAction *out = viewMenu->addAction(tr("Zoom &Out"), this, &WordTools::zoomOut);
    out->setShortcut(QKeySequence(QStringLiteral("Ctrl+-")));
    QAction *reset = viewMenu->addAction(tr("&Actual Size"), this, [this] { setZoom(100); });
    reset->setShortcut(QKeySequence(QStringLiteral("Ctrl+0")));
}

void WordTools::pageShown(const QString &link, const WordPage::Entry &entry, bool record)
{
    // Set before the updates below, which read these fields. The browser must already hold the
    // page, since placeButtons searches its document.
    shownLink = link;
    shownEntry = entry;
    onPage = true;
    if (record && settings->value(QStringLiteral("history"), true).toBool() && user.isOpen()) {
        if (!user.addHistory({entry.headWord, entry.dictionaryId, link, QDateTime()}))
            tell(user.notice());
    }
    star->show();
    speaker->show();
    speakWord->setEnabled(player->isAvailable());
    favouriteToggle->setEnabled(user.isOpen());
    updateStar();
    updateSpeaker();
    placeButtons();
}

void WordTools::pageLeft()
{
    // shownEntry keeps the last page's data, so code that uses it has to test onPage first.
    onPage = false;
    shownLink.clear();
    star->hide();
    speaker->hide();
    speakWord->setEnabled(false);
    speakBritish->setEnabled(false);
    favouriteToggle->setEnabled(false);
    favouriteToggle->setChecked(false);
}

void WordTools::placeButtons()
{
    if (!onPage)
        return;
    // Both texts must fill a whole paragraph to be found. If neither is, the buttons stay where
    // they were.
    const QRect word = blockEnd(parts.browser, shownEntry.headWord.trimmed());
    const QRect said = blockEnd(parts.browser, QLatin1Char('/') + shownEntry.transcription.trimmed() + QLatin1Char('/'));
    const auto beside = [](QToolButton *button, const QRect &at) {
        // For a text ending at x 100 with its middle at y 50, the 28 pixel button goes to (110,
        // 36).
        button->move(at.right() + 10, at.center().y() - button->height() / 2);
    };
    if (!word.isNull())
        beside(star, word);
    if (!said.isNull())
        beside(speaker, said);
    else if (!word.isNull())
        speaker->move(star->geometry().right() + 6, star->y());
}

void WordTools::updateStar()
{
    // The store decides, not the check mark or the icon, so this can be called after any change to
    // bring them back in line.
    const bool on = onPage && user.isFavourite(shownLink);
    const QColor colour = parts.browser->palette().color(QPalette::Text);
    star->setIcon(drawnIcon(true, on, colour));
    const QString label = on ? tr("Remove from favourites") : tr("Add to favourites");
    star->setAccessibleName(label);
    star->setToolTip(label + QStringLiteral(" (Ctrl+D)"));
    star->setEnabled(user.isOpen());
    if (!user.isOpen())
        star->setToolTip(user.notice());
    // setChecked does not emit triggered, the signal the menu item is connected to, so
    // toggleFavourite is not called again.
    favouriteToggle->setChecked(on);
}

void WordTools::updateSpeaker()
{
    speaker->setIcon(drawnIcon(false, false, parts.browser->palette().color(QPalette::Text)));
    // Also runs when the player reports in, perhaps before any page is shown, hence the onPage
    // tests below. Until then the tooltip is the player's initial reason.
    const bool can = player->isAvailable();
    speaker->setEnabled(can);
    // A disabled button still shows its tooltip: it says why.
    speaker->setToolTip(can ? tr("Hear the word (Ctrl+K)") : player->unavailableReason());
    speakWord->setEnabled(can && onPage);
    speakBritish->setEnabled(can && onPage && hasBritishReading());
}

bool WordTools::hasBritishReading() const
{
    // Only the ending counts: "/wɔk/ US, /wɔːk/ UK" has a British reading, "/wɔk/ US" has none.
    return shownEntry.transcription.endsWith(QLatin1String(" UK"));
}

void WordTools::toggleFavourite()
{
    if (!onPage || !user.isOpen())
        return;
    const bool on = !user.isFavourite(shownLink);
    if (!user.setFavourite({shownEntry.headWord, shownEntry.dictionaryId, shownLink, QDateTime()}, on))
        tell(user.notice());
    updateStar();
    // An open list may hold this word, so it is read again.
    if (openList)
        openList->reload();
}

void WordTools::speak()
{
    if (onPage && player->isAvailable())
        player->say(shownEntry.headWord, Speech::voiceFor(shownEntry.headWord, shownEntry.transcription));
}

UserListView *WordTools::showList(UserStore::List list)
{
    // One list at a time. A closed view deletes itself and the QPointer turns null, so callers
    // must not keep the returned pointer past closing.
    if (openList)
        openList->close();
    auto *view = new UserListView(&user, list, parts.window);
    view->setAttribute(Qt::WA_DeleteOnClose);
    connect(view, &UserListView::openRequested, this, &WordTools::openRequested);
    // Removing the shown word in the list must clear its star on the page too.
    connect(view, &UserListView::changed, this, &WordTools::updateStar);
    openList = view;
    view->show();
    return view;
}

void WordTools::setZoom(int percent)
{
    // A stored 400 becomes 300 here and is written back below; a value equal to the stored one is
    // not written.
    percent = qBound(minZoom, percent, maxZoom);
    zoomPercent = percent;
    if (settings->value(QStringLiteral("zoom"), 100).toInt() != percent)
        settings->setValue(QStringLiteral("zoom"), percent);
    const qreal factor = percent / 100.0;
    parts.browser->setZoom(percent);
    if (listPointSize > 0) {
        QFont font = parts.list->font();
        // Scales from the original size, so steps do not add up: 10 points give 15 at 150, then 20
        // at 200.
        font.setPointSizeF(listPointSize * factor);
        parts.list->setFont(font);
    }
    parts.list->setIconSize(QSize(qRound(36 * factor), qRound(36 * factor)));
    parts.delegate->setScale(factor);
    // setScale only stores the factor; without a new layout the rows would keep their old heights.
    parts.list->doItemsLayout();
    parts.list->viewport()->update();
    placeButtons();
}

void WordTools::zoomIn()
{
    // At the largest step nothing matches and the zoom stays as it is.
    for (int step : zoomSteps) {
        if (step > zoomPercent)
            return setZoom(step);
    }
}

void WordTools::zoomOut()
{
    for (auto it = std::rbegin(zoomSteps); it != std::rend(zoomSteps); ++it) {
        if (*it < zoomPercent)
            return setZoom(*it);
    }
}

bool WordTools::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::Wheel) {
        auto *wheel = static_cast<QWheelEvent *>(event);
        if (wheel->modifiers() & Qt::ControlModifier) {
            const int delta = wheel->angleDelta().y();
            if (delta > 0)
                zoomIn();
            else if (delta < 0)
                zoomOut();
            // Swallowed even when the delta is 0, so Ctrl with the wheel does not scroll the view
            // as well.
            return true;
        }
    } else if ((event->type() == QEvent::PaletteChange || event->type() == QEvent::ApplicationPaletteChange)
               && watched == parts.browser->viewport()) {
        // The icons are pixmaps painted in the old text colour, so they are drawn again.
        updateStar();
        updateSpeaker();
    } else if (event->type() == QEvent::Resize && watched == parts.browser->viewport()) {
        // The filter sees the resize before the viewport does; placing the buttons at once would
        // use the old line breaks.
        QTimer::singleShot(0, this, &WordTools::placeButtons);
    }
    return QObject::eventFilter(watched, event);
}

void WordTools::tell(const QString &message)
{
    if (message.isEmpty())
        return;
    parts.statusBar->showMessage(message, 15000);
}
