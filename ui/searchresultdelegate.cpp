#include "ui/searchresultdelegate.h"

#include <QApplication>
#include <QFontMetrics>
#include <QIcon>
#include <QPaintDevice>
#include <QPainter>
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
        const QString elided = QFontMetrics(font).elidedText(text, Qt::ElideRight, rect.width());
        if (elided.isEmpty()) {
            line = made.get();
            lines.insert(key, made.release());
            return; // drawText draws nothing either
        }
        made->layout.setText(elided);
        made->layout.setFont(device ? QFont(font, device) : font);
        QTextOption option;
        option.setTextDirection(painter->layoutDirection());
        made->layout.setTextOption(option);
        made->layout.setCacheEnabled(true);
        const int leading = QFontMetrics(font, device).leading();
        qreal height = 0;
        qreal width = 0;
        made->layout.beginLayout();
        for (;;) {
            QTextLine textLine = made->layout.createLine();
            if (!textLine.isValid())
                break;
            textLine.setLineWidth(0x01000000);
            height = std::ceil(height + leading);
            textLine.setPosition(QPointF(0, height));
            height += textLine.height();
            width = qMax(width, textLine.naturalTextWidth());
            if (height >= rect.height())
                break;
        }
        made->layout.endLayout();
        made->top = (rect.height() - height) / 2;
        made->clip = !QRectF(0, 0, rect.width(), rect.height()).contains(QRectF(0, made->top, width, height));
        line = made.get();
        lines.insert(key, made.release());
    }

    painter->setFont(font);
    if (line->layout.text().isEmpty())
        return;
    if (line->clip) {
        painter->save();
        painter->setClipRect(rect, Qt::IntersectClip);
    }
    line->layout.draw(painter, QPointF(rect.x(), rect.y() + line->top));
    if (line->clip)
        painter->restore();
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
        QStyle *style = opt.widget ? opt.widget->style() : QApplication::style();
        style->drawControl(QStyle::CE_ItemViewItem, &opt, painter, opt.widget);
    }

    const QIcon icon = index.data(Qt::DecorationRole).value<QIcon>();
    int x = left + 8;
    if (!icon.isNull()) {
        const int y = top + (bottom - top - 35) / 2;
        icon.paint(painter, QRect(QPoint(left + 8, y), QPoint(left + 43, y + 35)), Qt::AlignCenter,
                   QIcon::Normal, QIcon::Off);
        x = left + 52;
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
    return QSize(0, 48);
}
