// The folder chooser on Qt: its window, and its list, button and drive list wired to the
// chooser's behaviour (opening versus highlighting, OK, a drive that cannot be entered).
#include <QApplication>
#include <QComboBox>
#include <QListWidget>
#include <QTest>
#include <QTimer>
#include <filesystem>

#include "tests/support/QtFormFixture.h"
#include "ui/qt/Start.h"

using namespace kolvi;
using namespace kolvi::test;
namespace fs = std::filesystem;

namespace {

class FolderChooserWindowTest : public QtFormFixture {
  protected:
    void SetUp() override {
        QtFormFixture::SetUp();
        for (const char* folder : {"a/inner", "b", "mnt/deep"})
            fs::create_directories(dir / folder);
    }

    // Presses a page's folder button and acts in the chooser once it is shown.
    void Choose(QPushButton* button, const std::function<void()>& act) {
        bool acted = false;
        QTimer poll;
        poll.setInterval(5);
        QObject::connect(&poll, &QTimer::timeout, [&] {
            if (!chooser->isVisible()) return;
            poll.stop();
            acted = true;
            act();
            if (chooser->isVisible()) chooser->close();
        });
        poll.start();
        Click(button);
        shownChooser = acted;
    }

    QListWidgetItem* Entry(const std::string& path) {
        for (int i = 0; i < chooser->DirectoryListBox1->count(); ++i) {
            QListWidgetItem* item = chooser->DirectoryListBox1->item(i);
            if (item->data(Qt::UserRole).toByteArray().toStdString() == path) return item;
        }
        ADD_FAILURE() << "no entry " << path;
        return nullptr;
    }

    void Open(const std::string& path) {
        chooser->DirectoryListBox1->setCurrentItem(Entry(path));
        QTest::keyClick(chooser->DirectoryListBox1, Qt::Key_Return);
    }

    // A chooser with one more drive: a folder of the test standing for a mounted medium.
    void WithSecondDrive(const std::string& drive) {
        chooser =
            std::make_unique<Form2Window>(dialogs, std::vector<std::string>{"/", drive}, dir / "a");
        ConnectChooser(*form, *chooser);
        Form2 = &chooser->Logic();
    }

    bool shownChooser = false;
};

}  // namespace

TEST_F(FolderChooserWindowTest, WindowAndStartFolder) {
    EXPECT_EQ(chooser->objectName(), "Form2");
    EXPECT_EQ(chooser->windowTitle(), QString::fromUtf8("选择文件夹"));
    EXPECT_EQ(chooser->Button1->text(), QString::fromUtf8("确    定"));
    EXPECT_EQ(chooser->DriveComboBox1->objectName(), "DriveComboBox1");
    EXPECT_EQ(chooser->DirectoryListBox1->geometry(), QRect(8, 32, 145, 137));
    EXPECT_FALSE(chooser->windowFlags() & Qt::WindowMaximizeButtonHint);
    EXPECT_FALSE(chooser->isVisible());
    EXPECT_EQ(chooser->Logic().Directory(), dir.Path());
    EXPECT_EQ(chooser->Logic().Drive(), "/");
}

// Fixed in size, and on first show the keys go to the drive list, the first control in tab
// order, not to OK.
TEST_F(FolderChooserWindowTest, FixedAndFirstFocusOnTheDriveList) {
    EXPECT_EQ(chooser->minimumSize(), chooser->maximumSize());
    EXPECT_FALSE(chooser->windowFlags() & Qt::WindowMinimizeButtonHint);
    QWidget* focused = nullptr;
    Choose(form->Button2, [&] {
        focused = chooser->focusWidget();
        chooser->close();
    });
    EXPECT_TRUE(shownChooser);
    EXPECT_EQ(focused, chooser->DriveComboBox1);
    EXPECT_EQ(chooser->nextInFocusChain(), chooser->DriveComboBox1);
}

TEST_F(FolderChooserWindowTest, OkOnTheSplitPageWritesTheOpenedFolder) {
    Choose(form->Button2, [&] {
        Open(dir / "a");
        Open(dir / "a/inner");
        chooser->Button1->click();
    });
    EXPECT_TRUE(shownChooser);
    EXPECT_FALSE(chooser->isVisible());
    EXPECT_EQ(Text(form->Edit4), dir / "a/inner");
    EXPECT_EQ(Text(form->Edit6), "");
}

TEST_F(FolderChooserWindowTest, AHighlightedFolderIsNotTheCurrentOne) {
    Choose(form->Button2, [&] {
        chooser->DirectoryListBox1->setCurrentItem(Entry(dir / "b"));
        chooser->Button1->click();
    });
    EXPECT_EQ(Text(form->Edit4), dir.Path());
}

TEST_F(FolderChooserWindowTest, APickedDriveThatCannotBeEnteredShowsTheErrorBoxInstead) {
    WithSecondDrive(dir / "gone");
    Choose(form->Button2, [&] {
        chooser->DriveComboBox1->setCurrentIndex(1);
        emit chooser->DriveComboBox1->activated(1);
        EXPECT_TRUE(chooser->isVisible());
        EXPECT_EQ(chooser->DriveComboBox1->currentIndex(), 0);
        chooser->Button1->click();
    });
    EXPECT_EQ(dialogs.Take(), std::vector<std::string>{"File not found."});
    EXPECT_EQ(Text(form->Edit4), dir / "a");
}
