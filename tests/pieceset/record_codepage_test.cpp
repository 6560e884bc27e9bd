// The record on Windows holds the extension in the system's ANSI code page, as every
// Windows program before us wrote it, and reads back exactly.
#include <windows.h>

#include <gtest/gtest.h>

#include <cstdlib>

#include "pieceset/pieceset.h"
#include "tests/support/TempDir.h"

using namespace kolvi;
using namespace kolvi::test;

TEST(RecordCodePage, ChineseExtensionIsStoredInTheAnsiCodePage) {
    // The test script says which code page each run is for: a run meant for 936 that gets
    // another one would prove nothing.
    if (const char* expected = std::getenv("KOLVI_EXPECT_ACP"))
        ASSERT_EQ(::GetACP(), static_cast<UINT>(std::atoi(expected)));
    TempDir dir;
    const std::string record = dir / "movie.nf";
    WriteRecord(record, ".中文");
    if (::GetACP() == 936) {
        EXPECT_EQ(ReadBytes(record), "\x2E\xD6\xD0\xCE\xC4\r\n");
    } else {
        // No exact form in this code page: kept in UTF-8 rather than as question marks.
        EXPECT_EQ(ReadBytes(record), ".中文\r\n") << "code page " << ::GetACP();
    }
    EXPECT_EQ(ReadRecord(record), ".中文");
}

TEST(RecordCodePage, RecordsOfEitherBuildReadBackExactly) {
    TempDir dir;
    const std::string record = dir / "movie.nf";
    struct Case {
        const char* bytes;
        const char* text;
    };
    const Case cases[] = {
        {".avi\r\n", ".avi"},
        {"\r\n", ""},
        {".中文\r\n", ".中文"},  // the Linux build's UTF-8
    };
    for (const Case& c : cases) {
        WriteBytes(record, c.bytes);
        EXPECT_EQ(ReadRecord(record), c.text) << c.bytes;
    }
    // The original Windows program's bytes on a Chinese Windows.
    WriteBytes(record, "\x2E\xD6\xD0\xCE\xC4\r\n");
    if (::GetACP() == 936) {
        EXPECT_EQ(ReadRecord(record), ".中文");
    }
}
