// The record on Windows is the same whatever the system's ANSI code page: code page 936
// where it holds the extension, as Chinese Windows programs write and read it.
#include <windows.h>

#include <gtest/gtest.h>

#include <cstdlib>

#include "pieceset/pieceset.h"
#include "platform/convert.h"
#include "tests/support/TempDir.h"

using namespace kolvi;
using namespace kolvi::test;

TEST(RecordCodePage, ChineseExtensionIsStoredInCodePage936WhateverTheSystems) {
    // The test script says which code page each run is for: a run meant for 936 that gets
    // another one would prove nothing.
    if (const char* expected = std::getenv("KOLVI_EXPECT_ACP")) {
        ASSERT_EQ(::GetACP(), static_cast<UINT>(std::atoi(expected)));
    }
    TempDir dir;
    const std::string record = dir / "movie.nf";
    WriteRecord(record, ".中文");
    EXPECT_EQ(ReadBytes(record), "\x2E\xD6\xD0\xCE\xC4\r\n") << "code page " << ::GetACP();
    EXPECT_EQ(RecordText(ReadRecord(record)), ".中文");
    WriteRecord(record, ".图片");
    EXPECT_EQ(ReadBytes(record), "\x2E\xCD\xBC\xC6\xAC\r\n") << "code page " << ::GetACP();
    EXPECT_EQ(RecordText(ReadRecord(record)), ".图片");
}

TEST(RecordCodePage, ARecordNeitherChineseNorUtf8IsReadInTheSystemsCodePage) {
    TempDir dir;
    const std::string record = dir / "movie.nf";
    // .café from a Western Windows program: no GB18030, no UTF-8 (a lone E9).
    WriteBytes(record, "\x2E\x63\x61\x66\xE9\r\n");
    if (::GetACP() == 1252) {
        EXPECT_EQ(RecordText(ReadRecord(record)), ".café");
    } else if (::GetACP() == 936) {
        EXPECT_EQ(RecordText(ReadRecord(record)), "\x2E\x63\x61\x66\xE9");  // its bytes, for the name
    }
}
