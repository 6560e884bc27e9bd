// The help and about pages: their pictures' texts, order and places; nothing takes input.
#include <QApplication>
#include <QFile>
#include <QLabel>
#include <algorithm>
#include <cmath>
#include <iterator>

#include "cutter/Pages.h"
#include "tests/support/QtFormFixture.h"
#include "tests/support/ScriptedDialogs.h"
#include "ui/qt/Form1Window.h"
#include "ui/qt/Pictures.h"

using namespace kolvi::test;

namespace {

using HelpAboutTest = QtFormFixture;

std::vector<std::pair<std::string, std::string>> Pictures(QWidget* page) {
    std::vector<std::pair<int, std::pair<std::string, std::string>>> found;
    for (QLabel* label : page->findChildren<QLabel*>()) {
        found.push_back({label->y(),
                         {label->objectName().toStdString(),
                          label->property(pictures::kTextProperty).toString().toStdString()}});
    }
    std::sort(found.begin(), found.end());
    std::vector<std::pair<std::string, std::string>> result;
    for (auto& f : found) result.push_back(f.second);
    return result;
}

}  // namespace

TEST_F(HelpAboutTest, HelpPageShowsItsThirteenLinesInOrder) {
    const std::vector<std::pair<std::string, std::string>> expected = {
        {"Image10", "切割文件"},
        {"Image18", "1. 选择要切割文件"},
        {"Image19", "2. 选择文件保存位置"},
        {"Image20", "3. 选择切割生成文件的容量"},
        {"Image21", "4. 点“切割”按钮"},
        {"Image16", "合并文件"},
        {"Image22", "1. 选择待合并的第一个文件（.001）"},
        {"Image23", "2. 选择文件保存位置"},
        {"Image24", "3. 如果合并后删除切割文件，在复选框打勾"},
        {"Image25", "4. 按“合并”按钮"},
        {"Image17", "提示 DOS下使用以下命令合并"},
        {"Image26", "Copy/b <file.001>+...+<file.xxx>  <file.ext>"},
        {"Image27", "切割后的nf文件保存原文件扩展名，不是合并必需"},
    };
    EXPECT_EQ(Pictures(form->TabSheet3), expected);
    auto* command = form->TabSheet3->findChild<QLabel*>("Image26");
    EXPECT_EQ(command->pos(), QPoint(22, 197));
}

TEST_F(HelpAboutTest, AboutPageAndNoInput) {
    const std::vector<std::pair<std::string, std::string>> expected = {
        {"Image9", "Kolvi文件切割器1.31Beta版"},  {"Image11", "作者：Kolvi 开发组"},
        {"Image13", "软件类型：自由软件"},        {"Image14", "用途：将大文件切割成小文件"},
        {"Image15", "E-mail：kolvi@example.org"},
    };
    EXPECT_EQ(Pictures(form->TabSheet4), expected);
    for (QWidget* page : {form->TabSheet3, form->TabSheet4})
        for (QWidget* child : page->findChildren<QWidget*>())
            EXPECT_EQ(child->focusPolicy(), Qt::NoFocus) << child->objectName().toStdString();

    // The pictures' ground is transparent, so the page's colour shows through.
    auto* label = form->TabSheet4->findChild<QLabel*>("Image9");
    QImage image = label->pixmap().toImage();
    EXPECT_EQ(image.pixelColor(0, image.height() - 1).alpha(), 0);
}

namespace {

double Luminance(QColor c) {
    auto channel = [](double v) {
        return v <= 0.03928 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * channel(c.redF()) + 0.7152 * channel(c.greenF()) +
           0.0722 * channel(c.blueF());
}

double Contrast(QColor a, QColor b) {
    const double la = Luminance(a), lb = Luminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

// The pages as drawn, each in one picture.
std::vector<QImage> Drawn(Form1Window& form) {
    std::vector<QImage> pages;
    for (QWidget* page : {form.TabSheet1, form.TabSheet2, form.TabSheet3, form.TabSheet4})
        pages.push_back(page->grab().toImage());
    return pages;
}

QPalette Dark() {
    QPalette dark(QColor(53, 53, 53));
    dark.setColor(QPalette::Window, QColor(30, 30, 30));
    dark.setColor(QPalette::WindowText, QColor(220, 220, 220));
    dark.setColor(QPalette::Base, QColor(20, 20, 20));
    dark.setColor(QPalette::Text, QColor(220, 220, 220));
    dark.setColor(QPalette::ButtonText, QColor(220, 220, 220));
    return dark;
}

}  // namespace

// A dark desktop palette, set before the window is made or while it is shown, changes
// nothing in it: the pages keep the light ground their texts were chosen for.
TEST_F(HelpAboutTest, ADarkDesktopPaletteLeavesTheWindowsOwnColours) {
    Type(form->Edit5, "12");
    const std::vector<QImage> light = Drawn(*form);
    const QPalette before = QApplication::palette();
    QApplication::setPalette(Dark());
    QApplication::processEvents();
    EXPECT_TRUE(Drawn(*form) == light);
    {
        kolvi::test::ScriptedDialogs quiet;
        Form1Window dark(quiet);
        dark.Logic().Edit5->SetText("12");
        EXPECT_TRUE(Drawn(dark) == light);
    }
    QApplication::setPalette(before);
}

// Every text drawn by us has its colour at 4.5 : 1 or more against the page's ground, and
// on the help page (one-pixel strokes of a Song face, which smoothing would pale) most of
// its inked pixels do too.
TEST_F(HelpAboutTest, EveryTextOnThePagesHasContrastOnItsGround) {
    for (QWidget* page : {form->TabSheet1, form->TabSheet2, form->TabSheet3, form->TabSheet4}) {
        const QImage drawn = page->grab().toImage();
        const QColor ground = drawn.pixelColor(drawn.width() - 3, drawn.height() - 3);
        for (QLabel* label : page->findChildren<QLabel*>()) {
            if (label->property(pictures::kTextProperty).isNull()) continue;
            const std::string name = label->objectName().toStdString();
            bool heading = false, song = false;
            for (const pages::HelpLine& line : pages::kHelp)
                if (name == line.name) {
                    heading = line.heading;  // its ball is not text
                    song = name != pages::kCommandLine;
                }
            std::vector<double> inked;
            const QRect area = label->geometry().adjusted(heading ? 15 : 0, 0, 0, 0) &
                               drawn.rect();
            for (int y = area.top(); y <= area.bottom(); ++y)
                for (int x = area.left(); x <= area.right(); ++x) {
                    const QColor c = drawn.pixelColor(x, y);
                    if (c != ground) inked.push_back(Contrast(c, ground));
                }
            ASSERT_FALSE(inked.empty()) << name;
            std::sort(inked.begin(), inked.end());
            EXPECT_GE(inked.back(), 4.5) << name;
            if (song) {
                EXPECT_GE(inked[inked.size() / 2], 4.5) << name;
            }
        }
    }
}

// The icon at every size a desktop or Windows asks for, each drawn at its size on a
// transparent ground; the files shipped (hicolor PNGs, SVG, the .exe's icon file) are these
// drawings, not an older one.
TEST(Icon, DrawnAtEverySizeWithTransparencyAndShippedAsDrawn) {
    const QString resources = QStringLiteral(KOLVI_SOURCE_DIR "/resources/");
    auto bytes = [](const QString& path) {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
    };
    QList<QSize> offered = pictures::MainIcon().availableSizes();
    for (int size : pictures::kIconSizes) {
        SCOPED_TRACE(size);
        const QImage drawn = pictures::MainIconImage(size);
        EXPECT_EQ(drawn.size(), QSize(size, size));
        EXPECT_EQ(drawn.pixelColor(0, 0).alpha(), 0);
        EXPECT_EQ(drawn.pixelColor(size / 2, size / 2).alpha(), 255);
        EXPECT_TRUE(offered.contains(QSize(size, size)));
        const QImage shipped(resources + QStringLiteral("icons/%1x%1/kolvi.png").arg(size));
        EXPECT_TRUE(shipped.convertToFormat(QImage::Format_ARGB32) == drawn)
            << "run kolvi_screenshots and copy its icons/ into resources/";
    }
    EXPECT_EQ(bytes(resources + QStringLiteral("icons/scalable/kolvi.svg")),
              pictures::MainIconSvg());
    const QByteArray ico = pictures::MainIconIco();
    EXPECT_EQ(bytes(resources + QStringLiteral("kolvi.ico")), ico);
    // ICONDIR: reserved, type 1, count; then one 16-byte entry per image, 0 meaning 256.
    ASSERT_GE(ico.size(), 6);
    const int count = quint8(ico[4]) | quint8(ico[5]) << 8;
    ASSERT_EQ(count, int(std::size(pictures::kIconSizes)));
    for (int i = 0; i < count; ++i) {
        const int width = quint8(ico[6 + 16 * i]);
        EXPECT_EQ(width == 0 ? 256 : width, pictures::kIconSizes[i]);
    }
}

// On a desktop scaled by two the banner is drawn with twice the pixels, not enlarged.
TEST(Banner, DrawnAtTheScreensPixelRatio) {
    const QPixmap one = pictures::Banner(1), two = pictures::Banner(2);
    EXPECT_EQ(one.size(), QSize(73, 265));
    EXPECT_EQ(two.size(), QSize(146, 530));
    EXPECT_EQ(two.devicePixelRatio(), 2);
    EXPECT_FALSE(two.toImage() == one.toImage().scaled(146, 530));
    kolvi::test::ScriptedDialogs quiet;
    Form1Window window(quiet);
    auto* banner = window.findChild<QLabel*>(QStringLiteral("Image1"));
    EXPECT_EQ(banner->pixmap().devicePixelRatio(), window.devicePixelRatioF());
}
