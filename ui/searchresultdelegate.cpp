#include "ui/searchresultdelegate.h"

#include "ui/repaintmemo.h"

#include <QApplication>
#include <QFontMetrics>
#include <QIcon>
#include <QPaintDevice>
#include <QPainter>
#include <QStyle>
#include <QTextLayout>

#include <cmath>
#include <memory>

namespace {

// Enough for the two lines of every row on a tall screen and of the keys before.
constexpr int cachedLines = 400;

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

void SearchResultDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option,
                                 const QModelIndex &index) const
{
    QStyleOptionViewItem opt(option);
    initStyleOption(&opt, index);
    opt.text.clear();
    opt.icon = QIcon();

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
    drawLine(painter, false, previewFont, previewRect, preview);

    painter->restore();
}

QSize SearchResultDelegate::sizeHint(const QStyleOptionViewItem &, const QModelIndex &) const
{
    return QSize(0, qRound(48 * scale));
}
