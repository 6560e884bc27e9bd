// What a run owes the media it writes to and the people who carry them: questions asked on
// what the run will really do.
#include <filesystem>

#include "cutter/Texts.h"
#include "tests/support/FormFixture.h"

using namespace kolvi;
using namespace kolvi::test;
namespace fs = std::filesystem;

namespace {

using MediaRulesTest = FormFixture;

TEST_F(MediaRulesTest, TheManyPiecesQuestionCountsWhatTheRunWillMake) {
    WriteBytes(dir / "movie.avi", std::string(50, 'x'));
    PrepareSplit(dir / "movie.avi", "1", 2, dir / "out");
    ASSERT_EQ(Text(form->Label7), "50");
    // The download goes on after the figures were shown: 500 pieces now.
    WriteBytes(dir / "movie.avi", std::string(500, 'x'));
    dialogs.Answer(MsgAnswer::No);
    Click(form->Button3);
    EXPECT_EQ(dialogs.Take(), std::vector<std::string>{texts::kTooManyPieces});
    EXPECT_FALSE(fs::exists(dir / "out/movie.001"));
}

}  // namespace

class MergeMediaTest : public FormFixture {
  protected:
    // Three pieces of one block each and the record, in parts/.
    void ThreePieces() {
        content = RandomBytes(3 * 524288);
        fs::create_directory(dir / "parts");
        for (int n = 0; n < 3; ++n)
            WriteBytes(dir / ("parts/movie.00" + std::to_string(n + 1)),
                       content.substr(n * 524288, 524288));
        WriteBytes(dir / "parts/movie.nf", ".avi\r\n");
        SwitchPage(1);
        dialogs.Choose(dir / "parts/movie.001");
        Click(form->Button4);
        Type(form->Edit6, dir / "out");
        Tick(true);
    }
    std::string content;
};

TEST_F(MergeMediaTest, APieceIsDeletedOnlyWhileTheOutputIsStillTheFileTheRunWrote) {
    ThreePieces();
    // Another run takes the output's name while piece 2 is being joined.
    AtStep(*form, 2, [&] {
        WriteBytes(dir / "out/other", "x");
        fs::rename(FsPath(dir / "out/other"), FsPath(dir / "out/movie.avi"));
    });
    Click(form->Button6);
    EXPECT_EQ(dialogs.Take(), std::vector<std::string>{texts::kFile + std::string("\"movie.avi\"") +
                                                       texts::kChangedDuringMerge});
    EXPECT_EQ(ListNames(dir / "parts"),
              (std::set<std::string>{"movie.002", "movie.003", "movie.nf"}));
}

#ifndef _WIN32
TEST_F(MergeMediaTest, PiecesThatCannotBeDeletedAreNamedInTheLastBox) {
    ThreePieces();
    // A folder whose entries cannot change, as on a disc: even root cannot delete there.
    if (Shell("chattr +i '" + dir / "parts" + "' 2>/dev/null") != 0)
        GTEST_SKIP() << "chattr +i needs root and a file system that has it";
    Click(form->Button6);
    Shell("chattr -i '" + dir / "parts" + "'");
    EXPECT_EQ(dialogs.Take(),
              std::vector<std::string>{std::string(texts::kMergeDoneNotDeleted) +
                                       "\"movie.001\"" + texts::kNotDeletedAfter});
    EXPECT_EQ(ReadBytes(dir / "out/movie.avi"), content);
    EXPECT_EQ(ListNames(dir / "parts").size(), 4u);
    EXPECT_EQ(Bar(), 10000);
}
#endif
