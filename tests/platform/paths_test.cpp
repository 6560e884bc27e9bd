/*
 * Checks how paths are split into folder, name and extension under the Windows, WindowsUtf8 and
 * Posix styles, and how ChangeFileExt replaces or appends an extension. Each table row is checked
 * part by part, and also for the rule that folder plus name rebuilds the input exactly. The
 * multibyte cases check that a byte equal to a separator, when it sits inside a character, never
 * splits the path.
 */
#include "platform/paths.h"

#include <gtest/gtest.h>

using namespace kolvi;

namespace {

// One expected split: the folder keeps its trailing separator, and the extension keeps its dot or
// is empty when the name has none.
struct PathCase {
    const char* path;
    const char* folder;
    const char* name;
    const char* ext;
};

// The path is streamed after each check so that a failure names the row that caused it.
void CheckCases(PathStyle style, std::initializer_list<PathCase> cases) {
    for (const PathCase& c : cases) {
        EXPECT_EQ(ExtractFilePath(c.path, style), c.folder) << c.path;
        EXPECT_EQ(ExtractFileName(c.path, style), c.name) << c.path;
        EXPECT_EQ(ExtractFileExt(c.path, style), c.ext) << c.path;
        // The split must not lose or repeat any byte: "D:movie.001" gives "D:" plus "movie.001",
        // and "D:\out\" gives the whole path plus an empty name.
        EXPECT_EQ(ExtractFilePath(c.path, style) + ExtractFileName(c.path, style), c.path);
    }
}

}  // namespace

// The extension is taken from the last dot of the name only. So "my.data" in the folder is
// ignored, ".profile" is all extension, and "notes." has the extension ".".
TEST(Paths, WindowsStyle) {
    CheckCases(PathStyle::Windows,
               {
                   {"C:\\data\\movie.avi", "C:\\data\\", "movie.avi", ".avi"},
                   {"C:\\data\\backup.tar.gz", "C:\\data\\", "backup.tar.gz", ".gz"},
                   {"C:\\data\\README", "C:\\data\\", "README", ""},
                   {"C:\\my.data\\README", "C:\\my.data\\", "README", ""},
                   {"C:\\data\\notes.", "C:\\data\\", "notes.", "."},
                   {"C:\\data\\.profile", "C:\\data\\", ".profile", ".profile"},
                   {"D:movie.001", "D:", "movie.001", ".001"},
                   {"movie.001", "", "movie.001", ".001"},
                   {"", "", "", ""},
                   {"D:\\out\\", "D:\\out\\", "", ""},
                   {"a/b.c", "", "a/b.c", ".c"},  // '/' is no separator here
               });
}

TEST(Paths, WindowsStyleSkipsTheSecondByteOfDoubleByteCharacters) {
    // 0xB1 0x5C is one GBK character; its second byte is '\' and must not split the path.
    const std::string name = "C:\\\xB1\x5C.txt";
    EXPECT_EQ(ExtractFilePath(name, PathStyle::Windows), "C:\\");
    EXPECT_EQ(ExtractFileName(name, PathStyle::Windows), "\xB1\x5C.txt");
    EXPECT_FALSE(EndsWithDelimiter("C:\\\xB1\x5C", PathStyle::Windows));
    EXPECT_TRUE(EndsWithDelimiter("C:\\out\\", PathStyle::Windows));
    // The name has no dot, so ".001" is added after the whole two-byte character, leaving its
    // trail byte intact.
    EXPECT_EQ(ChangeFileExt("C:\\\xB1\x5C", ".001", PathStyle::Windows), "C:\\\xB1\x5C.001");

    // Found by fuzzing: a lead byte at the end must not swallow the '.' appended after it.
    const std::string dangling = ChangeFileExt("=\x8A", ".001", PathStyle::Windows);
    EXPECT_EQ(dangling, "=\x8A.001");
    // The appended dot is read as a character of its own, so the extension is found again.
    EXPECT_EQ(ExtractFileExt(dangling, PathStyle::Windows), ".001");
    EXPECT_EQ(ExtractFileName("a\x81\\b", PathStyle::Windows), "a\x81\\b");  // 0x5C is a trail byte
}

TEST(Paths, WindowsUtf8StyleScansUtf8AndTakesBothSlashes) {
    // "中" is E4 B8 AD in UTF-8: read with the double-byte rule, AD would swallow the '\'.
    CheckCases(PathStyle::WindowsUtf8,
               {
                   {"C:\\中\\电影.avi", "C:\\中\\", "电影.avi", ".avi"},
                   {"C:\\片段.d\\README", "C:\\片段.d\\", "README", ""},
                   {"D:movie.001", "D:", "movie.001", ".001"},
                   {"C:\\tmp/parts/movie.001", "C:\\tmp/parts/", "movie.001", ".001"},
                   {"\\\\server\\share\\a.b", "\\\\server\\share\\", "a.b", ".b"},
               });
    // Read with the double-byte rule, the same UTF-8 bytes split differently, so UTF-8 text needs
    // the WindowsUtf8 style.
    EXPECT_NE(ExtractFileName("C:\\中\\x", PathStyle::Windows), "x");
    EXPECT_TRUE(EndsWithDelimiter("C:\\中\\", PathStyle::WindowsUtf8));
    EXPECT_TRUE(EndsWithDelimiter("C:/out/", PathStyle::WindowsUtf8));
    EXPECT_FALSE(EndsWithDelimiter("C:\\中", PathStyle::WindowsUtf8));
    // Both slashes are accepted as separators, but the style's own delimiter stays the backslash.
    EXPECT_EQ(PathDelimiter(PathStyle::WindowsUtf8), '\\');
}

// In Posix style only '/' separates parts. A name made only of UTF-8 characters splits the same
// way as an ASCII one.
TEST(Paths, PosixStyle) {
    CheckCases(PathStyle::Posix, {
                                     {"/data/movie.avi", "/data/", "movie.avi", ".avi"},
                                     {"/my.data/README", "/my.data/", "README", ""},
                                     {"/data/.profile", "/data/", ".profile", ".profile"},
                                     {"/data/a:b.c", "/data/", "a:b.c",
                                      ".c"},  // ':' and '\' are plain characters here
                                     {"/data/a\\b", "/data/", "a\\b", ""},
                                     {"/", "/", "", ""},
                                     {"片段/电影.avi", "片段/", "电影.avi", ".avi"},
                                     {"movie", "", "movie", ""},
                                 });
    EXPECT_TRUE(EndsWithDelimiter("/tmp/", PathStyle::Posix));
    EXPECT_FALSE(EndsWithDelimiter("/tmp", PathStyle::Posix));
}

// Only the text from the name's last dot is replaced, so "backup.tar.gz" keeps ".tar". A name
// without a dot gets the extension appended, and ".profile" is replaced whole.
TEST(Paths, ChangeFileExtReplacesOrAppends) {
    EXPECT_EQ(ChangeFileExt("/d/movie.avi", ".001"), "/d/movie.001");
    EXPECT_EQ(ChangeFileExt("/d/backup.tar.gz", ".nf"), "/d/backup.tar.nf");
    EXPECT_EQ(ChangeFileExt("/d.x/README", ".001"), "/d.x/README.001");
    EXPECT_EQ(ChangeFileExt("/d/notes.", ".001"), "/d/notes.001");
    EXPECT_EQ(ChangeFileExt("/d/.profile", ".001"), "/d/.001");
    EXPECT_EQ(ChangeFileExt("C:\\d\\movie.avi", ".nf", PathStyle::Windows), "C:\\d\\movie.nf");
}
