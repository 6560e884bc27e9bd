// `kolvi FILE`: the window opens with FILE on the page it belongs to, its fields filled as
// the page fills them when the user chooses that file.
#include <gtest/gtest.h>

#include "cutter/Texts.h"
#include "tests/support/QtFormFixture.h"
#include "ui/qt/Start.h"

using namespace kolvi;
using namespace kolvi::test;

namespace {

using OpenFileTest = QtFormFixture;

}  // namespace

TEST_F(OpenFileTest, ASourceLandsOnTheSplitPage) {
    WriteBytes(dir / "movie.avi", std::string(2048, 'x'));
    OpenGivenFile(*form, dir / "movie.avi");
    EXPECT_EQ(form->PageControl1->currentWidget(), form->TabSheet1);
    EXPECT_EQ(Text(form->Edit1), dir / "movie.avi");
    EXPECT_EQ(Text(form->Edit4), dir.Path() + "/");
    EXPECT_EQ(Text(form->Label2), "2.00");
    EXPECT_EQ(Text(form->Label3), "KB");
    EXPECT_EQ(Text(form->Edit3), "");
    EXPECT_TRUE(dialogs.Take().empty());
}

TEST_F(OpenFileTest, AFirstPieceLandsOnTheMergePage) {
    WriteBytes(dir / "movie.001", "x");
    WriteBytes(dir / "movie.nf", ".avi\r\n");
    OpenGivenFile(*form, dir / "movie.001");
    EXPECT_EQ(form->PageControl1->currentWidget(), form->TabSheet2);
    EXPECT_EQ(Text(form->Edit3), dir / "movie.001");
    EXPECT_EQ(Text(form->Edit6), dir.Path() + "/");
    EXPECT_EQ(Text(form->Edit2), ".avi");
    EXPECT_EQ(Text(form->Edit1), "");
    // The page switch ran as a user's does: the open dialog now looks for first pieces.
    EXPECT_EQ(form->Logic().OpenDialog1.Filter, texts::kFirstPieceFilter);
    EXPECT_TRUE(dialogs.Take().empty());
}

TEST_F(OpenFileTest, NoFileLeavesTheStartState) {
    OpenGivenFile(*form, "");
    EXPECT_EQ(form->PageControl1->currentWidget(), form->TabSheet1);
    EXPECT_EQ(Text(form->Edit1), "");
    EXPECT_EQ(Text(form->Edit3), "");
}
