#pragma once
// The window's pictures, drawn at start instead of stored: the banner, the main icon and
// the pictures of text on the pages (drawn on a transparent ground).
#include <QByteArray>
#include <QColor>
#include <QFont>
#include <QIcon>
#include <QImage>
#include <QLabel>
#include <QPalette>
#include <QPixmap>
#include <QString>

namespace pictures {

// Property of a picture label that holds the text it shows, for tests and tools.
inline constexpr const char* kTextProperty = "pictureText";

// A family list with a Latin face first and a Chinese face after it.
QFont UiFont(int pixelSize, bool bold = false);
// A Song (Ming) style face for the help and about texts.
QFont SongFont(int pixelSize);
QFont SansFont(int pixelSize);
// Button captions: a narrow Latin face beside the Chinese one, so captions keep their
// size on the narrow buttons.
QFont ButtonFont(int pixelSize);
// The about page: a Song face for the Chinese, monospaced Latin letters in which l, 1
// and I differ.
QFont AboutFont(int pixelSize);

// One run of text in one colour.
struct Run {
    QString text;
    QColor colour;
};

// A label at left, top showing runs of text drawn on a transparent ground of the given
// size, one after another with a gap between them; with bullet, a small glossy ball
// stands before the text. The label's text property holds the runs joined by blanks.
QLabel* TextPicture(QWidget* parent, const char* name, int left, int top, int width, int height,
                    const QList<Run>& runs, const QFont& font, bool bullet = false);
QLabel* TextPicture(QWidget* parent, const char* name, int left, int top, int width, int height,
                    const QString& text, const QColor& colour, const QFont& font,
                    bool bullet = false);

// The windows' own colours, light, as a whole set: the texts and pictures were chosen for
// this ground, so a dark desktop theme must not swap it under them.
QPalette WindowPalette();

// The banner, drawn at the screen's pixel ratio so it stays sharp on a scaled desktop.
QPixmap Banner(qreal pixelRatio = 1);

// The sizes the icon is drawn at, for desktops (hicolor) and for the Windows icon file.
inline constexpr int kIconSizes[] = {16, 22, 24, 32, 48, 64, 128, 256};
// The main icon at size × size pixels on a transparent ground.
QImage MainIconImage(int size = 32);
// The same icon as SVG, for desktops that scale it.
QByteArray MainIconSvg();
// A Windows icon file holding every size of kIconSizes.
QByteArray MainIconIco();
// The window's icon, at every size.
QIcon MainIcon();

}  // namespace pictures
