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
