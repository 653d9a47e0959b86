#pragma once

#include <QStyledItemDelegate>

// Item data of a result-list row, shared by the list filling and the painting.
enum HitRole {
    HitTitleRole = Qt::UserRole + 1,
    HitPreviewRole = Qt::UserRole + 2,
    HitLinkRole = Qt::UserRole + 3,
};

// Paints a hit as its dictionary icon, the word in bold and an elided preview.
class SearchResultDelegate : public QStyledItemDelegate {
public:
    explicit SearchResultDelegate(QObject *parent);

    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override;
};
