// Reads beside a copy, and files that take their name only when whole.
#include <gtest/gtest.h>
#ifndef _WIN32
#include <sys/stat.h>
#endif

#include <algorithm>
#include <filesystem>
#include <functional>
#include <set>
#include <thread>

#include "platform/errors.h"
#include "platform/files.h"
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

}  // namespace

TEST(FilesShared, ReadAtLeavesThePositionToTheCopy) {
    TempDir dir;
    const std::string data = RandomBytes(3 * 100000 + 5, 3);
    WriteBytes(dir / "f", data);
    File in = File::OpenRead(dir / "f");
    std::string head(100000, '\0'), at(1000, '\0');
    ASSERT_EQ(in.Read(head.data(), head.size()), head.size());

    ASSERT_EQ(in.ReadAt(250000, at.data(), at.size()), at.size());
    EXPECT_EQ(at, data.substr(250000, 1000));
    // Fewer only at the end; nothing past it.
    EXPECT_EQ(in.ReadAt(300000, at.data(), at.size()), 5u);
    EXPECT_EQ(at.substr(0, 5), data.substr(300000));
    EXPECT_EQ(in.ReadAt(400000, at.data(), at.size()), 0u);

    // The plain reads and the copy go on where they were.
    std::string next(100000, '\0');
    ASSERT_EQ(in.Read(next.data(), next.size()), next.size());
    EXPECT_EQ(next, data.substr(100000, 100000));
    File out = File::Create(dir / "out");
    std::vector<char> buffer(4096);
    EXPECT_EQ(out.CopyFrom(in, 200000, buffer), 100005u);
    out.Close();
    EXPECT_EQ(ReadBytes(dir / "out"), data.substr(200000));
}

TEST(FilesShared, ASharedFileReadsBesideACopyAndOutlivesTheOriginal) {
    TempDir dir;
    const std::string data = RandomBytes(4 * 1024 * 1024 + 11, 4);
    WriteBytes(dir / "f", data);
    File in = File::OpenRead(dir / "f");
    File shared = in.ShareForReading();
    std::string seen(data.size(), '\0');
    bool same = true;
    // One thread copies the file through its position while another reads it by offsets.
    std::thread reader([&] {
        constexpr std::size_t kBlock = 65536;
        for (std::size_t at = 0; at < data.size(); at += kBlock) {
            const std::size_t n = std::min(kBlock, data.size() - at);
            same = same && shared.ReadAt(static_cast<std::int64_t>(at), seen.data() + at, n) == n;
        }
    });
    File out = File::Create(dir / "copy");
    std::vector<char> buffer(65536);
    std::size_t copied = 0;
    while (std::size_t n = out.CopyFrom(in, 300000, buffer)) copied += n;
    reader.join();
    out.Close();
    EXPECT_TRUE(same);
    EXPECT_EQ(copied, data.size());
    EXPECT_EQ(ReadBytes(dir / "copy"), data);
    EXPECT_TRUE(seen == data);

    in.Close();
    std::string tail(11, '\0');
    ASSERT_EQ(shared.ReadAt(4 * 1024 * 1024, tail.data(), tail.size()), 11u);
    EXPECT_EQ(tail, data.substr(4 * 1024 * 1024));
}

TEST(FilesShared, WholeFilesReplaceNamesNeverWriteThroughThem) {
    namespace fs = std::filesystem;
    TempDir dir;
    const auto put = [&](const std::string& name, const std::string& bytes,
                         const std::vector<FileId>& avoid = {}) {
        WriteFileWhole(dir / name, bytes.data(), bytes.size(), avoid);
    };
    put("new", "fresh");
    EXPECT_EQ(ReadBytes(dir / "new"), "fresh");
    put("new", "again");
    EXPECT_EQ(ReadBytes(dir / "new"), "again");

    WriteBytes(dir / "linked", "linked");
    fs::create_hard_link(FsPath(dir / "linked"), FsPath(dir / "hard"));
    put("hard", "replaced");
    EXPECT_EQ(ReadBytes(dir / "hard"), "replaced");
    EXPECT_EQ(ReadBytes(dir / "linked"), "linked");
#ifndef _WIN32  // Wine makes no symbolic links and has no FIFOs
    WriteBytes(dir / "target", "target");
    fs::create_symlink(dir / "target", dir / "soft");
    put("soft", "replaced");
    EXPECT_FALSE(fs::is_symlink(dir / "soft"));
    EXPECT_EQ(ReadBytes(dir / "soft"), "replaced");
    EXPECT_EQ(ReadBytes(dir / "target"), "target");
    ASSERT_EQ(::mkfifo((dir / "fifo").c_str(), 0666), 0);
    EXPECT_EQ(ErrorOf([&] { put("fifo", "x"); }), "File access denied");
#endif

    // Refused, and nothing of it stays: a read-only file, a file of the run, a folder.
    WriteBytes(dir / "ro", "kept");
    MakeReadOnly(dir / "ro");
    EXPECT_EQ(ErrorOf([&] { put("ro", "x"); }), "File access denied");
    EXPECT_EQ(ReadBytes(dir / "ro"), "kept");
    EXPECT_EQ(ErrorOf([&] { put("linked", "x", {*StatFile(dir / "linked")}); }),
              "File access denied");
    EXPECT_EQ(ReadBytes(dir / "linked"), "linked");
    fs::create_directory(FsPath(dir / "folder"));
    EXPECT_NE(ErrorOf([&] { put("folder", "x"); }), "no error");

    // The name beside it that the new bytes go to first is never someone else's file.
    WriteBytes(dir / "busy.tmp", "someone's");
    put("busy", "whole");
    EXPECT_EQ(ReadBytes(dir / "busy"), "whole");
    EXPECT_EQ(ReadBytes(dir / "busy.tmp"), "someone's");

    std::set<std::string> expected{"new", "linked", "hard", "ro", "folder", "busy", "busy.tmp"};
#ifndef _WIN32
    expected.insert({"target", "soft", "fifo"});
#endif
    EXPECT_EQ(ListNames(dir.Path()), expected);
}
