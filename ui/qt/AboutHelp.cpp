// The help and about pages: pictures of text and nothing that takes input.
#include <QLabel>
#include <algorithm>
#include <cstring>

#include "cutter/Pages.h"
#include "ui/qt/Form1Window.h"
#include "ui/qt/Pictures.h"

using pictures::Run;

namespace {

QColor ToQt(pages::Colour c) { return QColor(c.r, c.g, c.b); }

}  // namespace

void Form1Window::BuildHelpPage() {
    for (const pages::HelpLine& line : pages::kHelp) {
        QFont font = std::strcmp(line.name, pages::kCommandLine) == 0 ? pictures::SansFont(12)
                                                                      : pictures::SongFont(12);
        QList<Run> runs;
        if (line.text) {
            runs.append({QString::fromUtf8(line.text),
                         ToQt(line.heading ? pages::kHeading : pages::kLine)});
        } else {  // the tip: a green heading, then the command's introduction in magenta
            runs.append({QString::fromUtf8(pages::kTipHeading), ToQt(pages::kHeading)});
            runs.append({QString::fromUtf8(pages::kTipText), ToQt(pages::kMagenta)});
        }
        pictures::TextPicture(TabSheet3, line.name, line.left, line.top, line.width, line.height,
                              runs, font, line.heading);
    }
}

void Form1Window::BuildAboutPage() {
    const QFont font = pictures::AboutFont(16);
    for (const pages::AboutLine& line : pages::kAbout) {
        // The picture is drawn at its natural size in the top left corner of its box.
        QLabel* label =
            pictures::TextPicture(TabSheet4, line.name, 16, line.top, line.width, line.height,
                                  QString::fromUtf8(line.text), ToQt(line.colour), font);
        label->resize(std::max(line.boxWidth, label->width()), 25);
    }
}
