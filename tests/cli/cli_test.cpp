// The command line end to end: the real kolvi program on real files, with no terminal and
// on a pseudo-terminal; pieces and restored files compared with coreutils split and cmp.
#include "cli/Cli.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "cutter/Texts.h"
#include "tests/cli/Spawn.h"
#include "tests/support/TempDir.h"

using namespace kolvi;
using namespace kolvi::test;
namespace fs = std::filesystem;

namespace {

// The line the program prints when a question comes up with no terminal to ask on.
const std::string kNoTerminal = "kolvi: no terminal to ask on: answered No";

// Every message on standard error has this form: the "kolvi: " prefix and a newline.
std::string Line(const std::string& text) { return "kolvi: " + text + "\n"; }

// The overwrite question exactly as printed. For movie.001 it is kFile, then "movie.001" in double
// quotes, then kExistsOverwrite and " [y/N] ".
std::string Overwrite(const std::string& name) {
    return std::string(texts::kFile) + "\"" + name + "\"" + texts::kExistsOverwrite + " [y/N] ";
}

// cmp -s prints nothing and exits 0 only when the two files are byte for byte equal.
bool Same(const std::string& a, const std::string& b) {
    return Shell("cmp -s '" + a + "' '" + b + "'") == 0;
}

// Every test has its own temporary folder, and Run starts the program in it, so relative names
// resolve there.
class CliTest : public ::testing::Test {
  protected:
    Ran Run(const std::vector<std::string>& args) { return RunWithoutTerminal(args, dir.Path()); }
    // A source of size random bytes in the test's folder.
    std::string Source(const std::string& name, std::size_t size, std::uint32_t seed = 1) {
        WriteBytes(dir / name, RandomBytes(size, seed));
        return dir / name;
    }
    TempDir dir;
};

}  // namespace

// 3 MiB plus 1000 bytes at 1M gives four pieces: three of 1048576 bytes and one of 1000. coreutils
// split with -d -a 3 and --numeric-suffixes=1 names its pieces movie.001 to movie.004 too, so each
// pair is compared with cmp.
TEST_F(CliTest, SplitWritesWhatCoreutilsSplitWritesAndMergeRestoresIt) {
    const std::string source = Source("movie.avi", 3 * 1048576 + 1000);
    // Relative names and the default folders: the source's and the pieces' own.
    Ran split = Run({"split", "movie.avi", "--size", "1M"});
    EXPECT_EQ(split.status, 0) << split.err;
    EXPECT_EQ(split.err, Line(texts::kSplitDone));
    EXPECT_EQ(split.out, "");
    ASSERT_EQ(Shell("cd '" + dir.Path() +
                    "' && mkdir theirs && split -b 1048576 -d -a 3 "
                    "--numeric-suffixes=1 movie.avi theirs/movie."),
              0);
    for (const char* n : {"001", "002", "003", "004"})
        EXPECT_TRUE(
            Same(dir / ("movie." + std::string(n)), dir / ("theirs/movie." + std::string(n))))
            << n;
    EXPECT_FALSE(fs::exists(dir / "movie.005"));
    // The record holds the source's extension with a CRLF ending.
    EXPECT_EQ(ReadBytes(dir / "movie.nf"), ".avi\r\n");

    Ran merge = Run({"merge", "movie.001", "--to", "out"});
    EXPECT_EQ(merge.status, 0) << merge.err;
    EXPECT_EQ(merge.err, Line(texts::kMergeDone));
    EXPECT_TRUE(Same(source, dir / "out/movie.avi"));

    // Another extension, and the pieces deleted once joined.
    merge =
        Run({"merge", dir / "movie.001", "--ext", "mkv", "--to", dir / "out", "--delete", "--yes"});
    EXPECT_EQ(merge.status, 0) << merge.err;
    EXPECT_TRUE(Same(source, dir / "out/movie.mkv"));
    EXPECT_EQ(merge.err, std::string(texts::kExtDiffers) + " [y/N] y\n" + Line(texts::kMergeDone));
    EXPECT_EQ(ListNames(dir.Path()), (std::set<std::string>{"movie.avi", "out", "theirs"}));
}

TEST_F(CliTest, SizesTakeThePagesUnits) {
    Source("data.bin", 5000000);
    // A bare number means megabytes ("2" is 2097152), K and M are powers of 1024 (1.5m is
    // 1572864), and a fraction of a byte is dropped (4999999.9b is 4999999).
    const std::pair<const char*, std::int64_t> cases[] = {
        // SIZE, bytes per piece
        {"1M", 1048576},    {"1MB", 1048576},    {"2", 2097152},      {"1.5m", 1572864},
        {"1000K", 1024000}, {"1000kb", 1024000}, {"999999B", 999999}, {"4999999.9b", 4999999},
    };
    for (const auto& [size, bytes] : cases) {
        const std::string folder = dir / ("pieces-" + std::string(size));
        const Ran split = Run({"split", "data.bin", "--size", size, "--to", folder});
        EXPECT_EQ(split.status, 0) << size << ": " << split.err;
        EXPECT_EQ(fs::file_size(folder + "/data.001"), static_cast<std::uintmax_t>(bytes)) << size;
        // This rounds up: at 1M, (5000000 + 1048575) / 1048576 = 5 pieces, and with the record and
        // the manifest that makes 7 names.
        const std::int64_t count = (5000000 + bytes - 1) / bytes;
        // The pieces, the record and the manifest.
        EXPECT_EQ(ListNames(folder).size(), static_cast<std::size_t>(count + 2)) << size;
    }
}

TEST_F(CliTest, RefusesAsThePagesDoAndWritesNothing) {
    Source("data.bin", 1000);
    Source("large.bin", 3000);
    WriteBytes(dir / "empty.bin", "");
    WriteBytes(dir / "set.002", "x");
    const std::string missing = dir / "nowhere.001";
    struct Case {
        std::vector<std::string> args;
        std::string text;
    };
    // "abc" on the empty file and "-1" on a missing file report the size, not the file. 3000 bytes
    // at 3B would be 1000 pieces, one more than 999.
    const Case cases[] = {
        // The split page, in the order its checks run.
        {{"split", "empty.bin", "--size", "abc"}, texts::kInvalidSize},
        {{"split", "empty.bin", "--size", "1M"}, texts::kZeroByteFile},
        {{"split", "data.bin", "--size", ""}, texts::kEmptyInput},
        {{"split", "", "--size", "1"}, texts::kEmptyInput},
        {{"split", "data.bin", "--size", "1", "--to", ""}, texts::kEmptyInput},
        {{"split", "missing.bin", "--size", "1"}, texts::kNoSuchFile},
        {{"split", "missing.bin", "--size", "-1"}, texts::kInvalidSize},
        {{"split", "data.bin", "--size", "0"}, texts::kZeroPieceSize},
        {{"split", "data.bin", "--size", "0KB"}, texts::kZeroPieceSize},
        {{"split", "data.bin", "--size", "2048"}, texts::kInvalidSize},
        {{"split", "data.bin", "--size", "0.5B"}, texts::kInvalidSize},
        {{"split", "data.bin", "--size", "1,5"}, texts::kInvalidSize},
        {{"split", "data.bin", "--size", "10G"}, texts::kInvalidSize},
        {{"split", "data.bin", "--size", "M"}, texts::kInvalidSize},
        {{"split", "large.bin", "--size", "3B"}, texts::kAtMost999},
        // The merge page.
        {{"merge", "data.bin", "--ext", "avi"}, texts::kChoose001},
        {{"merge", "set.002"}, texts::kEmptyInputMerge},
        {{"merge", missing}, texts::kEmptyInputMerge},
        {{"merge", missing, "--ext", ""}, texts::kEmptyInputMerge},
        {{"merge", missing, "--ext", "a*"}, texts::kIllegalExt},
        {{"merge", missing, "--ext", "avi"}, texts::kSourceMissing},
    };
    // Every refusal has to exit 1, print exactly its one line, and leave the folder as it was.
    const std::set<std::string> before = ListNames(dir.Path());
    for (const Case& c : cases) {
        const Ran ran = Run(c.args);
        EXPECT_EQ(ran.status, 1) << c.args[2];
        EXPECT_EQ(ran.err, Line(c.text)) << c.args[1] << " " << c.args[2];
        EXPECT_EQ(ListNames(dir.Path()), before) << c.args[2];
    }
}

TEST_F(CliTest, ARecordThatCannotBeReadLeavesTheExtensionToBeGiven) {
    const std::string source = Source("movie.avi", 3000);
    ASSERT_EQ(Run({"split", "movie.avi", "--size", "1000B", "--to", "set"}).status, 0);
    fs::remove(dir / "set/movie.nf");
    // A FIFO in place of the record is refused by its type, so the extension cannot be taken from
    // it.
    ASSERT_EQ(Shell("mkfifo '" + dir / "set/movie.nf" + "'"), 0);  // refused by its type

    Ran ran = Run({"merge", "set/movie.001"});
    EXPECT_EQ(ran.status, 1);
    ASSERT_GE(ran.err.size(), 2u);
    // The first line is about the record. Only the line after it is checked, and it asks for the
    // extension.
    EXPECT_EQ(ran.err.substr(ran.err.find('\n') + 1), Line(texts::kEmptyInputMerge)) << ran.err;
    ran = Run({"merge", "set/movie.001", "--ext", "avi", "--to", "out"});
    EXPECT_EQ(ran.status, 0) << ran.err;
    EXPECT_TRUE(Same(source, dir / "out/movie.avi"));
}

// Each malformed command line exits 2, points to --help, and writes nothing to standard output.
// --help and --version print to standard output and exit 0.
TEST_F(CliTest, UsageErrorsHelpAndVersion) {
    const std::vector<std::string> wrong[] = {
        {"split"},
        {"split", "a.bin"},
        {"split", "a.bin", "--size"},
        {"split", "a.bin", "b.bin", "--size", "1"},
        {"split", "a.bin", "--size", "1", "--ext", "avi"},
        {"merge", "a.001", "--size", "1"},
        {"merge", "a.001", "--yes", "--no-clobber"},
        {"merge", "a.001", "--delete=yes"},
        {"verify"},
        {"verify", "a.001", "--yes"},
        {"--help", "split"},
    };
    for (const auto& args : wrong) {
        const Ran ran = Run(args);
        EXPECT_EQ(ran.status, 2) << args[0] << " " << args.size();
        EXPECT_NE(ran.err.find("Try 'kolvi --help'."), std::string::npos) << ran.err;
        EXPECT_EQ(ran.out, "");
    }
    Ran ran = Run({"--help"});
    EXPECT_EQ(ran.status, 0);
    EXPECT_EQ(ran.out.rfind("Usage: kolvi split SOURCE --size SIZE", 0), 0u) << ran.out;
    EXPECT_EQ(ran.err, "");
    ran = Run({"--version"});
    EXPECT_EQ(ran.status, 0);
    EXPECT_EQ(ran.out, "kolvi " KOLVI_VERSION "\n");
}

TEST_F(CliTest, VerifyChecksASetAgainstItsManifestAndNamesTheFirstFault) {
    Source("movie.avi", 3 * 1048576 + 1000);
    ASSERT_EQ(Run({"split", "movie.avi", "--size", "1M", "--to", "set"}).status, 0);
    // 3 MiB plus 1000 bytes at 1M gives 4 pieces, all listed in movie.sha256.
    Ran ran = Run({"verify", "set/movie.001"});
    EXPECT_EQ(ran.status, 0) << ran.err;
    EXPECT_EQ(ran.err, Line("4 pieces match movie.sha256"));

    const std::pair<std::string, const char*> cases[] = {
        {"printf X | dd of=movie.003 bs=1 seek=1000 conv=notrunc status=none",
         "piece damaged: movie.003 does not match"},
        {"truncate -s -1 movie.004", "piece damaged: movie.004 does not match"},
        {"rm movie.002", "piece missing: movie.002 is listed"},
        {"echo old > movie.005", "piece not listed: movie.005"},
        {"sed -i 2s/^.// movie.sha256", "the manifest cannot be trusted: movie.sha256, line 2"},
        {"rm movie.sha256", "no manifest to check the set against: no file movie.sha256"},
        {"sha256sum -b movie.004 movie.001 movie.003 movie.002 > movie.sha256", nullptr},
    };
    int i = 0;
    for (const auto& [damage, said] : cases) {
        SCOPED_TRACE(damage);
        // Every case damages a fresh copy of set, so one damage never carries into the next case.
        // The names compared afterwards show that verify changes nothing.
        const std::string folder = "case" + std::to_string(++i);
        ASSERT_EQ(Shell("cd '" + dir.Path() + "' && cp -r set " + folder + " && cd " + folder +
                        " && " + damage),
                  0);
        const std::set<std::string> before = ListNames(dir / folder);
        ran = Run({"verify", folder + "/movie.001"});
        EXPECT_EQ(ran.status, said ? 1 : 0) << ran.err;
        if (said) {
            EXPECT_EQ(ran.err.rfind(std::string("kolvi: ") + said, 0), 0u) << ran.err;
        }
        EXPECT_EQ(ListNames(dir / folder), before);
    }
}

TEST_F(CliTest, ArgumentsForTheWindow) {
    const std::string here = fs::current_path().string();
    // As before, options the window does not read (Qt's among them) leave it as it starts.
    const std::pair<std::vector<std::string>, const char*> window[] = {
        {{}, ""},
        {{"movie.avi"}, "/movie.avi"},
        {{"/a/b.001"}, "/a/b.001"},
        {{"./split"}, "/./split"},
        {{"-reverse"}, ""},
        {{"-qwindowtitle", "X"}, ""},
        {{"a.avi", "b.avi"}, ""},
    };
    for (const auto& [args, file] : window) {
        std::string given = "unset";
        EXPECT_TRUE(cli::WantsWindow(args, given));
        // A relative file is expected joined to the current folder ("movie.avi" becomes here +
        // "/movie.avi"), and an absolute one as given. Options and two files leave it empty.
        const std::string expected = file[0] == '\0'     ? ""
                                     : args[0][0] == '/' ? std::string(file)
                                                         : here + file;
        EXPECT_EQ(given, expected);
    }
    // A command word, --help or --version means no window, even when the rest of the line is
    // wrong.
    const std::vector<std::string> commands[] = {
        {"split"}, {"--help"}, {"--version"}, {"verify", "a.001"}, {"merge", "a.001", "--bogus"}};
    for (const auto& args : commands) {
        std::string given;
        EXPECT_FALSE(cli::WantsWindow(args, given)) << args[0];
    }
}

// Each question, answered by --yes, by --no-clobber and, with neither, by no terminal.
TEST_F(CliTest, QuestionsAnsweredByFlagsOrNoWhenNoTerminal) {
    const std::string source = Source("movie.avi", 3000);
    ASSERT_EQ(Run({"split", "movie.avi", "--size", "1000B"}).status, 0);
    // The first piece now exists with other contents, so the next split meets the overwrite
    // question at piece 1.
    WriteBytes(dir / "movie.001", "mine");

    // A piece exists: kept, the split cancelled at its first piece.
    for (const char* flag : {"--no-clobber", ""}) {
        std::vector<std::string> args{"split", "movie.avi", "--size", "1000B"};
        if (*flag) args.push_back(flag);
        const Ran ran = Run(args);
        EXPECT_EQ(ran.status, 1);
        // With --no-clobber the No is simply echoed. With no flag the no-terminal line explains
        // it. Either way the split is cancelled and movie.001 stays "mine".
        const std::string why =
            *flag ? "" : kNoTerminal + " (--yes or --no-clobber answers beforehand)\n";
        EXPECT_EQ(ran.err, Overwrite("movie.001") + "n\n" + why + Line(texts::kCancelled)) << flag;
        EXPECT_EQ(ReadBytes(dir / "movie.001"), "mine");
    }
    // --yes overwrites, so piece 1 becomes the source's first 1000 bytes.
    Ran ran = Run({"split", "movie.avi", "--size", "1000B", "--yes"});
    EXPECT_EQ(ran.status, 0) << ran.err;
    EXPECT_EQ(ReadBytes(dir / "movie.001"), ReadBytes(source).substr(0, 1000));

    // The merge's output exists, and is read-only.
    WriteBytes(dir / "movie.avi", "older");
    for (const char* flag : {"--no-clobber", ""}) {
        std::vector<std::string> args{"merge", "movie.001"};
        if (*flag) args.push_back(flag);
        ran = Run(args);
        EXPECT_EQ(ran.status, 1);
        EXPECT_EQ(ran.err.rfind(std::string(texts::kOutputExists) + " [y/N] n\n", 0), 0u)
            << ran.err;
        EXPECT_NE(ran.err.find(Line(texts::kCancelledFull)), std::string::npos) << ran.err;
        EXPECT_EQ(ReadBytes(dir / "movie.avi"), "older");
    }
    // Read-only now, so --yes has to answer two questions: overwrite, then continue on a read-only
    // file. The merged file ends up with all 3000 bytes.
    MakeReadOnly(dir / "movie.avi");
    ran = Run({"merge", "movie.001", "--yes"});
    EXPECT_EQ(ran.status, 0) << ran.err;
    EXPECT_EQ(ran.err, std::string(texts::kOutputExists) + " [y/N] y\n\"movie.avi\"" +
                           texts::kReadOnlyContinue + " [y/N] y\n" + Line(texts::kMergeDone));
    EXPECT_EQ(ReadBytes(dir / "movie.avi").size(), 3000u);

    // 100 pieces or more.
    Source("many.bin", 100);
    for (const char* flag : {"--no-clobber", ""}) {
        std::vector<std::string> args{"split", "many.bin", "--size", "1B", "--to", "many"};
        if (*flag) args.push_back(flag);
        ran = Run(args);
        EXPECT_EQ(ran.status, 1);
        EXPECT_EQ(ran.err.rfind(std::string(texts::kTooManyPieces) + " [y/N] n\n", 0), 0u)
            << ran.err;
        EXPECT_FALSE(fs::exists(dir / "many"));
    }
    ran = Run({"split", "many.bin", "--size", "1B", "--to", "many", "--yes"});
    EXPECT_EQ(ran.status, 0) << ran.err;
    // 100 pieces plus the record and the manifest make 102 names.
    EXPECT_EQ(ListNames(dir / "many").size(), 102u);  // and the record and the manifest

    // Another extension than the record's: No keeps the record's.
    ran = Run({"merge", "movie.001", "--ext", "mkv", "--to", "ext"});
    EXPECT_EQ(ran.status, 0) << ran.err;
    EXPECT_TRUE(fs::exists(dir / "ext/movie.avi"));
    EXPECT_FALSE(fs::exists(dir / "ext/movie.mkv"));
}

TEST_F(CliTest, TerminalQuestionsAndTheBarOnlyOnATerminal) {
    // 4 MiB plus 3 bytes at 1M gives 5 pieces. On a terminal the bar is redrawn after a carriage
    // return, and its last state reads 4.0 MiB of 4.0 MiB.
    Source("movie.avi", 4 * 1048576 + 3);
    {
        PtySession kolvi({"split", "movie.avi", "--size", "1M"}, dir.Path());
        EXPECT_EQ(kolvi.Wait(), 0);
        // Drawn in place, and left at its end.
        EXPECT_NE(kolvi.Output().find("\r["), std::string::npos) << kolvi.Output();
        EXPECT_NE(kolvi.Output().find("100%  4.0 MiB / 4.0 MiB"), std::string::npos)
            << kolvi.Output();
        EXPECT_NE(kolvi.Output().find(texts::kSplitDone), std::string::npos);
    }
    // The same run with no terminal writes only the done line.
    const Ran quiet = Run({"merge", "movie.001", "--to", "quiet"});
    EXPECT_EQ(quiet.err, Line(texts::kMergeDone));  // no bar, no control characters

    // Only the first piece is there, so there is one question.
    for (const char* name :
         {"movie.002", "movie.003", "movie.004", "movie.005", "movie.nf", "movie.sha256"})
        fs::remove(dir / name);
    WriteBytes(dir / "movie.001", "mine");
    // "n" and a bare Enter both count as No. Only "y" overwrites.
    const std::pair<const char*, bool> answers[] = {{"n\r", false}, {"\r", false}, {"y\r", true}};
    for (const auto& [typed, yes] : answers) {
        PtySession kolvi({"split", "movie.avi", "--size", "1M"}, dir.Path());
        ASSERT_TRUE(kolvi.Expect(Overwrite("movie.001"))) << kolvi.Output();
        kolvi.Type(typed);
        EXPECT_EQ(kolvi.Wait(), yes ? 0 : 1) << kolvi.Output();
        EXPECT_EQ(ReadBytes(dir / "movie.001") == "mine", !yes);
        if (!yes) WriteBytes(dir / "movie.001", "mine");
        EXPECT_EQ(kolvi.Output().find(kNoTerminal), std::string::npos);
    }
    // The merge made with no terminal earlier restored the source exactly.
    EXPECT_TRUE(Same(dir / "movie.avi", dir / "quiet/movie.avi"));
}

// The other questions, answered on the terminal.
TEST_F(CliTest, EveryQuestionOnTheTerminal) {
    const std::string source = Source("movie.avi", 100);
    {
        // 100 one-byte pieces raise the question. y makes all of them, plus the record and the
        // manifest.
        PtySession kolvi({"split", "movie.avi", "--size", "1B", "--to", "many"}, dir.Path());
        ASSERT_TRUE(kolvi.Expect(std::string(texts::kTooManyPieces) + " [y/N] ")) << kolvi.Output();
        kolvi.Type("y\r");
        EXPECT_EQ(kolvi.Wait(), 0) << kolvi.Output();
        EXPECT_EQ(ListNames(dir / "many").size(), 102u);  // and the record and the manifest
    }
    ASSERT_EQ(Run({"split", "movie.avi", "--size", "50B"}).status, 0);
    fs::create_directory(dir / "out");
    WriteBytes(dir / "out/movie.avi", "older");
    MakeReadOnly(dir / "out/movie.avi");
    {
        PtySession kolvi({"merge", "movie.001", "--to", "out"}, dir.Path());
        ASSERT_TRUE(kolvi.Expect(std::string(texts::kOutputExists) + " [y/N] ")) << kolvi.Output();
        // "yes" and "Y" are both accepted as Yes, for the overwrite and the read-only questions.
        kolvi.Type("yes\r");
        ASSERT_TRUE(
            kolvi.Expect("\"movie.avi\"" + std::string(texts::kReadOnlyContinue) + " [y/N] "))
            << kolvi.Output();
        kolvi.Type("Y\r");
        EXPECT_EQ(kolvi.Wait(), 0) << kolvi.Output();
        EXPECT_TRUE(Same(source, dir / "out/movie.avi"));
    }
    {
        // No to the extension question keeps the record's avi, and the merge still exits 0.
        PtySession kolvi({"merge", "movie.001", "--ext", "mkv", "--to", "ext"}, dir.Path());
        ASSERT_TRUE(kolvi.Expect(std::string(texts::kExtDiffers) + " [y/N] ")) << kolvi.Output();
        kolvi.Type("n\r");
        EXPECT_EQ(kolvi.Wait(), 0) << kolvi.Output();
        EXPECT_EQ(ListNames(dir / "ext"), std::set<std::string>{"movie.avi"});
    }
}

TEST_F(CliTest, CtrlCStopsARun) {
    Source("movie.avi", 4 * 1048576);
    {
        // At a question: answered No, and the run ends as stopped.
        WriteBytes(dir / "movie.001", "mine");
        PtySession kolvi({"split", "movie.avi", "--size", "1M"}, dir.Path());
        ASSERT_TRUE(kolvi.Expect(Overwrite("movie.001"))) << kolvi.Output();
        // ^C at the question counts as No, and the run then ends with the stop message and status
        // 1.
        kolvi.Type("\x03");
        EXPECT_EQ(kolvi.Wait(), 1);
        EXPECT_NE(kolvi.Output().find("kolvi: 切割已停止"), std::string::npos) << kolvi.Output();
        EXPECT_EQ(ReadBytes(dir / "movie.001"), "mine");
        fs::remove(dir / "movie.001");
    }
    {
        // While it copies: the terminal is stopped with ^S before it starts, so the first
        // draw of the bar, after the first block, holds the run there until ^C.
        PtySession kolvi({"split", "movie.avi", "--size", "1M"}, dir.Path(), true);
        ASSERT_TRUE(kolvi.WaitBlockedWriting());
        kolvi.Type("\x03");
        EXPECT_EQ(kolvi.Wait(), 1) << kolvi.Output();
        EXPECT_NE(kolvi.Output().find("kolvi: 切割已停止"), std::string::npos) << kolvi.Output();
        // The piece it was writing is gone; there is no record.
        EXPECT_EQ(ListNames(dir.Path()), std::set<std::string>{"movie.avi"});
    }
    {
        // A merge stopped before any piece was deleted leaves no output, and every piece.
        ASSERT_EQ(Run({"split", "movie.avi", "--size", "1M", "--to", "set"}).status, 0);
        const std::set<std::string> pieces = ListNames(dir / "set");
        // The same stop during a merge with --delete leaves every piece and no output file.
        PtySession kolvi({"merge", "set/movie.001", "--to", "out", "--delete"}, dir.Path(), true);
        ASSERT_TRUE(kolvi.WaitBlockedWriting());
        kolvi.Type("\x03");
        EXPECT_EQ(kolvi.Wait(), 1) << kolvi.Output();
        EXPECT_NE(kolvi.Output().find("kolvi: 合并已停止"), std::string::npos) << kolvi.Output();
        EXPECT_EQ(ListNames(dir / "set"), pieces);
        EXPECT_TRUE(!fs::exists(dir / "out") || ListNames(dir / "out").empty());
    }
}
