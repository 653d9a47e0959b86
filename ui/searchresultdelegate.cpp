#include "ui/searchresultdelegate.h"

#include <QApplication>
#include <QIcon>
#include <QPainter>

SearchResultDelegate::SearchResultDelegate(QObject *parent)
    : QStyledItemDelegate(parent)
{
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
    painter->setFont(titleFont);
    painter->setPen(titleColour);
    painter->drawText(titleRect, Qt::AlignLeft | Qt::AlignVCenter,
                      titleMetrics.elidedText(title, Qt::ElideRight, width));

    const QFont previewFont = opt.font;
    const QFontMetrics previewMetrics(previewFont);
    const QRect previewRect(x, titleRect.bottom() + 2, width, previewMetrics.height());
    painter->setFont(previewFont);
    painter->setPen(previewColour);
    painter->drawText(previewRect, Qt::AlignLeft | Qt::AlignVCenter,
                      previewMetrics.elidedText(preview, Qt::ElideRight, width));

    painter->restore();
}

QSize SearchResultDelegate::sizeHint(const QStyleOptionViewItem &, const QModelIndex &) const
{
    return QSize(0, 48);
}
