#include "ui/qt/Pictures.h"

#include <QFontMetrics>
#include <QLinearGradient>
#include <QPainter>
#include <QRadialGradient>
#include <QStyle>
#include <QStyleFactory>
#include <memory>
#include <algorithm>

namespace pictures {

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
    int needed = bullet ? 15 : 0;
    for (const Run& run : runs)
        needed += metrics.horizontalAdvance(run.text) + font.pixelSize() / 2;
    width = std::max(width, needed);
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
            DrawBullet(p, QRectF(0, (height - 12) / 2.0, 12, 12));
            x = 15;
        }
        for (const Run& run : runs) {
            p.setPen(run.colour);
            QRect drawn;
            p.drawText(QRect(x, 0, width - x, height), Qt::AlignLeft | Qt::AlignVCenter, run.text,
                       &drawn);
            x = drawn.right() + 1 + font.pixelSize() / 2;
            texts << run.text;
        }
    }
    auto* label = new QLabel(parent);
    label->setObjectName(QString::fromLatin1(name));
    label->setGeometry(left, top, width, height);
    label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    label->setPixmap(pixmap);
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

QPixmap Banner() {
    QPixmap pixmap(73, 265);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    QLinearGradient ground(0, 0, 0, 265);
    ground.setColorAt(0, QColor(7, 70, 249));
    ground.setColorAt(1, QColor(36, 179, 4));
    p.fillRect(pixmap.rect(), ground);

    p.setPen(Qt::NoPen);
    p.setBrush(QColor(250, 220, 30));
    p.drawRect(QRectF(4, 6, 5, 110));  // yellow bar
    // The shapes keep to the margins beside and below the column of characters.
    p.setBrush(QColor(180, 230, 40));
    p.drawEllipse(QRectF(49, 146, 22, 22));  // yellow-green disc
    p.setBrush(QColor(250, 120, 190));
    p.drawPie(QRectF(28, 228, 44, 44), 90 * 16, 70 * 16);  // pink wedge, below the last one
    p.setBrush(QColor(255, 150, 20));
    p.drawRect(QRectF(62, 40, 5, 70));  // orange bar
    const QColor dots[] = {QColor(255, 255, 255), QColor(255, 240, 90), QColor(255, 160, 200)};
    const QPointF dotPlaces[] = {{56, 124}, {66, 184}, {54, 200}, {64, 218}, {8, 134},
                                 {10, 176}, {7, 214},  {14, 240}, {22, 256}};
    for (int i = 0; i < 9; ++i) {
        p.setBrush(dots[i % 3]);
        p.drawEllipse(dotPlaces[i], 1.8, 1.8);
    }

    QFont letters = UiFont(17, true);
    p.setFont(letters);
    const QColor colours[] = {QColor(255, 255, 0), QColor(255, 140, 0), QColor(0, 255, 255),
                              QColor(255, 120, 200), QColor(170, 255, 80)};
    const char* name = "KOLVI";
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

QImage MainIconImage() {
    QImage image(32, 32, QImage::Format_ARGB32);
    image.fill(QColor(200, 0, 0));  // red ground
    QPainter p(&image);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(255, 255, 0));
    p.drawRect(2, 2, 28, 28);  // yellow frame
    p.setBrush(QColor(200, 0, 0));
    p.drawRect(4, 4, 24, 24);
    p.setBrush(QColor(128, 128, 128));
    p.drawRect(6, 6, 20, 20);  // grey machine
    p.setBrush(QColor(0, 0, 128));
    p.drawRect(8, 8, 16, 8);  // its screen
    p.setPen(QColor(0, 255, 255));
    for (int y = 9; y < 16; y += 2) p.drawLine(9, y, 22, y);
    p.setPen(QColor(192, 192, 192));
    p.drawLine(8, 19, 23, 19);
    p.setPen(QColor(0, 0, 0));
    p.drawLine(8, 22, 23, 22);
    p.end();
    // 16 colours, like the classic icon
    return image.convertToFormat(QImage::Format_Indexed8, Qt::ThresholdDither)
        .convertToFormat(QImage::Format_ARGB32);
}

QIcon MainIcon() { return QIcon(QPixmap::fromImage(MainIconImage())); }

}  // namespace pictures
