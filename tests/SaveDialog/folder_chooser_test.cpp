// The folder chooser: drive preset, opening versus highlighting, OK per page, close box,
// drives that cannot be entered, and the drive rules.
#include <algorithm>
#include <filesystem>

#include "SaveDialog/drives.h"
#include "platform/handlers.h"
#include "tests/support/FormFixture.h"

using namespace kolvi;
using namespace kolvi::test;
namespace fs = std::filesystem;

namespace {

// Each test gets folders a/inner, b and mnt/deep under its temporary folder, and a chooser whose
// only drive is "/" and whose start folder is that temporary folder.
class FolderChooserTest : public FormFixture {
  protected:
    void SetUp() override {
        FormFixture::SetUp();
        for (const char* folder : {"a/inner", "b", "mnt/deep"})
            fs::create_directories(dir / folder);
        RenewChooser({"/"}, dir.Path());
    }

    ChooserControls& Chooser() { return *chooserControls; }

    // Presses a page's folder button and acts in the chooser while it is shown.
    void Choose(Button* button, const std::function<void()>& act) {
        // Comparing the shown count before and after the click tells whether the click opened the
        // window at all. When the drive cannot be entered, the error box comes up instead, the
        // count stays the same, and shownChooser ends false.
        const int before = Chooser().Window.shown;
        // The action has to be set before the click, because it runs while the window is shown
        // during that click.
        Chooser().Window.whileShown = act;
        Click(button);
        shownChooser = Chooser().Window.shown > before;
    }

    // Matches the exact path among the list box's entries. A missing entry fails the test at once,
    // and the false result lets Open skip acting on it.
    bool Listed(const std::string& path) {
        for (const FolderEntry& entry : Chooser().DirectoryListBox1.entries)
            if (entry.path == path) return true;
        ADD_FAILURE() << "no entry " << path;
        return false;
    }

    // Opens a listed folder, as a double click or Enter on its entry does.
    void Open(const std::string& path) {
        // Goes through the list box's OnOpen handler, run by RunHandler with the dialog recorder,
        // so an error box raised while opening is caught in dialogs.
        if (Listed(path)) RunHandler(dialogs, [&] { Chooser().DirectoryListBox1.OnOpen(path); });
    }

    // The user picks a drive in the drive list.
    void PickDrive(const std::string& drive) {
        // Uses the combo box's OnSelect, the same path as a user's pick. A drive that cannot be
        // entered therefore records its error box in dialogs.
        RunHandler(dialogs, [&] { Chooser().DriveComboBox1.OnSelect(drive); });
    }

    // A chooser with one more drive: a folder of the test standing for a mounted medium.
    void WithSecondDrive(const std::string& drive) { RenewChooser({"/", drive}, dir / "a"); }

    // Set by each Choose call: true only when that click raised the window's shown count.
    bool shownChooser = false;
};

}  // namespace

// At start the window is hidden, the drive is "/", and the directory is the start folder.
TEST_F(FolderChooserTest, StartFolderAndTheListOfIt) {
    EXPECT_FALSE(Chooser().Window.visible);
    EXPECT_EQ(chooser->Directory(), dir.Path());
    EXPECT_EQ(chooser->Drive(), "/");
    EXPECT_EQ(Chooser().DriveComboBox1.drives, std::vector<std::string>{"/"});
    EXPECT_EQ(Chooser().DriveComboBox1.current, "/");
    // The root, the folders down to the current one (open), then those inside it (closed).
    const auto& entries = Chooser().DirectoryListBox1.entries;
    // depth is the number of '/' in the start folder. For "/tmp/x", depth is 2: entries are "/" at
    // index 0, "/tmp" at 1 and "/tmp/x" at 2 (index depth, the current one), then a, b and mnt at
    // level 3, which makes 6 entries.
    const std::size_t depth = std::count(dir.Path().begin(), dir.Path().end(), '/');
    ASSERT_EQ(entries.size(), depth + 1 + 3);
    EXPECT_EQ(entries.front(), (FolderEntry{"/", "/", 0, true}));
    EXPECT_EQ(Chooser().DirectoryListBox1.current, static_cast<int>(depth));
    EXPECT_EQ(entries[depth].path, dir.Path());
    const int level = static_cast<int>(depth) + 1;
    // The child folders come in name order a, b, mnt, closed, one level below the current folder.
    EXPECT_EQ(entries[depth + 1], (FolderEntry{dir / "a", "a", level, false}));
    EXPECT_EQ(entries[depth + 2], (FolderEntry{dir / "b", "b", level, false}));
    EXPECT_EQ(entries[depth + 3], (FolderEntry{dir / "mnt", "mnt", level, false}));
}

// Button2 is the split page's folder button. Opening a and then a/inner makes a/inner current, and
// Button1 (OK) writes it into Edit4, leaving Edit6 empty.
TEST_F(FolderChooserTest, OkOnTheSplitPageWritesTheOpenedFolder) {
    Choose(form->Button2, [&] {
        Open(dir / "a");
        Open(dir / "a/inner");
        Click(chooser->Button1);
    });
    EXPECT_TRUE(shownChooser);
    EXPECT_FALSE(Chooser().Window.visible);
    EXPECT_EQ(Text(form->Edit4), dir / "a/inner");
    EXPECT_EQ(Text(form->Edit6), "");
}

// Finding an entry does not open it. The chooser's directory stays the start folder, and OK writes
// that.
TEST_F(FolderChooserTest, AHighlightedFolderIsNotTheCurrentOne) {
    Choose(form->Button2, [&] {
        EXPECT_TRUE(Listed(dir / "b"));  // highlighted only: never opened
        Click(chooser->Button1);
    });
    EXPECT_EQ(Text(form->Edit4), dir.Path());
}

// The root comes back as "/", not as an empty string with its separator stripped.
TEST_F(FolderChooserTest, TheRootKeepsItsSeparator) {
    Choose(form->Button2, [&] {
        chooser->SetDirectory("/");
        Click(chooser->Button1);
    });
    EXPECT_EQ(Text(form->Edit4), "/");
}

// On the merge page, Button5 fills Edit6. The first OK changes Edit6, and that change refreshes
// the split page: Edit4 loses the typed "/typed" and takes the folder of the source in Edit1, with
// a trailing separator.
TEST_F(FolderChooserTest, OkOnTheMergePageRunsTheSplitPageRefreshOnlyOnAChange) {
    SwitchPage(1);
    WriteBytes(dir / "b/source.bin", "x");
    Type(form->Edit1, dir / "b/source.bin");
    Type(form->Edit4, "/typed");
    Choose(form->Button5, [&] {
        Open(dir / "a");
        Click(chooser->Button1);
    });
    EXPECT_EQ(Text(form->Edit6), dir / "a");
    EXPECT_EQ(Text(form->Edit4), dir / "b/");  // Edit6's change refreshed the split page

    Type(form->Edit4, "/typed");
    // Same folder, so Edit6 does not change and the typed Edit4 is left alone.
    Choose(form->Button5, [&] { Click(chooser->Button1); });  // the same folder: no change
    EXPECT_EQ(Text(form->Edit4), "/typed");
}

// The window was shown and b was opened, but the close box keeps Edit4 as typed.
TEST_F(FolderChooserTest, TheCloseBoxChangesNothing) {
    Type(form->Edit4, "/before");
    Choose(form->Button2, [&] {
        Open(dir / "b");
        chooser->Window->Close();
    });
    EXPECT_TRUE(shownChooser);
    EXPECT_EQ(Text(form->Edit4), "/before");
}

// With a second drive at mnt and Edit4 naming a folder inside it, only the drive is preset, at its
// own root. The first Choose opens mnt/deep on that drive.
TEST_F(FolderChooserTest, OnlyTheDriveIsPresetAndEachDriveKeepsItsFolder) {
    const std::string medium = dir / "mnt";
    WithSecondDrive(medium);
    Type(form->Edit4, medium + "/deep/somewhere");
    Choose(form->Button2, [&] {
        EXPECT_EQ(chooser->Drive(), medium);
        EXPECT_EQ(chooser->Directory(), medium);  // not the folder the path names
        Open(medium + "/deep");
        chooser->Window->Close();
    });
    // An empty or relative Edit4 selects the first drive "/", whose folder stays dir/a as
    // WithSecondDrive set it.
    for (const char* path : {"", "relative/out"}) {
        Type(form->Edit4, path);
        Choose(form->Button2, [&] {
            EXPECT_EQ(chooser->Drive(), "/");
            EXPECT_EQ(chooser->Directory(), dir / "a");
            chooser->Window->Close();
        });
    }
    // Back on the medium, the chooser returns to mnt/deep, the folder last opened on that drive,
    // so OK writes that rather than the path in Edit4.
    Type(form->Edit4, medium);
    Choose(form->Button2, [&] { Click(chooser->Button1); });
    EXPECT_EQ(Text(form->Edit4), medium + "/deep");
}

// A stick plugged in while the program runs is listed the next time the chooser opens; one
// taken out is gone from the list, and the chooser falls back to the first drive.
TEST_F(FolderChooserTest, TheDrivesAreReadAgainEachTimeTheChooserOpens) {
    const std::string stick = dir / "mnt";
    std::vector<std::string> mounted{"/"};
    int reads = 0;
    // The source counts its reads and returns mounted by reference. Changing mounted between
    // openings stands for plugging a stick in and taking it out.
    chooser->SetDriveSource([&] {
        ++reads;
        return mounted;
    });
    Choose(form->Button2, [&] { chooser->Window->Close(); });
    EXPECT_EQ(reads, 1);
    EXPECT_EQ(Chooser().DriveComboBox1.drives, std::vector<std::string>{"/"});

    mounted = {"/", stick};
    // Edit4 on the stick presets that drive and its combo entry.
    Type(form->Edit4, stick + "/deep");
    Choose(form->Button2, [&] {
        EXPECT_EQ(Chooser().DriveComboBox1.drives, mounted);
        EXPECT_EQ(chooser->Drive(), stick);
        EXPECT_EQ(Chooser().DriveComboBox1.current, stick);
        Open(stick + "/deep");
        chooser->Window->Close();
    });
    EXPECT_EQ(reads, 2);

    // The stick is gone, though Edit4 still names a folder on it. The chooser falls back to "/",
    // and no error box is recorded.
    mounted = {"/"};
    Choose(form->Button2, [&] {
        EXPECT_EQ(Chooser().DriveComboBox1.drives, mounted);
        EXPECT_EQ(chooser->Drive(), "/");
        EXPECT_EQ(Chooser().DriveComboBox1.current, "/");
        chooser->Window->Close();
    });
    EXPECT_TRUE(shownChooser);
    EXPECT_TRUE(dialogs.Take().empty());
}

// dir/gone is never created, so the second drive cannot be entered. Choosing with Edit4 inside it
// shows "File not found." instead of the window, and leaves both Edit4 and the drive "/"
// unchanged.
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
    // Picked while the window is open, the same drive brings the error box and puts the combo back
    // on "/". OK then writes dir/a, the start folder.
    Choose(form->Button2, [&] {
        PickDrive(gone);
        EXPECT_TRUE(Chooser().Window.visible);
        EXPECT_EQ(Chooser().DriveComboBox1.current, "/");
        Click(chooser->Button1);
    });
    EXPECT_EQ(dialogs.Take(), std::vector<std::string>{"File not found."});
    EXPECT_EQ(Text(form->Edit4), dir / "a");
}

// A letter followed by a colon gives that letter, in its own case. An empty, relative or
// "\out"-rooted path gives 'C'. A "\\server\share" path gives a backslash, and DrivePart keeps the
// server and share or the letter with its colon.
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
    // The \040 escape in the mount point stands for a space, as the kernel writes it in mountinfo.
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
    // Only "/" and the vfat stick are kept. proc, sysfs, devtmpfs, devpts, tmpfs, cgroup2 and the
    // /etc/hosts entry mounted from the subpath /hosts are all left out.
    EXPECT_EQ(ParseMountInfo(mountinfo), (std::vector<std::string>{"/", dir / "usb stick"}));
    EXPECT_EQ(DriveOf(dir / "usb stick/films", {"/", dir / "usb stick"}), dir / "usb stick");
    // The match goes by whole path components: "usb sticker" is not inside "usb stick", so it
    // falls to "/", as does a relative path.
    EXPECT_EQ(DriveOf(dir / "usb sticker", {"/", dir / "usb stick"}), "/");
    EXPECT_EQ(DriveOf("relative", {"/", dir / "usb stick"}), "/");
    // On the machine running the test, the real drive list starts with "/".
    EXPECT_EQ(SystemDrives().front(), "/");
}
