#include "pieceset/pieceset.h"

#include <gtest/gtest.h>

#include "platform/convert.h"
#include "platform/errors.h"
#include "tests/support/TempDir.h"

using namespace kolvi;
using namespace kolvi::test;

TEST(PieceSet, PieceExtensions) {
    const std::pair<int, const char*> cases[] = {{1, ".001"},     {9, ".009"},    {10, ".010"},
                                                 {99, ".099"},    {100, ".100"},  {999, ".999"},
                                                 {1000, ".1000"}, {1001, ".1001"}};
    for (auto [n, ext] : cases) {
        EXPECT_EQ(PieceExt(n), ext) << n;
        EXPECT_TRUE(IsPieceExt(ext)) << ext;
    }
    for (const char* other : {".000", ".01", ".0001", ".0999", ".nf", ".00a", "001", ".", ""})
        EXPECT_FALSE(IsPieceExt(other)) << other;
}

TEST(PieceSet, ExtensionsThatNamePiecesOnceFatDropsTheirEnd) {
    // FAT and Windows drop trailing dots and blanks from a name: these name piece 4 there.
    for (const char* ext : {".004", ".004.", ".004 ", ".004. .", ".004..", ".1000 ", ".999. "})
        EXPECT_TRUE(IsPieceExtOnAnyFs(ext)) << '"' << ext << '"';
    for (const char* other : {".000.", ". 004", ".0 04", ".004a.", ".nf.", ". .", ".", "", " "})
        EXPECT_FALSE(IsPieceExtOnAnyFs(other)) << '"' << other << '"';
}

TEST(PieceSet, NamesForWritingReadingAndTheRecord) {
#ifdef _WIN32
    EXPECT_EQ(PiecePathForWriting("D:\\out", "C:\\data\\movie.avi", 1), "D:\\out\\movie.001");
    EXPECT_EQ(PiecePathForWriting("D:\\out\\", "C:\\data\\backup.tar.gz", 10),
              "D:\\out\\backup.tar.010");
    EXPECT_EQ(PiecePathForWriting("D:\\out", "C:\\my.data\\README", 1), "D:\\out\\README.001");
    EXPECT_EQ(PiecePathForWriting("D:\\out", "C:\\data\\.profile", 1), "D:\\out\\.001");
    return;  // the POSIX forms below join with '/'
#endif
    EXPECT_EQ(PiecePathForWriting("/out", "/data/movie.avi", 1), "/out/movie.001");
    EXPECT_EQ(PiecePathForWriting("/out/", "/data/movie.avi", 2), "/out/movie.002");
    EXPECT_EQ(PiecePathForWriting("/out", "/data/backup.tar.gz", 10), "/out/backup.tar.010");
    EXPECT_EQ(PiecePathForWriting("/out", "/data/README", 1), "/out/README.001");
    EXPECT_EQ(PiecePathForWriting("/out", "/my.data/README", 1), "/out/README.001");
    EXPECT_EQ(PiecePathForWriting("/out", "/data/notes.", 1), "/out/notes.001");
    EXPECT_EQ(PiecePathForWriting("/out", "/data/.profile", 1), "/out/.001");

    EXPECT_EQ(PiecePathForReading("/p/movie.001", 1), "/p/movie.001");
    EXPECT_EQ(PiecePathForReading("/p/movie.001", 1000), "/p/movie.1000");
    EXPECT_EQ(RecordPath("/out/movie.003"), "/out/movie.nf");
    EXPECT_EQ(RecordPath("/out/.001"), "/out/.nf");
}

TEST(PieceSet, RecordBytes) {
    TempDir dir;
    const std::pair<const char*, std::string> cases[] = {
        {".avi", std::string("\x2E\x61\x76\x69\x0D\x0A")},
        {".gz", ".gz\r\n"},
        {"", "\r\n"},
        {".", ".\r\n"},
        {".profile", ".profile\r\n"},
    };
    for (const auto& [ext, bytes] : cases) {
        WriteRecord(dir / "x.nf", ext);
        EXPECT_EQ(ReadBytes(dir / "x.nf"), bytes) << ext;
        EXPECT_EQ(ReadRecord(dir / "x.nf"), ext);
    }
}

// Both builds write the same bytes and read back every record either wrote, or a Chinese
// Windows program wrote in its code page, whatever this system's own code page is.
TEST(PieceSet, RecordsAreInCodePage936OrMarkedUtf8AndReadBackExactly) {
    TempDir dir;
    const std::string record = dir / "movie.nf";
    const std::pair<const char*, std::string> written[] = {
        {".中文", "\x2E\xD6\xD0\xCE\xC4\r\n"},
        {".视频", "\x2E\xCA\xD3\xC6\xB5\r\n"},
        // In code page 936 and well-formed UTF-8 as well (.ͼƬ, .¼, .·): 936 wins.
        {".图片", "\x2E\xCD\xBC\xC6\xAC\r\n"},
        {".录", "\x2E\xC2\xBC\r\n"},
        {".路", "\x2E\xC2\xB7\r\n"},
        {".tar.资料", "\x2E\x74\x61\x72\x2E\xD7\xCA\xC1\xCF\r\n"},
        {".avi", ".avi\r\n"},
        {"", "\r\n"},
        // No form in 936: UTF-8 behind its mark.
        {".😀", "\xEF\xBB\xBF.😀\r\n"},
        {".中😀", "\xEF\xBB\xBF.中😀\r\n"},
    };
    for (const auto& [ext, bytes] : written) {
        WriteRecord(record, ext);
        EXPECT_EQ(ReadBytes(record), bytes) << ext;
        EXPECT_EQ(RecordText(ReadRecord(record)), ext) << ext;
    }
    // Records of other writers: marked UTF-8 and UTF-16, and unmarked UTF-8 that code page
    // 936 cannot read (this build's earlier records).
    const std::pair<std::string, const char*> read[] = {
        {"\xEF\xBB\xBF.图片\r\n", ".图片"},
        {"\xEF\xBB\xBF.avi\r\n", ".avi"},
        {std::string("\xFF\xFE.\0\xFE\x56\r\0\n\0", 10), ".图"},
        {".中\r\n", ".中"},
        {".€\r\n", ".€"},
    };
    for (const auto& [bytes, ext] : read) {
        WriteBytes(record, bytes);
        EXPECT_EQ(RecordText(ReadRecord(record)), ext) << ext;
    }
}

TEST(PieceSet, ReadingTheRecordTakesTheFirstLineOnly) {
    TempDir dir;
    const std::pair<std::string, const char*> cases[] = {
        {".avi\r\n", ".avi"},
        {".avi", ".avi"},
        {".avi\n", ".avi"},
        {"\r\n", ""},
        {"", ""},
        {".avi\r\n.mkv\r\n", ".avi"},
        {" .avi \r\n", " .avi "},
        {".a\rvi\r\n", ".a"},  // a lone CR ends the line as well
        {".avi\r.mkv\n", ".avi"},
        {".avi\x1a.mkv", ".avi"},
        {".avi\r", ".avi"},
    };
    for (const auto& [content, expected] : cases) {
        WriteBytes(dir / "r.nf", content);
        EXPECT_EQ(ReadRecord(dir / "r.nf"), expected) << content.substr(0, 20);
    }
    EXPECT_EQ(ReadRecord(dir / "missing.nf"), "");

    // The system would stop a name at a NUL, after the piece extension: so does the record.
    using namespace std::string_literals;
    for (const auto& [content, expected] : {std::pair{".004\0x\r\n"s, ".004"},
                                            std::pair{".pdf\0"s, ".pdf"},
                                            std::pair{"\0.avi\r\n"s, ""}}) {
        WriteBytes(dir / "r.nf", content);
        EXPECT_EQ(ReadRecord(dir / "r.nf"), expected) << content.size();
    }
    // In UTF-16 a line ends at such a character, not at a byte of one.
    for (const auto& [content, expected] :
         {std::pair{"\xFF\xFE.\0m\0k\0v\0\r\0\n\0"s, "\xFF\xFE.\0m\0k\0v\0"s},
          std::pair{"\xFF\xFE.\0""004\0\0\0x\0"s, "\xFF\xFE.\0""004\0"s},
          std::pair{"\xFE\xFF\0.\0""004\0\n"s, "\xFE\xFF\0.\0""004"s},
          std::pair{"\xFF\xFE\x0A\x01\r\0"s, "\xFF\xFE\x0A\x01"s}}) {  // U+010A
        WriteBytes(dir / "r.nf", content);
        EXPECT_EQ(ReadRecord(dir / "r.nf"), expected) << content.size();
    }

    // No extension is longer than a file name: a long or huge record is read only so far.
    WriteBytes(dir / "r.nf", std::string(5000, 'x') + "\n");
    EXPECT_EQ(ReadRecord(dir / "r.nf"), std::string(kRecordReadLimit, 'x'));
    WriteBytes(dir / "huge.nf", std::string(300, 'x'));
    std::filesystem::resize_file(FsPath(dir / "huge.nf"), std::int64_t{1} << 30);  // sparse
    EXPECT_EQ(ReadRecord(dir / "huge.nf"), std::string(kRecordReadLimit, 'x'));
}
