// Real faults in the middle of a command, the disk changing under the window, and hostile
// file names: every case either works exactly or is refused clearly, and loses nothing.
#ifndef _WIN32
#include <sys/resource.h>
#include <sys/stat.h>
#endif

#include <filesystem>
#include <set>

#include "cutter/Texts.h"
#include "tests/support/FormFixture.h"

using namespace kolvi;
using namespace kolvi::test;
namespace fs = std::filesystem;

namespace {

#ifndef _WIN32  // RLIMIT_FSIZE makes a full disk on POSIX only
// Limits the size of any file this process writes, for the life of the object.
class FileSizeLimit {
  public:
    explicit FileSizeLimit(rlim_t bytes) {
        ::getrlimit(RLIMIT_FSIZE, &saved_);
        rlimit limit{bytes, saved_.rlim_max};
        ::setrlimit(RLIMIT_FSIZE, &limit);
    }
    ~FileSizeLimit() { ::setrlimit(RLIMIT_FSIZE, &saved_); }

  private:
    rlimit saved_{};
};
#endif

using ReliabilityTest = FormFixture;

}  // namespace

#ifndef _WIN32
TEST_F(ReliabilityTest, DiskFullInTheMiddleOfASplit) {
    const std::string source = dir / "movie.avi";
    const std::string content = RandomBytes(3 * 1048576);
    WriteBytes(source, content);
    PrepareSplit(source, "1", 0, dir / "out");
    {
        FileSizeLimit limit(700000);
        Click(form->Button3);
    }
    EXPECT_EQ(dialogs.Take(), std::vector<std::string>{"Disk full."});
    EXPECT_EQ(ReadBytes(source), content);
    // Piece 1 could not be written whole: nothing is left, not even its unfinished bytes.
    EXPECT_EQ(ListNames(dir / "out"), std::set<std::string>{});

    // The window answers: the same split now succeeds.
    Click(form->Button3);
    EXPECT_EQ(dialogs.Take().back(), texts::kSplitDone);
    EXPECT_EQ(ReadBytes(dir / "out/movie.001") + ReadBytes(dir / "out/movie.002") +
                  ReadBytes(dir / "out/movie.003"),
              content);
}

TEST_F(ReliabilityTest, DiskFullInTheMiddleOfAMergeKeepsThePiecesNotYetAppended) {
    const std::string content = RandomBytes(4 * 300000);
    fs::create_directory(dir / "parts");
    for (int n = 0; n < 4; ++n)
        WriteBytes(dir / ("parts/movie.00" + std::to_string(n + 1)),
                   content.substr(n * 300000, 300000));
    SwitchPage(1);
    Type(form->Edit3, dir / "parts/movie.001");
    Type(form->Edit2, ".avi");
    Type(form->Edit6, dir / "out");
    Tick(true);
    {
        FileSizeLimit limit(700000);
        Click(form->Button6);
    }
    // The output is the only copy of pieces 1 and 2: it stays, holding exactly them.
    EXPECT_EQ(dialogs.Take(),
              std::vector<std::string>{"合并中止(Disk full.)：文件\"movie.avi\"保存着第1至2块的内容；"
                                       "第3至4块仍在原处，尚未合并。"});
    EXPECT_EQ(ListNames(dir / "parts"), (std::set<std::string>{"movie.003", "movie.004"}));
    EXPECT_EQ(ReadBytes(dir / "out/movie.avi"), content.substr(0, 600000));

    // The window answers: merging what is left works.
    Tick(false);
    Type(form->Edit3, dir / "parts/movie.003");
    Type(form->Edit6, dir / "rest");
    Type(form->Edit2, ".avi");
    Click(form->Button6);
    EXPECT_EQ(dialogs.Take(), std::vector<std::string>{texts::kChoose001});
    fs::rename(dir / "parts/movie.003", dir / "parts/movie.001");
    fs::rename(dir / "parts/movie.004", dir / "parts/movie.002");
    Type(form->Edit3, dir / "parts/movie.001");
    Type(form->Edit6, dir / "rest");
    Type(form->Edit2, ".avi");
    Click(form->Button6);
    EXPECT_EQ(dialogs.Take(), std::vector<std::string>{texts::kMergeDone});
    EXPECT_EQ(ReadBytes(dir / "rest/movie.avi"), content.substr(600000));
}

#endif

TEST_F(ReliabilityTest, SourceGoneOrReplacedBetweenChoosingAndSplitting) {
    const std::string source = dir / "movie.avi";
    WriteBytes(source, RandomBytes(5000));
    PrepareSplit(source, "1000", 2, dir / "out");

    fs::remove(source);
    Click(form->Button3);
    EXPECT_EQ(dialogs.Take(), std::vector<std::string>{texts::kNoSuchFile});

    fs::create_directory(source);  // a folder is no file
    Click(form->Button3);
    EXPECT_EQ(dialogs.Take(), std::vector<std::string>{texts::kNoSuchFile});
    fs::remove(source);

#ifndef _WIN32  // Windows has no FIFOs in its folders
    ASSERT_EQ(::mkfifo(source.c_str(), 0666), 0);  // exists, but cannot be read as a file
    Click(form->Button3);
    EXPECT_EQ(dialogs.Take(), std::vector<std::string>{"File access denied."});
#endif
    EXPECT_FALSE(fs::exists(dir / "out"));
}

TEST_F(ReliabilityTest, APieceRemovedWhileTheMergeRunsIsReportedNotPassedOver) {
#ifdef _WIN32
    GTEST_SKIP() << "on Windows a piece the merge holds open stays readable when it is removed";
#endif
    fs::create_directory(dir / "parts");
    for (int n = 1; n <= 4; ++n)
        WriteBytes(dir / ("parts/p.00" + std::to_string(n)), std::string(10, '0' + n));
    MakeReadOnly(dir / "parts/p.001");
    SwitchPage(1);
    Type(form->Edit3, dir / "parts/p.001");
    Type(form->Edit2, "txt");
    Type(form->Edit6, dir / "out");
    Tick(true);
    // Asked about the read-only first piece after it was appended: meanwhile piece 3 goes.
    dialogs.onQuestion = [&](const std::string&) { fs::remove(dir / "parts/p.003"); };
    dialogs.Answer(MsgAnswer::No);
    Click(form->Button6);
    // The set was fixed with four pieces: the output lacks one, which the user must hear.
    EXPECT_EQ(dialogs.Take().back(),
              std::string(texts::kFile) + "\"p.003\"" + texts::kChangedDuringMerge);
    EXPECT_EQ(ReadBytes(dir / "out/p.txt"), std::string(10, '1') + std::string(10, '2'));
    EXPECT_EQ(ListNames(dir / "parts"), (std::set<std::string>{"p.001", "p.004"}));
}

#ifndef _WIN32  // expectations in POSIX path form; their Windows forms are not written yet
TEST_F(ReliabilityTest, HostileNamesWorkExactlyOrAreRefused) {
    const std::string names[] = {
        "电影 第1部.avi", "with blank.mkv",  "quote\"s.bin",      "it's.bin",
        "hash#1.bin",     "per%cent%s.bin",  "-leading-dash.bin", "many.dots.in.name.tar.gz",
        "new\nline.bin",  "back\\slash.bin", "colon:x.bin",       std::string(240, 'L') + ".bin",
    };
    int n = 0;
    for (const std::string& name : names) {
        const std::string folder = dir / ("case" + std::to_string(n++));
        fs::create_directory(folder);
        const std::string source = folder + "/" + name;
        const std::string content = RandomBytes(2500, n);
        WriteBytes(source, content);
        Renew();
        PrepareSplit(source, "1000", 2, folder + "/pieces");
        Click(form->Button3);
        ASSERT_EQ(dialogs.Take(), std::vector<std::string>{texts::kSplitDone}) << name;

        const std::string base = fs::path(name).stem().string();
        const std::string ext = fs::path(name).extension().string();
        EXPECT_EQ(
            ListNames(folder + "/pieces"),
            (std::set<std::string>{base + ".001", base + ".002", base + ".003", base + ".nf",
                                   base + ".sha256"}))
            << name;
        SwitchPage(1);
        Type(form->Edit3, folder + "/pieces/" + base + ".001");
        EXPECT_EQ(Text(form->Edit2), ext) << name;
        Type(form->Edit6, folder + "/joined");
        Click(form->Button6);
        EXPECT_EQ(dialogs.Take(), std::vector<std::string>{texts::kMergeDone}) << name;
        EXPECT_EQ(ReadBytes(folder + "/joined/" + name), content) << name;
    }
}

TEST_F(ReliabilityTest, NamesThatCannotBeShownOrMadeAreRefusedClearly) {
    // Bytes that are not UTF-8 cannot stand in a text field: the path shown names no file.
    const std::string invalid = dir / "bad\xff\xfe.bin";
    WriteBytes(invalid, "abc");
    PrepareSplit(invalid, "1", 2, dir / "out");
    Click(form->Button3);
    EXPECT_EQ(dialogs.Take(), std::vector<std::string>{texts::kNoSuchFile});
    EXPECT_FALSE(fs::exists(dir / "out"));
    EXPECT_EQ(ReadBytes(invalid), "abc");

    // A name whose pieces would be too long for the file system: piece 1 cannot be created.
    const std::string longName = std::string(253, 'L') + ".a";
    WriteBytes(dir / longName, "abc");
    PrepareSplit(dir / longName, "1", 2, dir / "out");
    Click(form->Button3);
    EXPECT_EQ(dialogs.Take(), std::vector<std::string>{"\"" + std::string(253, 'L') + ".001\"" +
                                                       texts::kReadOnlyAbort});
    EXPECT_TRUE(fs::is_empty(dir / "out"));
}
#endif
