// kolvi-cli.exe, the Windows build's command line, run as a child process with no console:
// a split and a merge end to end, a refusal, and a question answered No for want of a
// terminal and by --no-clobber.
#include <gtest/gtest.h>
#include <windows.h>

#include <string>
#include <vector>

#include "cutter/Texts.h"
#include "tests/support/TempDir.h"

using namespace kolvi;
using namespace kolvi::test;

namespace {

// Exit code and captured output of one child run; stdout and stderr share one file, so err holds
// both streams in the order they were written.
struct Ran {
    DWORD status = 0;
    std::string err;
};

// Goes through FsPath's wstring so paths and arguments can reach the wide Windows calls.
std::wstring Wide(const std::string& text) { return FsPath(text).wstring(); }

std::wstring Quoted(const std::wstring& arg) { return L"\"" + arg + L"\""; }

// KOLVI_CLI is relative to this test program's folder.
std::wstring Program() {
    std::wstring self(MAX_PATH, L'\0');
    self.resize(::GetModuleFileNameW(nullptr, self.data(), static_cast<DWORD>(self.size())));
    return self.substr(0, self.find_last_of(L"\\/") + 1) + Wide(KOLVI_CLI);
}

Ran RunCli(const std::vector<std::string>& args, const std::string& folder) {
    const std::string errPath = folder + "/err.txt";
    // The handle is made inheritable so the child, started with handle inheritance on, can write
    // to it as its standard output and error.
    SECURITY_ATTRIBUTES inherit{sizeof inherit, nullptr, TRUE};
    HANDLE err = ::CreateFileW(Wide(errPath).c_str(), GENERIC_WRITE, FILE_SHARE_READ, &inherit,
                               CREATE_ALWAYS, 0, nullptr);
    std::wstring line = Quoted(Program());
    for (const std::string& arg : args) line += L" " + Quoted(Wide(arg));
    STARTUPINFOW start{};
    start.cb = sizeof start;
    start.dwFlags = STARTF_USESTDHANDLES;
    // With no standard input and DETACHED_PROCESS the child has no console, which is why an
    // overwrite question is answered No later in the test.
    start.hStdInput = nullptr;
    start.hStdOutput = err;
    start.hStdError = err;
    PROCESS_INFORMATION process{};
    Ran ran;
    // The child's working folder is folder, so relative names such as movie.avi resolve there.
    if (::CreateProcessW(Program().c_str(), line.data(), nullptr, nullptr, TRUE, DETACHED_PROCESS,
                         nullptr, Wide(folder).c_str(), &start, &process)) {
        ::WaitForSingleObject(process.hProcess, INFINITE);
        ::GetExitCodeProcess(process.hProcess, &ran.status);
        ::CloseHandle(process.hThread);
        ::CloseHandle(process.hProcess);
    } else {
        // 999 marks a child that never started, distinct from the statuses 0, 1 and 2 the tests
        // expect.
        ran.status = 999;
    }
    ::CloseHandle(err);
    // Read only after the child has exited and the parent's handle is closed, so the file is
    // complete.
    ran.err = ReadBytes(errPath);
    ::DeleteFileW(Wide(errPath).c_str());
    return ran;
}

std::string Line(const std::string& text) { return "kolvi: " + text + "\n"; }

}  // namespace

TEST(CliWindows, SplitAndMergeEndToEnd) {
    TempDir dir;
    // 3 MiB plus 1000 bytes cut into 1M pieces gives four pieces: three full ones and a fourth of
    // 1000 bytes.
    const std::string bytes = RandomBytes(3 * 1048576 + 1000);
    WriteBytes(dir / "movie.avi", bytes);
    Ran ran = RunCli({"split", "movie.avi", "--size", "1M"}, dir.Path());
    EXPECT_EQ(ran.status, 0u) << ran.err;
    EXPECT_EQ(ran.err, Line(texts::kSplitDone));
    EXPECT_EQ(ReadBytes(dir / "movie.001"), bytes.substr(0, 1048576));
    EXPECT_EQ(ReadBytes(dir / "movie.004"), bytes.substr(3 * 1048576));

    ran = RunCli({"merge", dir / "movie.001", "--to", dir / "out"}, dir.Path());
    EXPECT_EQ(ran.status, 0u) << ran.err;
    EXPECT_EQ(ReadBytes(dir / "out/movie.avi"), bytes);

    // Asked whether to overwrite: no console to ask on, and --no-clobber, both answer No.
    WriteBytes(dir / "movie.001", "mine");
    // movie.001 now exists, so the split must ask about overwriting it; with no terminal the
    // answer is No and the run ends with status 1.
    ran = RunCli({"split", "movie.avi", "--size", "1M"}, dir.Path());
    EXPECT_EQ(ran.status, 1u);
    EXPECT_NE(ran.err.find("no terminal to ask on"), std::string::npos) << ran.err;
    ran = RunCli({"split", "movie.avi", "--size", "1M", "--no-clobber"}, dir.Path());
    EXPECT_EQ(ran.status, 1u);
    EXPECT_NE(ran.err.find(Line(texts::kCancelled)), std::string::npos) << ran.err;
    EXPECT_EQ(ReadBytes(dir / "movie.001"), "mine");

    ran = RunCli({"split", "movie.avi", "--size", "3000M"}, dir.Path());
    EXPECT_EQ(ran.status, 1u);
    EXPECT_EQ(ran.err, Line(texts::kInvalidSize));
    // Without --size the run ends with status 2, apart from the refusals' status 1.
    ran = RunCli({"split", "movie.avi"}, dir.Path());
    EXPECT_EQ(ran.status, 2u);
}
