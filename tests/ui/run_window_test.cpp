// A split or a merge started from the Qt window runs on a worker thread: its questions are
// asked on the window's thread, the bar takes the values it takes without a worker, input
// is dropped meanwhile, and a close asks whether to stop.
#include <QApplication>
#include <QTest>
#include <filesystem>
#include <thread>

#include "cutter/Texts.h"
#include "tests/support/QtFormFixture.h"

using namespace kolvi;
using namespace kolvi::test;
namespace fs = std::filesystem;

namespace {

constexpr int kMiB = 1 << 20;

class RunWindowTest : public QtFormFixture {
  protected:
    void SetUp() override {
        QtFormFixture::SetUp();
        WriteBytes(dir / "movie.avi", RandomBytes(3 * kMiB));
        QObject::connect(form->ProgressBar1, &QProgressBar::valueChanged,
                         [this](int value) { bar.push_back(value); });
        form->Logic().CopyClock = [this] {
            copyThread = std::this_thread::get_id();
            return now += 1'000'000'000;  // every call takes one block
        };
    }

    // Splits movie.avi into 1 MiB pieces in folder, where piece 2 exists already.
    void SplitOverPiece2(const std::string& folder) {
        fs::create_directories(folder);
        WriteBytes(folder + "/movie.002", "old");
        while (form->Logic().UnitClicks % 3 != 2) Click(form->Button7);
        Type(form->Edit1, dir / "movie.avi");
        Type(form->Edit5, std::to_string(kMiB));
        Type(form->Edit4, folder);
        Click(form->Button3);
    }

    std::vector<int> bar;
    std::thread::id copyThread;
    std::int64_t now = 0;
};

TEST_F(RunWindowTest, TheRunWorksOnAWorkerAndAsksOnTheWindowsThread) {
    std::thread::id askedOn;
    int unitClicks = -1;
    dialogs.onQuestion = [&](const std::string&) {
        askedOn = std::this_thread::get_id();
        // The window takes no input while the run works: neither a click nor an access key.
        unitClicks = form->Logic().UnitClicks;
        QTest::mouseClick(form->Button7, Qt::LeftButton);
        QTest::keyClick(form.get(), Qt::Key_C, Qt::AltModifier);
    };
    dialogs.Answer(MsgAnswer::Yes);
    SplitOverPiece2(dir / "worker");
    EXPECT_EQ(askedOn, std::this_thread::get_id());
    EXPECT_NE(copyThread, std::this_thread::get_id());
    EXPECT_EQ(form->Logic().UnitClicks, unitClicks);
    EXPECT_EQ(dialogs.Take(), (std::vector<std::string>{
                                  texts::kFile + std::string("\"movie.002\"") +
                                      texts::kExistsOverwrite,
                                  texts::kSplitDone}));
    EXPECT_EQ(ReadBytes(dir / "worker/movie.002"), ReadBytes(dir / "movie.avi").substr(kMiB, kMiB));

    // The same split where the handler runs: the bar takes the very same values.
    const std::vector<int> workerBar = std::exchange(bar, {});
    form->ProgressBar1->setValue(0);
    bar.clear();
    InlineRunHost inlineHost;
    form->Logic().Host = &inlineHost;
    dialogs.onQuestion = nullptr;
    dialogs.Answer(MsgAnswer::Yes);
    SplitOverPiece2(dir / "inline");
    dialogs.Take();
    EXPECT_EQ(copyThread, std::this_thread::get_id());
    EXPECT_EQ(workerBar, bar);
    EXPECT_GT(bar.size(), 6u);
}

TEST_F(RunWindowTest, ClosingDuringARunAsksAndStopsThenCloses) {
    form->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(form.get()));
    bool closedAtOnce = true;
    dialogs.onQuestion = [&](const std::string& text) {
        if (text == texts::kStopSplit) return;
        closedAtOnce = form->close();
    };
    dialogs.Answer(MsgAnswer::Yes);  // stop
    dialogs.Answer(MsgAnswer::Yes);  // overwrite piece 2
    SplitOverPiece2(dir / "out");
    EXPECT_FALSE(closedAtOnce);
    EXPECT_EQ(dialogs.Take(),
              (std::vector<std::string>{texts::kFile + std::string("\"movie.002\"") +
                                            texts::kExistsOverwrite,
                                        texts::kStopSplit}));
    // Piece 2 was being written when the stop came: what was written of it goes, the file
    // that had its name stays as it was, and no record is written.
    EXPECT_EQ(ListNames(dir / "out"), (std::set<std::string>{"movie.001", "movie.002"}));
    EXPECT_EQ(ReadBytes(dir / "out/movie.002"), "old");
    QTRY_VERIFY(!form->isVisible());
}

}  // namespace
