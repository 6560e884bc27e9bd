// The folder chooser: drive preset, opening versus highlighting, OK per page, close box,
// drives that cannot be entered, and the drive rules.
#include <QApplication>
#include <QComboBox>
#include <QListWidget>
#include <QTest>
#include <QTimer>
#include <filesystem>

#include "SaveDialog/drives.h"
#include "tests/support/FormFixture.h"

using namespace kolvi;
using namespace kolvi::test;
namespace fs = std::filesystem;

namespace {

class FolderChooserTest : public FormFixture {
  protected:
    void SetUp() override {
        FormFixture::SetUp();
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
            std::make_unique<TForm2>(dialogs, std::vector<std::string>{"/", drive}, dir / "a");
        chooser->SetTargets({form->PageControl1, form->Edit4, form->Edit6});
        Form2 = chooser.get();
    }

    bool shownChooser = false;
};

}  // namespace

TEST_F(FolderChooserTest, WindowAndStartFolder) {
    EXPECT_EQ(chooser->objectName(), "Form2");
    EXPECT_EQ(chooser->windowTitle(), QString::fromUtf8("选择文件夹"));
    EXPECT_EQ(chooser->Button1->text(), QString::fromUtf8("确    定"));
    EXPECT_EQ(chooser->DriveComboBox1->objectName(), "DriveComboBox1");
    EXPECT_EQ(chooser->DirectoryListBox1->geometry(), QRect(8, 32, 145, 137));
    EXPECT_FALSE(chooser->windowFlags() & Qt::WindowMaximizeButtonHint);
    EXPECT_FALSE(chooser->isVisible());
    EXPECT_EQ(chooser->Directory(), dir.Path());
    EXPECT_EQ(chooser->Drive(), "/");
}

TEST_F(FolderChooserTest, OkOnTheSplitPageWritesTheOpenedFolder) {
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

TEST_F(FolderChooserTest, AHighlightedFolderIsNotTheCurrentOne) {
    Choose(form->Button2, [&] {
        chooser->DirectoryListBox1->setCurrentItem(Entry(dir / "b"));
        chooser->Button1->click();
    });
    EXPECT_EQ(Text(form->Edit4), dir.Path());
}

TEST_F(FolderChooserTest, TheRootKeepsItsSeparator) {
    Choose(form->Button2, [&] {
        chooser->SetDirectory("/");
        chooser->Button1->click();
    });
    EXPECT_EQ(Text(form->Edit4), "/");
}

TEST_F(FolderChooserTest, OkOnTheMergePageRunsTheSplitPageRefreshOnlyOnAChange) {
    form->PageControl1->setCurrentIndex(1);
    WriteBytes(dir / "b/source.bin", "x");
    Type(form->Edit1, dir / "b/source.bin");
    Type(form->Edit4, "/typed");
    Choose(form->Button5, [&] {
        Open(dir / "a");
        chooser->Button1->click();
    });
    EXPECT_EQ(Text(form->Edit6), dir / "a");
    EXPECT_EQ(Text(form->Edit4), dir / "b/");  // Edit6's change refreshed the split page

    Type(form->Edit4, "/typed");
    Choose(form->Button5, [&] { chooser->Button1->click(); });  // the same folder: no change
    EXPECT_EQ(Text(form->Edit4), "/typed");
}

TEST_F(FolderChooserTest, TheCloseBoxChangesNothing) {
    Type(form->Edit4, "/before");
    Choose(form->Button2, [&] {
        Open(dir / "b");
        chooser->close();
    });
    EXPECT_TRUE(shownChooser);
    EXPECT_EQ(Text(form->Edit4), "/before");
}

TEST_F(FolderChooserTest, OnlyTheDriveIsPresetAndEachDriveKeepsItsFolder) {
    const std::string medium = dir / "mnt";
    WithSecondDrive(medium);
    Type(form->Edit4, medium + "/deep/somewhere");
    Choose(form->Button2, [&] {
        EXPECT_EQ(chooser->Drive(), medium);
        EXPECT_EQ(chooser->Directory(), medium);  // not the folder the path names
        Open(medium + "/deep");
        chooser->close();
    });
    for (const char* path : {"", "relative/out"}) {
        Type(form->Edit4, path);
        Choose(form->Button2, [&] {
            EXPECT_EQ(chooser->Drive(), "/");
            EXPECT_EQ(chooser->Directory(), dir / "a");
            chooser->close();
        });
    }
    Type(form->Edit4, medium);
    Choose(form->Button2, [&] { chooser->Button1->click(); });
    EXPECT_EQ(Text(form->Edit4), medium + "/deep");
}

TEST_F(FolderChooserTest, ADriveThatCannotBeEnteredShowsTheErrorBoxInstead) {
    const std::string gone = dir / "gone";
    WithSecondDrive(gone);
    Type(form->Edit4, gone + "/x");
    Choose(form->Button2, [] {});
    EXPECT_FALSE(shownChooser);
    EXPECT_EQ(dialogs.Take(), std::vector<std::string>{"File not found."});
    EXPECT_EQ(Text(form->Edit4), gone + "/x");
    EXPECT_EQ(chooser->Drive(), "/");

    // Picked in the drive list while the window is open: the error box, the window stays.
    Type(form->Edit4, "");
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

TEST(Drives, WindowsDriveLetters) {
    const std::pair<const char*, char> cases[] = {
        {"D:\\out\\", 'D'}, {"d:x", 'd'},   {"", 'C'},
        {"out", 'C'},       {"\\out", 'C'}, {"\\\\server\\share\\x", '\\'},
    };
    for (auto [path, letter] : cases) EXPECT_EQ(DriveLetter(path), letter) << path;
    EXPECT_EQ(DrivePart("\\\\server\\share\\x"), "\\\\server\\share");
    EXPECT_EQ(DrivePart("C:\\data"), "C:");
}

TEST(Drives, MountedFileSystemsAPersonWouldPick) {
    TempDir dir;
    fs::create_directories(dir / "usb stick");
    const std::string mountinfo =
        "22 1 0:21 / /proc rw - proc proc rw\n"
        "23 1 0:22 / /sys rw - sysfs sysfs rw\n"
        "25 1 0:5 / /dev rw - devtmpfs udev rw\n"
        "26 25 0:23 / /dev/pts rw - devpts devpts rw\n"
        "27 1 0:24 / /run rw - tmpfs tmpfs rw\n"
        "28 1 8:1 / / rw - ext4 /dev/sda1 rw\n"
        "29 23 0:26 / /sys/fs/cgroup rw - cgroup2 cgroup2 rw\n"
        "30 1 8:17 / " +
        dir.Path() +
        "/usb\\040stick rw - vfat /dev/sdb1 rw\n"
        "31 1 8:2 /hosts /etc/hosts rw - ext4 /dev/sda1 rw\n";
    EXPECT_EQ(ParseMountInfo(mountinfo), (std::vector<std::string>{"/", dir / "usb stick"}));
    EXPECT_EQ(DriveOf(dir / "usb stick/films", {"/", dir / "usb stick"}), dir / "usb stick");
    EXPECT_EQ(DriveOf(dir / "usb sticker", {"/", dir / "usb stick"}), "/");
    EXPECT_EQ(DriveOf("relative", {"/", dir / "usb stick"}), "/");
    EXPECT_EQ(SystemDrives().front(), "/");
}
