// A run's files: links and hard links at the names a run writes, files that grow, shrink,
// are replaced or are still being written in the middle of a run, and inputs that are no
// plain files. Nothing outside the run changes, and nothing in it is lost unreported.
#ifdef _WIN32
#include <windows.h>
#else
#include <fcntl.h>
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

constexpr std::size_t kMiB = 1048576;

void Append(const std::string& path, const std::string& bytes) {
    std::ofstream out(FsPath(path), std::ios::binary | std::ios::app);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

#ifndef _WIN32
bool IsPlainFile(const std::string& path) {
    struct stat st;
    return ::lstat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) && st.st_nlink == 1;
}
#endif

std::string Overwrite(const std::string& name) {
    return std::string(texts::kFile) + "\"" + name + "\"" + texts::kExistsOverwrite;
}

std::string ChangedDuringMerge(const std::string& name) {
    return std::string(texts::kFile) + "\"" + name + "\"" + texts::kChangedDuringMerge;
}

class RunFilesTest : public FormFixture {
  protected:
    void Merge(const std::string& firstPiece, const std::string& ext, const std::string& folder,
               bool deleting) {
        SwitchPage(1);
        Type(form->Edit3, firstPiece);
        Type(form->Edit2, ext);
        Type(form->Edit6, folder);
        Tick(deleting);
        Click(form->Button6);
    }
};

}  // namespace

#ifndef _WIN32  // Wine makes no symbolic links; Files tests cover hard links on Windows
TEST_F(RunFilesTest, SplitReplacesLinksAtItsNamesAndChangesNothingBehindThem) {
    const std::string content = RandomBytes(3500);
    WriteBytes(dir / "movie.avi", content);
    const std::string out = dir / "out";
    fs::create_directory(out);
    WriteBytes(dir / "bashrc", "keep me");
    WriteBytes(dir / "elsewhere", "mine");
    WriteBytes(dir / "backup", "old piece");
    fs::create_symlink("../bashrc", out + "/movie.nf");
    fs::create_symlink(dir / "elsewhere", out + "/movie.002");
    fs::create_hard_link(dir / "backup", out + "/movie.001");
    fs::create_hard_link(dir / "backup", out + "/movie.003");             // .001 and .003: one file
    fs::create_symlink(dir / "made-through-a-link", out + "/movie.004");  // dangling

    PrepareSplit(dir / "movie.avi", "1000", 2, out);
    for (int i = 0; i < 3; ++i) dialogs.Answer(MsgAnswer::Yes);
    Click(form->Button3);
    EXPECT_EQ(dialogs.Take(),
              (std::vector<std::string>{Overwrite("movie.001"), Overwrite("movie.002"),
                                        Overwrite("movie.003"), texts::kSplitDone}));
    for (int n = 1; n <= 4; ++n) {
        const std::string piece = out + "/movie.00" + std::to_string(n);
        EXPECT_TRUE(IsPlainFile(piece)) << piece;
        EXPECT_EQ(ReadBytes(piece), content.substr((n - 1) * 1000, 1000)) << piece;
    }
    EXPECT_TRUE(IsPlainFile(out + "/movie.nf"));
    EXPECT_EQ(ReadBytes(out + "/movie.nf"), ".avi\r\n");
    EXPECT_EQ(ReadBytes(dir / "bashrc"), "keep me");
    EXPECT_EQ(ReadBytes(dir / "elsewhere"), "mine");
    EXPECT_EQ(ReadBytes(dir / "backup"), "old piece");
    EXPECT_FALSE(fs::exists(dir / "made-through-a-link"));
}

TEST_F(RunFilesTest, MergeNeverWritesOrChangesAttributesThroughALink) {
    const std::string parts = dir / "parts";
    fs::create_directory(parts);
    WriteBytes(parts + "/m.001", "0123");
    WriteBytes(parts + "/m.002", "4567");
    // The output's name is a link to someone's file: answered Yes, the name is replaced.
    fs::create_directory(dir / "out");
    WriteBytes(dir / "precious", "precious");
    fs::create_symlink(dir / "precious", dir / "out/m.avi");
    dialogs.Answer(MsgAnswer::Yes);
    Merge(parts + "/m.001", "avi", dir / "out", false);
    EXPECT_EQ(dialogs.Take(), (std::vector<std::string>{texts::kOutputExists, texts::kMergeDone}));
    EXPECT_TRUE(IsPlainFile(dir / "out/m.avi"));
    EXPECT_EQ(ReadBytes(dir / "out/m.avi"), "01234567");
    EXPECT_EQ(ReadBytes(dir / "precious"), "precious");

    // A dangling link that continues the numbering, to what becomes the output, is no piece;
    // a record that links to a read-only file is removed as a link, its target untouched.
    fs::create_symlink("m.bin", parts + "/m.003");
    WriteBytes(dir / "locked", ".bin\r\n");
    MakeReadOnly(dir / "locked");
    fs::create_symlink(dir / "locked", parts + "/m.nf");
    Merge(parts + "/m.001", "bin", parts, true);
    EXPECT_EQ(dialogs.Take(), std::vector<std::string>{texts::kMergeDone});
    EXPECT_EQ(ReadBytes(parts + "/m.bin"), "01234567");
    EXPECT_EQ(ListNames(parts), (std::set<std::string>{"m.003", "m.bin"}));
    EXPECT_TRUE(fs::is_symlink(parts + "/m.003"));
    EXPECT_TRUE(IsReadOnly(dir / "locked"));
    EXPECT_EQ(ReadBytes(dir / "locked"), ".bin\r\n");
}

#endif

TEST_F(RunFilesTest, MergeOutputNamedAsAPieceOfItsSetIsRefusedWhetherItExistsOrNot) {
    // A volume of a multi-volume archive is split into its own folder, then merged with the
    // extension its record proposes: the output would be piece 4 of its own set.
    const std::string folder = dir / "vol";
    fs::create_directory(folder);
    const std::string content = RandomBytes(2500);
    WriteBytes(folder + "/data.004", content);
    PrepareSplit(folder + "/data.004", "1000", 2, folder);
    Click(form->Button3);
    ASSERT_EQ(dialogs.Take(), std::vector<std::string>{texts::kSplitDone});
    const std::set<std::string> names{"data.001", "data.002", "data.003",
                                      "data.004", "data.nf",  "data.sha256"};
    ASSERT_EQ(ListNames(folder), names);

    SwitchPage(1);
    Type(form->Edit3, folder + "/data.001");
    ASSERT_EQ(Text(form->Edit2), ".004");
    Tick(true);
    Click(form->Button6);
    EXPECT_EQ(dialogs.Take(), std::vector<std::string>{texts::kSameAsSource});
    EXPECT_EQ(ListNames(folder), names);
    EXPECT_EQ(ReadBytes(folder + "/data.004"), content);

    // The name of a piece behind a gap, or past .999, is refused all the same, and so is
    // one that FAT and Windows would read as a piece's once they drop its trailing dots and
    // blanks.
    fs::remove(folder + "/data.003");
    for (const char* ext : {"003", "1000", ".004.", ".004 ", ".002. ."}) {
        Type(form->Edit2, ext);
        dialogs.Answer(MsgAnswer::Yes);  // it differs from the record's .004
        Click(form->Button6);
        EXPECT_EQ(dialogs.Take(),
                  (std::vector<std::string>{texts::kExtDiffers, texts::kSameAsSource}))
            << ext;
    }
    EXPECT_EQ(ReadBytes(folder + "/data.004"), content);
}

TEST_F(RunFilesTest, MergeKeepsAPieceThatChangesOrIsStillBeingWritten) {
    // Three pieces of two blocks each: the bar moves once per block, six times in all.
    const std::string content = RandomBytes(3 * kMiB);
    struct Case {
        const char* what;
        int step;  // 0: before the merge starts
        std::function<void(const std::string& parts)> change;
        const char* changed;
        std::set<std::string> left;
    };
#ifdef _WIN32
    HANDLE writer = INVALID_HANDLE_VALUE;
#else
    int writer = -1;
#endif
    const Case cases[] = {
        {"bytes appended to the first piece during its own copy",
         1,
         [](const std::string& parts) { Append(parts + "/movie.001", "more"); },
         "movie.001",
         {"movie.001", "movie.002", "movie.003", "movie.nf"}},
        {"the last piece still being copied in",
         0,
         [&](const std::string& parts) {
#ifdef _WIN32
             writer = ::CreateFileW(FsPath(parts + "/movie.003").c_str(), FILE_APPEND_DATA,
                                    FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                    nullptr, OPEN_EXISTING, 0, nullptr);
#else
             writer = ::open((parts + "/movie.003").c_str(), O_WRONLY | O_APPEND);
#endif
         },
         "movie.003",
         {"movie.003", "movie.nf"}},
        {"a piece replaced after it was counted",
         2,
         [](const std::string& parts) {
             const std::string piece = parts + "/movie.002";
             const std::string same = ReadBytes(piece);
             fs::remove(piece);
             WriteBytes(piece, same);
         },
         "movie.002",
         {"movie.002", "movie.003", "movie.nf"}},
        {"the last piece grown during its last block",
         6,
         [](const std::string& parts) { Append(parts + "/movie.003", "late"); },
         "movie.003",
         {"movie.003", "movie.nf"}},
    };
    // One block per call, as the steps count them, and a whole piece per call, where a
    // change during a piece's copy shows only once the piece is in.
    for (const bool wholePieces : {false, true})
        for (const Case& c : cases) {
#ifdef _WIN32
            // Windows keeps a file the merge holds open from being replaced by name.
            if (c.step == 2) continue;
#endif
            Renew();
            const std::string parts = dir / "parts";
            fs::remove_all(parts);
            fs::remove_all(dir / "out");
            fs::create_directory(parts);
            for (int n = 0; n < 3; ++n)
                WriteBytes(parts + "/movie.00" + std::to_string(n + 1),
                           content.substr(n * kMiB, kMiB));
            WriteBytes(parts + "/movie.nf", ".avi\r\n");
            if (c.step == 0) {
                c.change(parts);
            } else {
                AtStep(*form, c.step, [&] { c.change(parts); });
            }
            if (wholePieces) CallsTake(*form, 0);
            Merge(parts + "/movie.001", ".avi", dir / "out", true);
            EXPECT_EQ(dialogs.Take(), std::vector<std::string>{ChangedDuringMerge(c.changed)})
                << c.what << wholePieces;
            EXPECT_EQ(ListNames(parts), c.left) << c.what << wholePieces;
            // An output that holds deleted pieces stays, holding exactly the set's start;
            // one that holds none goes.
            const bool deletedAny = !c.left.count("movie.001");
            ASSERT_EQ(fs::exists(dir / "out/movie.avi"), deletedAny) << c.what;
            if (deletedAny) {
                const std::string output = ReadBytes(dir / "out/movie.avi");
                EXPECT_EQ(output, content.substr(0, output.size())) << c.what;
            }
#ifdef _WIN32
            if (writer != INVALID_HANDLE_VALUE)
                ::CloseHandle(std::exchange(writer, INVALID_HANDLE_VALUE));
#else
            if (writer >= 0) ::close(std::exchange(writer, -1));
#endif
        }
}

TEST_F(RunFilesTest, SplitCutsExactlyTheBytesItMeasured) {
    const std::string content = RandomBytes(3 * kMiB + 10);
    struct Case {
        const char* what;
        const char* name;
        std::size_t size;
        int step;  // the bar moves twice per piece of 1 MiB
        std::function<void(const std::string& source)> change;
        std::vector<std::string> boxes;
        std::set<std::string> pieces;  // in the save folder, besides the source
        std::size_t joined;            // bytes in the pieces
        bool wholePieces = false;      // each call asks for all of a piece
    };
    const Case cases[] = {
        {"a source that grows is cut as measured",
         "movie.avi",
         3 * kMiB + 10,
         1,
         [](const std::string& source) { Append(source, std::string(2 * kMiB, 'g')); },
         {texts::kSourceChanged},
         {"movie.001", "movie.002", "movie.003", "movie.004", "movie.nf"},
         3 * kMiB + 10},
        {"a growing source named as its own third piece",
         "x.003",
         2 * kMiB,
         1,
         [](const std::string& source) { Append(source, std::string(kMiB, 'g')); },
         {texts::kSourceChanged},
         {"x.001", "x.002", "x.nf"},
         2 * kMiB},
        {"a source cut short at a piece's end leaves no empty piece",
         "movie.avi",
         3 * kMiB + 10,
         2,
         [](const std::string& source) { fs::resize_file(source, kMiB); },
         {texts::kSourceShort},
         {"movie.001"},
         kMiB},
        // A piece the source cannot fill is never left under a piece's name.
        {"a source cut short inside a piece",
         "movie.avi",
         3 * kMiB + 10,
         3,
         [](const std::string& source) { fs::resize_file(source, kMiB + kMiB / 4 * 3); },
         {texts::kSourceShort},
         {"movie.001"},
         kMiB},
        {"a source cut short inside a piece that one call copies", "movie.avi", 3 * kMiB + 10,
         2, [](const std::string& source) { fs::resize_file(source, kMiB + kMiB / 4 * 3); },
         {texts::kSourceShort},
         {"movie.001"},
         kMiB,
         true},
    };
    for (const Case& c : cases) {
        Renew();
        const std::string folder = dir / "split";
        fs::remove_all(folder);
        fs::create_directory(folder);
        const std::string source = folder + "/" + c.name;
        WriteBytes(source, content.substr(0, c.size));
        PrepareSplit(source, "1", 0, folder);
        AtStep(*form, c.step, [&] { c.change(source); });
        if (c.wholePieces) CallsTake(*form, 0);
        Click(form->Button3);
        EXPECT_EQ(dialogs.Take(), c.boxes) << c.what;
        std::set<std::string> names = ListNames(folder);
        names.erase(c.name);
        EXPECT_EQ(names, c.pieces) << c.what;
        std::string joined;
        for (const std::string& name : c.pieces)
            if (fs::path(name).extension() != ".nf") joined += ReadBytes(folder + "/" + name);
        EXPECT_EQ(joined.size(), c.joined) << c.what;
        EXPECT_EQ(joined, content.substr(0, joined.size())) << c.what;
        // The source itself is never written.
        const std::string now = ReadBytes(source);
        const std::size_t kept = std::min(now.size(), c.size);
        EXPECT_EQ(now.substr(0, kept), content.substr(0, kept)) << c.what;
    }
}

#ifndef _WIN32  // /sys files, FIFOs, strace and a child kolvi_drive are Linux's
TEST_F(RunFilesTest, ASourceWhoseReadsEndBeforeItsSizeEndsTheSplitWithoutARecord) {
    // Files under /sys report a size of a page and hold a few bytes.
    std::string source;
    for (const char* candidate : {"/sys/devices/system/cpu/online", "/sys/kernel/uevent_seqnum",
                                  "/sys/devices/system/cpu/possible", "/sys/power/state"}) {
        struct stat st;
        if (::stat(candidate, &st) == 0 && S_ISREG(st.st_mode) && st.st_size == 4096 &&
            ::access(candidate, R_OK) == 0 && ReadBytes(candidate).size() < 1000) {
            source = candidate;
            break;
        }
    }
    if (source.empty()) GTEST_SKIP() << "no /sys file that reports more bytes than it holds";

    PrepareSplit(source, "1000", 2, dir / "out");
    EXPECT_EQ(Text(form->Label7), "5");
    Click(form->Button3);
    EXPECT_EQ(dialogs.Take(), std::vector<std::string>{texts::kSourceShort});
    const std::string base = fs::path(source).filename().string();
    // The one piece is not whole: it is not left under a piece's name.
    EXPECT_EQ(ListNames(dir / "out"), std::set<std::string>{});
}

TEST_F(RunFilesTest, NoFileIsOpenedBeforeItsTypeIsKnown) {
    if (Shell("command -v strace >/dev/null") != 0) GTEST_SKIP() << "strace is not installed";
    // Opening a device or a FIFO can have effects of its own: a FIFO stands in for both.
    const std::string fifo = dir / "pipe.avi";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0666), 0);
    fs::create_directory(dir / "out");
    ASSERT_EQ(::mkfifo((dir / "out/movie.001").c_str(), 0666), 0);
    WriteBytes(dir / "movie.avi", "0123456789");
    const std::string log = dir / "trace.log";
    const std::string strace =
        "ASAN_OPTIONS=detect_leaks=0 strace -f -e trace=open,openat -o '" + log + "'";
    RunDrive(strace, "split '" + fifo + "' 4 '" + dir.Path() + "/out'");
    const std::string sourceTrace = ReadBytes(log);
    EXPECT_EQ(
        RunDrive(strace, "split '" + dir.Path() + "/movie.avi' 4 '" + dir.Path() + "/out'"),
        "box: " + Overwrite("movie.001") + "\nbox: \"movie.001\"" + texts::kReadOnlyAbort + "\n");
    const std::string pieceTrace = ReadBytes(log);
    EXPECT_NE(pieceTrace.find("movie.avi"), std::string::npos) << "the trace is empty";
    EXPECT_EQ(sourceTrace.find("pipe.avi"), std::string::npos) << sourceTrace;
    EXPECT_EQ(pieceTrace.find("out/movie.001"), std::string::npos) << pieceTrace;
}
#endif
