// The split command: pieces against coreutils split, the checks in order, overwrite and
// read-only endings, save folders, progress, and the refusals that protect the source.
#include <filesystem>
#include <set>

#include "cutter/Texts.h"
#include "platform/files.h"
#include "tests/support/FormFixture.h"

using namespace kolvi;
using namespace kolvi::test;
namespace fs = std::filesystem;

namespace {

// Fixture with a one-call split and the expected box texts.
class SplitCommandTest : public FormFixture {
  protected:
    // Opens source, enters the piece size in bytes, sets the save folder and splits.
    void Split(const std::string& source, std::int64_t pieceBytes, const std::string& folder) {
        // Passes the same third argument, 2, that most tests here use; the big-source test passes
        // 0 with "1024" and gets 1 GiB pieces.
        PrepareSplit(source, std::to_string(pieceBytes), 2, folder);
        Click(form->Button3);
    }

    std::string Done() { return texts::kSplitDone; }
};

// Expected overwrite question: kFile, then the quoted piece name, then kExistsOverwrite.
std::string OverwriteQuestion(const std::string& name) {
    return std::string(texts::kFile) + "\"" + name + "\"" + texts::kExistsOverwrite;
}

}  // namespace

TEST_F(SplitCommandTest, PiecesEqualWhatCoreutilsSplitWritesAndJoinBack) {
    // Sizes sit one byte below, at and above a piece size, cover exact multiples and short tails;
    // 10 bytes in 4-byte pieces give 4, 4 and 2.
    const std::pair<std::int64_t, std::int64_t> cases[] = {
        // source size, piece size
        {999, 1000},        {1000, 1000},     {1001, 1000},     {3000, 1000},
        {524287, 524288},   {524288, 524288}, {524289, 524288}, {3 * 1048576 + 1000, 1048576},
        {3000005, 1000000}, {10, 4},
    };
    int round = 0;
    for (auto [size, pieceSize] : cases) {
        const std::string ours = dir / ("ours" + std::to_string(round));
        const std::string theirs = dir / ("theirs" + std::to_string(round));
        fs::create_directories(theirs);
        // round is incremented here. The ours and theirs folders use the old value, and
        // RandomBytes is seeded with the new one.
        const std::string source = dir / ("movie" + std::to_string(round++) + ".avi");
        WriteBytes(source, RandomBytes(size, round));
        Split(source, pieceSize, ours);
        ASSERT_EQ(dialogs.Take(), std::vector<std::string>{Done()}) << size;
        EXPECT_EQ(Bar(), 10000);

        const std::string base = fs::path(source).stem().string();
#ifdef _WIN32
        // On Windows ReferenceSplit writes the expected pieces into theirs with the same "base."
        // prefix.
        ReferenceSplit(source, pieceSize, theirs + "/" + base + ".");
#else
        // split with -d -a 3 --numeric-suffixes=1 names pieces base.001, base.002 and so on, the
        // naming ours must match.
        ASSERT_EQ(Shell("cd '" + theirs + "' && split -b " + std::to_string(pieceSize) +
                        " -d -a 3 --numeric-suffixes=1 '" + source + "' '" + base + ".'"),
                  0);
#endif
        // Our folder must hold exactly split's pieces plus the .nf record and the .sha256
        // manifest.
        std::set<std::string> expected = ListNames(theirs);
        expected.insert(base + ".nf");
        expected.insert(base + ".sha256");
        ASSERT_EQ(ListNames(ours), expected) << size << "/" << pieceSize;
#ifndef _WIN32
        // The manifest, as sha256sum itself checks it.
        EXPECT_EQ(Shell("cd '" + ours + "' && sha256sum --quiet --strict -c '" + base + ".sha256'"),
                  0)
            << size << "/" << pieceSize;
#endif
        // Pieces are compared in name order, and their concatenation must rebuild the source.
        std::string joined;
        for (const std::string& name : ListNames(theirs)) {
            EXPECT_EQ(ReadBytes(ours + "/" + name), ReadBytes(theirs + "/" + name)) << name;
            joined += ReadBytes(ours + "/" + name);
        }
        EXPECT_EQ(joined, ReadBytes(source));
        EXPECT_EQ(ReadBytes(ours + "/" + base + ".nf"), ".avi\r\n");
    }
}

TEST_F(SplitCommandTest, RecordKeepsTheSourceExtension) {
    // The record is named by dropping the last extension, and it stores that extension plus CRLF.
    // A name without a dot stores only CRLF, a trailing dot stores ".", and ".profile" counts
    // wholly as extension, giving ".nf".
    const std::tuple<const char*, const char*, const char*> cases[] = {
        {"movie.avi", "movie.nf", ".avi\r\n"}, {"backup.tar.gz", "backup.tar.nf", ".gz\r\n"},
        {"README", "README.nf", "\r\n"},       {"notes.", "notes.nf", ".\r\n"},
        {".profile", ".nf", ".profile\r\n"},
    };
    for (auto [name, record, bytes] : cases) {
        WriteBytes(dir / name, "0123456789");
        Split(dir / name, 4, dir / "out");
        EXPECT_EQ(dialogs.Take(), std::vector<std::string>{Done()});
        EXPECT_EQ(ReadBytes(dir / ("out/" + std::string(record))), bytes) << name;
        // Stripping the three characters ".nf" gives the piece stem; ten bytes in 4-byte pieces
        // end with ".003" holding "89".
        std::string firstPiece = std::string(record).substr(0, std::string(record).size() - 3);
        EXPECT_EQ(ReadBytes(dir / ("out/" + firstPiece + ".001")), "0123") << name;
        EXPECT_EQ(ReadBytes(dir / ("out/" + firstPiece + ".003")), "89") << name;
        fs::remove_all(dir / "out");
    }
}

TEST_F(SplitCommandTest, ChecksInTheirOrder) {
    const std::string source = dir / "src.bin";
    // An empty source, so the size label shows 0.
    WriteBytes(source, "");
    PrepareSplit(source, "5", 2);
    EXPECT_EQ(Text(form->Label2), "0");
    // A zero size shown comes first, even with every other input missing.
    Type(form->Edit1, "");
    Type(form->Edit4, "");
    // The bar is moved away first to show that even a refused split resets it to 0.
    form->ProgressBar1->SetPosition(5000);
    Click(form->Button3);
    EXPECT_EQ(dialogs.Take(), std::vector<std::string>{texts::kZeroByteFile});
    EXPECT_EQ(Bar(), 0);

    Renew();
    WriteBytes(source, std::string(100, 'x'));
    // Blanking each of the three fields alone gives the same empty-input box; clearing shown keeps
    // only this click's boxes.
    for (TextField* empty : {form->Edit1, form->Edit4, form->Edit5}) {
        PrepareSplit(source, "5", 2, dir.Path());
        Type(empty, "");
        dialogs.shown.clear();
        Click(form->Button3);
        EXPECT_EQ(dialogs.Take(), std::vector<std::string>{texts::kEmptyInput});
    }

    PrepareSplit(source, "5", 2, dir.Path());
    // A missing source with both fields filled gives only kNoSuchFile.
    Type(form->Edit1, dir / "missing");
    Type(form->Edit4, dir.Path());
    Click(form->Button3);
    EXPECT_EQ(dialogs.Take(), std::vector<std::string>{texts::kNoSuchFile});

    PrepareSplit(source, "5", 2, dir.Path());
    Type(form->Edit5, "0");
    Click(form->Button3);
    EXPECT_EQ(dialogs.Take(), std::vector<std::string>{texts::kZeroPieceSize});
    // A zero piece size also clears the size field and the count label.
    EXPECT_EQ(Text(form->Edit5), "");
    EXPECT_EQ(Text(form->Label7), "");

    // "0.0" passes the zero test; the empty count then fails to convert: error box.
    PrepareSplit(source, "5", 2, dir.Path());
    Type(form->Edit5, "0.0");
    Click(form->Button3);
    EXPECT_EQ(dialogs.Take(), std::vector<std::string>{"'' is not a valid integer value."});
    // The conversion error ends the click before anything is written next to the source.
    EXPECT_EQ(ListNames(dir.Path()), std::set<std::string>{"src.bin"});
}

TEST_F(SplitCommandTest, PieceCountLimitAndQuestion) {
    const std::string source = dir / "src.bin";
    WriteBytes(source, std::string(1000, 'x'));
    // count is the text Label7 must show, the ceiling of 1000 bytes over pieceSize, e.g. 1000 / 11
    // rounds up to 91.
    struct Case {
        int pieceSize;
        const char* count;
        bool asks;
        MsgAnswer answer;
        bool splits;
    } cases[] = {
        {1, "1000", false, MsgAnswer::Yes, false},  // refused: at most 999
        {2, "500", true, MsgAnswer::No, false},
        {10, "100", true, MsgAnswer::Yes, true},
        {11, "91", false, MsgAnswer::Yes, true},
    };
    // 1000 pieces are refused with kAtMost999 and no question. 500 and 100 ask kTooManyPieces,
    // where No stops before the folder is created; 91 splits without asking.
    for (const Case& c : cases) {
        const std::string out = dir / ("out" + std::to_string(c.pieceSize));
        PrepareSplit(source, std::to_string(c.pieceSize), 2, out);
        ASSERT_EQ(Text(form->Label7), c.count);
        if (c.asks) dialogs.Answer(c.answer);
        Click(form->Button3);
        std::vector<std::string> expected;
        if (std::string(c.count) == "1000") expected.push_back(texts::kAtMost999);
        if (c.asks) expected.push_back(texts::kTooManyPieces);
        if (c.splits) expected.push_back(Done());
        EXPECT_EQ(dialogs.Take(), expected) << c.count;
        EXPECT_EQ(fs::exists(out), c.splits) << c.count;
    }

    // 999 pieces ask and split; 99 pieces do not ask.
    WriteBytes(source, std::string(999, 'y'));
    PrepareSplit(source, "1", 2, dir / "out999");
    dialogs.Answer(MsgAnswer::Yes);
    Click(form->Button3);
    EXPECT_EQ(dialogs.Take(), (std::vector<std::string>{texts::kTooManyPieces, Done()}));
    // 999 one-byte pieces end at src.999, and no four-digit name appears.
    EXPECT_EQ(ReadBytes(dir / "out999/src.999"), "y");
    EXPECT_FALSE(fs::exists(dir / "out999/src.1000"));
    WriteBytes(dir / "small.bin", std::string(99, 'z'));
    PrepareSplit(dir / "small.bin", "1", 2, dir / "out99");
    Click(form->Button3);
    // 99 pieces split with no question.
    EXPECT_EQ(dialogs.Take(), std::vector<std::string>{Done()});
}

TEST_F(SplitCommandTest, OverwriteQuestionsPerPiece) {
    const std::string source = dir / "movie.avi";
    WriteBytes(source, "AAAABBBBCC");
    const std::string out = dir / "out";
    // The first run leaves AAAA, BBBB, CC and a record; the record and the source are then changed
    // so that any rewrite shows.
    Split(source, 4, out);
    dialogs.shown.clear();
    WriteBytes(out + "/movie.nf", "old record");
    WriteBytes(source, "aaaabbbbcc");

    // No at piece 1: cancelled, nothing changed, bar at minimum.
    dialogs.Answer(MsgAnswer::No);
    Click(form->Button3);
    EXPECT_EQ(dialogs.Take(),
              (std::vector<std::string>{OverwriteQuestion("movie.001"), texts::kCancelled}));
    EXPECT_EQ(ReadBytes(out + "/movie.001"), "AAAA");
    // Cancelling at the first question writes nothing and resets the bar to its minimum.
    EXPECT_EQ(Bar(), 0);

    // Yes at piece 1, No at piece 2: piece 1 rewritten, the rest and the record untouched.
    dialogs.Answer(MsgAnswer::Yes);
    dialogs.Answer(MsgAnswer::No);
    Click(form->Button3);
    EXPECT_EQ(dialogs.Take(), (std::vector<std::string>{OverwriteQuestion("movie.001"),
                                                        OverwriteQuestion("movie.002"), Done()}));
    EXPECT_EQ(ReadBytes(out + "/movie.001"), "aaaa");
    EXPECT_EQ(ReadBytes(out + "/movie.002"), "BBBB");
    EXPECT_EQ(ReadBytes(out + "/movie.nf"), "old record");
    // A run that skipped pieces still ends with the bar at its maximum.
    EXPECT_EQ(Bar(), 10000);
}

TEST_F(SplitCommandTest, ReadOnlyPieceAndUncreatableFolders) {
    const std::string source = dir / "movie.avi";
    WriteBytes(source, "AAAABBBBCC");
    const std::string out = dir / "out";
    fs::create_directory(out);
    WriteBytes(out + "/movie.002", "keep");
    // A read-only piece 2 already waits in the folder.
    MakeReadOnly(out + "/movie.002");

    PrepareSplit(source, "4", 2, out);
    dialogs.Answer(MsgAnswer::Yes);
    Click(form->Button3);
    // Yes to overwriting a read-only piece still fails: the error box ends the run after piece 1
    // was written, with no record and the bar at 10000.
    EXPECT_EQ(dialogs.Take(),
              (std::vector<std::string>{OverwriteQuestion("movie.002"),
                                        "\"movie.002\"为只读,不能被覆盖!操作中止"}));
    EXPECT_EQ(ReadBytes(out + "/movie.001"), "AAAA");
    EXPECT_EQ(ReadBytes(out + "/movie.002"), "keep");
    EXPECT_FALSE(fs::exists(out + "/movie.nf"));
    EXPECT_EQ(Bar(), 10000);

    // A save folder that runs through a file: piece 1 cannot be created.
    WriteBytes(dir / "blocker", "x");
    Type(form->Edit4, dir / "blocker/sub");
    Click(form->Button3);
    // A piece that cannot be created gets the same box before any write, so the bar stays at 0 and
    // the blocking file is unchanged.
    EXPECT_EQ(dialogs.Take(), std::vector<std::string>{"\"movie.001\"为只读,不能被覆盖!操作中止"});
    EXPECT_EQ(Bar(), 0);
    EXPECT_EQ(ReadBytes(dir / "blocker"), "x");

    // Missing levels are created one by one, with or without a trailing separator.
    for (const char* folder : {"new/deep/er", "new2/deep/"}) {
        // Every missing level under dir is created; piece 3 holding "CC" shows the split ran to
        // its end.
        Type(form->Edit4, dir / folder);
        Click(form->Button3);
        EXPECT_EQ(dialogs.Take(), std::vector<std::string>{Done()});
        EXPECT_EQ(ReadBytes(dir / (std::string(folder) + "/movie.003")), "CC");
    }
}

TEST_F(SplitCommandTest, ProgressStepsPerPiece) {
    // values lists the bar positions after the reset to the minimum, in order.
    const struct {
        std::int64_t size, pieceSize;
        std::vector<int> values;
    } cases[] = {
        {100000, 30000, {10000}},                       // below one block: no step
        {3000000, 1000000, {1666, 3332, 4998, 10000}},  // one full pass per piece
        {3 * 1048576, 1048576, {1428, 2856, 4284, 5712, 7140, 8568, 10000}},
    };
    // For 3 MiB in 1 MiB pieces, six blocks each move the bar by 10000 / 7, truncated to 1428,
    // before the final 10000.
    for (const auto& c : cases) {
        const std::string source = dir / "src";
        WriteBytes(source, RandomBytes(c.size));
        PrepareSplit(source, std::to_string(c.pieceSize), 2,
                     dir / ("p" + std::to_string(c.pieceSize)));
        // Moving the bar to 5 and draining BarMoves makes the reset to the minimum the first
        // recorded move.
        form->ProgressBar1->SetPosition(5);
        BarMoves();
        Click(form->Button3);
        std::vector<int> values = BarMoves();
        values.erase(values.begin());  // the reset to the minimum
        EXPECT_EQ(values, c.values) << c.pieceSize;
        dialogs.shown.clear();
    }
}

TEST_F(SplitCommandTest, CallsOfManyBlocksMoveTheBarAndCutAsOneBlockAtATime) {
    const struct {
        std::int64_t size, pieceSize;
    } cases[] = {
        {3000000, 1000000},              // one full pass and a rest per piece
        {3 * 1048576, 1048576},          // two blocks per piece, no rest
        {9 * 524288 + 5, 4 * 524288},    // the last piece's passes step past the source's end
        {5 * 1048576 + 1, 5 * 1048576},  // twenty steps of 909: the bar starts over
    };
    // Steps of 909 reach 9999 after eleven moves, the next shows 0, and eight more reach 7272
    // before the final 10000.
    const std::vector<int> startsOver{909,  1818, 2727, 3636, 4545, 5454, 6363,
                                      7272, 8181, 9090, 9999, 0,    909,  1818,
                                      2727, 3636, 4545, 5454, 6363, 7272, 10000};
    int round = 0;
    for (const auto& c : cases) {
        const std::string source = dir / ("movie" + std::to_string(++round) + ".avi");
        const std::string content = RandomBytes(c.size, round);
        WriteBytes(source, content);
        std::vector<int> blockByBlock;
        // One block per call, a whole piece per call, and this machine's own pace.
        for (const char* pace : {"block", "piece", "clock"}) {
            Renew();
            // The clock pace sets nothing with CallsTake after Renew.
            if (std::string(pace) == "block") CallsTake(*form, 1'000'000'000);
            if (std::string(pace) == "piece") CallsTake(*form, 0);
            const std::string out = dir / (std::string(pace) + std::to_string(round));
            PrepareSplit(source, std::to_string(c.pieceSize), 2, out);
            BarMoves();
            Click(form->Button3);
            EXPECT_EQ(dialogs.Take(), std::vector<std::string>{Done()}) << pace;
            std::vector<int> values = BarMoves();
            // The block pace runs first and fixes the sequence that every other pace must match.
            if (blockByBlock.empty()) blockByBlock = values;
            if (c.pieceSize == 5 * 1048576) {
                EXPECT_EQ(values, startsOver) << pace;
            }
            EXPECT_EQ(values, blockByBlock) << pace << " " << c.pieceSize;
            std::string joined;
            // n runs up to ceil(size / pieceSize), e.g. 3 for 3000000 in 1000000. No case here has
            // more than nine pieces, so ".00" plus n spells every name.
            for (std::int64_t n = 1; n * c.pieceSize < c.size + c.pieceSize; ++n) {
                const std::string piece =
                    ReadBytes(out + "/movie" + std::to_string(round) + ".00" + std::to_string(n));
                // substr clips the last piece to what is left of the source.
                EXPECT_EQ(piece, content.substr((n - 1) * c.pieceSize, c.pieceSize)) << pace;
                joined += piece;
            }
            EXPECT_EQ(joined, content) << pace;
        }
    }
}

TEST_F(SplitCommandTest, NeverCreatesAPieceOrRecordOverTheSource) {
    // A source named like a piece or a record, split into its own folder, by any path text.
    for (const char* name : {"x.001", "x.003", "x.nf"}) {
        const std::string source = dir / name;
        const std::string content = RandomBytes(3000);
        WriteBytes(source, content);
#ifdef _WIN32
        // Wine makes no symbolic links; the same folder by another text stands for one.
        fs::create_directory(dir / "link");
        const std::string link = dir / "link/..";
#else
        fs::create_symlink(dir.Path(), dir / "link");
        const std::string link = dir / "link";
#endif
        // The source's own folder as plain text, with a trailing separator, and through the link.
        for (const std::string& folder : {dir.Path(), dir.Path() + "/", link}) {
            PrepareSplit(source, "1000", 2, folder);
            Click(form->Button3);
            EXPECT_EQ(dialogs.Take(), std::vector<std::string>{texts::kSameAsSource}) << name;
            EXPECT_EQ(ReadBytes(source), content) << name;
        }
        // Only the source and the link remain, so no piece or record was created.
        EXPECT_EQ(ListNames(dir.Path()), (std::set<std::string>{name, "link"}));
        fs::remove(source);
        // The link is removed before the next name creates it again.
        fs::remove(FsPath(dir / "link"));
    }
}

TEST_F(SplitCommandTest, StaleFiguresAreCheckedAgainstTheFileItself) {
    const std::string source = dir / "src.bin";
    WriteBytes(source, std::string(500, 'x'));
    PrepareSplit(source, "1", 2, dir / "out");
    // Label7 shows the count for the size the file had at PrepareSplit.
    ASSERT_EQ(Text(form->Label7), "500");
    // The file grew to need more than 999 pieces since its count was shown.
    WriteBytes(source, std::string(1500, 'x'));
    // The click checks the file again: 1500 one-byte pieces exceed 999.
    Click(form->Button3);
    EXPECT_EQ(dialogs.Take(), std::vector<std::string>{texts::kAtMost999});
    EXPECT_FALSE(fs::exists(dir / "out"));

    // Emptied since its size was shown: nothing written, no record.
    WriteBytes(source, "");
    Click(form->Button3);
    EXPECT_EQ(dialogs.Take(), std::vector<std::string>{texts::kZeroByteFile});
    EXPECT_FALSE(fs::exists(dir / "out"));

    // A count past 32 bits is refused like any count over 999.
    fs::resize_file(source, 3LL << 30);
    Type(form->Edit1, "");
    PrepareSplit(source, "1", 2, dir / "out");
    ASSERT_EQ(Text(form->Label7), "3221225472");
    Click(form->Button3);
    EXPECT_EQ(dialogs.Take(), std::vector<std::string>{texts::kAtMost999});
    EXPECT_FALSE(fs::exists(dir / "out"));
}

TEST_F(SplitCommandTest, SourcesOverTwoGigabytes) {
    // Sparse with marks at the edges of the pieces; the pieces are real and removed after.
    if (fs::space(dir.Path()).available < (3ULL << 30))
        GTEST_SKIP() << "needs 3 GiB free in " << dir.Path() << " for the pieces";
    const std::string source = dir / "big.img";
    // Two GiB plus one MiB plus seven bytes, cut into 1 GiB pieces: two full ones and a last of 1
    // MiB + 7.
    const std::int64_t size = (2LL << 30) + 1048576 + 7;
    WriteBytes(source, "");
    fs::resize_file(source, static_cast<std::uintmax_t>(size));
    {
        std::FILE* f = std::fopen(source.c_str(), "r+b");
        // Marks on the first byte of piece 1, the last byte of piece 1, the first of piece 2 and
        // inside piece 3, so a misplaced cut changes a hash.
        for (std::int64_t at : {0LL, (1LL << 30) - 1, 1LL << 30, (2LL << 30) + 5}) {
            std::fseek(f, at, SEEK_SET);
            std::fputc('M', f);
        }
        std::fclose(f);
    }
    PrepareSplit(source, "1024", 0, dir / "out");
    // With this third argument Label2 shows the size in MiB: 2049 MiB plus 7 bytes prints as
    // 2049.00.
    EXPECT_EQ(Text(form->Label2), "2049.00");
    EXPECT_EQ(Text(form->Label7), "3");
    Click(form->Button3);
    EXPECT_EQ(dialogs.Take(), std::vector<std::string>{Done()});

    // Reads from the start of the file and hashes only bytes in [offset, offset + length), xor
    // then multiply per byte. It stops at that end or at end of file, so for the source every byte
    // before offset is read and skipped.
    auto checksum = [](const std::string& path, std::int64_t offset, std::int64_t length) {
        File f = File::OpenRead(path);
        std::vector<char> buffer(1 << 20);
        std::uint64_t hash = 1469598103934665603ULL;
        std::int64_t position = 0, end = offset + length;
        while (position < end) {
            std::size_t n = f.Read(buffer.data(), buffer.size());
            if (n == 0) break;
            for (std::size_t i = 0; i < n; ++i, ++position)
                if (position >= offset && position < end)
                    hash = (hash ^ static_cast<unsigned char>(buffer[i])) * 1099511628211ULL;
        }
        return hash;
    };
    const std::int64_t piece = 1LL << 30;
    const std::int64_t sizes[] = {piece, piece, size - 2 * piece};
    for (int n = 0; n < 3; ++n) {
        const std::string path = dir / ("out/big.00" + std::to_string(n + 1));
        // Each piece is removed after its check to free the space it took.
        ASSERT_EQ(static_cast<std::int64_t>(fs::file_size(path)), sizes[n]);
        EXPECT_EQ(checksum(path, 0, sizes[n]), checksum(source, n * piece, sizes[n])) << n;
        fs::remove(path);
    }
}
