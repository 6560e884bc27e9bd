// The merge page: the first piece, its folder as save folder, the record's extension.
#ifndef _WIN32
#include <sys/stat.h>
#endif

#include <filesystem>

#include "tests/support/FormFixture.h"

using namespace kolvi;
using namespace kolvi::test;
namespace fs = std::filesystem;

namespace {

// Each test starts on the merge page with a parts folder holding one first piece, movie.001, and
// no record beside it.
class MergePageTest : public FormFixture {
  protected:
    void SetUp() override {
        // The fixture's own setup runs first, since dir and form come from it.
        FormFixture::SetUp();
        fs::create_directory(parts);
        WriteBytes(parts + "/movie.001", "abc");
        SwitchPage(1);
    }
    // The path is queued with the dialog stub before Button4 is clicked, so the pick the click
    // makes gets it.
    void Pick(const std::string& path) {
        dialogs.Choose(path);
        Click(form->Button4);
    }
    const std::string parts = dir / "parts";
};

}  // namespace

TEST_F(MergePageTest, PickingAFirstPieceFillsFolderAndExtension) {
    WriteBytes(parts + "/movie.nf", ".avi\r\n");
    // The bar is set to a nonzero value first, so the zero checked below shows that picking a
    // piece resets it.
    form->ProgressBar1->SetPosition(10000);
    Pick(parts + "/movie.001");
    EXPECT_EQ(Text(form->Edit3), parts + "/movie.001");
    EXPECT_EQ(Text(form->Edit6), parts + "/");
    EXPECT_EQ(form->SavedExt, ".avi");
    EXPECT_EQ(Text(form->Edit2), ".avi");
    EXPECT_EQ(Bar(), 0);
    EXPECT_TRUE(dialogs.shown.empty());
}

TEST_F(MergePageTest, RecordVariants) {
    // Each pair is a record's content and the extension expected from it: only the first line
    // counts, CR and LF are cut, blanks stay, and an empty record gives "".
    const std::pair<std::string, const char*> cases[] = {
        {".avi\r\n.mkv\r\n", ".avi"}, {".avi", ".avi"}, {".avi\n", ".avi"},
        {" .avi \r\n", " .avi "},     {"\r\n", ""},     {"", ""},
    };
    int n = 0;
    for (const auto& [content, ext] : cases) {
        // Each case uses its own base name, set0 to set5, because picking the same piece again
        // would not reread its record.
        const std::string base = parts + "/set" + std::to_string(n++);
        WriteBytes(base + ".001", "x");
        WriteBytes(base + ".nf", content);
        Pick(base + ".001");
        EXPECT_EQ(form->SavedExt, ext);
        EXPECT_EQ(Text(form->Edit2), ext);
    }
    Pick(parts + "/movie.001");  // no record at all
    EXPECT_EQ(form->SavedExt, "");
    EXPECT_EQ(Text(form->Edit2), "");
}

TEST_F(MergePageTest, PickingTheSamePieceAgainRestoresTheExtensionWithoutReading) {
    WriteBytes(parts + "/movie.nf", ".avi\r\n");
    Pick(parts + "/movie.001");
    Type(form->Edit2, "mkv");
    // The record now says .zip, but the pick below must still give .avi, the extension saved for
    // this piece.
    WriteBytes(parts + "/movie.nf", ".zip\r\n");
    Pick(parts + "/movie.001");
    EXPECT_EQ(Text(form->Edit2), ".avi");
    EXPECT_EQ(form->SavedExt, ".avi");
}

#ifndef _WIN32  // expectations in POSIX path form; their Windows forms are not written yet
TEST_F(MergePageTest, SaveFolderFollowsEveryChangeOfTheFirstPiece) {
    Pick(parts + "/movie.001");
    Type(form->Edit6, "/elsewhere");
    fs::create_directory(dir / "other");
    WriteBytes(dir / "other/clip.001", "x");
    Pick(dir / "other/clip.001");
    EXPECT_EQ(Text(form->Edit6), dir / "other/");

    // Typed key by key: each text proposes its folder; the record is read once it matches.
    WriteBytes(parts + "/movie.nf", ".avi");
    const std::string path = parts + "/movie.001";
    std::string typed;
    Type(form->Edit3, "");
    for (char c : path) {
        typed += c;
        Type(form->Edit3, typed);
        // The save folder is the text up to and including its last slash: typing parts + "/m"
        // gives parts + "/".
        EXPECT_EQ(Text(form->Edit6), typed.substr(0, typed.rfind('/') + 1));
        if (typed == parts + "/movie") {
            EXPECT_EQ(form->SavedExt, ".avi");
        }
    }
    EXPECT_EQ(Text(form->Edit2), ".avi");
    Type(form->Edit3, "movie.001");
    // With no slash, rfind gives npos, npos + 1 is 0, and substr(0, 0) leaves the folder empty.
    EXPECT_EQ(Text(form->Edit6), "");
}

#endif

TEST_F(MergePageTest, ChangingTheSaveFolderRefreshesTheSplitPage) {
    Type(form->Edit4, "/typed/on/split/page");
    Pick(parts + "/movie.001");
    // The split page's folder is rebuilt from Edit1, so what was typed into Edit4 is gone.
    EXPECT_EQ(Text(form->Edit4), "");  // Edit1 is empty
    EXPECT_TRUE(dialogs.shown.empty());
}

#ifndef _WIN32  // a FIFO is a POSIX file type
TEST_F(MergePageTest, ARecordThatCannotBeReadLeavesNoEarlierExtensionBehind) {
    WriteBytes(parts + "/movie.nf", ".pdf\r\n");
    Pick(parts + "/movie.001");
    ASSERT_EQ(Text(form->Edit2), ".pdf");
    WriteBytes(parts + "/b.001", "xyz");
    // A FIFO at the record's name exists but is no plain file.
    ASSERT_EQ(::mkfifo((parts + "/b.nf").c_str(), 0666), 0);
    Pick(parts + "/b.001");
    EXPECT_EQ(dialogs.Take().size(), 1u);  // the error box for the record
    EXPECT_EQ(form->SavedExt, "");
    EXPECT_EQ(Text(form->Edit2), "");
    Click(form->Button6);
    // With the extension cleared, merging is refused and no output named "b." is made.
    EXPECT_EQ(dialogs.Take(), std::vector<std::string>{"输入不能为空！"});
    EXPECT_FALSE(fs::exists(parts + "/b."));
}
#endif
