/*
 * Tells screen readers about the parts of a word page that are only pictures, and draws a frame
 * for focus gained with the keys. attach() installs the factory through which Qt gets a PageView
 * for a DictBrowser, and puts a FocusFrame over that browser. PageView derives the spoken text and
 * the PageIcon children from the document when asked; a change of the document only marks both
 * stale, and the next query rebuilds them. Text offsets from a screen reader pass through
 * positionOf() on the way in and offsetOf() on the way out. TabWatcher holds one flag for the
 * whole application, which FocusFrame reads when the focus arrives.
 */
#include "ui/accessibility.h"

#include "search/search.h"
#include "store/dictionarystore.h"
#include "ui/dictbrowser.h"

#include <QAbstractTextDocumentLayout>
#include <QAccessible>
#include <QAccessibleWidget>
#include <QCoreApplication>
#include <QKeyEvent>
#include <QPainter>
#include <QPointer>
#include <QRegularExpression>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextFragment>

#include <algorithm>

QString Accessibility::hitText(const SearchHit &hit)
{
    const QString name = DictionaryStore::dictionaryName(hit.dictionaryId);
    // The arg() with several arguments fills all places in one pass, so a "%1" inside a word or a
    // preview stays as it is. Chained arg() calls would replace it.
    return hit.preview.isEmpty() ? QStringLiteral("%1, %2").arg(hit.word, name)
                                 : QStringLiteral("%1, %2: %3").arg(hit.word, name, hit.preview);
}

QString Accessibility::iconName(const QString &imageSource)
{
    // The digit in the file name is the dictionary's id: "qrc:/assets/dict5_36.png" gives 5. The
    // pattern is anchored at both ends, so dict6_48.png or a 24 pixel variant does not match and
    // yields an empty name, which callers take as "not a dictionary icon".
    static const QRegularExpression icon(QStringLiteral("^(?:qrc)?:/assets/dict([1-5])_(?:36|48)\\.png$"));
    const QRegularExpressionMatch match = icon.match(imageSource);
    return match.hasMatch() ? DictionaryStore::dictionaryName(match.captured(1).toInt()) : QString();
}

namespace {

// One dictionary icon of the shown page: a picture, or a link when it opens
// the word in that dictionary.
class PageIcon : public QAccessibleInterface, public QAccessibleActionInterface {
public:
    // The icon is a snapshot: position is where the image's character stood in the document when
    // PageView listed it. A change of the page makes PageView drop the icon and build a new one.
    // An empty href means a plain picture, and role, state and actions all follow from that.
    PageIcon(DictBrowser *browser, int position, const QString &name, const QString &href, QSize size)
        : browser(browser)
        , position(position)
        , name(name)
        , href(href)
        , size(size)
    {
    }

    // The QPointer turns null when the browser is destroyed, so an icon still held by a screen
    // reader reports itself invalid, and rect() and doAction() do nothing with the lost browser.
    bool isValid() const override { return browser; }
    // No QObject stands behind an icon, so Qt cannot find its interface from an object; PageView
    // registers it by hand and keeps the id.
    QObject *object() const override { return nullptr; }
    QWindow *window() const override { return browser ? browser->window()->windowHandle() : nullptr; }
    QAccessibleInterface *parent() const override { return QAccessible::queryAccessibleInterface(browser); }
    QAccessibleInterface *child(int) const override { return nullptr; }
    int childCount() const override { return 0; }
    int indexOfChild(const QAccessibleInterface *) const override { return -1; }
    QAccessibleInterface *childAt(int, int) const override { return nullptr; }

    QString text(QAccessible::Text t) const override
    {
        if (t == QAccessible::Name)
            return name;
        if (t == QAccessible::Description && !href.isEmpty())
            return QStringLiteral("Opens the word in the %1").arg(name);
        return QString();
    }
    void setText(QAccessible::Text, const QString &) override {}
    QAccessible::Role role() const override { return href.isEmpty() ? QAccessible::Graphic : QAccessible::Link; }

    QAccessible::State state() const override
    {
        QAccessible::State s;
        if (!browser || !browser->isVisible())
            s.invisible = true;
        if (!href.isEmpty()) {
            s.linked = true;
            s.focusable = true;
        }
        return s;
    }

    QRect rect() const override
    {
        if (!browser)
            return QRect();
        QTextCursor cursor(browser->document());
        cursor.setPosition(position);
        // The cursor stands in front of the image, so the caret's left edge is the image's. The
        // image is taken to rest on the caret's bottom edge: QRect::bottom() is the last row
        // inside, hence the 1. With a bottom() of 57 and a height of 48 the top is 58 - 48 = 10.
        const QRect caret = browser->cursorRect(cursor);
        const QRect local(caret.left(), caret.bottom() + 1 - size.height(), size.width(), size.height());
        return QRect(browser->viewport()->mapToGlobal(local.topLeft()), local.size());
    }

    void *interface_cast(QAccessible::InterfaceType type) override
    {
        // A plain picture offers no action interface, in step with its role and its empty
        // actionNames(). The cast matters because the class has two bases: the caller reads the
        // void pointer as the action interface, which does not start where the object does.
        return type == QAccessible::ActionInterface && !href.isEmpty() ? static_cast<QAccessibleActionInterface *>(this)
                                                                      : nullptr;
    }

    QStringList actionNames() const override
    {
        return href.isEmpty() ? QStringList() : QStringList{pressAction()};
    }
    void doAction(const QString &action) override
    {
        // A press goes out as the browser's anchorClicked signal, so whatever is connected to that
        // signal answers it; nothing is opened here. Other action names, and icons without a link,
        // are ignored.
        if (browser && action == pressAction() && !href.isEmpty())
            emit browser->anchorClicked(QUrl(href));
    }
    QStringList keyBindingsForAction(const QString &) const override { return {}; }

private:
    QPointer<DictBrowser> browser;
    int position;
    QString name;
    QString href;
    QSize size;
};

// The page view as Qt's own text view interface presents it, plus one child
// per dictionary icon of the page.
class PageView : public QAccessibleWidget, public QAccessibleTextInterface {
public:
    // The role alone would announce a field to type in; state() adds readOnly to correct that.
    explicit PageView(DictBrowser *browser)
        : QAccessibleWidget(browser, QAccessible::EditableText)
        , browser(browser)
    {
        // Only flags are set here, as a page being filled can report several changes and one
        // rebuild at the next query is enough. The connection is to the document the browser has
        // now: setHtml() refills that same document, but a setDocument() would leave both caches
        // without notice of changes.
        QObject::connect(browser->document(), &QTextDocument::contentsChanged, browser, [this] {
            stale = true;
            spokenStale = true;
        });
    }

    // The icons are registered with Qt's accessibility cache and not children of this object, so
    // they have to be removed explicitly.
    ~PageView() override { dropIcons(); }

    QAccessible::State state() const override
    {
        QAccessible::State s = QAccessibleWidget::state();
        s.readOnly = true;
        s.multiLine = true;
        s.selectableText = true;
        return s;
    }

    void *interface_cast(QAccessible::InterfaceType type) override
    {
        // QAccessibleWidget knows nothing of the text interface added here, so it must be answered
        // before the base class is asked. The cast picks the right base of the two.
        if (type == QAccessible::TextInterface)
            return static_cast<QAccessibleTextInterface *>(this);
        return QAccessibleWidget::interface_cast(type);
    }

    int childCount() const override { return QAccessibleWidget::childCount() + int(icons().size()); }

    QAccessibleInterface *child(int index) const override
    {
        // Children are numbered with the widget's own first and the icons after them: with 2 child
        // widgets, index 3 is icon 3 - 2 = 1. indexOfChild() must use the same order. An index
        // past the last icon gives null.
        const int widgets = QAccessibleWidget::childCount();
        if (index < widgets)
            return QAccessibleWidget::child(index);
        const QList<QAccessible::Id> &ids = icons();
        return index - widgets < ids.size() ? QAccessible::accessibleInterface(ids.at(index - widgets)) : nullptr;
    }

    int indexOfChild(const QAccessibleInterface *child) const override
    {
        const QList<QAccessible::Id> &ids = icons();
        for (int i = 0; i < ids.size(); ++i) {
            // The cache returns the same interface object for an id as child() handed out, so
            // comparing pointers is enough.
            if (QAccessible::accessibleInterface(ids.at(i)) == child)
                return QAccessibleWidget::childCount() + i;
        }
        return QAccessibleWidget::indexOfChild(child);
    }

    // --- the text, as Qt's own text view interface gives it
    // Offsets are those of the spoken text, in which each image is its
    // alternative text and a frame's edge a line break, not the document's
    // placeholder characters; positions are the document's.
    void selection(int selectionIndex, int *startOffset, int *endOffset) const override
    {
        *startOffset = *endOffset = 0;
        // The view has one selection, so any index but 0 reports the empty range 0, 0.
        // selectionStart() is the lower end even when the user selected backwards.
        const QTextCursor cursor = browser->textCursor();
        if (selectionIndex == 0 && cursor.hasSelection()) {
            *startOffset = offsetOf(cursor.selectionStart());
            *endOffset = offsetOf(cursor.selectionEnd());
        }
    }
    int selectionCount() const override { return browser->textCursor().hasSelection() ? 1 : 0; }
    // There is no second selection to add, so the new range replaces the current one.
    void addSelection(int startOffset, int endOffset) override { setSelection(0, startOffset, endOffset); }
    void removeSelection(int) override
    {
        QTextCursor cursor = browser->textCursor();
        cursor.clearSelection();
        browser->setTextCursor(cursor);
    }
    void setSelection(int, int startOffset, int endOffset) override
    {
        QTextCursor cursor = browser->textCursor();
        // The first setPosition() moves anchor and cursor together, the second leaves the anchor
        // behind and so makes the selection.
        cursor.setPosition(positionOf(startOffset));
        cursor.setPosition(positionOf(endOffset), QTextCursor::KeepAnchor);
        browser->setTextCursor(cursor);
    }
    int cursorPosition() const override { return offsetOf(browser->textCursor().position()); }
    void setCursorPosition(int position) override
    {
        QTextCursor cursor = browser->textCursor();
        cursor.setPosition(positionOf(position));
        browser->setTextCursor(cursor);
    }
    QString text(int startOffset, int endOffset) const override
    {
        const QString &all = spoken().text;
        // Offsets from outside are clamped, and the end never lies before the start. With 10
        // characters, 8 to 20 gives the last two, and 5 to -1 gives an empty string.
        const int start = qBound(0, startOffset, int(all.size()));
        const int end = qBound(start, endOffset, int(all.size()));
        return all.mid(start, end - start);
    }
    QString text(QAccessible::Text t) const override
    {
        if (t == QAccessible::Value)
            return spoken().text;
        // A name set on the widget itself wins. Otherwise the page names itself, and a page
        // without both a head word and a large icon is just "Page".
        if (t == QAccessible::Name && browser->accessibleName().isEmpty()) {
            const QString name = pageName();
            return name.isEmpty() ? QStringLiteral("Page") : name;
        }
        return QAccessibleWidget::text(t);
    }
    int characterCount() const override { return int(spoken().text.size()); }
    QRect characterRect(int offset) const override
    {
        QTextCursor cursor(browser->document());
        // The result is the caret's rectangle in front of the character, in screen coordinates.
        // All offsets inside one image's alternative text map to the same document position and so
        // share a rectangle.
        cursor.setPosition(positionOf(offset));
        const QRect local = browser->cursorRect(cursor);
        return QRect(browser->viewport()->mapToGlobal(local.topLeft()), local.size());
    }
    int offsetAtPoint(const QPoint &point) const override
    {
        const QPoint local = browser->viewport()->mapFromGlobal(point);
        return offsetOf(browser->cursorForPosition(local).position());
    }
    void scrollToSubstring(int startIndex, int endIndex) override
    {
        QTextCursor cursor(browser->document());
        // The end is brought into view first and the start last, so the start stays visible when
        // the range is taller than the view. This moves the view's text cursor to the start and
        // drops any selection.
        cursor.setPosition(positionOf(endIndex));
        browser->setTextCursor(cursor);
        cursor.setPosition(positionOf(startIndex));
        browser->setTextCursor(cursor);
        browser->ensureCursorVisible();
    }
    QString attributes(int offset, int *startOffset, int *endOffset) const override
    {
        *startOffset = *endOffset = offset;
        return QString();
    }

private:
    // The document's text as it is read out, and where each document
    // position starts in it (one entry more than the document has
    // characters, for the end).
    struct Spoken {
        QString text;
        QList<int> starts;
    };

    // An image with the alternative text "map" followed by "cat" is read as "map cat", and starts
    // holds 0, 4, 5, 6, 7: the image's one character takes four in the spoken text, its space
    // included. The reference points into the cache, so its contents change with the next rebuild.
    const Spoken &spoken() const
    {
        if (!spokenStale)
            return spokenText;
        spokenStale = false;
        spokenText = Spoken();
        QTextDocument *document = browser->document();
        // An empty document still counts one character, which makes count 0. The loop is then
        // skipped and starts gets just its closing entry, so it is not empty and offsetOf() has
        // something to index.
        const int count = document->characterCount() - 1; // without the final paragraph end
        spokenText.starts.reserve(count + 1);
        for (int position = 0; position < count; ++position) {
            // The start is noted before anything is added, and for characters that add nothing
            // too, so that the index in starts remains the document position.
            spokenText.starts << int(spokenText.text.size());
            const QChar c = document->characterAt(position);
            switch (c.unicode()) {
            case QChar::ObjectReplacementCharacter: {
                QTextCursor cursor(document);
                // charFormat() describes the character before the cursor, so the cursor goes
                // behind the image to get the image's format.
                cursor.setPosition(position + 1);
                spokenText.text += alternativeText(cursor.charFormat());
                break;
            }
            case 0xfdd0: // the edges of a frame (a table, a cell)
            case 0xfdd1:
            case QChar::ParagraphSeparator:
            case QChar::LineSeparator:
                // Edges of tables and cells often follow each other; a run of them gives one line
                // break, and none at the very beginning of the text.
                if (!spokenText.text.isEmpty() && !spokenText.text.endsWith(QLatin1Char('\n')))
                    spokenText.text += QLatin1Char('\n');
                break;
            case QChar::Nbsp:
                spokenText.text += QLatin1Char(' ');
                break;
            default:
                spokenText.text += c;
            }
        }
        // The closing entry gives the position after the last character an offset, which a cursor
        // at the end of the page needs.
        spokenText.starts << int(spokenText.text.size());
        return spokenText;
    }

    // What an image says: a dictionary icon its dictionary, another image
    // the alternative text of its element, if any.
    static QString alternativeText(const QTextCharFormat &format)
    {
        if (!format.isImageFormat())
            return QString();
        const QTextImageFormat image = format.toImageFormat();
        const QString name = Accessibility::iconName(image.name());
        const QString text = name.isEmpty() ? image.stringProperty(QTextFormat::ImageAltText) : name;
        // The space keeps the alternative text from running into the next word. An image with
        // nothing to say adds no space either.
        return text.isEmpty() ? QString() : text + QLatin1Char(' ');
    }

    int offsetOf(int position) const
    {
        const QList<int> &starts = spoken().starts;
        // Positions outside the page are clamped: the document's end maps to the length of the
        // spoken text.
        return starts.at(qBound(0, position, int(starts.size()) - 1));
    }

    // The document position whose spoken text holds offset.
    int positionOf(int offset) const
    {
        const QList<int> &starts = spoken().starts;
        // The entry before the first greater start is the one that holds the offset. With starts
        // 0, 4, 5, 6, 7, offset 2 lies inside the image and gives position 0, offset 4 gives 1,
        // and anything from 7 on gives the end, 4. Where a silent character shares its start with
        // the next one, the later position is taken. Negative offsets give 0.
        const auto after = std::upper_bound(starts.cbegin(), starts.cend(), offset);
        return after == starts.cbegin() ? 0 : int(after - starts.cbegin()) - 1;
    }

    // A word page is named by its head word (the first heading) and the
    // dictionary of its large icon: "cat, English Dictionary".
    QString pageName() const
    {
        // Heading and icon may come in either order, so both are collected in one pass that stops
        // at the block where the second is found. With only one of them the result is empty and
        // the caller falls back.
        QString word;
        QString dictionary;
        for (QTextBlock block = browser->document()->begin(); block.isValid(); block = block.next()) {
            if (word.isEmpty() && block.blockFormat().headingLevel() == 1)
                word = block.text().trimmed();
            for (auto it = block.begin(); dictionary.isEmpty() && !it.atEnd(); ++it) {
                const QTextCharFormat format = it.fragment().charFormat();
                // The ending picks the large icon, as smaller ones may stand elsewhere on the
                // page. Another image with the same ending gets an empty name from iconName(), and
                // the search goes on.
                if (format.isImageFormat() && format.toImageFormat().name().endsWith(QLatin1String("_48.png")))
                    dictionary = Accessibility::iconName(format.toImageFormat().name());
            }
            if (!word.isEmpty() && !dictionary.isEmpty())
                return QStringLiteral("%1, %2").arg(word, dictionary);
        }
        return QString();
    }

    // Deleting by id takes the interface out of Qt's cache and destroys it, so pointers to these
    // icons must not be used afterwards.
    void dropIcons() const
    {
        for (QAccessible::Id id : std::as_const(iconIds))
            QAccessible::deleteAccessibleInterface(id);
        iconIds.clear();
    }

    // The page's icons, found again after every change of the page.
    const QList<QAccessible::Id> &icons() const
    {
        if (!stale)
            return iconIds;
        stale = false;
        dropIcons();
        for (QTextBlock block = browser->document()->begin(); block.isValid(); block = block.next()) {
            for (auto it = block.begin(); !it.atEnd(); ++it) {
                const QTextFragment fragment = it.fragment();
                const QTextCharFormat format = fragment.charFormat();
                if (!format.isImageFormat())
                    continue;
                const QTextImageFormat image = format.toImageFormat();
                const QString name = Accessibility::iconName(image.name());
                if (name.isEmpty())
                    continue;
                // The size given in the page wins, each side on its own; without one the file name
                // decides. A "_36.png" icon with no size is 36 by 36, and one set to 24 by 24 in
                // the page is 24 by 24. rect() relies on this, since the caret tells nothing of
                // the width.
                const int side = image.name().endsWith(QLatin1String("_48.png")) ? 48 : 36;
                const QSize size(image.width() > 0 ? int(image.width()) : side,
                                 image.height() > 0 ? int(image.height()) : side);
                const QString href = format.isAnchor() ? format.anchorHref() : QString();
                // Registering hands the new object over to Qt's cache, which owns it from then on;
                // only the id is kept, for child() and dropIcons().
                iconIds << QAccessible::registerAccessibleInterface(
                    new PageIcon(browser, fragment.position(), name, href, size));
            }
        }
        return iconIds;
    }

    DictBrowser *browser;
    mutable QList<QAccessible::Id> iconIds;
    // The queries are const but fill the caches, hence mutable. Both flags start true so that the
    // first query builds.
    mutable bool stale = true;
    mutable Spoken spokenText;
    mutable bool spokenStale = true;
};

// Qt offers the names of an object's class and its base classes to the factories in turn. Null for
// other names lets it go on to the next factory or its own interfaces.
QAccessibleInterface *pageViewFactory(const QString &className, QObject *object)
{
    if (className == QLatin1String("DictBrowser"))
        if (auto *browser = qobject_cast<DictBrowser *>(object))
            return new PageView(browser);
    return nullptr;
}

// Whether the user is working with the keys, so that a focus that moves
// (by Tab, or on from a hit opened with Return) must be shown; after a click
// the pointer shows where the user is.
class TabWatcher : public QObject {
public:
    bool tabbing = false;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        // Any key counts, not just Tab. As a filter on the application, this runs before the key
        // reaches a widget, so the flag is already set when a Tab press moves the focus. Events
        // are watched and passed on, not consumed.
        if (event->type() == QEvent::KeyPress)
            tabbing = true;
        else if (event->type() == QEvent::MouseButtonPress || event->type() == QEvent::MouseButtonDblClick)
            tabbing = false;
        return QObject::eventFilter(watched, event);
    }
};

TabWatcher *tabWatcher()
{
    // One watcher serves all views. The first call needs an existing application object, whose end
    // also deletes the watcher.
    static TabWatcher *watcher = [] {
        auto *w = new TabWatcher;
        QCoreApplication::instance()->installEventFilter(w);
        QObject::connect(QCoreApplication::instance(), &QObject::destroyed, [w] { delete w; });
        return w;
    }();
    return watcher;
}

// A frame in the highlight colour over the view's edges, shown while the
// view has the keyboard's focus; it takes no clicks.
class FocusFrame : public QWidget {
public:
    // The view's own functions are not called from the filter: its events
    // go on while it is being destroyed, when it is no scroll area any more.
    explicit FocusFrame(QAbstractScrollArea *view)
        : QWidget(view->viewport())
        , view(view)
        , port(view->viewport())
    {
        setAttribute(Qt::WA_TransparentForMouseEvents);
        setFocusPolicy(Qt::NoFocus);
        hide();
        // Both objects are watched because the events are split: the focus goes to the scroll
        // area, while resizes and clicks reach its viewport.
        view->installEventFilter(this);
        port->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (watched == view && event->type() == QEvent::FocusIn) {
            const Qt::FocusReason reason = static_cast<QFocusEvent *>(event)->reason();
            // Focus given by a click, or handed back by a closing popup or a reactivated window,
            // shows no frame. Focus set by code does so only if a key was used last: a hit opened
            // with Return frames the page, a hit opened by clicking does not.
            if (reason != Qt::MouseFocusReason && reason != Qt::PopupFocusReason
                && reason != Qt::ActiveWindowFocusReason && tabWatcher()->tabbing) {
                // No layout manages the frame, so it takes the viewport's size here and again on
                // each resize.
                setGeometry(port->rect());
                show();
                raise();
            }
        } else if (watched == view && event->type() == QEvent::FocusOut) {
            hide();
        } else if (watched == port && event->type() == QEvent::Resize) {
            setGeometry(port->rect());
        } else if (watched == port && event->type() == QEvent::MouseButtonPress) {
            // A click in a page that already has the focus brings no new FocusIn, so the frame has
            // to be removed here.
            hide();
        }
        return QWidget::eventFilter(watched, event);
    }

    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setPen(QPen(palette().color(QPalette::Highlight), 2));
        painter.setBrush(Qt::NoBrush);
        // The pen is 2 wide and centred on the line, so the line is moved in by 1. In a width of
        // 100 it runs at 1 and 99 and covers 0 to 2 and 98 to 100; without this the outer half
        // would be cut off.
        painter.drawRect(QRectF(rect()).adjusted(1, 1, -1, -1));
    }

private:
    QObject *view;
    QWidget *port;
};

} // namespace

void Accessibility::attach(DictBrowser *browser)
{
    // attach() runs for each browser but the factory is installed once, through the static's
    // initialiser. It has to be in place before Qt is first asked for the browser's interface,
    // because Qt keeps the interface it made.
    static const bool installed = [] {
        QAccessible::installFactory(pageViewFactory);
        return true;
    }();
    Q_UNUSED(installed);
    // Creates the watcher now, so that key presses before the first change of focus are already
    // counted.
    tabWatcher();
    // The frame is a child of the viewport, which deletes it.
    new FocusFrame(browser);
}
