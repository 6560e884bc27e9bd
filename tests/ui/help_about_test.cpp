// The help and about pages: their pictures' texts, order and places; nothing takes input.
#include <QLabel>

#include "tests/support/QtFormFixture.h"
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
