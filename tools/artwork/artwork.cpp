// Draws Lexmere's icons and logo with QPainter.
// Usage: lexmere_artwork <font dir> <assets dir> <desktop icon dir>

#include <QDir>
#include <QFile>
#include <QFontDatabase>
#include <QGuiApplication>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QTextStream>

#include <cstdio>
#include <functional>

namespace {

// Set in main() once the fonts are loaded and read by boldFont() and logo(), so no text may be
// drawn before that. The last face loaded gives the name.
QString family;

// Fonts are sized in whole pixels, not points, so the artwork doesn't depend on the screen's
// resolution. A size of 36 * 0.36 = 12.96 becomes 13, and the floor of 1 keeps a tiny icon from
// asking for size 0, which QFont refuses.
QFont boldFont(qreal pixels)
{
    QFont font(family);
    font.setPixelSize(qMax(1, qRound(pixels)));
    font.setWeight(QFont::Bold);
    return font;
}

bool save(const QImage &image, const QString &path)
{
    if (!image.save(path, "PNG")) {
        std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
        return false;
    }
    return true;
}

QImage canvas(int width, int height)
{
    QImage image(width, height, QImage::Format_ARGB32_Premultiplied);
    // A new QImage holds undefined pixels; without this fill the corners outside the tile would
    // show whatever was in memory.
    image.fill(Qt::transparent);
    return image;
}

// A rounded tile with a soft top-to-bottom shade, the base of every icon.
QPainterPath tilePath(qreal size)
{
    // The margin keeps the antialiased edge off the image border. For size 48 the inset is 1.92,
    // the side 44.16 and the corner radius 9.6.
    const qreal inset = size * 0.04;
    QPainterPath path;
    path.addRoundedRect(QRectF(inset, inset, size - 2 * inset, size - 2 * inset), size * 0.2, size * 0.2);
    return path;
}

void fillTile(QPainter &p, qreal size, const QColor &colour)
{
    QLinearGradient shade(0, 0, 0, size);
    shade.setColorAt(0, colour.lighter(118));
    shade.setColorAt(1, colour.darker(112));
    p.fillPath(tilePath(size), shade);
}

void drawText(QPainter &p, const QRectF &box, const QString &text, qreal pixels, const QColor &colour,
              Qt::Alignment align = Qt::AlignCenter)
{
    // The painter keeps this font and pen afterwards, so a caller that goes on to draw lines must
    // set its own pen first.
    p.setFont(boldFont(pixels));
    p.setPen(colour);
    p.drawText(box, align, text);
}

// Two languages split along the diagonal: from the upper one to the lower one.
void pairIcon(QPainter &p, qreal s, const QColor &first, const QString &from, const QColor &second,
              const QString &to)
{
    const QPainterPath tile = tilePath(s);
    // The clip gives the two triangles their rounded outline. The restore takes the clip and the
    // line's pen back before the letters are drawn.
    p.save();
    p.setClipPath(tile);
    QPainterPath upper;
    upper.moveTo(0, 0);
    upper.lineTo(s, 0);
    upper.lineTo(0, s);
    upper.closeSubpath();
    QPainterPath lower;
    lower.moveTo(s, 0);
    lower.lineTo(s, s);
    lower.lineTo(0, s);
    lower.closeSubpath();
    p.fillPath(upper, first);
    p.fillPath(lower, second);
    // Drawn after the fills to cover the seam between them. At size 48 the stroke is 1.92 pixels
    // wide, white at an opacity of 200 out of 255.
    p.setPen(QPen(QColor(255, 255, 255, 200), s * 0.04));
    p.drawLine(QPointF(s, 0), QPointF(0, s));
    p.restore();
    drawText(p, QRectF(s * 0.06, s * 0.08, s * 0.6, s * 0.42), from, s * 0.36, Qt::white);
    drawText(p, QRectF(s * 0.36, s * 0.5, s * 0.6, s * 0.42), to, s * 0.36, Qt::white);
}

// The id selects the picture, and main() passes 1 to 5. Another id paints nothing, which draw()
// would still save as an empty, transparent image.
void dictionaryIcon(QPainter &p, int id, qreal s)
{
    const QColor blue(0x1f, 0x6f, 0xe5);
    const QColor green(0x1f, 0x8f, 0x3b);
    switch (id) {
    case 1: // English / Bulgarian
        pairIcon(p, s, blue, QStringLiteral("EN"), green, QStringLiteral("BG"));
        break;
    case 2: // Bulgarian / English
        pairIcon(p, s, green, QStringLiteral("BG"), blue, QStringLiteral("EN"));
        break;
    case 3: // Bulgarian Dictionary
        fillTile(p, s, QColor(0xc0, 0x25, 0x32));
        drawText(p, QRectF(0, 0, s, s * 0.96), QString(QChar(0x0411)) + QChar(0x0433), s * 0.52, Qt::white);
        break;
    case 4: { // Bulgarian Thesaurus: a word and its neighbours
        fillTile(p, s, QColor(0xd2, 0x7a, 0x12));
        drawText(p, QRectF(0, s * 0.02, s, s * 0.62), QString(QChar(0x0411)), s * 0.46, Qt::white);
        // Set after drawText(), which leaves its own pen behind. The two lines lie at 0.68 and
        // 0.80 of the height, below the letter's box, which ends at 0.64.
        p.setPen(QPen(Qt::white, s * 0.07, Qt::SolidLine, Qt::RoundCap));
        for (int i = 0; i < 2; ++i) {
            const qreal y = s * (0.68 + 0.12 * i);
            p.drawLine(QPointF(s * 0.24, y), QPointF(s * 0.76, y));
        }
        break;
    }
    case 5: // English Dictionary
        fillTile(p, s, QColor(0x6d, 0x34, 0xc9));
        drawText(p, QRectF(0, 0, s, s * 0.96), QStringLiteral("Aa"), s * 0.5, Qt::white);
        break;
    }
}

void backIcon(QPainter &p, qreal s)
{
    QLinearGradient shade(0, 0, 0, s);
    shade.setColorAt(0, QColor(0x3a, 0x86, 0xf0));
    shade.setColorAt(1, QColor(0x16, 0x5c, 0xc8));
    p.setBrush(shade);
    p.setPen(Qt::NoPen);
    p.drawEllipse(QRectF(s * 0.05, s * 0.05, s * 0.9, s * 0.9));
    QPainterPath arrow;
    arrow.moveTo(s * 0.24, s * 0.5);
    arrow.lineTo(s * 0.5, s * 0.25);
    arrow.lineTo(s * 0.5, s * 0.4);
    arrow.lineTo(s * 0.76, s * 0.4);
    arrow.lineTo(s * 0.76, s * 0.6);
    arrow.lineTo(s * 0.5, s * 0.6);
    arrow.lineTo(s * 0.5, s * 0.75);
    arrow.closeSubpath();
    p.fillPath(arrow, Qt::white);
}

void searchIcon(QPainter &p, qreal s, const QColor &colour)
{
    // The floor of 1.6 takes effect below a size of about 13.3; the sizes main() asks for, 16 and
    // 36, give 1.92 and 4.32.
    const qreal pen = qMax(1.6, s * 0.12);
    p.setPen(QPen(colour, pen, Qt::SolidLine, Qt::RoundCap));
    p.setBrush(QColor(colour.red(), colour.green(), colour.blue(), 40));
    const QRectF lens(s * 0.12, s * 0.12, s * 0.5, s * 0.5);
    p.drawEllipse(lens);
    // The handle is 1.35 times as thick as the ring. It starts about 0.297 of the size from the
    // lens's centre, just inside the ring's outer edge at 0.31, so no gap shows between them.
    p.setPen(QPen(colour, pen * 1.35, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(QPointF(s * 0.58, s * 0.58), QPointF(s * 0.86, s * 0.86));
}

void copyIcon(QPainter &p, qreal s)
{
    const QColor edge(0x3c, 0x5a, 0x80);
    p.setPen(QPen(edge, 1.2));
    p.setBrush(QColor(0xdd, 0xe7, 0xf4));
    p.drawRoundedRect(QRectF(1.5, 1.5, s * 0.56, s * 0.66), 1.5, 1.5);
    // The white front sheet is drawn second, since it must hide the corner of the back sheet that
    // it overlaps.
    p.setBrush(Qt::white);
    p.drawRoundedRect(QRectF(s * 0.36, s * 0.28, s * 0.56, s * 0.66), 1.5, 1.5);
    p.setPen(QPen(edge, 1));
    for (int i = 0; i < 3; ++i) {
        const qreal y = s * (0.48 + 0.14 * i);
        p.drawLine(QPointF(s * 0.46, y), QPointF(s * 0.82, y));
    }
}

// The application icon: an open book on a deep blue tile.
void applicationIcon(QPainter &p, qreal s)
{
    fillTile(p, s, QColor(0x1a, 0x5f, 0xc9));
    const QPointF spineTop(s * 0.5, s * 0.3);
    const QPointF spineBottom(s * 0.5, s * 0.8);
    // One pass for each page: side is -1 for the left and 1 for the right, and mirrors x about the
    // spine. The outer edge falls at 0.5 - 0.34 = 0.16 and 0.5 + 0.34 = 0.84.
    for (int side = -1; side <= 1; side += 2) {
        QPainterPath page;
        page.moveTo(spineTop);
        page.cubicTo(QPointF(s * (0.5 + side * 0.12), s * 0.22), QPointF(s * (0.5 + side * 0.26), s * 0.22),
                     QPointF(s * (0.5 + side * 0.34), s * 0.25));
        page.lineTo(QPointF(s * (0.5 + side * 0.34), s * 0.72));
        page.cubicTo(QPointF(s * (0.5 + side * 0.26), s * 0.69), QPointF(s * (0.5 + side * 0.12), s * 0.7),
                     spineBottom);
        page.closeSubpath();
        p.fillPath(page, side < 0 ? QColor(0xf4, 0xf7, 0xfc) : QColor(0xff, 0xff, 0xff));
    }
    p.setPen(QPen(QColor(0x1a, 0x5f, 0xc9), qMax(1.0, s * 0.02)));
    p.drawLine(spineTop, spineBottom);
    // A single letter on the left page, lines of text on the right.
    drawText(p, QRectF(s * 0.17, s * 0.26, s * 0.31, s * 0.42), QStringLiteral("L"), s * 0.3,
             QColor(0xd6, 0x21, 0x30));
    // The lines are 0.08 of the size apart. At 32 that is 2.56 pixels, but at 16 it is 1.28, where
    // strokes at least 1 pixel wide would run together.
    if (s >= 32) {
        p.setPen(QPen(QColor(0x9a, 0xb0, 0xcc), qMax(1.0, s * 0.025), Qt::SolidLine, Qt::RoundCap));
        for (int i = 0; i < 4; ++i) {
            const qreal y = s * (0.36 + 0.08 * i);
            p.drawLine(QPointF(s * 0.56, y), QPointF(s * 0.76, y));
        }
    }
}

// The application icon of applicationIcon() as scalable SVG, drawn on a
// 256-unit canvas with the same shapes (the letter as a path, so that the
// drawing needs no font).
QString applicationIconSvg()
{
    // The fractions repeat those of applicationIcon() and tilePath(), so a change to a shape has
    // to be made in both places. The size itself is not free either: the header, the spine's x and
    // the letter's path are written for 256.
    const qreal s = 256;
    const QColor base(0x1a, 0x5f, 0xc9);
    // Two decimals with a point whatever the user's locale, because a comma separates coordinates
    // in the path data.
    const auto n = [](qreal v) { return QString::number(v, 'f', 2); };
    const auto pt = [&](qreal x, qreal y) { return n(x) + QLatin1Char(',') + n(y); };
    QString svg;
    QTextStream out(&svg);
    out << "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"256\" height=\"256\" viewBox=\"0 0 256 256\">\n"
        << "  <defs>\n    <linearGradient id=\"shade\" x1=\"0\" y1=\"0\" x2=\"0\" y2=\"1\">\n"
        << "      <stop offset=\"0\" stop-color=\"" << base.lighter(118).name() << "\"/>\n"
        << "      <stop offset=\"1\" stop-color=\"" << base.darker(112).name() << "\"/>\n"
        << "    </linearGradient>\n  </defs>\n";
    const qreal inset = s * 0.04;
    out << "  <rect x=\"" << n(inset) << "\" y=\"" << n(inset) << "\" width=\"" << n(s - 2 * inset) << "\" height=\""
        << n(s - 2 * inset) << "\" rx=\"" << n(s * 0.2) << "\" fill=\"url(#shade)\"/>\n";
    for (int side = -1; side <= 1; side += 2) {
        const qreal outer = s * (0.5 + side * 0.34);
        out << "  <path fill=\"" << (side < 0 ? "#f4f7fc" : "#ffffff") << "\" d=\"M" << pt(s * 0.5, s * 0.3) << " C"
            << pt(s * (0.5 + side * 0.12), s * 0.22) << ' ' << pt(s * (0.5 + side * 0.26), s * 0.22) << ' '
            << pt(outer, s * 0.25) << " L" << pt(outer, s * 0.72) << " C" << pt(s * (0.5 + side * 0.26), s * 0.69)
            << ' ' << pt(s * (0.5 + side * 0.12), s * 0.7) << ' ' << pt(s * 0.5, s * 0.8) << " Z\"/>\n";
    }
    out << "  <line x1=\"128\" y1=\"" << n(s * 0.3) << "\" x2=\"128\" y2=\"" << n(s * 0.8) << "\" stroke=\""
        << base.name() << "\" stroke-width=\"" << n(s * 0.02) << "\"/>\n";
    // The bold capital L of the left page, where the bitmaps set it in type.
    out << "  <path fill=\"#d62130\" d=\"M62,93 h13 v43 h29 v12 h-42 Z\"/>\n";
    out << "  <g stroke=\"#9ab0cc\" stroke-width=\"" << n(s * 0.025) << "\" stroke-linecap=\"round\">\n";
    for (int i = 0; i < 4; ++i) {
        const qreal y = s * (0.36 + 0.08 * i);
        out << "    <line x1=\"" << n(s * 0.56) << "\" y1=\"" << n(y) << "\" x2=\"" << n(s * 0.76) << "\" y2=\"" << n(y)
            << "\"/>\n";
    }
    out << "  </g>\n</svg>\n";
    return svg;
}

void logo(QPainter &p, int width, int height)
{
    const qreal icon = 54;
    // The shift centres the icon vertically, 8 pixels down in a logo 70 high. It must not reach
    // the words, whose boxes are measured from the logo's corner, so the painter is restored.
    p.save();
    p.translate(4, (height - icon) / 2);
    applicationIcon(p, icon);
    p.restore();
    const QRectF words(icon + 12, 4, width - icon - 14, height * 0.62);
    // The largest size at which the name fits beside the icon.
    qreal pixels = 40;
    // Goes down from 40 a pixel at a time. At a width of 230 the box is 162 wide, so the name may
    // take 160; at 12 the search stops even if the name is still too wide.
    while (pixels > 12 && QFontMetricsF(boldFont(pixels)).horizontalAdvance(QStringLiteral("Lexmere")) > words.width() - 2)
        pixels -= 1;
    p.setFont(boldFont(pixels));
    // Mid-tone colours that read on the light and the dark page alike.
    QFontMetricsF metrics(p.font());
    const QString first = QStringLiteral("Lex");
    p.setPen(QColor(0x2a, 0x7a, 0xe8));
    p.drawText(words, Qt::AlignLeft | Qt::AlignBottom, first);
    p.setPen(QColor(0xd6, 0x21, 0x30));
    // The second part starts where the first one's advance ends, so both must be set in the same
    // font, the one the metrics were taken from.
    p.drawText(words.adjusted(metrics.horizontalAdvance(first), 0, 0, 0), Qt::AlignLeft | Qt::AlignBottom,
               QStringLiteral("mere"));
    QFont small(family);
    small.setPixelSize(11);
    small.setLetterSpacing(QFont::AbsoluteSpacing, 0.6);
    p.setFont(small);
    p.setPen(QColor(0x8a, 0x8a, 0x8a));
    p.drawText(QRectF(icon + 14, height * 0.64, width - icon - 14, height * 0.3), Qt::AlignLeft | Qt::AlignTop,
               QStringLiteral("ENGLISH \u00b7 BULGARIAN"));
}

bool draw(const QString &path, int width, int height, const std::function<void(QPainter &)> &paint)
{
    QImage image = canvas(width, height);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);
    paint(p);
    p.end();
    return save(image, path);
}

} // namespace

int main(int argc, char *argv[])
{
    // Fonts and text need a QGuiApplication, so it comes before the first of them, even though no
    // window opens.
    QGuiApplication app(argc, argv);
    if (argc != 4) {
        std::fprintf(stderr, "usage: %s <font dir> <assets dir> <desktop icon dir>\n", argv[0]);
        return 2;
    }
    const QDir fonts(QString::fromLocal8Bit(argv[1]));
    const QDir assets(QString::fromLocal8Bit(argv[2]));
    const QDir desktop(QString::fromLocal8Bit(argv[3]));
    // Both files carry the same family name, so family ends up naming the pair and the weight
    // picks the face. A missing file stops the run, since the letters would otherwise come out in
    // some substitute font.
    for (const char *face : {"NotoSans-Regular.ttf", "NotoSans-Bold.ttf"}) {
        const int id = QFontDatabase::addApplicationFont(fonts.filePath(QString::fromLatin1(face)));
        if (id < 0) {
            std::fprintf(stderr, "cannot load %s from %s\n", face, argv[1]);
            return 1;
        }
        family = QFontDatabase::applicationFontFamilies(id).value(0);
    }
    // The icon directory is made together with its parents; the assets directory must exist
    // already.
    if (!QDir().mkpath(desktop.path()))
        return 1;

    // The &= below evaluates draw() even after a failure, so one bad file doesn't keep the others
    // from being written; the exit status still tells.
    bool ok = true;
    // Ten files, from dict1_36.png to dict5_48.png. The lambda may hold id and size by reference
    // because draw() calls it before it returns.
    for (int id = 1; id <= 5; ++id) {
        for (int size : {36, 48}) {
            ok &= draw(assets.filePath(QStringLiteral("dict%1_%2.png").arg(id).arg(size)), size, size,
                       [&](QPainter &p) { dictionaryIcon(p, id, size); });
        }
    }
    ok &= draw(assets.filePath(QStringLiteral("back.png")), 36, 36, [](QPainter &p) { backIcon(p, 36); });
    ok &= draw(assets.filePath(QStringLiteral("search.png")), 36, 36,
               [](QPainter &p) { searchIcon(p, 36, QColor(0x1f, 0x6f, 0xe5)); });
    ok &= draw(assets.filePath(QStringLiteral("search_16.png")), 16, 16,
               [](QPainter &p) { searchIcon(p, 16, QColor(0x1f, 0x6f, 0xe5)); });
    ok &= draw(assets.filePath(QStringLiteral("copy_16.png")), 16, 16, [](QPainter &p) { copyIcon(p, 16); });
    ok &= draw(assets.filePath(QStringLiteral("icon_32x32.png")), 32, 32,
               [](QPainter &p) { applicationIcon(p, 32); });
    ok &= draw(assets.filePath(QStringLiteral("logo.png")), 230, 70, [](QPainter &p) { logo(p, 230, 70); });
    for (int size : {16, 24, 32, 48, 64, 128, 256}) {
        ok &= draw(desktop.filePath(QStringLiteral("lexmere-%1.png").arg(size)), size, size,
                   [&](QPainter &p) { applicationIcon(p, size); });
    }
    QFile svg(desktop.filePath(QStringLiteral("lexmere.svg")));
    if (svg.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        // write() returns -1 on failure, which the comparison turns into false.
        ok &= svg.write(applicationIconSvg().toUtf8()) > 0;
    } else {
        std::fprintf(stderr, "cannot write %s\n", qPrintable(svg.fileName()));
        ok = false;
    }
    return ok ? 0 : 1;
}
