/*
 * Tests of the file layer, each against a fresh TempDir: existence checks, reading and writing
 * through File, the short messages that failures carry, the read-only flag, comparing files by
 * identity rather than by path text, refusing to write through links or special files, noticing
 * other writers, and copying with CopyFrom. ErrorOf turns a thrown EInOutError into its message,
 * so each failure is checked by its exact text. The POSIX-only tests use fork, FIFOs, symbolic
 * links, chmod and /dev/shm, and are left out on Windows.
 */
#include "platform/files.h"

#include <gtest/gtest.h>
#ifndef _WIN32
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#endif

#include <filesystem>
#include <functional>
#include <vector>

#include "platform/errors.h"
#include "tests/support/TempDir.h"

using namespace kolvi;
using namespace kolvi::test;

namespace {

// Returns the message of an EInOutError thrown by the action, or "no error" if the action returns
// normally; exceptions of any other type pass on to the test.
std::string ErrorOf(const std::function<void()>& action) {
    try {
        action();
    } catch (const EInOutError& e) {
        return e.what();
    }
    return "no error";
}

}  // namespace

TEST(Files, ExistenceTellsFilesFromFolders) {
    TempDir dir;
    WriteBytes(dir / "f", "x");
    EXPECT_TRUE(FileExists(dir / "f"));
    EXPECT_FALSE(DirectoryExists(dir / "f"));
    EXPECT_TRUE(DirectoryExists(dir.Path()));
    EXPECT_FALSE(FileExists(dir.Path()));
    EXPECT_FALSE(FileExists(dir / "missing"));
    // An empty path names no file, so FileExists gives false for it.
    EXPECT_FALSE(FileExists(""));

    EXPECT_TRUE(CreateDir(dir / "sub"));
    EXPECT_TRUE(DirectoryExists(dir / "sub"));
    EXPECT_FALSE(CreateDir(dir / "sub"));       // exists
    // CreateDir makes a single level: it fails when the parent "a" is missing, just as it fails
    // for a name that already exists.
    EXPECT_FALSE(CreateDir(dir / "a/b"));       // one level only
    EXPECT_FALSE(CreateDir(dir / "f/inside"));  // through a file
}

TEST(Files, ReadWriteSizeAndEnd) {
    TempDir dir;
    const std::string data = RandomBytes(1000);
    {
        File out = File::Create(dir / "f");
        out.Write(data.data(), data.size());
        EXPECT_EQ(out.Size(), 1000);
        out.Close();
        out.Close();  // closing twice is harmless
    }
    File in = File::OpenRead(dir / "f");
    EXPECT_EQ(in.Size(), 1000);
    std::string buffer(600, '\0');
    EXPECT_FALSE(in.Eof());
    EXPECT_EQ(in.Read(buffer.data(), 600), 600u);
    // With 1000 bytes, the first read takes 600 and the second gets the remaining 400; Eof turns
    // true only after that short read, and any further read returns 0.
    EXPECT_EQ(in.Read(buffer.data(), 600), 400u);  // short at the end is no error
    EXPECT_TRUE(in.Eof());
    EXPECT_EQ(in.Read(buffer.data(), 600), 0u);

    // Creating over an existing file empties it.
    File again = File::Create(dir / "f");
    EXPECT_EQ(again.Size(), 0);
}

TEST(Files, FailuresCarryShortDescriptions) {
    TempDir dir;
    WriteBytes(dir / "f", "x");
    EXPECT_EQ(ErrorOf([&] { File::OpenRead(dir / "missing"); }), "File not found");
#ifdef _WIN32
    // Windows tells a missing folder from a missing file.
    EXPECT_EQ(ErrorOf([&] { File::Create(dir / "no/such/folder"); }), "Path not found");
#else
    EXPECT_EQ(ErrorOf([&] { File::Create(dir / "no/such/folder"); }), "File not found");
#endif
    // A missing folder gives "File not found" on POSIX, but a path that runs through a regular
    // file gives "Path not found" on every platform.
    EXPECT_EQ(ErrorOf([&] { File::Create(dir / "f/x"); }), "Path not found");
    // A folder is refused both for writing and for reading, with the same message.
    EXPECT_EQ(ErrorOf([&] { File::Create(dir.Path()); }), "File access denied");
    EXPECT_EQ(ErrorOf([&] { File::OpenRead(dir.Path()); }), "File access denied");
}

TEST(Files, ReadOnlyIsEnforcedEvenForRoot) {
    TempDir dir;
    WriteBytes(dir / "ro", "keep me");
    EXPECT_EQ(FileGetAttr(dir / "ro") & faReadOnly, 0);
    ASSERT_TRUE(FileSetAttr(dir / "ro", faReadOnly));
    EXPECT_TRUE(IsReadOnly(dir / "ro"));
    EXPECT_EQ(FileGetAttr(dir / "ro") & faReadOnly, faReadOnly);

    // Create over a read-only file and DeleteFile without DeleteMode::EvenReadOnly are both
    // refused, while reading is still allowed.
    EXPECT_EQ(ErrorOf([&] { File::Create(dir / "ro"); }), "File access denied");
    EXPECT_FALSE(DeleteFile(dir / "ro"));
    EXPECT_EQ(ReadBytes(dir / "ro"), "keep me");
    EXPECT_NO_THROW(File::OpenRead(dir / "ro"));

#ifndef _WIN32
    // Clearing the flag adds the owner's write bit and keeps the other mode bits (the
    // Windows attribute bits are checked in files_win32_test.cpp).
    ::chmod((dir / "ro").c_str(), 0550);
    ASSERT_TRUE(FileSetAttr(dir / "ro", 0));
    // Mode 0550 with the owner's write bit 0200 added gives 0750: group and other bits stay as
    // they were.
    EXPECT_EQ(std::filesystem::status(dir / "ro").permissions(), std::filesystem::perms(0750));
#else
    ASSERT_TRUE(FileSetAttr(dir / "ro", 0));
#endif
    EXPECT_TRUE(DeleteFile(dir / "ro"));
    EXPECT_FALSE(FileExists(dir / "ro"));
    // After the deletion, FileGetAttr reports -1 for the missing name, and a second DeleteFile
    // returns false.
    EXPECT_EQ(FileGetAttr(dir / "ro"), -1);
    EXPECT_FALSE(DeleteFile(dir / "ro"));
}

TEST(Files, SameFileComparesFilesNotTexts) {
    TempDir dir;
    WriteBytes(dir / "a", "x");
    WriteBytes(dir / "b", "x");
    std::filesystem::create_hard_link(dir / "a", dir / "hard");
    CreateDir(dir / "sub");
    EXPECT_TRUE(SameFile(dir / "a", dir / "hard"));
#ifndef _WIN32  // Wine makes no symbolic links
    std::filesystem::create_symlink(dir / "a", dir / "soft");
    EXPECT_TRUE(SameFile(dir / "a", dir / "soft"));
#endif
    // The path through sub/.. names the same file as a; two files with equal bytes, a and b, still
    // differ.
    EXPECT_TRUE(SameFile(dir / "a", dir / "sub/../a"));
    EXPECT_FALSE(SameFile(dir / "a", dir / "b"));
    EXPECT_FALSE(SameFile(dir / "a", dir / "missing"));
}

TEST(Files, CreateNeverWritesThroughAnotherName) {
    namespace fs = std::filesystem;
    TempDir dir;
    WriteBytes(dir / "target", "target");
    WriteBytes(dir / "linked", "linked");
    fs::create_hard_link(dir / "linked", dir / "hard");
#ifdef _WIN32
    // Wine makes no symbolic links and has no FIFOs: the hard link stands for them.
    const auto names = {"hard"};
#else
    fs::create_symlink(dir / "target", dir / "soft");
    fs::create_symlink(dir / "nowhere", dir / "dangling");
    ASSERT_EQ(::mkfifo((dir / "fifo").c_str(), 0666), 0);
    const auto names = {"soft", "dangling", "hard"};
#endif
    // Links are replaced by new files; their targets and other names keep their bytes.
    for (const char* name : names) {
        File file = File::Create(dir / name);
        file.Write("new", 3);
        file.Close();
        EXPECT_FALSE(fs::is_symlink(dir / name)) << name;
        EXPECT_EQ(ReadBytes(dir / name), "new") << name;
    }
    EXPECT_EQ(ReadBytes(dir / "target"), "target");
    EXPECT_EQ(ReadBytes(dir / "linked"), "linked");
    // The dangling link was replaced by a regular file at its own name, and its target was never
    // created.
    EXPECT_FALSE(fs::exists(dir / "nowhere"));
    // A file the run must not write, and anything that is no regular file, are refused.
    const FileId linked = *StatFile(dir / "linked");
    // The FileId list passed to Create names files that must not be written; a name leading to
    // such a file is refused and keeps its bytes.
    EXPECT_EQ(ErrorOf([&] { File::Create(dir / "linked", {linked}); }), "File access denied");
    EXPECT_EQ(ReadBytes(dir / "linked"), "linked");
#ifndef _WIN32
    EXPECT_EQ(ErrorOf([&] { File::Create(dir / "fifo"); }), "File access denied");
    EXPECT_EQ(ErrorOf([&] { File::OpenRead(dir / "fifo"); }), "File access denied");
    // Attributes are never read or changed through a link.
    MakeReadOnly(dir / "target");
    // soft2 is checked before it exists (-1), then once it is a link to the read-only target: the
    // link reports no read-only bit, and FileSetAttr refuses it, so the target stays read-only.
    EXPECT_EQ(FileGetAttr(dir / "soft2"), -1);
    fs::create_symlink(dir / "target", dir / "soft2");
    EXPECT_EQ(FileGetAttr(dir / "soft2") & faReadOnly, 0);
    EXPECT_FALSE(FileSetAttr(dir / "soft2", 0));
    EXPECT_TRUE(IsReadOnly(dir / "target"));
#endif
}

TEST(Files, OpenFilesTellTheirIdentityAndWriters) {
    TempDir dir;
    WriteBytes(dir / "f", "12345");
    File file = File::OpenRead(dir / "f");
    const FileId id = file.Id();
    EXPECT_EQ(id, *StatFile(dir / "f"));
    EXPECT_EQ(id.size, 5);
    EXPECT_FALSE(StatFile(dir.Path()));
    EXPECT_FALSE(StatFile(dir / "missing"));
    EXPECT_FALSE(file.OpenForWritingElsewhere());
    {
        File writer = File::Create(dir / "f");  // empties it: another size, another time
        // While writer is open, the reader sees another writer; Id differs because the size and
        // times changed, but SameFileAs still matches it to the earlier identity.
        EXPECT_TRUE(file.OpenForWritingElsewhere());
        EXPECT_NE(file.Id(), id);
        EXPECT_TRUE(file.Id().SameFileAs(id));
    }
    // Once writer goes out of scope and closes, the file no longer counts as open for writing
    // elsewhere.
    EXPECT_FALSE(file.OpenForWritingElsewhere());

    EXPECT_NO_THROW(SyncFolderChain(dir.Path()));
    EXPECT_EQ(ErrorOf([&] { SyncFolderChain(dir / "missing"); }), "File not found");
}

#ifndef _WIN32  // a file size limit and fork are POSIX's; Windows' full disk is ERROR_DISK_FULL
TEST(Files, AFullDiskIsAFailureNotAShortWrite) {
    TempDir dir;
    const std::string path = dir / "big";
    pid_t child = ::fork();
    // The child gets a 100000-byte file size limit: the first 65536-byte write fits, but the
    // second would reach 131072. Exit 0 means the failure read "Disk full", 2 means some other
    // message, and 1 means nothing failed.
    if (child == 0) {
        InitFileServices();
        rlimit limit{100000, 100000};
        ::setrlimit(RLIMIT_FSIZE, &limit);
        std::string block(65536, 'x');
        File out = File::Create(path);
        try {
            for (int i = 0; i < 4; ++i) out.Write(block.data(), block.size());
        } catch (const EInOutError& e) {
            ::_exit(std::string(e.what()) == "Disk full" ? 0 : 2);
        }
        ::_exit(1);
    }
    int status = 0;
    ::waitpid(child, &status, 0);
    // The test passes only if the child exits on its own, not if it is ended by SIGXFSZ, the
    // signal that POSIX sends by default when a write passes RLIMIT_FSIZE.
    ASSERT_TRUE(WIFEXITED(status)) << "the child was killed instead of seeing the error";
    EXPECT_EQ(WEXITSTATUS(status), 0);
}
#endif

TEST(Files, SizesAreSixtyFourBits) {
    TempDir dir;
    const std::string path = dir / "sparse";
    WriteBytes(path, "");
    // 5000000000 bytes is more than 2^32, so Size must carry 64 bits; resize_file makes the file
    // sparse, so little disk space is used.
    std::filesystem::resize_file(FsPath(path), 5'000'000'000LL);
    EXPECT_EQ(File::OpenRead(path).Size(), 5'000'000'000LL);
}

TEST(Files, OneCopyOfManyBlocksGoesThroughTheOneBufferWhereTheKernelCannotCopy) {
    TempDir dir;
    // Removes the /dev/shm file when the test leaves scope, even after a failed assertion; the pid
    // in the name keeps runs started at the same time apart.
    struct Removed {
        ~Removed() {
            std::error_code ec;
            std::filesystem::remove(path, ec);
        }
        std::string path;
    } shm{"/dev/shm/kolvi-copy-test-" + std::to_string(::getpid())};
    // 5 * 524288 + 777 = 2622217 bytes. Asking for 10 blocks copies only those, and the case off
    // the grid starts at 1572865 and ends at 2097154, short of the end.
    const std::string data = RandomBytes(5 * 524288 + 777, 7);
    WriteBytes(dir / "src", data);
    std::vector<char> buffer(524288);
    // Within one file system, and into it from another (tmpfs), where the kernel may refuse
    // and every byte passes through the buffer.
    for (const std::string& from : {dir / "src", shm.path}) {
        if (from != dir / "src") {
            if (!std::filesystem::is_directory("/dev/shm")) continue;
            WriteBytes(from, data);
        }
        const struct {
            std::size_t skip, size, copied;
        } cases[] = {
            {0, data.size(), data.size()},             // the whole file in one call
            {0, 10 * 524288, data.size()},             // more than there is: up to its end
            {524288, 3 * 524288, 3 * 524288},          // blocks from the middle
            {3 * 524288 + 1, 524288 + 1, 524288 + 1},  // off the block grid
        };
        for (const auto& c : cases) {
            File source = File::OpenRead(from);
            std::vector<char> skipped(c.skip);
            // Plain reads move the source position first, so CopyFrom must start where reading
            // stopped.
            ASSERT_EQ(source.Read(skipped.data(), c.skip), c.skip);
            File out = File::Create(dir / "out");
            EXPECT_EQ(out.CopyFrom(source, c.size, buffer), c.copied) << from << " " << c.size;
            out.Close();
            EXPECT_EQ(ReadBytes(dir / "out"), data.substr(c.skip, c.copied)) << from;
        }
    }
}

TEST(Files, CopyFromMovesBlocksAndStopsAtTheSourceEnd) {
    TempDir dir;
    const std::string data = RandomBytes(1300000);
    WriteBytes(dir / "src", data);
    std::vector<char> buffer(524288);
    // Within one file system, and from another one (tmpfs) where the kernel may refuse.
    for (const std::string& from : {dir / "src", std::string("/dev/shm/kolvi-copy-test")}) {
        if (from != dir / "src") {
            if (!std::filesystem::is_directory("/dev/shm")) continue;
            WriteBytes(from, data);
        }
        File source = File::OpenRead(from);
        File out = File::Create(dir / "out");
        EXPECT_EQ(out.CopyFrom(source, 524288, buffer), 524288u);
        EXPECT_EQ(out.CopyFrom(source, 524288, buffer), 524288u);
        // 1300000 bytes make two full 524288-byte copies, then 1300000 - 1048576 = 251424, after
        // which the source is at its end and a fourth call copies 0.
        EXPECT_EQ(out.CopyFrom(source, 524288, buffer), 1300000u - 2 * 524288);
        EXPECT_TRUE(source.Eof());
        EXPECT_EQ(out.CopyFrom(source, 524288, buffer), 0u);
        out.Close();
        EXPECT_EQ(ReadBytes(dir / "out"), data) << from;
        // The tmpfs copy has a fixed name, so it is removed here, before the next run could find
        // it.
        if (from != dir / "src") std::filesystem::remove(from);
    }
}
