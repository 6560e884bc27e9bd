// What only the Windows file layer has: attribute bits, device names, wide names.
#include <windows.h>
#undef DeleteFile

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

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

DWORD RawAttributes(const std::string& path) {
    return ::GetFileAttributesW(FsPath(path).c_str());
}

}  // namespace

TEST(FilesWin32, ReadOnlyIsTheAttributeAndTheOtherBitsStay) {
    TempDir dir;
    WriteBytes(dir / "f", "keep me");
    ASSERT_TRUE(::SetFileAttributesW(FsPath(dir / "f").c_str(),
                                     FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_ARCHIVE));
    ASSERT_TRUE(FileSetAttr(dir / "f", FileGetAttr(dir / "f") | faReadOnly));
    EXPECT_EQ(RawAttributes(dir / "f"),
              DWORD{FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_ARCHIVE});
    EXPECT_EQ(FileGetAttr(dir / "f") & (faReadOnly | FILE_ATTRIBUTE_HIDDEN),
              faReadOnly | FILE_ATTRIBUTE_HIDDEN);

    // Refused as Windows refuses it, before a byte is lost.
    EXPECT_EQ(ErrorOf([&] { File::Create(dir / "f"); }), "File access denied");
    EXPECT_FALSE(DeleteFile(dir / "f"));
    EXPECT_EQ(ReadBytes(dir / "f"), "keep me");

    // Only the read-only bit follows attr; hidden stays although attr leaves it out.
    ASSERT_TRUE(FileSetAttr(dir / "f", 0));
    EXPECT_EQ(RawAttributes(dir / "f"), DWORD{FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_ARCHIVE});
    EXPECT_TRUE(DeleteFile(dir / "f"));
}

TEST(FilesWin32, DevicesAreRefusedByName) {
    TempDir dir;
    for (const std::string& device :
         {std::string("CON"), std::string("nul"), std::string("NUL.txt"), dir / "aux",
          dir / "COM1.log", std::string("\\\\.\\PhysicalDrive0"), std::string("CONOUT$")}) {
        EXPECT_EQ(ErrorOf([&] { File::OpenRead(device); }), "File access denied") << device;
        EXPECT_EQ(ErrorOf([&] { File::Create(device); }), "File access denied") << device;
        EXPECT_FALSE(FileExists(device)) << device;
        EXPECT_FALSE(StatFile(device)) << device;
        EXPECT_FALSE(DeleteFile(device)) << device;
    }
    // Names that only begin like a device are files.
    for (const char* name : {"console", "nul2", "com0", "lpt10.txt"}) {
        File file = File::Create(dir / name);
        file.Write("x", 1);
        file.Close();
        EXPECT_EQ(ReadBytes(dir / name), "x") << name;
    }
}

TEST(FilesWin32, ChineseNamesReachTheSystemAsWideText) {
    TempDir dir;
    const std::string folder = dir / "片段";
    ASSERT_TRUE(CreateDir(folder));
    const std::string path = folder + "\\电影.001";
    {
        File file = File::Create(path);
        file.Write("abc", 3);
        file.Close();
    }
    // The wide name the system holds is the UTF-8 one, whatever the ANSI code page is.
    EXPECT_NE(RawAttributes(dir.Path() + "\\片段\\电影.001"), INVALID_FILE_ATTRIBUTES);
    EXPECT_EQ(::GetFileAttributesW((FsPath(dir.Path()) / L"\u7247\u6BB5" / L"\u7535\u5F71.001").c_str()) !=
                  INVALID_FILE_ATTRIBUTES,
              true);
    EXPECT_EQ(ListNames(folder), std::set<std::string>{"电影.001"});
    EXPECT_TRUE(FileExists(path));
    EXPECT_EQ(StatFile(path)->size, 3);
    EXPECT_TRUE(SameFile(path, folder + "/电影.001"));
    // Bytes that are no UTF-8 name no file.
    EXPECT_FALSE(FileExists(folder + "\\\xB5\xE7\xD3\xB0.001"));
    EXPECT_EQ(ErrorOf([&] { File::Create(folder + "\\\xFF.001"); }), "I/O error 123");
}

TEST(FilesWin32, SyncFolderChainFlushesOrPassesOver) {
    TempDir dir;
    ASSERT_TRUE(CreateDir(dir / "a"));
    ASSERT_TRUE(CreateDir(dir / "a\\b"));
    EXPECT_NO_THROW(SyncFolderChain(dir / "a\\b"));
    EXPECT_NO_THROW(SyncFolderChain(dir / "a\\b\\"));
    EXPECT_NO_THROW(SyncFolderChain(""));
    EXPECT_EQ(ErrorOf([&] { SyncFolderChain(dir / "missing\\deeper"); }), "Path not found");
}

// Windows refuses paths of MAX_PATH characters and more unless they take the \\?\ form (or
// the program is long-path aware on a Windows that allows it); Wine does not, so this shows
// that the long forms the file layer makes reach the same files, through every call a run
// makes.
TEST(FilesWin32, PathsOfThreeHundredCharactersWork) {
    TempDir dir;
    std::string folder = dir.Path();
    for (char c = 'a'; folder.size() < 300; ++c) {
        folder += "\\" + std::string(60, c);
        ASSERT_TRUE(CreateDir(folder)) << folder.size();
    }
    ASSERT_TRUE(DirectoryExists(folder));
    const std::string path = folder + "\\电影.001";
    ASSERT_GE(path.size(), 300u);
    {
        File file = File::CreateTemp(path);
        file.Write("abc", 3);
        file.Commit(false);
        file.Close();
    }
    EXPECT_TRUE(FileExists(path));
    EXPECT_EQ(StatFile(path)->size, 3);
    std::string slashes = path;
    std::replace(slashes.begin(), slashes.end(), '\\', '/');
    EXPECT_TRUE(SameFile(path, slashes));
    {
        File file = File::OpenRead(slashes);
        char bytes[4] = {};
        EXPECT_EQ(file.Read(bytes, 4), 3);
        EXPECT_EQ(std::string(bytes), "abc");
        file.Close();
    }
    ASSERT_TRUE(FileSetAttr(path, FileGetAttr(path) | faReadOnly));
    EXPECT_TRUE(FileGetAttr(path) & faReadOnly);
    EXPECT_TRUE(DeleteFile(path, DeleteMode::EvenReadOnly));
    EXPECT_FALSE(FileExists(path));
    EXPECT_NO_THROW(SyncFolderChain(folder));
}
