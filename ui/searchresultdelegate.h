#pragma once

#include <QCache>
#include <QFont>
#include <QStyledItemDelegate>

class QPaintDevice;
class QTextLayout;

// Item data of a result-list row, shared by the list filling and the painting.
enum HitRole {
    HitTitleRole = Qt::UserRole + 1,
    HitPreviewRole = Qt::UserRole + 2,
    HitLinkRole = Qt::UserRole + 3,
    // What a row is when it is no hit: a HitRowKind.
    HitKindRole = Qt::UserRole + 4,
    // The words a search in the meanings found, shown in bold in the preview.
    HitMatchesRole = Qt::UserRole + 5,
};

// The rows that are no hits: the "Did you mean" heading of the spelling
// suggestions, and each suggestion.
enum class HitRowKind { Hit = 0, SuggestionHeading = 1, Suggestion = 2 };

// Paints a hit as its dictionary icon, the word in bold and an elided preview.
class SearchResultDelegate : public QStyledItemDelegate {
public:
    explicit SearchResultDelegate(QObject *parent);
    ~SearchResultDelegate() override;

    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override;

    // Whether the style paints nothing at all for this item: Qt's own styles
    // paint no panel for an item without text, icon, check box, background,
    // selection or focus. Asking them still lays the item out and clips, about
    // a tenth of the painting of a row, so the row skips the call.
    static bool styleDrawsNothing(const QStyle *style, const QStyleOptionViewItem &option);

    // The zoom: 1 paints rows of 48 pixels with icons of 36; the fonts are
    // the list's, which the window scales alike.
    void setScale(qreal factor) { scale = factor; }


private:
    struct TextLine;
    void drawLine(QPainter *painter, bool title, const QFont &font, const QRect &rect, const QString &text) const;
    void paintSuggestionRow(QPainter *painter, const QStyleOptionViewItem &option, HitRowKind kind,
                            const QString &text) const;
    void drawMarked(QPainter *painter, const QFont &font, const QRect &rect, const QString &text,
                    const QStringList &words) const;

    // The elided and shaped lines of recently painted rows. Shaping is most of
    // a row's painting, and a key typed onto a word brings back many of the rows
    // the key before it showed.
    mutable QCache<QString, TextLine> lines;
    mutable QFont linesTitleFont;
    mutable QFont linesPreviewFont;
    mutable qreal linesDpi = 0;
    mutable Qt::LayoutDirection linesDirection = Qt::LeftToRight;
    qreal scale = 1;
};
