#include "ui/searchresultdelegate.h"

#include <QApplication>
#include <QFontMetrics>
#include <QIcon>
#include <QPaintDevice>
#include <QPainter>
#include <QStyle>
#include <QTextCharFormat>
#include <QTextLayout>

#include <cmath>
#include <memory>

namespace {

// Enough for the two lines of every row on a tall screen and of the keys before.
constexpr int cachedLines = 400;

// Whether the style is exactly Qt's own Fusion or Windows style, not a style
// sheet's, a proxy or a desktop's: these draw an item from its option alone.
bool isQtOwnStyle(const QStyle *style)
{
    if (!style)
        return false;
    const char *name = style->metaObject()->className();
    return qstrcmp(name, "QFusionStyle") == 0 || qstrcmp(name, "QWindowsStyle") == 0;
}

} // namespace

// A line as QPainter::drawText lays out one line of text, left aligned and
// centred vertically in its rectangle: laid out once, drawn again at will.
struct SearchResultDelegate::TextLine {
    QTextLayout layout;
    qreal top = 0;      // of the text, from the top of the rectangle
    bool clip = false;  // the text reaches out of the rectangle
};

SearchResultDelegate::SearchResultDelegate(QObject *parent)
    : QStyledItemDelegate(parent)
    , lines(cachedLines)
{
}

SearchResultDelegate::~SearchResultDelegate() = default;

// Lays the text out as QPainter::drawText lays out one line, left aligned
// and centred vertically in a rectangle of the given size; returns its width.
static qreal layOut(QTextLayout &layout, qreal &top, bool &clip, const QString &text, const QFont &font,
                    const QPaintDevice *device, Qt::LayoutDirection direction, const QSize &size)
{
    layout.setText(text);
    layout.setFont(device ? QFont(font, device) : font);
    QTextOption option;
    option.setTextDirection(direction);
    layout.setTextOption(option);
    layout.setCacheEnabled(true);
    const int leading = QFontMetrics(font, device).leading();
    qreal height = 0;
    qreal width = 0;
    layout.clearLayout();
    layout.beginLayout();
    for (;;) {
        QTextLine line = layout.createLine();
        if (!line.isValid())
            break;
        line.setLineWidth(0x01000000);
        height = std::ceil(height + leading);
        line.setPosition(QPointF(0, height));
        height += line.height();
        width = qMax(width, line.naturalTextWidth());
        if (height >= size.height())
            break;
    }
    layout.endLayout();
    top = (size.height() - height) / 2;
    clip = !QRectF(0, 0, size.width(), size.height()).contains(QRectF(0, top, width, height));
    return width;
}

// What painter->drawText(rect, Qt::AlignLeft | Qt::AlignVCenter, elided text)
// draws, with the elided text and its layout kept for the next paint.
void SearchResultDelegate::drawLine(QPainter *painter, bool title, const QFont &font, const QRect &rect,
                                    const QString &text) const
{
    const QPaintDevice *device = painter->device();
    const qreal dpi = device ? device->logicalDpiY() : 0;
    if (dpi != linesDpi || painter->layoutDirection() != linesDirection) {
        lines.clear();
        linesDpi = dpi;
        linesDirection = painter->layoutDirection();
    }
    QFont &known = title ? linesTitleFont : linesPreviewFont;
    if (!(font == known) || font.resolveMask() != known.resolveMask()) {
        lines.clear();
        known = font;
    }
    QString key;
    key.reserve(text.size() + 16);
    key += title ? QLatin1Char('t') : QLatin1Char('p');
    key += QString::number(rect.width());
    key += QLatin1Char('x');
    key += QString::number(rect.height());
    key += QLatin1Char(':');
    key += text;

    TextLine *line = lines.object(key);
    if (!line) {
        auto made = std::make_unique<TextLine>();
        const QFontMetrics metrics(font);
        const int room = rect.width();
        // A text that looks short enough is laid out first as it is: when it
        // fits, eliding would return it whole, and it is shaped only once. The
        // room is measured on the device's font, which is the metrics' font
        // where both have the same height.
        bool whole = false;
        const int average = metrics.averageCharWidth();
        if (!text.isEmpty() && average > 0 && text.size() * average * 5 <= qsizetype(room) * 4
            && !text.back().isSpace() && !text.contains(QChar(0x9c))
            && (!device || QFontMetricsF(font, device).height() == QFontMetricsF(font).height())) {
            const qreal width = layOut(made->layout, made->top, made->clip, text, font, device,
                                       painter->layoutDirection(), rect.size());
            whole = made->layout.lineCount() == 1 && width <= room;
        }
        if (!whole) {
            const QString shown = metrics.elidedText(text, Qt::ElideRight, room);
            if (shown.isEmpty())
                made->layout.setText(QString()); // drawText draws nothing either
            else
                layOut(made->layout, made->top, made->clip, shown, font, device, painter->layoutDirection(),
                       rect.size());
        }
        line = made.get();
        lines.insert(key, made.release());
    }

    if (line->layout.text().isEmpty())
        return;
    painter->setFont(font);
    if (line->clip) {
        painter->save();
        painter->setClipRect(rect, Qt::IntersectClip);
    }
    line->layout.draw(painter, QPointF(rect.x(), rect.y() + line->top));
    if (line->clip)
        painter->restore();
}

bool SearchResultDelegate::styleDrawsNothing(const QStyle *style, const QStyleOptionViewItem &option)
{
    // A style sheet's, a proxy's or a desktop's style may give items backgrounds of their own.
    return isQtOwnStyle(style) && option.text.isEmpty() && option.icon.isNull()
           && !(option.state & (QStyle::State_Selected | QStyle::State_HasFocus))
           && !(option.features & QStyleOptionViewItem::HasCheckIndicator)
           && option.backgroundBrush.style() == Qt::NoBrush;
}

// The suggestions have a style of their own, so that they are not taken for
// hits: the heading small and in italics, each suggestion as a link, indented.
void SearchResultDelegate::paintSuggestionRow(QPainter *painter, const QStyleOptionViewItem &opt, HitRowKind kind,
                                              const QString &text) const
{
    const bool selected = opt.state & QStyle::State_Selected;
    if (selected)
        painter->fillRect(opt.rect, opt.palette.brush(QPalette::Highlight));
    painter->save();
    QFont font = opt.font;
    QRect rect = opt.rect.adjusted(8, 0, -8, 0);
    if (kind == HitRowKind::SuggestionHeading) {
        font.setItalic(true);
        QColor colour = opt.palette.color(QPalette::Text);
        colour.setAlpha(160);
        painter->setPen(colour);
    } else {
        if (font.pointSizeF() > 0)
            font.setPointSizeF(font.pointSizeF() + 2);
        font.setUnderline(!selected);
        painter->setPen(opt.palette.color(selected ? QPalette::HighlightedText : QPalette::Link));
        rect.adjust(16, 0, 0, 0);
    }
    painter->setFont(font);
    painter->drawText(rect, Qt::AlignLeft | Qt::AlignVCenter,
                      QFontMetrics(font).elidedText(text, Qt::ElideRight, rect.width()));
    painter->restore();
}

// A preview with the found words in bold; only the meanings search shows
// these, so they are laid out afresh rather than kept.
void SearchResultDelegate::drawMarked(QPainter *painter, const QFont &font, const QRect &rect, const QString &text,
                                      const QStringList &words) const
{
    const QString shown = QFontMetrics(font).elidedText(text, Qt::ElideRight, rect.width());
    // The preview folded as the index folds it, with where each folded unit came from.
    QString folded;
    QList<qsizetype> from;
    for (qsizetype i = 0; i < shown.size(); ++i) {
        const QString plain = shown.at(i).decomposition().isEmpty() ? QString(shown.at(i)) : shown.at(i).decomposition();
        for (const QChar c : plain) {
            if (c.isMark())
                continue;
            folded += c.toLower();
            from.append(i);
        }
    }
    QList<QTextLayout::FormatRange> formats;
    QTextCharFormat bold;
    bold.setFontWeight(QFont::Bold);
    for (const QString &word : words) {
        for (qsizetype at = folded.indexOf(word); at >= 0 && !word.isEmpty(); at = folded.indexOf(word, at + 1)) {
            const bool starts = at == 0 || !folded.at(at - 1).isLetterOrNumber();
            const qsizetype end = at + word.size();
            const bool ends = end >= folded.size() || !folded.at(end).isLetterOrNumber();
            if (starts && ends)
                formats.append({int(from.at(at)), int(from.at(end - 1) - from.at(at) + 1), bold});
        }
    }
    QTextLayout layout(shown, font, painter->device());
    layout.setFormats(formats);
    layout.beginLayout();
    QTextLine line = layout.createLine();
    if (line.isValid())
        line.setLineWidth(0x01000000);
    layout.endLayout();
    const qreal top = line.isValid() ? (rect.height() - line.height()) / 2 : 0;
    painter->save();
    painter->setClipRect(rect, Qt::IntersectClip);
    layout.draw(painter, QPointF(rect.x(), rect.y() + top));
    painter->restore();
}

void SearchResultDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option,
                                 const QModelIndex &index) const
{
    QStyleOptionViewItem opt(option);
    initStyleOption(&opt, index);
    opt.text.clear();
    opt.icon = QIcon();

    const auto kind = HitRowKind(index.data(HitKindRole).toInt());
    if (kind != HitRowKind::Hit) {
        paintSuggestionRow(painter, opt, kind, index.data(HitTitleRole).toString());
        return;
    }

    const QRect &r = opt.rect;
    const int left = r.left();
    const int top = r.top();
    const int right = r.right();
    const int bottom = r.bottom();

    if (opt.state & QStyle::State_Selected) {
        painter->fillRect(r, opt.palette.brush(QPalette::Highlight));
    } else {
        const QStyle *style = opt.widget ? opt.widget->style() : QApplication::style();
        if (!styleDrawsNothing(style, opt))
            style->drawControl(QStyle::CE_ItemViewItem, &opt, painter, opt.widget);
    }

    const QIcon icon = index.data(Qt::DecorationRole).value<QIcon>();
    int x = left + 8;
    if (!icon.isNull()) {
        const int side = qRound(36 * scale);
        const int y = top + (bottom - top - side + 1) / 2;
        icon.paint(painter, QRect(left + 8, y, side, side), Qt::AlignCenter, QIcon::Normal, QIcon::Off);
        x = left + 16 + side;
    }

    const QString title = index.data(HitTitleRole).toString();
    const QString preview = index.data(HitPreviewRole).toString();

    QColor titleColour;
    QColor previewColour;
    if (opt.state & QStyle::State_Selected) {
        titleColour = opt.palette.color(QPalette::HighlightedText);
        previewColour = titleColour;
        previewColour.setAlpha(200);
    } else {
        titleColour = opt.palette.color(QPalette::Text);
        previewColour = titleColour;
        previewColour.setAlpha(140);
    }

    painter->save();
    const int width = right - x - 8;

    QFont titleFont = opt.font;
    titleFont.setWeight(QFont::Bold);
    if (titleFont.pointSizeF() > 0)
        titleFont.setPointSizeF(titleFont.pointSizeF() + 2);
    const QFontMetrics titleMetrics(titleFont);
    const QRect titleRect(x, top + 4, width, titleMetrics.height());
    painter->setPen(titleColour);
    drawLine(painter, true, titleFont, titleRect, title);

    const QFont &previewFont = opt.font;
    const QFontMetrics previewMetrics(previewFont);
    const QRect previewRect(x, titleRect.bottom() + 2, width, previewMetrics.height());
    painter->setPen(previewColour);
    const QStringList marked = index.data(HitMatchesRole).toStringList();
    if (marked.isEmpty())
        drawLine(painter, false, previewFont, previewRect, preview);
    else
        drawMarked(painter, previewFont, previewRect, preview, marked);

    painter->restore();
}

QSize SearchResultDelegate::sizeHint(const QStyleOptionViewItem &, const QModelIndex &index) const
{
    return QSize(0, qRound((HitRowKind(index.data(HitKindRole).toInt()) == HitRowKind::Hit ? 48 : 32) * scale));
}
