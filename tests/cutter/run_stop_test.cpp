// Closing the window while a split or a merge runs: the question, and what a stop leaves
// on disk at an exact block.
#include <filesystem>

#include "cutter/Texts.h"
#include "tests/support/FormFixture.h"

using namespace kolvi;
using namespace kolvi::test;
namespace fs = std::filesystem;

namespace {

// A block is half of this, so a MiB holds two blocks and piece 2 of a one-MiB split begins at
// block 3.
constexpr std::size_t kMiB = 1 << 20;  // two blocks

// Fixture that closes the window at a chosen progress step and keeps what each close attempt
// returned.
class RunStopTest : public FormFixture {
  protected:
    // Closes the window when the bar has moved step times from now, answering the stop
    // question with answer.
    void CloseAtStep(int step, MsgAnswer answer) {
        // The answer is queued before CloseQuery runs, so the stop question it raises is answered
        // at once; CloseQuery's result is then appended, giving one entry per close attempt made
        // during the run.
        AtStep(*form, step, [this, answer] {
            dialogs.Answer(answer);
            closed.push_back(form->CloseQuery());
        });
    }
    // CloseQuery results from inside a run, in call order; a looping test clears it for each case.
    std::vector<bool> closed;
};

TEST_F(RunStopTest, OutsideARunTheWindowClosesWithoutAQuestion) {
    EXPECT_TRUE(form->CloseQuery());
    // With no run there is nothing to stop, so no close is left pending.
    EXPECT_FALSE(form->CloseAfterRun());
    EXPECT_TRUE(dialogs.shown.empty());
}

TEST_F(RunStopTest, AStoppedSplitRemovesThePieceItWasWritingAndWritesNoRecord) {
    const std::string content = RandomBytes(5 * kMiB);
    WriteBytes(dir / "movie.avi", content);
    PrepareSplit(dir / "movie.avi", std::to_string(kMiB), 2, dir / "out");
    // Block 3 is the first of piece 2.
    CloseAtStep(3, MsgAnswer::Yes);
    Click(form->Button3);
    EXPECT_EQ(dialogs.Take(), std::vector<std::string>{texts::kStopSplit});
    // CloseQuery refuses while the split runs, so the window stays open; the Yes answer instead
    // leaves a close pending for when the run stops, as the next check shows.
    EXPECT_EQ(closed, std::vector<bool>{false});
    EXPECT_TRUE(form->CloseAfterRun());
    EXPECT_FALSE(form->Running());
    // At step 3 piece 1 is complete and kept. The partial piece 2 is removed, and neither the .nf
    // record nor the .sha256 manifest is written.
    EXPECT_EQ(ListNames(dir / "out"), std::set<std::string>{"movie.001"});
    EXPECT_EQ(ReadBytes(dir / "out/movie.001"), content.substr(0, kMiB));
}

TEST_F(RunStopTest, GoingOnLetsTheSplitFinish) {
    WriteBytes(dir / "movie.avi", RandomBytes(3 * kMiB));
    PrepareSplit(dir / "movie.avi", std::to_string(kMiB), 2, dir / "out");
    CloseAtStep(3, MsgAnswer::No);
    Click(form->Button3);
    // Answering No lets the run go on. The done box follows the stop question and no close is
    // pending.
    EXPECT_EQ(dialogs.Take(), (std::vector<std::string>{texts::kStopSplit, texts::kSplitDone}));
    EXPECT_FALSE(form->CloseAfterRun());
    EXPECT_EQ(ListNames(dir / "out"), (std::set<std::string>{"movie.001", "movie.002", "movie.003",
                                                             "movie.nf", "movie.sha256"}));
}

TEST_F(RunStopTest, AStoppedMergeKeepsItsOutputOnlyWhenItHoldsDeletedPieces) {
    const std::string content = RandomBytes(3 * kMiB);
    const std::set<std::string> allPieces{"movie.001", "movie.002", "movie.003", "movie.nf"};
    struct Case {
        const char* name;
        bool deleting;
        int step;  // blocks 1-2 are piece 1, 3-4 piece 2
        std::set<std::string> piecesLeft;
        std::size_t outputBytes;  // 0: no output
        std::vector<std::string> boxes;
    } cases[] = {
        {"without delete", false, 3, allPieces, 0, {texts::kStopMerge}},
        {"with delete, inside piece 1", true, 1, allPieces, 0, {texts::kStopMerge}},
        {"with delete, inside piece 2",
         true,
         3,
         {"movie.002", "movie.003", "movie.nf"},
         kMiB,
         {texts::kStopMerge,
          "合并已停止：文件\"movie.avi\"保存着第1块的内容；第2至3块仍在原处，尚未合并。"}},
    };
    // Each case rebuilds the three one-MiB pieces and the record from the same content, so step 3
    // again lands on the first block of piece 2.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Renew();
        closed.clear();
        fs::remove_all(dir / "parts");
        fs::remove_all(dir / "out");
        fs::create_directory(dir / "parts");
        WriteBytes(dir / "source.tmp", content);
        for (int n = 0; n < 3; ++n)
            WriteBytes(dir / ("parts/movie.00" + std::to_string(n + 1)),
                       content.substr(n * kMiB, kMiB));
        // The record holds the source extension and CRLF, so the merged output is named movie.avi.
        WriteBytes(dir / "parts/movie.nf", ".avi\r\n");
        SwitchPage(1);
        dialogs.Choose(dir / "parts/movie.001");
        Click(form->Button4);
        Type(form->Edit6, dir / "out");
        Tick(c.deleting);
        CloseAtStep(c.step, MsgAnswer::Yes);
        Click(form->Button6);
        EXPECT_EQ(dialogs.Take(), c.boxes);
        EXPECT_TRUE(form->CloseAfterRun());
        // Pieces are deleted only after they are merged. Stopping inside piece 1 leaves all four,
        // while stopping in piece 2 with delete on has already removed movie.001.
        EXPECT_EQ(ListNames(dir / "parts"), c.piecesLeft);
        // The output survives a stop only when it holds pieces already deleted; then it is exactly
        // piece 1's MiB, and otherwise the out folder is left empty.
        if (c.outputBytes == 0)
            EXPECT_EQ(ListNames(dir / "out"), std::set<std::string>{});
        else
            EXPECT_EQ(ReadBytes(dir / "out/movie.avi"), content.substr(0, c.outputBytes));
    }
}

}  // namespace
