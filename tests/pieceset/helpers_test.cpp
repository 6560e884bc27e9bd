/*
 * Tests the piece-set helpers against real files in a TempDir, a FakeProgress bar and
 * ScriptedDialogs. They cover joining an output folder with a source's file name, creating nested
 * folders, choosing the progress step and its wrap past the maximum, and the read-only prompt with
 * each of its answers.
 */
#include "pieceset/helpers.h"

#include <gtest/gtest.h>

#include "platform/files.h"
#include "tests/support/FakeControls.h"
#include "tests/support/ScriptedDialogs.h"
#include "tests/support/TempDir.h"

using namespace kolvi;
using namespace kolvi::test;

// A trailing separator is not doubled, and an empty folder leaves the bare file name. On Windows a
// bare drive "D:" still gets a '\\' before the name.
TEST(Helpers, TargetPath) {
#ifdef _WIN32
    EXPECT_EQ(TargetPath("D:\\out", "C:\\data\\movie.001"), "D:\\out\\movie.001");
    EXPECT_EQ(TargetPath("D:\\out\\", "C:\\data\\movie.001"), "D:\\out\\movie.001");
    EXPECT_EQ(TargetPath("D:", "C:\\data\\movie.001"), "D:\\movie.001");
    EXPECT_EQ(TargetPath("D:\\out", "movie.001"), "D:\\out\\movie.001");
    EXPECT_EQ(TargetPath("", "C:\\data\\movie.001"), "movie.001");
    return;  // the POSIX forms below join with '/'
#endif
    EXPECT_EQ(TargetPath("/out", "/data/movie.001"), "/out/movie.001");
    EXPECT_EQ(TargetPath("/out/", "/data/movie.001"), "/out/movie.001");
    EXPECT_EQ(TargetPath("/out", "movie.001"), "/out/movie.001");
    EXPECT_EQ(TargetPath("", "/data/movie.001"), "movie.001");
    EXPECT_EQ(TargetPath("/", "/data/movie.001"), "/movie.001");
}

// Each missing level is created, and a trailing '/' is accepted. An existing chain or an empty
// path does nothing. A regular file in the way stops the chain without an exception and without
// touching the file.
TEST(Helpers, MakeFolderChainCreatesLevelByLevelAndPassesOverFailures) {
    TempDir dir;
    MakeFolderChain(dir / "new/deep");
    EXPECT_TRUE(DirectoryExists(dir / "new/deep"));
    MakeFolderChain(dir / "trail/");
    EXPECT_TRUE(DirectoryExists(dir / "trail"));
    MakeFolderChain(dir / "new/deep");  // exists in full: nothing to do
    MakeFolderChain("");

    WriteBytes(dir / "file", "x");
    EXPECT_NO_THROW(MakeFolderChain(dir / "file/below"));
    EXPECT_FALSE(DirectoryExists(dir / "file/below"));
    EXPECT_EQ(ReadBytes(dir / "file"), "x");
}

// The cases fit step = max(1, 10000 / (total / 524288 + 1)). For example, 4194304 bytes is 8
// blocks, plus 1 gives 9, and 10000 / 9 = 1111. 10000 × 524288 bytes gives 10000 / 10001 = 0,
// which is raised to 1.
TEST(Helpers, SetProgressStep) {
    FakeProgress bar;
    const std::pair<std::int64_t, int> cases[] = {
        {0, 10000},      {524287, 10000},       {524288, 5000},
        {4194304, 1111}, {10000LL * 524288, 1}, {5'000'000'000LL, 1},
    };
    for (auto [total, step] : cases) {
        SetProgressStep(bar, total, 524288);
        EXPECT_EQ(bar.Step(), step) << total;
    }
}

TEST(Helpers, StepItStartsOverPastTheMaximum) {
    FakeProgress bar;
    bar.SetStep(4000);
    bar.StepIt();
    bar.StepIt();
    EXPECT_EQ(bar.Position(), 8000);
    bar.StepIt();
    // 8000 plus a step of 4000 passes the maximum of 10000, so the position starts over at 0
    // instead of stopping at the maximum.
    EXPECT_EQ(bar.Position(), 0);
}

TEST(Helpers, ConfirmReadOnly) {
    TempDir dir;
    ScriptedDialogs dialogs;
    WriteBytes(dir / "plain", "x");
    EXPECT_EQ(ConfirmReadOnly(dialogs, dir / "plain"), ReadOnlyAnswer::NotReadOnly);
    EXPECT_TRUE(dialogs.shown.empty());

    WriteBytes(dir / "ro", "x");
    MakeReadOnly(dir / "ro");
    dialogs.Answer(MsgAnswer::No);
    EXPECT_EQ(ConfirmReadOnly(dialogs, dir / "ro"), ReadOnlyAnswer::Kept);
    EXPECT_TRUE(IsReadOnly(dir / "ro"));
    dialogs.Answer(MsgAnswer::Yes);
    EXPECT_EQ(ConfirmReadOnly(dialogs, dir / "ro"), ReadOnlyAnswer::Cleared);
    EXPECT_FALSE(IsReadOnly(dir / "ro"));
    // The plain file asked nothing, so only the No and Yes prompts for "ro" were shown.
    ASSERT_EQ(dialogs.shown.size(), 2u);
    EXPECT_EQ(dialogs.shown[0].kind, Shown::Confirmation);
    EXPECT_EQ(dialogs.shown[0].buttons, MsgButtons::YesNo);
    EXPECT_EQ(dialogs.shown[0].text, "\"ro\"是只读文件，继续吗？");

    // Yes before a deletion leaves the flag alone: other hard links share it.
    MakeReadOnly(dir / "ro");
    dialogs.Answer(MsgAnswer::Yes);
    EXPECT_EQ(ConfirmReadOnly(dialogs, dir / "ro", OnYes::KeepFlag), ReadOnlyAnswer::Agreed);
    EXPECT_TRUE(IsReadOnly(dir / "ro"));
    dialogs.Answer(MsgAnswer::No);
    EXPECT_EQ(ConfirmReadOnly(dialogs, dir / "ro", OnYes::KeepFlag), ReadOnlyAnswer::Kept);
    EXPECT_EQ(ConfirmReadOnly(dialogs, dir / "plain", OnYes::KeepFlag), ReadOnlyAnswer::NotReadOnly);
    // Two more prompts came from the KeepFlag Yes and No; the plain file added none.
    EXPECT_EQ(dialogs.shown.size(), 4u);

    // Nothing to ask about, nothing written, when the attributes cannot be read.
    EXPECT_EQ(ConfirmReadOnly(dialogs, dir / "missing"), ReadOnlyAnswer::NotReadOnly);
    EXPECT_FALSE(FileExists(dir / "missing"));
}
