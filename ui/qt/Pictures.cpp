/*
 * Draws the windows' pictures in code: font family lists with fallbacks, text rendered into label
 * pixmaps, a complete light palette, the banner and the icon. The icon comes from one table of
 * rounded rectangles, each limited to a range of sizes. MainIconImage paints it at one size,
 * MainIconSvg writes its largest form as SVG, MainIconIco packs a PNG of each size in kIconSizes
 * into an icon file, and MainIcon puts the same images into a QIcon.
 */
#include "ui/qt/Pictures.h"

#include <QBuffer>
#include <QDataStream>
#include <QFontMetrics>
#include <QLinearGradient>
#include <QPainter>
#include <QRadialGradient>
#include <QStyle>
#include <QStyleFactory>
#include <memory>
#include <algorithm>

namespace pictures {

// Pixel sizes rather than point sizes, so text keeps the size the fixed boxes were measured for
// whatever the desktop's font DPI; the families are tried in order.
QFont UiFont(int pixelSize, bool bold) {
    QFont font;
    font.setFamilies({QStringLiteral("MS Sans Serif"), QStringLiteral("DejaVu Sans"),
                      QStringLiteral("WenQuanYi Micro Hei")});
    font.setPixelSize(pixelSize);
    font.setBold(bold);
    return font;
}

QFont SongFont(int pixelSize) {
    QFont font;
    font.setFamilies({QStringLiteral("AR PL UMing CN"), QStringLiteral("AR PL UMing TW"),
                      QStringLiteral("SimSun"), QStringLiteral("WenQuanYi Micro Hei")});
    font.setPixelSize(pixelSize);
    // A Song face's strokes are a pixel wide at this size: smoothed, they fade to a pale
    // grey; drawn whole, every stroke has the text's own colour.
    font.setStyleStrategy(QFont::NoAntialias);
    return font;
}

QFont SansFont(int pixelSize) {
    QFont font;
    font.setFamilies({QStringLiteral("DejaVu Sans"), QStringLiteral("Arial"),
                      QStringLiteral("WenQuanYi Micro Hei")});
    font.setPixelSize(pixelSize);
    return font;
}

QFont ButtonFont(int pixelSize) {
    QFont font;
    font.setFamilies({QStringLiteral("MS Sans Serif"), QStringLiteral("Liberation Sans Narrow"),
                      QStringLiteral("WenQuanYi Micro Hei")});
    font.setPixelSize(pixelSize);
    return font;
}

QFont AboutFont(int pixelSize) {
    QFont font;
    font.setFamilies({QStringLiteral("DejaVu Sans Mono"), QStringLiteral("AR PL UMing CN"),
                      QStringLiteral("AR PL UMing TW"), QStringLiteral("SimSun"),
                      QStringLiteral("WenQuanYi Micro Hei")});
    font.setPixelSize(pixelSize);
    return font;
}

namespace {

// The gradient's centre sits up and to the left of the box's middle, so the light colour forms a
// highlight and the edge darkens to deep blue.
void DrawBullet(QPainter& p, QRectF box) {
    QRadialGradient glow(box.left() + box.width() * 0.35, box.top() + box.height() * 0.3,
                         box.width() * 0.7);
    glow.setColorAt(0, QColor(200, 220, 255));
    glow.setColorAt(0.35, QColor(40, 70, 190));
    glow.setColorAt(1, QColor(5, 15, 90));
    p.setPen(Qt::NoPen);
    p.setBrush(glow);
    p.drawEllipse(box);
}

}  // namespace

QLabel* TextPicture(QWidget* parent, const char* name, int left, int top, int width, int height,
                    const QList<Run>& runs, const QFont& font, bool bullet) {
    // Our faces may be wider than the ones the boxes were measured for: widen, never clip.
    const QFontMetrics metrics(font);
    // Each run counts its advance plus half the pixel size, the same gap used when drawing. For
    // two runs 30 pixels wide at pixel size 12 with a bullet: 15 + 36 + 36 = 87, so an 80-wide box
    // grows to 87.
    int needed = bullet ? 15 : 0;
    for (const Run& run : runs)
        needed += metrics.horizontalAdvance(run.text) + font.pixelSize() / 2;
    width = std::max(width, needed);
    // The pixmap holds device pixels while painting uses logical ones: at ratio 2, a 100 × 20 box
    // becomes a 200 × 40 pixmap.
    qreal dpr = parent->devicePixelRatioF();
    QPixmap pixmap(QSize(width, height) * dpr);
    pixmap.setDevicePixelRatio(dpr);
    pixmap.fill(Qt::transparent);
    QStringList texts;
    {
        QPainter p(&pixmap);
        p.setRenderHint(QPainter::Antialiasing);
        p.setRenderHint(QPainter::TextAntialiasing);
        p.setFont(font);
        int x = 0;
        if (bullet) {
            // A 12-pixel ball centred vertically; the text starts at 15, three pixels after it.
            DrawBullet(p, QRectF(0, (height - 12) / 2.0, 12, 12));
            x = 15;
        }
        for (const Run& run : runs) {
            p.setPen(run.colour);
            QRect drawn;
            p.drawText(QRect(x, 0, width - x, height), Qt::AlignLeft | Qt::AlignVCenter, run.text,
                       &drawn);
            // The next run starts after what this run actually drew, not after its box.
            x = drawn.right() + 1 + font.pixelSize() / 2;
            texts << run.text;
        }
    }
    auto* label = new QLabel(parent);
    label->setObjectName(QString::fromLatin1(name));
    label->setGeometry(left, top, width, height);
    label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    label->setPixmap(pixmap);
    // The pixmap carries no text, so the joined runs are kept as a property and as the accessible
    // name.
    label->setProperty(kTextProperty, texts.join(u' '));
    label->setAccessibleName(texts.join(u' '));
    return label;
}

QLabel* TextPicture(QWidget* parent, const char* name, int left, int top, int width, int height,
                    const QString& text, const QColor& colour, const QFont& font, bool bullet) {
    return TextPicture(parent, name, left, top, width, height, QList<Run>{{text, colour}}, font,
                       bullet);
}

QPalette WindowPalette() {
    const std::unique_ptr<QStyle> fusion(QStyleFactory::create(QStringLiteral("Fusion")));
    // If the style cannot be made, the palette is derived from one light grey; the unique_ptr
    // deletes the style afterwards.
    const QPalette light = fusion ? fusion->standardPalette() : QPalette(QColor(239, 239, 239));
    // Every role set explicitly, so none is taken from the desktop's palette.
    QPalette palette;
    for (int group = 0; group < QPalette::NColorGroups; ++group)
        for (int role = 0; role < QPalette::NColorRoles; ++role) {
            const auto g = static_cast<QPalette::ColorGroup>(group);
            const auto r = static_cast<QPalette::ColorRole>(role);
            palette.setBrush(g, r, light.brush(g, r));
        }
    return palette;
}

QPixmap Banner(qreal pixelRatio) {
    QPixmap pixmap(QSize(73, 265) * pixelRatio);
    pixmap.setDevicePixelRatio(pixelRatio);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    QLinearGradient ground(0, 0, 0, 265);
    ground.setColorAt(0, QColor(7, 70, 249));
    ground.setColorAt(1, QColor(36, 179, 4));
    p.fillRect(QRect(0, 0, 73, 265), ground);

    p.setPen(Qt::NoPen);
    p.setBrush(QColor(250, 220, 30));
    p.drawRect(QRectF(4, 6, 5, 110));  // yellow bar
    // The shapes keep to the margins beside and below the column of characters.
    p.setBrush(QColor(180, 230, 40));
    p.drawEllipse(QRectF(49, 146, 22, 22));  // yellow-green disc
    p.setBrush(QColor(250, 120, 190));
    // Angles are in sixteenths of a degree: the wedge starts at twelve o'clock and turns 70
    // degrees counter-clockwise, so it lies up and to the left of its centre at (50, 250), inside
    // the banner.
    p.drawPie(QRectF(28, 228, 44, 44), 90 * 16, 70 * 16);  // pink wedge, below the last one
    p.setBrush(QColor(255, 150, 20));
    p.drawRect(QRectF(62, 40, 5, 70));  // orange bar
    const QColor dots[] = {QColor(255, 255, 255), QColor(255, 240, 90), QColor(255, 160, 200)};
    const QPointF dotPlaces[] = {{56, 124}, {66, 184}, {54, 200}, {64, 218}, {8, 134},
                                 {10, 176}, {7, 214},  {14, 240}, {22, 256}};
    // Nine places, with the colours taken in turn by i % 3.
    for (int i = 0; i < 9; ++i) {
        p.setBrush(dots[i % 3]);
        p.drawEllipse(dotPlaces[i], 1.8, 1.8);
    }

    QFont letters = UiFont(17, true);
    p.setFont(letters);
    const QColor colours[] = {QColor(255, 255, 0), QColor(255, 140, 0), QColor(0, 255, 255),
                              QColor(255, 120, 200), QColor(170, 255, 80)};
    const char* name = "KOLVI";
    // Five 20-pixel rows from y 6 end at 106; the characters below start at 112, one 22-pixel row
    // each.
    for (int i = 0; i < 5; ++i) {
        p.setPen(colours[i]);
        p.drawText(QRect(14, 6 + i * 20, 40, 20), Qt::AlignCenter, QString(QChar(name[i])));
    }
    p.setPen(Qt::white);
    p.setFont(UiFont(16, true));
    const QString chinese = QStringLiteral("文件切割器");
    for (int i = 0; i < chinese.size(); ++i)
        p.drawText(QRect(14, 112 + i * 22, 40, 22), Qt::AlignCenter, chinese.mid(i, 1));
    return pixmap;
}

namespace {

// The icon as shapes on a 32-unit square, outside them transparent: a yellow-framed red
// tile holding a grey machine with its screen. Fine lines only where a size has the pixels.
struct IconShape {
    QRectF box;
    // Corner radius in the same 32-unit scale; 0 gives a plain rectangle.
    qreal radius;
    QColor colour;
    int fromSize = 0, belowSize = 0;  // drawn at fromSize pixels and more, below belowSize
};
// Painted in table order, each shape over the ones before. The two-unit cyan band is drawn below
// 24 pixels, where it covers one pixel at size 16; from 24 up, three one-unit lines take its
// place.
const IconShape kIcon[] = {
    {{1, 1, 30, 30}, 5, QColor(255, 220, 0)},
    {{3, 3, 26, 26}, 3.5, QColor(200, 0, 0)},
    {{6, 6, 20, 20}, 2, QColor(128, 128, 128)},
    {{8, 8, 16, 8}, 1, QColor(0, 0, 128)},
    {{9, 10.5, 14, 2}, 0, QColor(0, 255, 255), 0, 24},
    {{9, 9, 14, 1}, 0, QColor(0, 255, 255), 24},
    {{9, 11, 14, 1}, 0, QColor(0, 255, 255), 24},
    {{9, 13, 14, 1}, 0, QColor(0, 255, 255), 24},
    {{8, 18.5, 16, 1.5}, 0, QColor(192, 192, 192)},
    {{8, 21.5, 16, 1.5}, 0, QColor(0, 0, 0)},
};

bool DrawnAt(const IconShape& shape, int size) {
    // A belowSize of 0 means no upper limit. At 16 the band is drawn and the lines are not; at 24
    // the band stops, since 24 is not below 24, and the lines start.
    return size >= shape.fromSize && (shape.belowSize == 0 || size < shape.belowSize);
}

}  // namespace

QImage MainIconImage(int size) {
    // Painted premultiplied, the format QPainter works fastest in, then returned as plain ARGB32.
    QImage image(size, size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    // At 48 pixels each unit is 1.5 pixels.
    p.scale(size / 32.0, size / 32.0);
    p.setPen(Qt::NoPen);
    for (const IconShape& shape : kIcon) {
        if (!DrawnAt(shape, size)) continue;
        p.setBrush(shape.colour);
        p.drawRoundedRect(shape.box, shape.radius, shape.radius);
    }
    p.end();
    return image.convertToFormat(QImage::Format_ARGB32);
}

QByteArray MainIconSvg() {
    QString svg = QStringLiteral(
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
        "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"32\" height=\"32\" "
        "viewBox=\"0 0 32 32\">\n");
    for (const IconShape& shape : kIcon) {
        if (!DrawnAt(shape, 256)) continue;  // every detail
        const QRectF& b = shape.box;
        svg += QStringLiteral("  <rect x=\"%1\" y=\"%2\" width=\"%3\" height=\"%4\" rx=\"%5\" "
                              "fill=\"%6\"/>\n")
                   .arg(b.x())
                   .arg(b.y())
                   .arg(b.width())
                   .arg(b.height())
                   .arg(shape.radius)
                   .arg(shape.colour.name());
    }
    svg += QStringLiteral("</svg>\n");
    return svg.toUtf8();
}

QByteArray MainIconIco() {
    // Windows Vista and later take PNG images in an icon file, 256 pixels among them.
    QList<QByteArray> images;
    for (int size : kIconSizes) {
        QByteArray png;
        QBuffer buffer(&png);
        buffer.open(QIODevice::WriteOnly);
        MainIconImage(size).save(&buffer, "PNG");
        images << png;
    }
    QByteArray ico;
    QDataStream out(&ico, QIODevice::WriteOnly);
    out.setByteOrder(QDataStream::LittleEndian);
    // Icon file header: reserved 0, type 1 for icons, then the image count.
    out << quint16(0) << quint16(1) << quint16(images.size());
    // The images follow the header and one 16-byte entry per image: with eight sizes, the first
    // starts at 6 + 128 = 134.
    quint32 offset = 6 + 16 * images.size();
    for (int i = 0; i < images.size(); ++i) {
        const int size = kIconSizes[i];
        // Width and height take one byte each, with 0 standing for 256; then colour count 0,
        // reserved 0, one plane, 32 bits per pixel, the PNG's length and its offset.
        out << quint8(size >= 256 ? 0 : size) << quint8(size >= 256 ? 0 : size) << quint8(0)
            << quint8(0) << quint16(1) << quint16(32) << quint32(images[i].size())
            << quint32(offset);
        offset += images[i].size();
    }
    // Written in entry order, so each image lands at the offset its entry names.
    for (const QByteArray& png : images) out.writeRawData(png.constData(), png.size());
    return ico;
}

QIcon MainIcon() {
    QIcon icon;
    // One pixmap per size, so Qt can pick the closest one instead of scaling a single image.
    for (int size : kIconSizes) icon.addPixmap(QPixmap::fromImage(MainIconImage(size)));
    return icon;
}

}  // namespace pictures
