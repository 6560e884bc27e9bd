// The merge command: joins pieces written by an outside tool, the steps in order, gaps,
// progress, deletion, and the refusals that protect pieces and output.
#ifndef _WIN32
#include <sys/stat.h>
#include <unistd.h>
#endif

#include <filesystem>
#include <fstream>
#include <set>

#include "cutter/Texts.h"
#include "tests/support/FormFixture.h"

using namespace kolvi;
using namespace kolvi::test;
namespace fs = std::filesystem;

namespace {

class MergeCommandTest : public FormFixture {
  protected:
    void SetUp() override {
        FormFixture::SetUp();
        fs::create_directory(parts);
        SwitchPage(1);
    }

    // Cuts content into parts/movie.001... with coreutils split and writes the record.
    std::string Pieces(const std::string& content, std::size_t pieceSize,
                       const char* record = ".avi\r\n") {
        WriteBytes(dir / "source.tmp", content);
#ifdef _WIN32
        ReferenceSplit(dir / "source.tmp", static_cast<std::int64_t>(pieceSize), parts + "/movie.");
#else
        EXPECT_EQ(Shell("cd '" + parts + "' && split -b " + std::to_string(pieceSize) +
                        " -d -a 3 --numeric-suffixes=1 ../source.tmp movie."),
                  0);
#endif
        fs::remove(dir / "source.tmp");
        if (record) WriteBytes(parts + "/movie.nf", record);
        return parts + "/movie.001";
    }

    // Picks the first piece, then sets extension and save folder as given.
    void Prepare(const std::string& firstPiece, const std::string& ext, const std::string& folder,
                 bool deleting = false) {
        dialogs.Choose(firstPiece);
        Click(form->Button4);
        Type(form->Edit2, ext);
        Type(form->Edit6, folder);
        Tick(deleting);
    }

    const std::string parts = dir / "parts";
};

std::vector<std::string> Boxes(std::initializer_list<const char*> texts) {
    return std::vector<std::string>(texts.begin(), texts.end());
}

}  // namespace

TEST_F(MergeCommandTest, JoinsPiecesOfAnOutsideToolByteForByte) {
    const std::string content = RandomBytes(2 * 1048576 + 1000);
    const std::string first = Pieces(content, 1048576);
    Prepare(first, ".avi", parts + "/");
    Click(form->Button6);
    EXPECT_EQ(dialogs.Take(), Boxes({texts::kMergeDone}));
    EXPECT_EQ(ReadBytes(parts + "/movie.avi"), content);
    EXPECT_EQ(ListNames(parts), (std::set<std::string>{"movie.001", "movie.002", "movie.003",
                                                       "movie.nf", "movie.avi"}));
    EXPECT_EQ(Bar(), 10000);
}

TEST_F(MergeCommandTest, DeletingIntoAFolderThatDoesNotExistYet) {
    const std::string content = RandomBytes(700000);
    const std::string first = Pieces(content, 300000);
    Prepare(first, ".avi", dir / "out/new", true);
    Click(form->Button6);
    EXPECT_EQ(dialogs.Take(), Boxes({texts::kMergeDone}));
    EXPECT_EQ(ReadBytes(dir / "out/new/movie.avi"), content);
    EXPECT_TRUE(ListNames(parts).empty());
    // The fields are left as they were: a second run stops at the missing first piece.
    EXPECT_EQ(Text(form->Edit3), first);
    Click(form->Button6);
    EXPECT_EQ(dialogs.Take(), Boxes({texts::kSourceMissing}));
}

TEST_F(MergeCommandTest, StepsBeforeTheOutputInTheirOrder) {
    const std::string first = Pieces("0123456789", 4);
    // Empty inputs, each alone.
    for (int empty = 0; empty < 3; ++empty) {
        Prepare(first, ".avi", parts);
        TextField* fields[] = {form->Edit3, form->Edit2, form->Edit6};
        Type(fields[empty], "");
        if (empty == 0) Type(form->Edit6, parts);
        dialogs.shown.clear();
        Click(form->Button6);
        EXPECT_EQ(dialogs.Take(), Boxes({texts::kEmptyInputMerge})) << empty;
    }

    Prepare(parts + "/movie.002", ".avi", parts);
    Click(form->Button6);
    EXPECT_EQ(dialogs.Take(), Boxes({texts::kChoose001}));

    // The extension question: No puts the record's extension back, Yes keeps the text.
    WriteBytes(parts + "/movie.nf", ".zip\r\n");
    Prepare(first, ".avi", dir / "no");
    dialogs.Answer(MsgAnswer::No);
    Click(form->Button6);
    EXPECT_EQ(dialogs.Take(), Boxes({texts::kExtDiffers, texts::kMergeDone}));
    EXPECT_EQ(Text(form->Edit2), ".zip");
    EXPECT_TRUE(fs::exists(dir / "no/movie.zip"));
    Prepare(first, ".avi", dir / "yes");
    dialogs.Answer(MsgAnswer::Yes);
    Click(form->Button6);
    EXPECT_EQ(dialogs.Take(), Boxes({texts::kExtDiffers, texts::kMergeDone}));
    EXPECT_TRUE(fs::exists(dir / "yes/movie.avi"));
    // The same extension without its dot still differs as text.
    Prepare(first, "zip", dir / "nodot");
    dialogs.Answer(MsgAnswer::Yes);
    Click(form->Button6);
    EXPECT_EQ(dialogs.Take(), Boxes({texts::kExtDiffers, texts::kMergeDone}));
    EXPECT_TRUE(fs::exists(dir / "nodot/movie.zip"));

    // Forbidden bytes: refused, the record's extension put back, nothing made on disk.
    fs::remove(parts + "/movie.nf");
    Type(form->Edit3, "");  // read the (now missing) record again
    for (const char* bad : {"a?b", "a\"b", "*", "a/b", "c:", "<", ">", "a\\b", "|"}) {
        Prepare(first, bad, dir / "never");
        Click(form->Button6);
        EXPECT_EQ(dialogs.Take(), Boxes({texts::kIllegalExt})) << bad;
        EXPECT_EQ(Text(form->Edit2), "") << bad;
        EXPECT_FALSE(fs::exists(dir / "never"));
    }

    Prepare(first, ".avi", parts);
    fs::rename(first, parts + "/moved");
    Click(form->Button6);
    EXPECT_EQ(dialogs.Take(), Boxes({texts::kSourceMissing}));
}

TEST_F(MergeCommandTest, OutputNamedLikeAPieceIsRefusedBeforeAnythingChanges) {
    const std::string first = Pieces("0123456789", 4, nullptr);
#ifdef _WIN32
    // Wine makes no symbolic links; the same folder by another text stands for one.
    const std::string link = dir / "parts/../parts";
#else
    fs::create_directory_symlink(parts, dir / "link");
    const std::string link = dir / "link";
#endif
    const std::pair<const char*, std::string> cases[] = {
        {"001", parts},
        {".001", parts + "/"},
        {"002", parts},
        {".003", link},
    };
    for (const auto& [ext, folder] : cases) {
        Prepare(first, ext, folder);
        Click(form->Button6);
        EXPECT_EQ(dialogs.Take(), Boxes({texts::kSameAsSource})) << ext;
    }
    EXPECT_EQ(ReadBytes(parts + "/movie.001"), "0123");
    EXPECT_EQ(ReadBytes(parts + "/movie.002"), "4567");
    EXPECT_EQ(ReadBytes(parts + "/movie.003"), "89");
}

TEST_F(MergeCommandTest, ExistingAndReadOnlyOutputs) {
    const std::string first = Pieces("0123456789", 4, nullptr);
    const std::string out = dir / "out";
    fs::create_directory(out);
    WriteBytes(out + "/movie.avi", "old");
    Prepare(first, ".avi", out);
    dialogs.Answer(MsgAnswer::No);
    Click(form->Button6);
    EXPECT_EQ(dialogs.Take(), Boxes({texts::kOutputExists, texts::kCancelledFull}));
    EXPECT_EQ(ReadBytes(out + "/movie.avi"), "old");

    // A missing save folder is created even when the answer is No.
    Type(form->Edit6, out + "/new/..");
    dialogs.Answer(MsgAnswer::No);
    Click(form->Button6);
    EXPECT_EQ(dialogs.Take(), Boxes({texts::kOutputExists, texts::kCancelledFull}));
    EXPECT_TRUE(fs::is_directory(out + "/new"));

    MakeReadOnly(out + "/movie.avi");
    Type(form->Edit6, out);
    Type(form->Edit2, "avi");
    dialogs.Answer(MsgAnswer::Yes);
    dialogs.Answer(MsgAnswer::No);
    Click(form->Button6);
    EXPECT_EQ(dialogs.Take(), Boxes({texts::kOutputExists, "\"movie.avi\"是只读文件，继续吗？",
                                     texts::kCancelledAscii}));
    EXPECT_EQ(Text(form->Edit2), "");  // back to the record's extension: none
    EXPECT_EQ(ReadBytes(out + "/movie.avi"), "old");
    EXPECT_TRUE(IsReadOnly(out + "/movie.avi"));

    Type(form->Edit2, "avi");
    dialogs.Answer(MsgAnswer::Yes);
    dialogs.Answer(MsgAnswer::Yes);
    Click(form->Button6);
    EXPECT_EQ(dialogs.Take(), Boxes({texts::kOutputExists, "\"movie.avi\"是只读文件，继续吗？",
                                     texts::kMergeDone}));
    EXPECT_EQ(ReadBytes(out + "/movie.avi"), "0123456789");
    EXPECT_FALSE(IsReadOnly(out + "/movie.avi"));

    // An output that cannot be created: the folder runs through a file.
    WriteBytes(dir / "blocker", "x");
    Type(form->Edit6, dir / "blocker/sub");
    Type(form->Edit2, "mkv");
    Click(form->Button6);
    EXPECT_EQ(dialogs.Take(), Boxes({texts::kWriteFailed}));
    EXPECT_EQ(Text(form->Edit2), "");
}

TEST_F(MergeCommandTest, GapsEmptyPiecesAndLongSets) {
    const std::string first = Pieces("0123456789", 4, nullptr);  // .001 .002 .003
    fs::rename(parts + "/movie.003", parts + "/movie.004");
    WriteBytes(parts + "/movie.005", "");
    Prepare(first, ".txt", parts, true);
    Click(form->Button6);
    EXPECT_EQ(dialogs.Take(), Boxes({texts::kMergeDone}));
    EXPECT_EQ(ReadBytes(parts + "/movie.txt"), "01234567");
    EXPECT_EQ(ListNames(parts), (std::set<std::string>{"movie.004", "movie.005", "movie.txt"}));

    // More than 999 pieces: the walk goes on with .1000, .1001; an empty piece adds nothing.
    fs::remove_all(parts);
    fs::create_directory(parts);
    std::string expected;
    for (int n = 1; n <= 1001; ++n) {
        std::string digits = std::to_string(n);
        if (digits.size() < 3) digits.insert(0, 3 - digits.size(), '0');
        std::string piece = n == 500 ? "" : std::to_string(n) + ",";
        WriteBytes(parts + "/long." + digits, piece);
        expected += piece;
    }
    Prepare(parts + "/long.001", "csv", dir / "joined");
    Click(form->Button6);
    EXPECT_EQ(dialogs.Take(), Boxes({texts::kMergeDone}));
    EXPECT_EQ(ReadBytes(dir / "joined/long.csv"), expected);
}

TEST_F(MergeCommandTest, ProgressStepsPerBlockSizedByEndNumberTimesPieceSize) {
    const std::string first = Pieces(RandomBytes(3 * 1048576), 1048576);
    Prepare(first, ".avi", dir / "out");
    BarMoves();
    Click(form->Button6);
    std::vector<int> values = BarMoves();
    EXPECT_EQ(values, (std::vector<int>{1111, 2222, 3333, 4444, 5555, 6666, 10000}));
    dialogs.shown.clear();

    // A piece of exactly one block takes one step; one byte more takes two.
    fs::remove_all(parts);
    fs::create_directory(parts);
    WriteBytes(parts + "/b.001", std::string(524288, 'a'));
    WriteBytes(parts + "/b.002", std::string(524289, 'b'));
    Prepare(parts + "/b.001", "bin", dir / "out");
    BarMoves();
    Click(form->Button6);
    // 3 × 524288 → blocks 4 → step 2500; 3 × 524289 → blocks 4 → step 2500
    values = BarMoves();
    EXPECT_EQ(values, (std::vector<int>{2500, 5000, 7500, 10000}));
    dialogs.shown.clear();
}

TEST_F(MergeCommandTest, CallsOfManyBlocksMoveTheBarAndJoinAsOneBlockAtATime) {
    // Pieces of 8 blocks and a byte take nine steps of 10000 div 33 = 303 each; the last
    // piece, of one byte, one step of 10000, which starts the bar over.
    std::vector<int> startsOver;
    for (int k = 1; k <= 18; ++k) startsOver.push_back(303 * k);
    startsOver.insert(startsOver.end(), {0, 10000});
    const struct {
        std::size_t size, pieceSize;
        std::vector<int> values;
    } cases[] = {
        {3 * 1048576, 1048576, {1111, 2222, 3333, 4444, 5555, 6666, 10000}},
        {2 * (4 * 1048576 + 1) + 1, 4 * 1048576 + 1, startsOver},
    };
    // Pieces in the output's file system, and in another one (tmpfs), where the kernel may
    // refuse and every byte passes through the one buffer.
    struct Removed {
        ~Removed() {
            std::error_code ec;
            fs::remove_all(path, ec);
        }
        std::string path;
    } shm{"/dev/shm/kolvi-merge-" + std::to_string(::getpid())};
    std::vector<std::string> places{parts};
    if (fs::is_directory("/dev/shm")) places.push_back(shm.path);
    int round = 0;
    for (const auto& c : cases) {
        const std::string content = RandomBytes(c.size, ++round);
        for (const std::string& place : places) {
            fs::remove_all(parts);
            fs::create_directories(parts);
            const std::string first = Pieces(content, c.pieceSize);
            if (place != parts) {
                fs::remove_all(place);
                fs::copy(parts, place);
            }
            for (const char* pace : {"block", "piece", "clock"}) {
                Renew();
                fs::remove_all(dir / "out");
                SwitchPage(1);
                if (std::string(pace) == "block") CallsTake(*form, 1'000'000'000);
                if (std::string(pace) == "piece") CallsTake(*form, 0);
                Prepare(place + "/movie.001", ".avi", dir / "out");
                BarMoves();
                Click(form->Button6);
                EXPECT_EQ(dialogs.Take(), Boxes({texts::kMergeDone})) << pace;
                std::vector<int> values = BarMoves();
                EXPECT_EQ(values, c.values) << pace << " " << place;
                EXPECT_EQ(ReadBytes(dir / "out/movie.avi"), content) << pace << " " << place;
            }
        }
    }
}

TEST_F(MergeCommandTest, ReadOnlyPiecesAndRecordWhenDeleting) {
    const std::string first = Pieces("0123456789", 4);
    MakeReadOnly(parts + "/movie.002");
    MakeReadOnly(parts + "/movie.nf");
    Prepare(first, ".avi", dir / "out", true);
    dialogs.Answer(MsgAnswer::No);   // keep piece 2
    dialogs.Answer(MsgAnswer::Yes);  // delete the record
    Click(form->Button6);
    EXPECT_EQ(dialogs.Take(), Boxes({"\"movie.002\"是只读文件，继续吗？",
                                     "\"movie.nf\"是只读文件，继续吗？", texts::kMergeDone}));
    EXPECT_EQ(ReadBytes(dir / "out/movie.avi"), "0123456789");
    EXPECT_EQ(ListNames(parts), std::set<std::string>{"movie.002"});
}

TEST_F(MergeCommandTest, NeverDeletesItsOwnOutputAsTheRecord) {
    const std::string first = Pieces("0123456789", 4);
    Prepare(first, "nf", parts, true);
    dialogs.Answer(MsgAnswer::Yes);  // .nf differs from the record's .avi
    dialogs.Answer(MsgAnswer::Yes);  // overwrite the record
    Click(form->Button6);
    EXPECT_EQ(dialogs.Take(), Boxes({texts::kExtDiffers, texts::kOutputExists, texts::kMergeDone}));
    EXPECT_EQ(ReadBytes(parts + "/movie.nf"), "0123456789");
    EXPECT_EQ(ListNames(parts), std::set<std::string>{"movie.nf"});
}

#ifndef _WIN32  // prlimit, strace and a child kolvi_drive are Linux tools
TEST_F(MergeCommandTest, ADiskFullMidwayLeavesEveryPieceNotFullyAppended) {
    const std::string content = RandomBytes(5 * 400000);
    const std::string first = Pieces(content, 400000);
    // The output may grow to 1,000,000 bytes: pieces 1 and 2 fit, piece 3 does not.
    std::string printed = RunDrive("prlimit --fsize=1000000",
                                   "merge '" + first + "' .avi '" + dir.Path() + "/out' delete");
    // The output is the only copy of pieces 1 and 2: it stays, holding exactly them.
    EXPECT_EQ(printed, std::string("box: 合并中止(Disk full.)：文件\"movie.avi\"保存着第1至2块的内容；"
                                   "第3至5块仍在原处，尚未合并。\n"));
    EXPECT_EQ(ListNames(parts),
              (std::set<std::string>{"movie.003", "movie.004", "movie.005", "movie.nf"}));
    EXPECT_EQ(ReadBytes(dir / "out/movie.avi"), content.substr(0, 800000));
    for (int n = 3; n <= 5; ++n)
        EXPECT_EQ(ReadBytes(parts + "/movie.00" + std::to_string(n)),
                  content.substr((n - 1) * 400000, 400000));
}

TEST_F(MergeCommandTest, EachPieceIsOnDiskInTheOutputBeforeItIsDeleted) {
    if (Shell("command -v strace >/dev/null") != 0) GTEST_SKIP() << "strace is not installed";
    const std::string first = Pieces(RandomBytes(30000), 10000);
    const std::string log = dir / "trace.log";
    // LeakSanitizer, in a sanitizer build, cannot run under ptrace. -y names each fd's file.
    std::string printed = RunDrive(
        "ASAN_OPTIONS=detect_leaks=0 strace -y -f -e trace=fsync,fdatasync,unlink,unlinkat -o '" +
            log + "'",
        "merge '" + first + "' .avi '" + dir.Path() + "/out/new' delete");
    ASSERT_EQ(printed, std::string("box: ") + texts::kMergeDone + "\n");
    std::ifstream trace(log);
    std::string line;
    bool synced = false;
    // The output's name lives in out/new, which the run created in out: both entries must
    // be on disk before the first piece goes.
    std::set<std::string> foldersSynced;
    int deleted = 0;
    while (std::getline(trace, line)) {
        if (line.find("fsync(") != std::string::npos ||
            line.find("fdatasync(") != std::string::npos) {
            // Synced under its final name, or under its temporary one before it took it.
            if (line.find("/out/new/movie.avi>") != std::string::npos ||
                line.find("/out/new/.movie.avi.kolvi-") != std::string::npos)
                synced = true;
            for (const char* folder : {"/out/new>", "/out>"})
                if (line.find(folder) != std::string::npos) foldersSynced.insert(folder);
        }
        if (line.find("unlink") != std::string::npos &&
            line.find("/parts/movie.00") != std::string::npos) {
            EXPECT_TRUE(synced) << "deleted before the output was synced: " << line;
            EXPECT_EQ(foldersSynced.size(), 2u) << "deleted before the output's folders: " << line;
            synced = false;
            ++deleted;
        }
    }
    EXPECT_EQ(deleted, 3);
}

#endif

#ifndef _WIN32  // expectations in POSIX path form; their Windows forms are not written yet
TEST_F(MergeCommandTest, RecordsInOtherEncodingsAskNothingUntypedAndNameTheOutputFaithfully) {
    const struct {
        std::string record;
        const char* shown;
        std::string output;  // its name in the pieces' folder
    } cases[] = {
        {".\xCA\xD3\xC6\xB5\r\n", ".视频", "movie.视频"},  // code page 936, from Windows
        {"\xEF\xBB\xBF.avi\r\n", ".avi", "movie.avi"},     // with a byte-order mark
        {std::string("\xFF\xFE.\0m\0k\0v\0\r\0\n\0", 14), ".mkv", "movie.mkv"},
        {"\x80\xFF\r\n", "\uFFFD\uFFFD", "movie.\x80\xFF"},  // no reading fits: its bytes
    };
    const std::string content = RandomBytes(10000);
    for (const auto& c : cases) {
        const std::string first = Pieces(content, 4096, nullptr);
        WriteBytes(parts + "/movie.nf", c.record);
        Type(form->Edit3, "");  // the same piece again would not read the record anew
        dialogs.Choose(first);
        Click(form->Button4);
        EXPECT_EQ(Text(form->Edit2), c.shown);
        Click(form->Button6);
        EXPECT_EQ(dialogs.Take(), Boxes({texts::kMergeDone})) << c.shown;
        EXPECT_EQ(ReadBytes(parts + "/" + c.output), content) << c.shown;
        fs::remove(parts + "/" + c.output);

        // A typed extension is still compared with the record's, and No shows it again.
        Type(form->Edit2, ".bin");
        dialogs.Answer(MsgAnswer::No);
        Click(form->Button6);
        EXPECT_EQ(dialogs.Take(), Boxes({texts::kExtDiffers, texts::kMergeDone})) << c.shown;
        EXPECT_EQ(Text(form->Edit2), c.shown);
        EXPECT_EQ(ReadBytes(parts + "/" + c.output), content) << c.shown;
        for (const auto& entry : fs::directory_iterator(parts)) fs::remove(entry.path());
    }
}
#endif

#ifndef _WIN32
// What the boxes say when a set's manifest (here sha256sum's own) finds a fault: the piece
// and the manifest named, and with deletion what the restored file already holds.
TEST_F(MergeCommandTest, ManifestFaultsAreBoxesNamingThePiece) {
    const std::string content = RandomBytes(3000);
    auto set = [&] {
        fs::remove_all(parts);
        fs::remove_all(dir / "out");
        fs::create_directory(parts);
        Pieces(content, 1000);
        EXPECT_EQ(Shell("cd '" + parts + "' && sha256sum movie.0* > movie.sha256"), 0);
    };

    set();
    WriteBytes(parts + "/movie.002", std::string(1000, 'x'));
    Prepare(parts + "/movie.001", ".avi", dir / "out", true);
    Click(form->Button6);
    EXPECT_EQ(dialogs.Take(),
              Boxes({"切割文件\"movie.002\"已损坏(与校验文件\"movie.sha256\"不符)，合并中止！"
                     "文件\"movie.avi\"保存着第1块的内容；第2至3块仍在原处，尚未合并。"}));
    EXPECT_EQ(ReadBytes(dir / "out/movie.avi"), content.substr(0, 1000));

    set();
    fs::remove(parts + "/movie.002");
    Click(form->Button6);
    EXPECT_EQ(dialogs.Take(),
              Boxes({"缺少切割文件\"movie.002\"(校验文件\"movie.sha256\"中列有它)，没有合并！"}));
    EXPECT_FALSE(fs::exists(dir / "out/movie.avi"));

    set();
    WriteBytes(parts + "/movie.004", "stale");
    Click(form->Button6);
    EXPECT_EQ(dialogs.Take(), Boxes({"切割文件\"movie.004\"不在校验文件\"movie.sha256\"中，"
                                     "可能是旧的切割文件，没有合并！"}));

    set();
    WriteBytes(parts + "/movie.sha256", "not a manifest\n");
    dialogs.Answer(MsgAnswer::No);
    Click(form->Button6);
    EXPECT_EQ(dialogs.Take(),
              Boxes({"校验文件\"movie.sha256\"第1行有误，不能用它检查切割文件。不检查，继续合并吗？",
                     texts::kCancelledFull}));
    EXPECT_EQ(ListNames(parts), (std::set<std::string>{"movie.001", "movie.002", "movie.003",
                                                       "movie.nf", "movie.sha256"}));
}
#endif
