/*
 * Runs the main window: a search field above a stack that shows either the result list or a page.
 * Edits of the field go to searchTextChanged(), which fills the list, while activated results,
 * clicked links and the dictionary shortcuts go to openLink(), which tells word, search and
 * licence links apart. The visited links are kept in history, newest first, and pendingSearch
 * tells that the list in view is not recorded there yet; openLink() and backClicked() keep the two
 * in step. Theme, accent and search mode are saved by the same handlers that apply them, so the
 * constructor needs its settings object before it restores them.
 */
#include "ui/mainwindow.h"

#include "app/busycursor.h"
#include "links/links.h"
#include "page/wordpage.h"
#include "search/alternatives.h"
#include "search/lookuptext.h"
#include "search/search.h"
#include "search/spelling.h"
#include "store/dictionarystore.h"
#include "ui/accent.h"
#include "ui/accessibility.h"
#include "ui/colorscheme.h"
#include "ui/dictbrowser.h"
#include "ui/mainwindowform.h"
#include "ui/searchresultdelegate.h"
#include "ui/wordtools.h"

#include <QAccessible>
#include <QAction>
#include <QActionGroup>
#include <QApplication>
#include <QClipboard>
#include <QCloseEvent>
#include <QComboBox>
#include <QDesktopServices>
#include <QHBoxLayout>
#include <QIcon>
#include <QKeyEvent>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMenuBar>
#include <QMouseEvent>
#include <QSettings>
#include <QScreen>
#include <QShortcut>
#include <QStackedWidget>
#include <QStatusBar>
#include <QStatusTipEvent>
#include <QStyle>
#include <QTimer>
#include <QToolBar>
#include <QUrl>

#include <iterator>

namespace {

const QString mainPage = QStringLiteral("qrc:/assets/main.html");

bool startsWith(const QString &text, const char *prefix)
{
    return text.startsWith(QLatin1String(prefix));
}

// A result-list item that answers its icon, title, preview, link and spoken
// text from the hit it keeps. Setting them one by one made each item a list of
// five values, built for every one of a search's hundred rows and searched at
// every look-up; most rows are never painted. A value set on the item later
// replaces the hit's.
class HitItem : public QListWidgetItem
{
public:
    HitItem(const SearchHit &hit, const QIcon &icon)
        : hit(hit)
        , icon(icon)
    {
    }

    QVariant data(int role) const override
    {
        // The bit says who answers. Roles without a bit, such as HitKindRole and HitMatchesRole,
        // are kept by the base class, and so is a role once it was set. After
        // setData(HitPreviewRole, ...) replaced is 4, so the preview comes from the base while the
        // title (4 & 2 is 0) still comes from the hit.
        const int bit = roleBit(role);
        if (bit == 0 || (replaced & bit))
            return QListWidgetItem::data(role);
        switch (role) {
        case Qt::DecorationRole:
            return icon;
        case HitTitleRole:
            return hit.word;
        case HitPreviewRole:
            return hit.preview;
        case HitLinkRole:
            return hit.link;
        default:
            return Accessibility::hitText(hit); // read out, never painted
        }
    }

    void setData(int role, const QVariant &value) override
    {
        // Marked before the base class stores the value: storing announces the change, and a view
        // that reads the item at that moment must already be sent to the base.
        replaced |= roleBit(role);
        QListWidgetItem::setData(role, value);
    }

    QListWidgetItem *clone() const override { return new HitItem(*this); }

private:
    // One bit for each role that the hit can answer, and 0 for the rest. A role added to data()
    // needs its own unused power of two here, or data() will never reach its case.
    static int roleBit(int role)
    {
        switch (role) {
        case Qt::DecorationRole:
            return 1;
        case HitTitleRole:
            return 2;
        case HitPreviewRole:
            return 4;
        case HitLinkRole:
            return 8;
        case Qt::AccessibleTextRole:
            return 16;
        default:
            return 0;
        }
    }

    SearchHit hit;
    QIcon icon;
    int replaced = 0;
};

} // namespace

// The order matters. The widgets and menus come first, then the connections and the event filter
// that use them, then the settings, and the word tools last, as they are handed the finished
// widgets.
MainWindow::MainWindow(QWidget *parent)
    : QMainWindow(parent)
    , form(new MainWindowForm)
{
    form->setupForm(this);
    setWindowTitle(QStringLiteral("Lexmere for PC v%1").arg(QStringLiteral(LEXMERE_VERSION)));

    searchEdit = new QLineEdit;
    searchEdit->setPlaceholderText(QStringLiteral("Search Lexmere"));
    // As long as a handed-over text may be: a huge paste (a megabyte of
    // combining marks) would otherwise be laid out and searched whole.
    searchEdit->setMaxLength(LookupText::maxLength);
    searchEdit->setMinimumHeight(36);
    searchEdit->setStyleSheet(QStringLiteral("QLineEdit { margin-left: 6px; }"));
    QFont searchFont = searchEdit->font();
    searchFont.setPixelSize(22);
    searchEdit->setFont(searchFont);
    searchEdit->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    searchEdit->setAccessibleName(QStringLiteral("Search Lexmere"));
    form->mainToolBar->addWidget(searchEdit);

    modeCombo = new QComboBox;
    modeCombo->setMinimumHeight(36);
    modeCombo->setEditable(false);
    modeCombo->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    modeCombo->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    QFont modeFont = modeCombo->font();
    modeFont.setPixelSize(18);
    modeCombo->setFont(modeFont);
    modeCombo->addItem(QStringLiteral("Search All"));
    modeCombo->addItem(QStringLiteral("English only"));
    modeCombo->addItem(QStringLiteral("Bulgarian related"));
    form->mainToolBar->addWidget(modeCombo);

    pageStack = new QStackedWidget(this);
    resultList = new QListWidget(this);
    auto *delegate = new SearchResultDelegate(resultList);
    resultList->setItemDelegate(delegate);
    resultList->setUniformItemSizes(true);
    resultList->setSelectionMode(QAbstractItemView::SingleSelection);
    resultList->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    resultList->setIconSize(QSize(36, 36));
    resultList->setAccessibleName(QStringLiteral("Search results"));

    // The form puts the page view straight into the central layout. It is taken out and put into
    // the stack with the result list, so that one of the two fills the same place at a time.
    if (QLayout *layout = form->centralWidget->layout()) {
        layout->removeWidget(form->webView);
        pageStack->addWidget(form->webView);
        pageStack->addWidget(resultList);
        layout->addWidget(pageStack);
    }

    buildEditMenu();
    buildThemeMenu();
    buildAccentMenu();
    createShortcuts();

    connect(searchEdit, &QLineEdit::textChanged, this, &MainWindow::searchTextChanged);
    connect(modeCombo, qOverload<int>(&QComboBox::currentIndexChanged), this, &MainWindow::currentIndexChanged);
    connect(form->webView, &QTextBrowser::anchorClicked, this, &MainWindow::linkClicked);
    connect(resultList, &QListWidget::itemActivated, this, &MainWindow::resultActivated);
    connect(ColorScheme::notifier(), ColorScheme::changedSignal(), this, SLOT(systemColorSchemeChanged()));

    // Installed on the application, the filter sees the events of every widget, which is how it
    // catches keys in the search field and the list. It compares against searchEdit, modeCombo and
    // resultList, so these must exist by now.
    qApp->installEventFilter(this);

    // Runs once the event loop gets to it, after the constructor has returned.
    QTimer::singleShot(0, searchEdit, [this] { searchEdit->setFocus(Qt::OtherFocusReason); });

    pendingSearch = false;
    showStartPage();

    // Needed before the calls below: changing the mode, the theme or the accent writes the value
    // through this object. The search field is still empty here, so restoring the mode starts no
    // search, which would need tools.
    settings = new QSettings(QLatin1String(settingsOrganisation), QLatin1String(settingsApplication), this);
    restoreSavedGeometry(settings->value(QStringLiteral("geometry")).toByteArray());
    modeCombo->setCurrentIndex(settings->value(QStringLiteral("search_mode"), 0).toInt());
    setTheme(settings->value(QStringLiteral("theme"), QStringLiteral("system")).toString());
    setAccent(settings->value(QStringLiteral("accent"), Accent::defaultName()).toString());

    // Until here tools is not set up, which is why showStartPage() tests it: the constructor has
    // already called that method.
    tools = new WordTools({this, form->webView, resultList, delegate, form->menuBar, ensureViewMenu(), form->statusBar});
    // The window is brought to the front before the link opens, and the visit is recorded like a
    // click.
    connect(tools, &WordTools::openRequested, this, [this](const QString &link) {
        show();
        raise();
        activateWindow();
        openLink(link, true);
    });
}

MainWindow::~MainWindow()
{
    // The form was created without a parent, so it is deleted by hand; settings belongs to the
    // window and goes with it.
    delete form;
}

void MainWindow::setSearchText(const QString &text)
{
    if (!text.isEmpty())
        searchEdit->setText(text);
}

void MainWindow::lookUp(const QString &text)
{
    if (text.isEmpty())
        return;
    // A line edit reports only real changes. Looking up the word that already stands in the field
    // would do nothing through setText(), so the search is run directly; otherwise the change of
    // text runs it.
    if (searchEdit->text() == text)
        searchTextChanged(text);
    else
        searchEdit->setText(text);
    searchEdit->setFocus(Qt::OtherFocusReason);
}

bool MainWindow::openEntry(const QString &link)
{
    if (!startsWith(link, Links::wordPrefix))
        return false;
    // openLink() returns nothing, but it adds to history only when the page could be built. With 3
    // entries before, a page found leaves 4, or 5 if a pending search is recorded with it, and an
    // unknown word leaves 3.
    const qsizetype recorded = history.size();
    openLink(link, true);
    return history.size() != recorded;
}

void MainWindow::showStartPage()
{
    if (tools)
        tools->pageLeft();
    // With no entry in view, Ctrl+1 to Ctrl+4 must find no links to switch to.
    dictionaryLinks.clear();
    form->webView->showResource(QUrl(mainPage));
    pageStack->setCurrentWidget(form->webView);
    form->statusBar->showMessage(QString());
    form->actionBack->setEnabled(!history.isEmpty());
}

// The toolkit takes a damaged or foreign record as it is: a window of 1 x 1,
// or one far larger than the screen (whose backing image alone would need
// gigabytes). Such a result is brought back onto the screen at a usable size.
void MainWindow::restoreSavedGeometry(const QByteArray &saved)
{
    // An empty record, as on a first start, is refused by restoreGeometry(), and the window keeps
    // its default place.
    if (!restoreGeometry(saved) || !screen())
        return;
    const QRect available = screen()->availableGeometry();
    // On a screen with 1920 x 1040 available, a window of 1 x 1 becomes 320 x 240 and one of 50000
    // x 50000 becomes 1920 x 1040. The last bound matters on a screen smaller than the minimum,
    // where the screen wins.
    const QSize usable = size().boundedTo(available.size()).expandedTo(QSize(320, 240)).boundedTo(available.size());
    if (usable != size())
        resize(usable);
    // Checked after the resize. A window that still shows in part is left where it is; only one
    // wholly outside this screen is moved.
    if (!available.intersects(frameGeometry()))
        move(available.topLeft());
}

void MainWindow::closeEvent(QCloseEvent *event)
{
    auto *store = new QSettings(QLatin1String(settingsOrganisation), QLatin1String(settingsApplication));
    // Taken before the base class handles the close, while the window still has its geometry.
    // Deleting the settings object below writes the value out.
    store->setValue(QStringLiteral("geometry"), saveGeometry());
    QMainWindow::closeEvent(event);
    delete store;
}

// --- search as you type ----------------------------------------------------

void MainWindow::currentIndexChanged(int index)
{
    settings->setValue(QStringLiteral("search_mode"), index);
    // A new mode changes the hits for the same text, so a text already typed is searched again.
    if (!searchEdit->text().isEmpty())
        searchTextChanged(searchEdit->text());
}

// Also called directly, by openLink() for a search link and by lookUp(), so text need not be what
// the field holds. The field itself is left alone here.
void MainWindow::searchTextChanged(const QString &text)
{
    BusyCursor busy;
    dictionaryLinks.clear();
    const QString query = text.toLower();
    if (query.isEmpty()) {
        showStartPage();
    } else {
        int rowCount = 0;
        const QList<SearchHit> hits = searchAsTyped(query, rowCount, modeCombo->currentIndex());
        fillResultList(hits);
        tools->pageLeft();
        // Spelling is asked only when nothing was found, so suggestions never mix with hits. The
        // list is empty then, and the heading becomes row 0.
        if (hits.isEmpty())
            addSuggestions(Spelling::suggest(query));
        // This list is not in history yet. The search is recorded only when a page is opened from
        // it, so that single keystrokes do not each become a step of Back.
        pendingSearch = true;
        form->statusBar->showMessage(rowCount == 1 ? QStringLiteral("Found 1 word")
                                                   : QStringLiteral("Found %1 words").arg(rowCount));
        pageStack->setCurrentWidget(resultList);
        // Paint the hits now: a key typed while this search ran would
        // otherwise be handled first, and these hits never be shown.
        resultList->viewport()->repaint();
    }
    form->actionBack->setEnabled(!history.isEmpty());
}

void MainWindow::addSuggestions(const QStringList &words)
{
    if (words.isEmpty())
        return;
    auto *heading = new QListWidgetItem;
    heading->setData(HitTitleRole, tr("Did you mean"));
    heading->setData(HitKindRole, int(HitRowKind::SuggestionHeading));
    heading->setData(Qt::AccessibleTextRole, tr("Did you mean"));
    // Enabled but not selectable: the heading is drawn as usual, yet the Down key in the search
    // field skips it. It has no link either, so activating it does nothing.
    heading->setFlags(Qt::ItemIsEnabled);
    resultList->addItem(heading);
    for (const QString &word : words) {
        auto *item = new QListWidgetItem;
        item->setData(HitTitleRole, word);
        item->setData(HitKindRole, int(HitRowKind::Suggestion));
        item->setData(HitLinkRole, QLatin1String(Links::searchPrefix) + word);
        item->setData(Qt::AccessibleTextRole, tr("Did you mean %1").arg(word));
        resultList->addItem(item);
    }
    // fillResultList() has laid out an empty list, so the rows added since need a layout of their
    // own before the repaint.
    resultList->doItemsLayout();
}

void MainWindow::findInMeanings()
{
    const QString text = searchEdit->text();
    // The menu entry is disabled without an index, but the method checks for itself as well. A
    // text of blanks only is no query.
    if (text.trimmed().isEmpty() || !DictionaryStore::hasFullText())
        return;
    BusyCursor busy;
    dictionaryLinks.clear();
    int rowCount = 0;
    const QList<SearchHit> hits = searchMeanings(text, rowCount);
    fillResultList(hits);
    const QStringList words = fullTextWords(text);
    // Each row is given the words searched for. HitItem has no bit for this role, so the value is
    // stored by the base class and the hit's own texts stay in use.
    for (int i = 0; i < resultList->count(); ++i)
        resultList->item(i)->setData(HitMatchesRole, words);
    pendingSearch = true;
    form->statusBar->showMessage(rowCount == 1 ? QStringLiteral("Found 1 word")
                                               : QStringLiteral("Found %1 words").arg(rowCount));
    pageStack->setCurrentWidget(resultList);
    form->actionBack->setEnabled(!history.isEmpty());
}

void MainWindow::searchClicked()
{
    if (!searchEdit->text().isEmpty())
        searchTextChanged(searchEdit->text());
}

// Every hit of a dictionary shares one icon, decoded once: a new icon per item
// would decode the image again for each of the hundred rows of every search.
QIcon MainWindow::hitIcon(qint32 dictionaryId)
{
    const auto load = [dictionaryId] { return QIcon(QStringLiteral(":/assets/dict%1_36.png").arg(dictionaryId)); };
    // Identifiers count from 1 and the cache from 0: dictionary 3 uses hitIcons[2]. An identifier
    // outside the array is loaded anew each time rather than read past its end.
    if (dictionaryId < 1 || dictionaryId > qint32(std::size(hitIcons)))
        return load();
    QIcon &icon = hitIcons[dictionaryId - 1];
    if (icon.isNull())
        icon = load();
    return icon;
}

void MainWindow::fillResultList(const QList<SearchHit> &hits)
{
    // This deletes the old items, so a pointer to a row must not be used after a call that may
    // start a search.
    resultList->clear();
    for (const SearchHit &hit : hits)
        resultList->addItem(new HitItem(hit, hitIcon(hit.dictionaryId)));
    // Lay the new rows out now: left to the view's zero-delay timer, the list
    // would be painted in a repaint of its own after the search field's.
    resultList->doItemsLayout();
}

// --- links, history and keys ------------------------------------------------

void MainWindow::resultActivated(QListWidgetItem *item)
{
    if (!item)
        return;
    const QString link = item->data(HitLinkRole).toString();
    // A suggestion is searched as if it had been typed.
    if (HitRowKind(item->data(HitKindRole).toInt()) == HitRowKind::Suggestion) {
        // The word is read out before the new search clears the list and deletes item with it,
        // hence the return straight after.
        searchEdit->setText(item->data(HitTitleRole).toString());
        return;
    }
    if (link.isEmpty())
        return;
    // Asked before the link opens, since showing the page hides the list and takes the focus from
    // it. If the link opened no page, the list stays in view and the focus is left alone.
    const bool fromKeys = resultList->hasFocus();
    openLink(link, true);
    if (fromKeys && pageStack->currentWidget() == form->webView) {
        // The page's text is in place before the focus comes to it, and a
        // screen reader is told of the focus once more, so that it reads the
        // page's name (its word and dictionary) instead of nothing.
        form->webView->setFocus(Qt::OtherFocusReason);
        QAccessibleEvent focus(form->webView, QAccessible::Focus);
        QAccessible::updateAccessibility(&focus);
    }
}

void MainWindow::switchToDictionary(int n)
{
    if (n >= 1 && n <= dictionaryLinks.size()) {
        // A copy is needed: openLink() clears dictionaryLinks first and would be left with a
        // reference into the emptied list.
        const QString link = dictionaryLinks.at(n - 1);
        openLink(link, true);
    }
}

void MainWindow::linkClicked(const QUrl &url)
{
    const QString link = url.toString();
    // External links go to the system's handler and leave the page and history untouched.
    if (isExternalLink(link))
        QDesktopServices::openUrl(url);
    else
        openLink(link, true);
}

// Shows the target of a link; one of no known kind is ignored. With record false, as Back uses it,
// the page is shown but history stays as it is.
void MainWindow::openLink(const QString &link, bool record)
{
    BusyCursor busy;
    if (startsWith(link, Links::wordPrefix)) {
        dictionaryLinks.clear();
        WordPage::Entry entry;
        const QString html = WordPage::build(link.mid(int(qstrlen(Links::wordPrefix))), &dictionaryLinks, &entry);
        // No such entry: the view, history and pendingSearch stay as they were, and openEntry()
        // relies on the unchanged history to report failure.
        if (html.isEmpty())
            return;
        form->webView->showHtml(html);
        tools->pageShown(link, entry, record);
        pageStack->setCurrentWidget(form->webView);
        form->statusBar->showMessage(QString());
        if (record) {
            // The search goes in before the page, so the page ends up first. Typing "cat" and
            // opening a hit gives the word link, then the search for "cat"; Back returns to the
            // list and a second Back goes past it.
            if (pendingSearch && !searchEdit->text().isEmpty())
                history.prepend(QLatin1String(Links::searchPrefix) + searchEdit->text());
            history.prepend(link);
            form->actionBack->setEnabled(!history.isEmpty());
            pendingSearch = false;
        }
    } else if (startsWith(link, Links::searchPrefix)) {
        const QString text = link.mid(int(qstrlen(Links::searchPrefix))).toLower();
        if (!text.isEmpty()) {
            searchTextChanged(text);
            // searchTextChanged() has just set the mark. When Back leads here, this search is
            // already first in history, and leaving the mark on would record it once more when a
            // hit is opened.
            pendingSearch = false;
        }
    } else if (startsWith(link, Links::licenceLink)) {
        dictionaryLinks.clear();
        tools->pageLeft();
        form->webView->showResource(QUrl(QLatin1String(Links::licencePage)));
        pageStack->setCurrentWidget(form->webView);
        form->statusBar->showMessage(QString());
        if (record) {
            history.prepend(link);
            form->actionBack->setEnabled(!history.isEmpty());
            pendingSearch = false;
        }
    }
}

void MainWindow::backClicked()
{
    if (history.isEmpty()) {
        showStartPage();
        return;
    }
    // The list in view was never recorded, so the first entry is the page shown before it. That
    // page is shown again and nothing is removed: with one page in history and "dog" typed, Back
    // returns to the page and history keeps its one entry.
    if (pendingSearch) {
        openLink(history.first(), false);
        pendingSearch = false;
        return;
    }
    // The first entry is what is in view now, so it is dropped and the next one shown. It is
    // opened without recording, or Back would add the entry again.
    history.removeFirst();
    if (!history.isEmpty())
        openLink(history.first(), false);
    else
        showStartPage();
}

void MainWindow::keyPressEvent(QKeyEvent *event)
{
    // The base class goes first. Only keys that the focused widget did not accept come up to the
    // window.
    QMainWindow::keyPressEvent(event);
    if (event->key() == Qt::Key_Escape) {
        searchEdit->setFocus(Qt::OtherFocusReason);
    } else if (event->key() == Qt::Key_F3) {
        // F3 searches the text selected on the page. Without a selection the search field keeps
        // its text.
        const QString text = form->webView->selectionText().trimmed();
        if (!text.isEmpty())
            setSearchText(text);
    }
}

bool MainWindow::eventFilter(QObject *watched, QEvent *event)
{
    // A hovered menu entry sends its status tip, empty for every entry of ours,
    // and the main window would show it: that would erase the status message.
    if (watched == this && event->type() == QEvent::StatusTip
        && static_cast<QStatusTipEvent *>(event)->tip().isEmpty())
        return true;
    if (event->type() == QEvent::MouseButtonPress
        && static_cast<QMouseEvent *>(event)->button() == Qt::BackButton) {
        // The press is swallowed even when there is nothing to go back to, so no widget below acts
        // on this button.
        if (form->actionBack->isEnabled())
            form->actionBack->trigger();
        return true;
    }
    if (event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent *>(event)->key();
        if (watched == searchEdit) {
            // Tab goes straight to the mode box, and Shift+Tab, which arrives as Key_Backtab,
            // comes back from there.
            if (key == Qt::Key_Tab) {
                modeCombo->setFocus(Qt::TabFocusReason);
                return true;
            }
            if ((key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_Down) && resultList->count() > 0) {
                pageStack->setCurrentWidget(resultList);
                resultList->setFocus(Qt::OtherFocusReason);
                // The focus first, then the row: a screen reader then hears
                // the first hit, not only "list with 100 items". The first row
                // that can be picked: past the suggestions' heading.
                int first = 0;
                // With the rows heading, "cat", "cut" this stops at 1, and with ordinary hits at
                // 0. The bound keeps it on the last row if none can be selected.
                while (first + 1 < resultList->count() && !(resultList->item(first)->flags() & Qt::ItemIsSelectable))
                    ++first;
                // Cleared first because choosing the row that is already current would be no
                // change and would not be announced.
                resultList->setCurrentRow(-1);
                resultList->setCurrentRow(first);
                return true;
            }
        } else if (watched == modeCombo) {
            if (key == Qt::Key_Backtab) {
                searchEdit->setFocus(Qt::BacktabFocusReason);
                return true;
            }
        } else if (watched == resultList || watched == resultList->viewport()) {
            if ((key == Qt::Key_Return || key == Qt::Key_Enter) && resultList->currentItem()) {
                // Handled here and consumed, so that the list does not also report the key through
                // itemActivated and open the link twice.
                resultActivated(resultList->currentItem());
                return true;
            }
        }
    }
    return QMainWindow::eventFilter(watched, event);
}

// --- edit menu and shortcuts -----------------------------------------------

void MainWindow::buildEditMenu()
{
    QMenu *menu = form->menuBar->addMenu(tr("&Edit"));
    cutAction = menu->addAction(tr("Cu&t"), this, &MainWindow::editCut);
    cutAction->setShortcut(QKeySequence::Cut);
    copyAction = menu->addAction(tr("&Copy"), this, &MainWindow::editCopy);
    copyAction->setShortcut(QKeySequence::Copy);
    pasteAction = menu->addAction(tr("&Paste"), this, &MainWindow::editPaste);
    pasteAction->setShortcut(QKeySequence::Paste);
    menu->addSeparator();
    QAction *focusAction = menu->addAction(tr("Focus &Search"), this, &MainWindow::focusSearch);
    focusAction->setShortcut(QKeySequence(QStringLiteral("Ctrl+L")));
    findInMeaningsAction = menu->addAction(tr("Find in &Meanings"), this, &MainWindow::findInMeanings);
    findInMeaningsAction->setShortcut(QKeySequence(QStringLiteral("Ctrl+Shift+F")));
    if (DictionaryStore::hasFullText()) {
        findInMeaningsAction->setToolTip(tr("Find the entries whose meaning holds every word of the search field"));
    } else {
        // The entry stays visible but disabled, with the reason as its tip. Menus hide tool tips
        // unless told otherwise, hence setToolTipsVisible() below.
        findInMeaningsAction->setEnabled(false);
        findInMeaningsAction->setToolTip(tr("This dictionary file has no index of the meanings"));
    }
    menu->setToolTipsVisible(true);
    connect(menu, &QMenu::aboutToShow, this, &MainWindow::updateEditActions);
}

void MainWindow::createShortcuts()
{
    // The number is captured by value, one for each shortcut. A number beyond the links of the
    // current page is ignored by switchToDictionary().
    for (int n = 1; n <= 4; ++n) {
        auto *shortcut = new QShortcut(QKeySequence(QStringLiteral("Ctrl+%1").arg(n)), this);
        shortcut->setContext(Qt::WindowShortcut);
        connect(shortcut, &QShortcut::activated, this, [this, n] { switchToDictionary(n); });
    }
    auto *back = new QShortcut(QKeySequence(QStringLiteral("Ctrl+Left")), this);
    back->setContext(Qt::WindowShortcut);
    connect(back, &QShortcut::activated, this, [this] {
        if (form->actionBack->isEnabled())
            form->actionBack->trigger();
    });
}

void MainWindow::editCut()
{
    // The edit commands act on whatever has the focus. Cut and paste need a line edit, while copy
    // also works in a page view; elsewhere they do nothing.
    if (auto *edit = qobject_cast<QLineEdit *>(QApplication::focusWidget()))
        edit->cut();
}

void MainWindow::editCopy()
{
    QWidget *focus = QApplication::focusWidget();
    if (auto *edit = qobject_cast<QLineEdit *>(focus))
        edit->copy();
    else if (auto *browser = qobject_cast<QTextBrowser *>(focus))
        browser->copy();
}

void MainWindow::editPaste()
{
    if (auto *edit = qobject_cast<QLineEdit *>(QApplication::focusWidget()))
        edit->paste();
}

void MainWindow::focusSearch()
{
    searchEdit->setFocus(Qt::OtherFocusReason);
    searchEdit->selectAll();
}

void MainWindow::updateEditActions()
{
    // Runs each time the Edit menu is about to open. The page view is read-only, so it can offer
    // copy alone, and with the focus elsewhere all three entries are disabled.
    QWidget *focus = QApplication::focusWidget();
    bool cut = false;
    bool copy = false;
    bool paste = false;
    if (auto *edit = qobject_cast<QLineEdit *>(focus)) {
        cut = copy = edit->hasSelectedText();
        paste = !QGuiApplication::clipboard()->text(QClipboard::Clipboard).isEmpty();
    } else if (auto *browser = qobject_cast<QTextBrowser *>(focus)) {
        copy = browser->textCursor().hasSelection();
    }
    cutAction->setEnabled(cut);
    copyAction->setEnabled(copy);
    pasteAction->setEnabled(paste);
}

// --- themes and accents ----------------------------------------------------

QMenu *MainWindow::ensureViewMenu()
{
    // Created by the first caller. The theme menu, the accent menu and the word tools thus share
    // one View menu, in the order in which they ask for it.
    if (!viewMenu)
        viewMenu = form->menuBar->addMenu(tr("&View"));
    return viewMenu;
}

void MainWindow::buildThemeMenu()
{
    QMenu *menu = ensureViewMenu()->addMenu(tr("&Theme"));
    themeGroup = new QActionGroup(this);
    themeGroup->setExclusive(true);
    const std::pair<QString, const char *> themes[] = {
        {tr("&System"), "system"},
        {tr("&Light"), "light"},
        {tr("&Dark"), "dark"},
    };
    for (const auto &[label, value] : themes) {
        QAction *action = menu->addAction(label);
        action->setCheckable(true);
        // The label is translated, the value is not: the value is what setTheme() compares and
        // saves, so a change of language keeps the setting.
        action->setData(QString::fromLatin1(value));
        themeGroup->addAction(action);
    }
    // The group's triggered signal comes from a user's choice, not from setChecked(), so the ticks
    // set in setTheme() do not call it again.
    connect(themeGroup, &QActionGroup::triggered, this,
            [this](QAction *action) { setTheme(action->data().toString()); });
}

void MainWindow::buildAccentMenu()
{
    QMenu *menu = ensureViewMenu()->addMenu(tr("&Accent"));
    accentGroup = new QActionGroup(this);
    accentGroup->setExclusive(true);
    for (const Accent::Entry &entry : Accent::all()) {
        QAction *action = menu->addAction(entry.name);
        action->setCheckable(true);
        // An accent's name serves as both its label and its saved value.
        action->setData(entry.name);
        accentGroup->addAction(action);
    }
    connect(accentGroup, &QActionGroup::triggered, this,
            [this](QAction *action) { setAccent(action->data().toString()); });
}

void MainWindow::changeEvent(QEvent *event)
{
    QMainWindow::changeEvent(event);
    // The tool bar's style sheet holds the window colour as fixed text, so it must be built again
    // when the palette changes.
    if (event->type() == QEvent::ApplicationPaletteChange || event->type() == QEvent::PaletteChange)
        updateToolBarStyle();
}

void MainWindow::setTheme(const QString &theme)
{
    settings->setValue(QStringLiteral("theme"), theme);
    for (QAction *action : themeGroup->actions())
        action->setChecked(action->data().toString() == theme);

    bool dark = false;
    if (theme == QLatin1String("light")) {
        ColorScheme::request(ColorScheme::Scheme::Light);
    } else if (theme == QLatin1String("dark")) {
        ColorScheme::request(ColorScheme::Scheme::Dark);
        dark = true;
    } else {
        // The system decides again, and only then is its scheme read. Any value other than "light"
        // or "dark" ends here, so an unknown saved theme behaves like "system".
        ColorScheme::request(ColorScheme::Scheme::Unknown);
        dark = ColorScheme::current() == ColorScheme::Scheme::Dark;
    }
    applyDarkMode(dark);
}

void MainWindow::systemColorSchemeChanged()
{
    // A theme picked by the user outranks the system, so its changes count only while the setting
    // is "system".
    if (settings->value(QStringLiteral("theme"), QStringLiteral("system")).toString() != QLatin1String("system"))
        return;
    applyDarkMode(ColorScheme::current() == ColorScheme::Scheme::Dark);
}

void MainWindow::applyDarkMode(bool dark)
{
    // Set first, as the tool bar and the highlight read it. The palette follows before the tool
    // bar, whose style takes its colour from there.
    darkMode = dark;
    applyPalette(dark);
    updateToolBarStyle();
    form->webView->setDarkTheme(dark);
    updateResultHighlight();
}

void MainWindow::applyPalette(bool dark)
{
    // A palette that already has the wanted tone is left in place, which spares every widget a
    // needless palette change.
    if (ColorScheme::isDarkPalette(QApplication::palette()) == dark)
        return;
    ColorScheme::setApplicationPalette(ColorScheme::themePalette(dark, style()->standardPalette()));
}

void MainWindow::updateToolBarStyle()
{
    if (darkMode) {
        form->mainToolBar->setStyleSheet(
            QStringLiteral("QToolBar { background:%1; border:0px; }").arg(palette().color(QPalette::Window).name()));
    } else {
        form->mainToolBar->setStyleSheet(QString());
    }
}

void MainWindow::updateResultHighlight()
{
    // The highlight depends on both the accent and the dark mode, so setAccent() and
    // applyDarkMode() each end here.
    if (!resultList)
        return;
    const Accent::Entry &entry = Accent::find(accentName);
    const QColor colour = QColor::fromString(darkMode ? entry.dark : entry.light);
    QPalette palette = resultList->palette();
    palette.setBrush(QPalette::All, QPalette::Highlight, colour);
    // The text turns black on a light highlight and white on a dark one. #99ccff has a lightness
    // of 0.8 and gets black, #336699 has 0.4 and gets white.
    palette.setBrush(QPalette::All, QPalette::HighlightedText,
                     QColor(colour.lightnessF() > 0.6 ? Qt::black : Qt::white));
    resultList->setPalette(palette);
    resultList->viewport()->update();
}

void MainWindow::setAccent(const QString &name)
{
    settings->setValue(QStringLiteral("accent"), name);
    // Stored before updateResultHighlight(), which looks the colours up by this name.
    accentName = name;
    for (QAction *action : accentGroup->actions())
        action->setChecked(action->data().toString() == name);
    form->webView->setAccent(name);
    updateResultHighlight();
}
