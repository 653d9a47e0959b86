#include "ui/repaintmemo.h"

#include <QApplication>
#include <QDataStream>
#include <QIODevice>
#include <QPaintEngine>
#include <QPainter>
#include <QStyleFactory>
#include <QStyleOption>

#include <cmath>
#include <cstring>

namespace {

// Enough for the states the two parts take while one types: the field with and
// without the focus, the scroll bar for each number of hits lately shown. With
// 24 the scroll bar was drawn anew for one key in five, with 64 for one in
// ten. A scroll bar of a tall list takes about 50 KB, the field 150 KB.
constexpr qsizetype rememberedParts = 64;
constexpr qsizetype rememberedBytes = 4 * 1024 * 1024;

void writeCommon(QDataStream &out, int kind, int element, const QStyleOption *option, const QWidget *widget,
                 const QImage &image)
{
    out << kind << element << quintptr(widget) << int(image.format()) << option->type << option->version
        << int(option->state) << int(option->direction) << option->rect << option->palette.cacheKey()
        << int(option->palette.currentColorGroup());
}

// The pixels of `rect` of `image` are those of `saved`.
bool samePixels(const QImage &image, const QRect &rect, const QImage &saved)
{
    const size_t bytes = size_t(rect.width()) * size_t(image.depth() / 8);
    for (int y = 0; y < rect.height(); ++y) {
        const uchar *line = image.constScanLine(rect.top() + y) + size_t(rect.left()) * size_t(image.depth() / 8);
        if (std::memcmp(line, saved.constScanLine(y), bytes) != 0)
            return false;
    }
    return true;
}

// The image the painter draws into, or nullptr.
const QImage *targetImage(QPainter *painter)
{
    const QPaintEngine *engine = painter->paintEngine();
    QPaintDevice *device = engine ? engine->paintDevice() : nullptr;
    return device && device->devType() == QInternal::Image ? static_cast<const QImage *>(device) : nullptr;
}

void putPixels(QImage &image, const QRect &rect, const QImage &saved)
{
    const size_t bytes = size_t(rect.width()) * size_t(image.depth() / 8);
    for (int y = 0; y < rect.height(); ++y)
        std::memcpy(image.scanLine(rect.top() + y) + size_t(rect.left()) * size_t(image.depth() / 8),
                    saved.constScanLine(y), bytes);
}

} // namespace

bool isQtOwnStyle(const QStyle *style)
{
    if (!style)
        return false;
    const char *name = style->metaObject()->className();
    return qstrcmp(name, "QFusionStyle") == 0 || qstrcmp(name, "QWindowsStyle") == 0;
}

RepaintMemoStyle::RepaintMemoStyle(QStyle *base)
    : QProxyStyle(base)
{
}

RepaintMemoStyle *RepaintMemoStyle::forApplicationStyle()
{
    const QStyle *current = QApplication::style();
    // A desktop's style may fade a focus frame or a scroll bar in over several
    // paints, with the progress kept outside the option, and the pixels put
    // back would be stale.
    if (!isQtOwnStyle(current))
        return nullptr;
    QStyle *base = QStyleFactory::create(current->name());
    if (!base)
        return nullptr;
    if (qstrcmp(base->metaObject()->className(), current->metaObject()->className()) != 0) {
        delete base;
        return nullptr;
    }
    return new RepaintMemoStyle(base);
}

// Draws through `draw`, or puts back what it drew before when the part, its
// option and the pixels beneath are the same. Only where the painter writes
// straight into an image, one pixel per pixel, with nothing to blend, and the
// whole part is inside the area being painted; anywhere else it just draws.
template <typename Draw>
void RepaintMemoStyle::drawRemembered(const QByteArray &key, const QStyleOption *option, QPainter *painter,
                                      Draw draw) const
{
    QPaintEngine *engine = painter->paintEngine();
    QPaintDevice *device = engine ? engine->paintDevice() : nullptr;
    const QTransform transform = painter->deviceTransform();
    if (!device || engine->type() != QPaintEngine::Raster || device->devType() != QInternal::Image
        || transform.type() > QTransform::TxTranslate || transform.dx() != std::floor(transform.dx())
        || transform.dy() != std::floor(transform.dy()) || painter->opacity() != 1.0
        || painter->compositionMode() != QPainter::CompositionMode_SourceOver || option->rect.isEmpty()) {
        draw();
        return;
    }
    auto *image = static_cast<QImage *>(device);
    const QRect rect = option->rect.translated(int(transform.dx()), int(transform.dy()));
    const QRegion systemClip = engine->systemClip();
    if (image->depth() < 8 || image->depth() % 8 != 0 || !image->rect().contains(rect)
        || (!systemClip.isEmpty() && !(QRegion(rect) - systemClip).isEmpty())
        || (painter->hasClipping() && !(QRegion(option->rect) - painter->clipRegion()).isEmpty())) {
        draw();
        return;
    }

    for (qsizetype i = 0; i < entries.size(); ++i) {
        const Entry &entry = entries.at(i);
        if (entry.key == key && samePixels(*image, rect, entry.beneath)) {
            putPixels(*image, rect, entry.drawn);
            entries.move(i, 0);
            ++reuseCount;
            return;
        }
    }
    Entry entry{key, image->copy(rect), QImage()};
    draw();
    entry.drawn = image->copy(rect);
    entries.prepend(std::move(entry));
    qsizetype bytes = 0;
    for (qsizetype i = 0; i < entries.size(); ++i) {
        bytes += entries.at(i).beneath.sizeInBytes() + entries.at(i).drawn.sizeInBytes();
        if (i > 0 && (i >= rememberedParts || bytes > rememberedBytes)) {
            entries.resize(i);
            break;
        }
    }
}

void RepaintMemoStyle::drawPrimitive(PrimitiveElement element, const QStyleOption *option, QPainter *painter,
                                     const QWidget *widget) const
{
    const auto *frame = qstyleoption_cast<const QStyleOptionFrame *>(option);
    const QImage *image = targetImage(painter);
    if (element != PE_PanelLineEdit || !frame || !image) {
        QProxyStyle::drawPrimitive(element, option, painter, widget);
        return;
    }
    QByteArray key;
    QDataStream out(&key, QIODevice::WriteOnly);
    writeCommon(out, 0, element, option, widget, *image);
    out << frame->lineWidth << frame->midLineWidth << int(frame->features) << int(frame->frameShape);
    drawRemembered(key, option, painter, [&] { QProxyStyle::drawPrimitive(element, option, painter, widget); });
}

void RepaintMemoStyle::drawComplexControl(ComplexControl control, const QStyleOptionComplex *option,
                                          QPainter *painter, const QWidget *widget) const
{
    const auto *slider = qstyleoption_cast<const QStyleOptionSlider *>(option);
    const QImage *image = targetImage(painter);
    if (control != CC_ScrollBar || !slider || !image) {
        QProxyStyle::drawComplexControl(control, option, painter, widget);
        return;
    }
    QByteArray key;
    QDataStream out(&key, QIODevice::WriteOnly);
    writeCommon(out, 1, control, option, widget, *image);
    out << int(slider->subControls) << int(slider->activeSubControls) << int(slider->orientation)
        << slider->minimum << slider->maximum << int(slider->tickPosition) << slider->tickInterval
        << slider->upsideDown << slider->sliderPosition << slider->sliderValue << slider->singleStep
        << slider->pageStep << slider->notchTarget << slider->dialWrapping;
    drawRemembered(key, option, painter,
                   [&] { QProxyStyle::drawComplexControl(control, option, painter, widget); });
}
