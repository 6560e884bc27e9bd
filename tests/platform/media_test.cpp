// The file layer on the media people carry files on: FAT, exFAT and NTFS through the FUSE
// drivers Debian ships, on images made for each test. They need root (loop devices,
// drop_caches), /dev/fuse and the drivers (scripts/setup.sh installs them); without them
// each test says what is missing and is skipped.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <climits>
#include <fstream>
#include <functional>
#include <iostream>
#include <optional>
#include <string>

#include "platform/errors.h"
#include "platform/files.h"
#include "tests/support/MountedImage.h"
#include "tests/support/TempDir.h"

using namespace kolvi;
using namespace kolvi::test;

namespace {

std::string ErrorOf(const std::function<void()>& action) {
    try {
        action();
    } catch (const EInOutError& e) {
        return e.what();
    }
    return "no error";
}

std::uint64_t Inode(const std::string& path) {
    struct stat st {};
    ::stat(path.c_str(), &st);
    return st.st_ino;
}

}  // namespace

TEST(Media, OneFileUnderTwoInodeNumbersIsStillOneFile) {
    for (auto kind : {MountedImage::Kind::Fat, MountedImage::Kind::Exfat}) {
        MountedImage stick(kind);
        REQUIRE_IMAGE(stick);
        Shell("mkdir '" + (stick / "cs2") + "'");
        WriteBytes(stick / "cs2/movie.avi", "only copy");
        // The trap: the driver gives each spelling an inode number of its own.
        ASSERT_NE(Inode(stick / "cs2/movie.avi"), Inode(stick / "CS2/MOVIE.AVI"));
        EXPECT_FALSE(SameFile(stick / "cs2/movie.avi", stick / "CS2/MOVIE.AVI"));
        EXPECT_TRUE(SameFileOrAlias(stick / "cs2/movie.avi", stick / "CS2/MOVIE.AVI"));
        EXPECT_TRUE(SameFileOrAlias(stick / "cs2/movie.nf", stick / "Cs2/Movie.NF"));
        EXPECT_FALSE(SameFileOrAlias(stick / "cs2/movie.avi", stick / "cs2/movie.001"));
        EXPECT_EQ(SetLock::KeyOf(stick / "CS2", "MOVIE"), SetLock::KeyOf(stick / "cs2", "movie"));
        auto held = SetLock::TryAcquire(stick / "cs2", "movie");
        ASSERT_TRUE(held);
        EXPECT_FALSE(SetLock::TryAcquire(stick / "CS2", "Movie"));

        // A new file never takes the name of what is there, whatever its spelling.
        File out = File::CreateTemp(stick / "CS2/MOVIE.AVI");
        out.Write("new", 3);
        EXPECT_EQ(ErrorOf([&] { out.Commit(false); }), "File exists");
        out.Discard();
        EXPECT_EQ(ReadBytes(stick / "cs2/movie.avi"), "only copy");
        EXPECT_EQ(ListNames(stick / "cs2"), (std::set<std::string>{"movie.avi"}));
    }
}

TEST(Media, IdentitiesHeldOpenOutliveTheKernelForgettingThem) {
    for (auto kind : {MountedImage::Kind::Fat, MountedImage::Kind::Exfat}) {
        MountedImage stick(kind);
        REQUIRE_IMAGE(stick);
        WriteBytes(stick / "movie.001", "piece one");
        WriteBytes(stick / "movie.002", "piece two");
        File held = File::OpenRead(stick / "movie.001");
        const FileId counted = held.Id();
        const std::uint64_t unheld = Inode(stick / "movie.002");
        if (!DropCaches()) GTEST_SKIP() << "cannot write /proc/sys/vm/drop_caches";
        // What nobody holds gets a new number; what is held keeps its own.
        EXPECT_NE(Inode(stick / "movie.002"), unheld) << "the driver kept the number this time";
        EXPECT_TRUE(held.SameFileAs(stick / "movie.001"));
        EXPECT_TRUE(held.Id() == counted);
        EXPECT_FALSE(held.SameFileAs(stick / "movie.002"));
    }
}

TEST(Media, LimitsOfEachFileSystem) {
    const struct {
        MountedImage::Kind kind;
        std::int64_t maxFile;
        const char* typeHas;
    } cases[] = {
        {MountedImage::Kind::Fat, (std::int64_t{1} << 32) - 1, "fat"},
        {MountedImage::Kind::Exfat, INT64_MAX, "exfat"},
        {MountedImage::Kind::Ntfs, INT64_MAX, "ntfs"},
    };
    for (const auto& c : cases) {
        MountedImage stick(c.kind);
        if (stick.Missing()) {
            std::cout << "skipped one kind: " << *stick.Missing() << "\n";
            continue;
        }
        const FsLimits limits = QueryFsLimits(stick.Root());
        EXPECT_EQ(limits.maxFileSize, c.maxFile) << limits.type;
        EXPECT_NE(limits.type.find(c.typeHas), std::string::npos) << limits.type;
        EXPECT_GT(limits.freeBytes, 0) << limits.type;
        EXPECT_LE(limits.freeBytes, std::int64_t{64} << 20) << limits.type;

        // Synced through handles; a driver that cannot sync folders is passed over.
        Folder folder = Folder::Open(stick.Root());
        File out = File::CreateTemp(stick / "out.bin");
        out.Write("x", 1);
        out.Commit(false);
        EXPECT_NO_THROW(folder.Sync()) << limits.type;
        EXPECT_NO_THROW(folder.SyncFileSystem()) << limits.type;
        EXPECT_EQ(ReadBytes(stick / "out.bin"), "x");
    }
}
