// What the file layer guarantees a run on removable media and beside other runs: identity
// with the change time, names with a NUL, folding, files that take their names only when
// whole, the set lock, deletion and attribute changes that leave other names alone.
#include <gtest/gtest.h>
#ifdef _WIN32
#include <windows.h>
#undef DeleteFile
#else
#include <fcntl.h>
#include <sys/resource.h>
#include <stdio.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#endif

#include <atomic>
#include <chrono>
#include <climits>
#include <filesystem>
#include <functional>
#include <string>
#include <thread>

#include "platform/errors.h"
#include "platform/files.h"
#include "platform/paths.h"
#include "tests/support/TempDir.h"

using namespace kolvi;
using namespace kolvi::test;
using namespace std::string_literals;

namespace {

std::string ErrorOf(const std::function<void()>& action) {
    try {
        action();
    } catch (const EInOutError& e) {
        return e.what();
    }
    return "no error";
}

// The names in folder that are not in before.
std::set<std::string> NewNames(const std::string& folder, const std::set<std::string>& before) {
    std::set<std::string> now = ListNames(folder), added;
    for (const auto& name : now)
        if (!before.count(name)) added.insert(name);
    return added;
}

// Sets a file's modification time to the nanosecond, as touch -r does.
void SetModified(const std::string& path, std::int64_t nanoseconds) {
#ifndef _WIN32
    const struct timespec times[2] = {{0, UTIME_OMIT},
                                      {static_cast<time_t>(nanoseconds / 1000000000),
                                       static_cast<long>(nanoseconds % 1000000000)}};
    ASSERT_EQ(::utimensat(AT_FDCWD, path.c_str(), times, 0), 0);
#else
    const HANDLE h = ::CreateFileW(FsPath(path).c_str(), FILE_WRITE_ATTRIBUTES,
                                   FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                   OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(h, INVALID_HANDLE_VALUE);
    const auto ticks = static_cast<std::uint64_t>(nanoseconds / 100 + 116444736000000000);
    const FILETIME time{static_cast<DWORD>(ticks), static_cast<DWORD>(ticks >> 32)};
    EXPECT_TRUE(::SetFileTime(h, nullptr, nullptr, &time));
    ::CloseHandle(h);
#endif
}

}  // namespace

TEST(FileIdentity, ChangeTimeTellsARewrittenFileWithItsOldTimes) {
    TempDir dir;
    WriteBytes(dir / "piece.002", "original bytes");
    const FileId counted = *StatFile(dir / "piece.002");
    // The kernel stamps times from a clock that ticks every few milliseconds: let it tick,
    // or the rewrite could get the very change time of the first write.
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    // Same inode, same size, its modification time set back (touch -r): only ctime moved.
    WriteBytes(dir / "piece.002", "replaced bytes");
    SetModified(dir / "piece.002", counted.modified);
    const FileId now = *StatFile(dir / "piece.002");
    ASSERT_TRUE(now.SameFileAs(counted));
    ASSERT_EQ(now.size, counted.size);
    ASSERT_EQ(now.modified, counted.modified);
    EXPECT_NE(now.changed, counted.changed);
    EXPECT_FALSE(now == counted);
    EXPECT_FALSE(File::OpenRead(dir / "piece.002").Id() == counted);
    EXPECT_TRUE(File::OpenRead(dir / "piece.002").Id() == now);  // reading changes nothing
}

TEST(FileNames, APathWithANulNamesNothing) {
    TempDir dir;
    WriteBytes(dir / "doc", "keep");
    const std::string withNul = dir / "doc\0.004"s;
    EXPECT_EQ(ErrorOf([&] { File::Create(withNul); }), "File not found");
    EXPECT_EQ(ErrorOf([&] { File::CreateTemp(withNul); }), "File not found");
    EXPECT_EQ(ErrorOf([&] { File::OpenRead(withNul); }), "File not found");
    EXPECT_EQ(ErrorOf([&] { SyncFolderChain(dir / "\0x"s); }), "File not found");
    EXPECT_EQ(ErrorOf([&] { Folder::Open(dir.Path() + "\0"s); }), "File not found");
    EXPECT_FALSE(FileExists(withNul));
    EXPECT_FALSE(StatFile(withNul));
    EXPECT_FALSE(SameFile(withNul, dir / "doc"));
    EXPECT_TRUE(SameFileOrAlias(withNul, dir / "other"));  // in doubt
    EXPECT_EQ(FileGetAttr(withNul), -1);
    EXPECT_FALSE(FileSetAttr(withNul, faReadOnly));
    EXPECT_FALSE(DeleteFile(withNul));
    EXPECT_FALSE(DeleteFile(withNul, DeleteMode::EvenReadOnly));
    EXPECT_FALSE(CreateDir(dir / "sub\0x"s));
    // The text before the NUL is a file: nothing happened to it.
    EXPECT_EQ(ReadBytes(dir / "doc"), "keep");
    EXPECT_FALSE(IsReadOnly(dir / "doc"));
    EXPECT_EQ(ListNames(dir.Path()), (std::set<std::string>{"doc"}));
}

TEST(FileNames, FoldingAsCaseInsensitiveFileSystemsLookNamesUp) {
    const std::pair<const char*, const char*> same[] = {
        {"Movie.NF", "movie.nf"},   {"abc", "ABC"},           {"doc.004.", "doc.004"},
        {"doc.004 ", "DOC.004"},    {"doc.004. .", "doc.004"}, {"ÄÖÜ.avi", "äöü.AVI"},
        {"ΣΊΣΥΦΟΣ", "σίσυφος"},     {"σίσυφοσ", "σίσυφος"},    {"ПРИВЕТ", "привет"},
        {"Straße", "STRAẞE"},       {"KELVIN", "\u212Aelvin"}, {"中文.TXT", "中文.txt"},
        {"\xD6\xD0\xCE\xC4.AVI", "\xD6\xD0\xCE\xC4.avi"},  // GBK bytes stay, ASCII folds
    };
    for (const auto& [a, b] : same) EXPECT_TRUE(SameNameOnCaseFoldingFs(a, b)) << a << " " << b;
    const std::pair<const char*, const char*> different[] = {
        {"abc", "abd"},    {"a.001", "a.002"}, {".abc", "abc"},  {"a b", "ab"},
        {"中文", "中文x"}, {"ß", "ss"},         {"..", "."},      {"\xD6\xD0", "\xD6\xD1"},
    };
    for (const auto& [a, b] : different)
        EXPECT_FALSE(SameNameOnCaseFoldingFs(a, b)) << a << " " << b;
    EXPECT_EQ(FoldedName("Doc.004. ."), "doc.004");
    EXPECT_EQ(FoldedName(". ."), ". .");
    EXPECT_EQ(FoldedName(""), "");
}

TEST(FileNames, SameFileOrAliasRefusesAnythingThatMayBeOneFile) {
    TempDir dir;
    std::filesystem::create_directory(FsPath(dir / "cs2"));
    std::filesystem::create_directory(FsPath(dir / "other"));
    WriteBytes(dir / "cs2/movie.avi", "x");
    WriteBytes(dir / "other/movie.avi", "y");
    const std::string source = dir / "cs2/movie.avi";
    EXPECT_TRUE(SameFileOrAlias(source, source));
    EXPECT_TRUE(SameFileOrAlias(source, dir / "cs2/MOVIE.AVI"));         // not there yet
    EXPECT_TRUE(SameFileOrAlias(source, dir / "CS2/movie.avi"));         // folder typed in capitals
    EXPECT_TRUE(SameFileOrAlias(source, dir / "cs2/./movie.avi. "));     // trailing dot and blank
    EXPECT_TRUE(SameFileOrAlias(source, dir / "other/../cs2/Movie.avi"));
    EXPECT_FALSE(SameFileOrAlias(source, dir / "other/movie.avi"));
    EXPECT_FALSE(SameFileOrAlias(source, dir / "cs2/movie.avj"));
    EXPECT_FALSE(SameFileOrAlias(source, dir / "new/movie.avi"));
#ifndef _WIN32
    ASSERT_EQ(::link(source.c_str(), (dir / "other/hard").c_str()), 0);
    EXPECT_TRUE(SameFileOrAlias(source, dir / "other/hard"));
    ASSERT_EQ(::symlink("cs2", (dir / "via").c_str()), 0);
    EXPECT_TRUE(SameFileOrAlias(source, dir / "via/MOVIE.avi"));
    // A folder that cannot be looked at could be any folder (root looks everywhere).
    if (::geteuid() != 0) {
        std::filesystem::create_directory(FsPath(dir / "closed"));
        ::chmod((dir / "closed").c_str(), 0);
        EXPECT_TRUE(SameFileOrAlias(source, dir / "closed/sub/movie.avi"));
        ::chmod((dir / "closed").c_str(), 0700);
    }
#endif
}

TEST(TempFiles, TakeTheirNameOnlyWhenCommitted) {
    TempDir dir;
    const std::string final = dir / "movie.003";
    const auto before = ListNames(dir.Path());
    {
        File out = File::CreateTemp(final);
        out.Write("abc", 3);
        const auto temp = NewNames(dir.Path(), before);
        ASSERT_EQ(temp.size(), 1u);
        const std::string name = *temp.begin();
        EXPECT_EQ(name.rfind(".movie.003.kolvi-", 0), 0u) << name;
        EXPECT_EQ(ExtractFileExt(name), ".tmp");
        EXPECT_EQ(out.Path(), dir / name);
        EXPECT_FALSE(FileExists(final));
        out.Commit(false);
        EXPECT_EQ(out.Path(), final);
        EXPECT_TRUE(out.SameFileAs(final));
        out.Write("def", 3);  // still open, under its final name
        out.Close();
    }
    EXPECT_EQ(ReadBytes(final), "abcdef");
    EXPECT_EQ(ListNames(dir.Path()), (std::set<std::string>{"movie.003"}));

    // Never committed: gone with the object, at Discard, at Close.
    { File::CreateTemp(dir / "a").Write("x", 1); }
    File discarded = File::CreateTemp(dir / "b");
    discarded.Discard();
    File closed = File::CreateTemp(dir / "c");
    closed.Close();
    File moved = File::CreateTemp(dir / "d");
    moved = File::CreateTemp(dir / "e");
    moved = File();
    EXPECT_EQ(ListNames(dir.Path()), (std::set<std::string>{"movie.003"}));
    // Nothing to commit once discarded.
    EXPECT_NE(ErrorOf([&] { discarded.Commit(true); }), "no error");
}

TEST(TempFiles, CommitKeepsOrReplacesWhatIsThereAsAsked) {
    TempDir dir;
    WriteBytes(dir / "out", "old");
    {
        File out = File::CreateTemp(dir / "out");
        out.Write("new", 3);
        EXPECT_EQ(ErrorOf([&] { out.Commit(false); }), "File exists");
        EXPECT_EQ(ReadBytes(dir / "out"), "old");
        out.Commit(true);  // the temporary file stayed for another try
    }
    EXPECT_EQ(ReadBytes(dir / "out"), "new");
    EXPECT_EQ(ListNames(dir.Path()), (std::set<std::string>{"out"}));

    // Refused over a read-only file, a file of avoid, a folder; nothing of them lost.
    WriteBytes(dir / "ro", "keep");
    MakeReadOnly(dir / "ro");
    WriteBytes(dir / "source", "source");
    const FileId source = *StatFile(dir / "source");
    File ro = File::CreateTemp(dir / "ro");
    EXPECT_EQ(ErrorOf([&] { ro.Commit(true); }), "File access denied");
    File avoided = File::CreateTemp(dir / "source", {source});
    EXPECT_EQ(ErrorOf([&] { avoided.Commit(true); }), "File access denied");
    std::filesystem::create_directory(FsPath(dir / "folder"));
    EXPECT_EQ(ErrorOf([&] { File::CreateTemp(dir / "folder"); }), "File access denied");
    ro.Discard();
    avoided.Discard();
    EXPECT_EQ(ReadBytes(dir / "ro"), "keep");
    EXPECT_EQ(ReadBytes(dir / "source"), "source");
    EXPECT_EQ(ListNames(dir.Path()), (std::set<std::string>{"folder", "out", "ro", "source"}));
}

#ifndef _WIN32
TEST(TempFiles, ALinkAtTheFinalNameIsReplacedNotWrittenThrough) {
    TempDir dir;
    WriteBytes(dir / "target", "target");
    ASSERT_EQ(::symlink((dir / "target").c_str(), (dir / "out").c_str()), 0);
    ASSERT_EQ(::link((dir / "target").c_str(), (dir / "hard").c_str()), 0);
    for (const char* name : {"out", "hard"}) {
        File out = File::CreateTemp(dir / name);
        out.Write("new", 3);
        out.Commit(true);
        out.Close();
        struct stat st;
        ASSERT_EQ(::lstat((dir / name).c_str(), &st), 0);
        EXPECT_TRUE(S_ISREG(st.st_mode)) << name;
        EXPECT_EQ(ReadBytes(dir / name), "new");
    }
    EXPECT_EQ(ReadBytes(dir / "target"), "target");
}

TEST(SetLocks, OneHolderAcrossProcessesAndNameAliases) {
    TempDir dir;
    std::filesystem::create_directory(FsPath(dir / "Stick"));
    const std::string folder = dir / "Stick";
    // Whether a child process gets the lock for folder and base.
    auto childGets = [](const std::string& folder, const std::string& base) {
        const pid_t pid = ::fork();
        if (pid == 0) {
            bool got = false;
            try {
                got = SetLock::TryAcquire(folder, base).has_value();
            } catch (...) {
                ::_exit(2);
            }
            ::_exit(got ? 0 : 1);
        }
        int status = 0;
        ::waitpid(pid, &status, 0);
        return WIFEXITED(status) && WEXITSTATUS(status) == 0;
    };
    {
        auto held = SetLock::TryAcquire(folder, "movie");
        ASSERT_TRUE(held);
        EXPECT_FALSE(SetLock::TryAcquire(folder, "movie"));  // this process again
        EXPECT_FALSE(childGets(folder, "movie"));
        EXPECT_FALSE(childGets(dir / "STICK", "MOVIE"));  // aliases on a FAT stick
        EXPECT_FALSE(childGets(dir / "stick/", "movie. "));
        EXPECT_FALSE(childGets(dir / "Stick/../Stick", "Movie"));
        EXPECT_TRUE(childGets(folder, "movie2"));
        EXPECT_TRUE(childGets(dir.Path(), "movie"));
        SetLock moved = std::move(*held);  // still held after a move
        EXPECT_FALSE(childGets(folder, "movie"));
    }
    EXPECT_TRUE(childGets(folder, "movie"));
    EXPECT_TRUE(SetLock::TryAcquire(folder, "movie"));
    // The lock lives outside the person's folders.
    EXPECT_TRUE(ListNames(folder).empty());
    EXPECT_EQ(SetLock::KeyOf(dir / "STICK/", "Movie."), SetLock::KeyOf(folder, "movie"));

    // A process that dies holding it frees it.
    int ready[2];
    ASSERT_EQ(::pipe(ready), 0);
    const pid_t holder = ::fork();
    if (holder == 0) {
        auto lock = SetLock::TryAcquire(folder, "movie");
        char c = lock ? 'y' : 'n';
        [[maybe_unused]] auto n = ::write(ready[1], &c, 1);
        ::pause();
        ::_exit(0);
    }
    char c = 0;
    ASSERT_EQ(::read(ready[0], &c, 1), 1);
    EXPECT_EQ(c, 'y');
    EXPECT_FALSE(SetLock::TryAcquire(folder, "movie"));
    ::kill(holder, SIGKILL);
    ::waitpid(holder, nullptr, 0);
    EXPECT_TRUE(SetLock::TryAcquire(folder, "movie"));
    ::close(ready[0]);
    ::close(ready[1]);
}

TEST(SetLocks, ARuntimeFolderOthersCanEnterIsNotTrusted) {
    TempDir dir;
    const std::string runtime = dir / "runtime";
    std::filesystem::create_directory(FsPath(runtime));
    ::chmod(runtime.c_str(), 0700);
    const char* saved = std::getenv("XDG_RUNTIME_DIR");
    const std::string previous = saved ? saved : "";
    ::setenv("XDG_RUNTIME_DIR", runtime.c_str(), 1);
    EXPECT_TRUE(SetLock::TryAcquire(dir.Path(), "movie"));
    EXPECT_EQ(ListNames(runtime), (std::set<std::string>{"kolvi"}));
    ::chmod((runtime + "/kolvi").c_str(), 0777);
    EXPECT_EQ(ErrorOf([&] { SetLock::TryAcquire(dir.Path(), "movie"); }), "File access denied");
    if (saved) ::setenv("XDG_RUNTIME_DIR", previous.c_str(), 1);
    else ::unsetenv("XDG_RUNTIME_DIR");
}

TEST(OpenFiles, LimitRaisedToTheHardLimit) {
    struct rlimit limit;
    ASSERT_EQ(::getrlimit(RLIMIT_NOFILE, &limit), 0);
    if (limit.rlim_max != RLIM_INFINITY && limit.rlim_max < 1100)
        GTEST_SKIP() << "hard limit " << limit.rlim_max << " is below 999 pieces and a few";
    struct rlimit low = limit;
    low.rlim_cur = 64;
    ASSERT_EQ(::setrlimit(RLIMIT_NOFILE, &low), 0);
    const std::int64_t now = RaiseOpenFileLimit();
    ASSERT_EQ(::getrlimit(RLIMIT_NOFILE, &limit), 0);
    EXPECT_EQ(static_cast<std::int64_t>(limit.rlim_cur), now);
    EXPECT_GE(now, 1100);

    // 999 pieces held open at once.
    TempDir dir;
    WriteBytes(dir / "p", "x");
    std::vector<File> held;
    for (int i = 0; i < 999; ++i) held.push_back(File::OpenRead(dir / "p"));
    EXPECT_TRUE(held.back().SameFileAs(dir / "p"));
}

TEST(Deletion, EvenReadOnlyLeavesTheOtherLinksModeAlone) {
    TempDir dir;
    WriteBytes(dir / "movie.001", "x");
    ASSERT_EQ(::link((dir / "movie.001").c_str(), (dir / "backup").c_str()), 0);
    ASSERT_EQ(::chmod((dir / "movie.001").c_str(), 0444), 0);
    EXPECT_FALSE(DeleteFile(dir / "movie.001"));  // not without the person's word
    EXPECT_TRUE(FileExists(dir / "movie.001"));
    EXPECT_TRUE(DeleteFile(dir / "movie.001", DeleteMode::EvenReadOnly));
    EXPECT_FALSE(FileExists(dir / "movie.001"));
    struct stat st;
    ASSERT_EQ(::stat((dir / "backup").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0444u);
    EXPECT_EQ(ReadBytes(dir / "backup"), "x");
    // Still never a folder, nor a link's target.
    std::filesystem::create_directory(FsPath(dir / "folder"));
    EXPECT_FALSE(DeleteFile(dir / "folder", DeleteMode::EvenReadOnly));
    ASSERT_EQ(::symlink("backup", (dir / "link").c_str()), 0);
    EXPECT_TRUE(DeleteFile(dir / "link", DeleteMode::EvenReadOnly));
    EXPECT_TRUE(FileExists(dir / "backup"));
}

// A link swapped in between looking at the name and changing its mode must not pass the
// change on to its target. Racing a swapper is the only way to reach that gap from outside;
// with the mode changed through a handle there is no gap, and every round passes.
TEST(Attributes, ALinkSwappedInNeverPassesTheChangeOn) {
    TempDir dir;
    const std::string target = dir / "target", name = dir / "name", other = dir / "other";
    WriteBytes(target, "x");
    ASSERT_EQ(::chmod(target.c_str(), 0444), 0);
    // name and other trade places without end: by turns a read-only file of its own and a
    // link to the read-only target.
    WriteBytes(name, "z");
    const int file = ::open(name.c_str(), O_RDONLY | O_CLOEXEC);
    ASSERT_GE(file, 0);
    ASSERT_EQ(::symlink(target.c_str(), other.c_str()), 0);
    std::atomic<bool> stop{false};
    std::thread swapper([&] {
        while (!stop) ::renameat2(AT_FDCWD, name.c_str(), AT_FDCWD, other.c_str(), RENAME_EXCHANGE);
    });
    struct stat st;
    int rounds = 0;
    for (; rounds < 30000; ++rounds) {
        ::fchmod(file, 0444);  // the file read-only again, wherever it is now
        FileSetAttr(name, 0);
        ASSERT_EQ(::stat(target.c_str(), &st), 0);
        if ((st.st_mode & 0222) != 0) break;
    }
    stop = true;
    swapper.join();
    ::close(file);
    EXPECT_EQ(st.st_mode & 07777, 0444u) << "after " << rounds << " rounds";
    // Plain files and folders still change.
    WriteBytes(dir / "plain", "y");
    EXPECT_TRUE(FileSetAttr(dir / "plain", faReadOnly));
    EXPECT_TRUE(IsReadOnly(dir / "plain"));
    EXPECT_TRUE(FileSetAttr(dir / "plain", 0));
    EXPECT_FALSE(IsReadOnly(dir / "plain"));
    EXPECT_TRUE(FileSetAttr(dir.Path(), 0));
}
#endif

TEST(Folders, HeldFolderSyncsAndTellsItsFileSystemsLimits) {
    TempDir dir;
    std::filesystem::create_directory(FsPath(dir / "out"));
    Folder folder = Folder::Open(dir / "out");
    const FileId id = folder.Id();
    // Renamed meanwhile: the handle still syncs the folder the run started with.
    std::filesystem::rename(FsPath(dir / "out"), FsPath(dir / "moved"));
    EXPECT_NO_THROW(folder.Sync());
    EXPECT_EQ(folder.Id().inode, id.inode);
    EXPECT_NO_THROW(folder.SyncFileSystem());
    WriteBytes(dir / "file", "x");
    EXPECT_NE(ErrorOf([&] { Folder::Open(dir / "file"); }), "no error");
    EXPECT_EQ(ErrorOf([&] { Folder::Open(dir / "missing"); }), "File not found");

    const FsLimits limits = QueryFsLimits(dir.Path());
    EXPECT_GT(limits.freeBytes, 0);
    EXPECT_FALSE(limits.type.empty());
#ifndef _WIN32
    // The folder of the tests is no FAT here (the media tests look at FAT).
    if (limits.type.find("fat") == std::string::npos) {
        EXPECT_EQ(limits.maxFileSize, INT64_MAX) << limits.type;
    }
#endif
}
