#pragma once

#include <QImage>
#include <QList>
#include <QProxyStyle>

class QWidget;

// A style that remembers the pixels of two expensive parts of the window, the
// search field's frame and the result list's scroll bar, and puts them back
// when the same part is drawn again over the same pixels. The search field's
// frame is drawn whole with every key, antialiased, and the scroll bar with
// gradients whenever the number of hits changes; each took longer than a row
// of the list. A part is a function of its option and of the pixels beneath
// it, so what is put back is exactly what the base style would draw.
class RepaintMemoStyle : public QProxyStyle {
public:
    // Drawn by a fresh instance of the application's style, when that is Qt's
    // Fusion or Windows style; nullptr for any other style or when that
    // style cannot be made by its name, and the widgets keep theirs.
    static RepaintMemoStyle *forApplicationStyle();

    // How often a part was put back instead of drawn; for the tests.
    int reused() const { return reuseCount; }

    void drawPrimitive(PrimitiveElement element, const QStyleOption *option, QPainter *painter,
                       const QWidget *widget = nullptr) const override;
    void drawComplexControl(ComplexControl control, const QStyleOptionComplex *option, QPainter *painter,
                            const QWidget *widget = nullptr) const override;

private:
    explicit RepaintMemoStyle(QStyle *base);

    struct Entry {
        QByteArray key;   // the part, its option and the widget
        QImage beneath;   // the pixels before it was drawn
        QImage drawn;     // and after
    };
    template <typename Draw>
    void drawRemembered(const QByteArray &key, const QStyleOption *option, QPainter *painter, Draw draw) const;

    mutable QList<Entry> entries; // most recently used first
    mutable int reuseCount = 0;
};

// Whether the style is exactly Qt's own Fusion or Windows style, not a style
// sheet's, a proxy or a desktop's: these draw each part from its option alone,
// with no animation or state kept elsewhere.
bool isQtOwnStyle(const QStyle *style);
