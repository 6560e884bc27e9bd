// What a run owes the media it writes to and the people who carry them: questions asked on
// what the run will really do, one run of a set at a time, names compared as the medium
// compares them, identities held, room checked first.
#ifndef _WIN32
#include <unistd.h>
#endif

#include <filesystem>
#include <optional>

#include "cutter/Texts.h"
#include "platform/files.h"
#include "tests/support/FormFixture.h"
#ifndef _WIN32
#include "tests/support/MountedImage.h"
#endif

using namespace kolvi;
using namespace kolvi::test;
namespace fs = std::filesystem;

namespace {

using MediaRulesTest = FormFixture;

// Makes an empty file at path and gives the path back.
std::string WriteAndName(const std::string& path) {
    WriteBytes(path, "");
    return path;
}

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
#ifdef _WIN32
    GTEST_SKIP() << "Windows lets no other program take the name of a file the merge holds open";
#endif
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

TEST_F(MediaRulesTest, PiecesOfAnOlderLongerSetAreAskedAboutAfterASplit) {
    WriteBytes(dir / "movie.avi", "0123456789");
    struct Case {
        MsgAnswer answer;
        std::set<std::string> names;
        const char* last;
    } cases[] = {
        {MsgAnswer::Yes, {"movie.001", "movie.002", "movie.nf", "movie.sha256"}, texts::kSplitDone},
        {MsgAnswer::No,
         {"movie.001", "movie.002", "movie.003", "movie.004", "movie.nf", "movie.sha256"},
         "文件切割完毕，但文件夹中还留有旧的切割文件\"movie.003\"等，合并前请删除它们！"},
    };
    for (const Case& c : cases) {
        Renew();
        fs::remove_all(FsPath(dir / "out"));
        fs::create_directory(FsPath(dir / "out"));
        for (const char* old : {"movie.003", "movie.004"}) WriteBytes(dir / ("out/" + std::string(old)), "old");
        PrepareSplit(dir / "movie.avi", "5", 2, dir / "out");
        dialogs.Answer(c.answer);
        Click(form->Button3);
        EXPECT_EQ(dialogs.Take(),
                  (std::vector<std::string>{"文件夹中有旧的切割文件\"movie.003\"等，它们会被合并到这次切割的文件中，删除吗？",
                                            c.last}));
        EXPECT_EQ(ListNames(dir / "out"), c.names);
    }
}

TEST_F(MergeMediaTest, ASecondRunOfASetThatIsRunningIsRefused) {
    ThreePieces();
    // Another run (a merge of the same set, or a split into it) holds the set.
    std::optional<SetLock> other = SetLock::TryAcquire(dir / "parts", "movie");
    ASSERT_TRUE(other);
    Click(form->Button6);
    EXPECT_EQ(dialogs.Take(), std::vector<std::string>{texts::kSetBusy});
    EXPECT_EQ(ListNames(dir / "parts").size(), 4u);
    EXPECT_FALSE(fs::exists(FsPath(dir / "out/movie.avi")));

    Renew();
    WriteBytes(dir / "movie.avi", "0123456789");
    PrepareSplit(dir / "movie.avi", "5", 2, dir / "parts");
    Click(form->Button3);
    EXPECT_EQ(dialogs.Take(), std::vector<std::string>{texts::kSetBusy});
    EXPECT_EQ(ReadBytes(dir / "parts/movie.001"), content.substr(0, 524288));
}

#ifndef _WIN32
TEST_F(MediaRulesTest, OnFatNamesInOtherLetterCaseAreTheSameFiles) {
    MountedImage stick(MountedImage::Kind::Fat);
    REQUIRE_IMAGE(stick);
    Shell("mkdir '" + (stick / "cs2") + "'");
    const std::string content = RandomBytes(3000);
    struct Case {
        const char* source;  // in cs2
        const char* folder;  // the save folder as typed
    } cases[] = {
        {"movie.003", "CS2"},  // piece 3 would be the source
        {"Movie.NF", "cs2"},   // the record would be the source
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.source);
        Renew();
        const std::string source = stick / ("cs2/" + std::string(c.source));
        WriteBytes(source, content);
        PrepareSplit(source, "1000", 2, stick / c.folder);
        Click(form->Button3);
        EXPECT_EQ(dialogs.Take(), std::vector<std::string>{texts::kSameAsSource});
        EXPECT_EQ(ReadBytes(source), content);
        Shell("rm -f '" + source + "'");
    }
}

TEST_F(MergeMediaTest, PiecesOnFatKeepTheirIdentityWhenTheSystemForgetsThem) {
    MountedImage stick(MountedImage::Kind::Fat);
    REQUIRE_IMAGE(stick);
    content = RandomBytes(3 * 524288);
    for (int n = 0; n < 3; ++n)
        WriteBytes(stick / ("movie.00" + std::to_string(n + 1)), content.substr(n * 524288, 524288));
    WriteBytes(stick / "movie.nf", ".avi\r\n");
    SwitchPage(1);
    dialogs.Choose(stick / "movie.001");
    Click(form->Button4);
    Type(form->Edit6, dir / "out");
    Tick(true);
    // Memory pressure in the middle of the merge: FAT gives unheld files new inode numbers.
    AtStep(*form, 2, [] { DropCaches(); });
    Click(form->Button6);
    EXPECT_EQ(dialogs.Take(), std::vector<std::string>{texts::kMergeDone});
    EXPECT_EQ(ReadBytes(dir / "out/movie.avi"), content);
    EXPECT_EQ(ListNames(stick.Root()), std::set<std::string>{});
}

TEST_F(MergeMediaTest, ARunThatCannotFitTheStickIsRefusedBeforeItWrites) {
    MountedImage stick(MountedImage::Kind::Fat);  // 64 MiB
    REQUIRE_IMAGE(stick);
    // Five pieces of 1 GiB without data: past FAT's largest file.
    fs::create_directory(FsPath(dir / "big"));
    for (int n = 1; n <= 5; ++n)
        ASSERT_EQ(::truncate(WriteAndName(dir / ("big/movie.00" + std::to_string(n))).c_str(),
                             1LL << 30),
                  0);
    SwitchPage(1);
    dialogs.Choose(dir / "big/movie.001");
    Click(form->Button4);
    Type(form->Edit2, ".avi");
    Type(form->Edit6, stick.Root());
    Click(form->Button6);
    std::vector<std::string> boxes = dialogs.Take();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].rfind(texts::kFsPrefix, 0), 0u) << boxes[0];
    EXPECT_NE(boxes[0].find("4096.00 MB"), std::string::npos) << boxes[0];
    EXPECT_NE(boxes[0].find("5120.00 MB"), std::string::npos) << boxes[0];
    EXPECT_EQ(ListNames(stick.Root()), std::set<std::string>{});

    // A split of 100 MiB onto it: more than its free space.
    Renew();
    const std::string source = WriteAndName(dir / "movie.bin");
    ASSERT_EQ(::truncate(source.c_str(), 100LL << 20), 0);
    PrepareSplit(source, "10", 0, stick.Root());
    Click(form->Button3);
    boxes = dialogs.Take();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].rfind(texts::kNoRoom, 0), 0u) << boxes[0];
    EXPECT_EQ(ListNames(stick.Root()), std::set<std::string>{});
}
#endif
