#pragma once
// Path text operations. They work on text alone and never touch the file system.
//
// Windows style: '\' and ':' end the folder part; text is in code page 936, where a byte
// from 0x81 to 0xFE leads a double-byte character whose second byte is never a separator.
// POSIX style: '/' is the only separator; text is UTF-8, whose multi-byte sequences hold
// no ASCII byte, so a byte scan is a character scan.
// Windows UTF-8 style: the Windows build's own, whose texts are UTF-8 inside and wide
// characters at the system. '\' and ':' end the folder part, and so does '/', which the
// system takes for '\' and no file name holds. A UTF-8 sequence read with the double-byte
// rule would swallow a '\' after it, so this style scans bytes like the POSIX one.
#include <string>

namespace kolvi {

enum class PathStyle { Windows, Posix, WindowsUtf8 };

#ifdef _WIN32
inline constexpr PathStyle kHostStyle = PathStyle::WindowsUtf8;
#else
inline constexpr PathStyle kHostStyle = PathStyle::Posix;
#endif

// The character that separates folders.
char PathDelimiter(PathStyle style = kHostStyle);
// c separates folders (the POSIX '/' and the Windows '\'; both in the Windows UTF-8 style).
bool IsPathDelimiter(char c, PathStyle style = kHostStyle);

// The file-name part: everything after the last separator (or drive colon).
std::string ExtractFileName(const std::string& path, PathStyle style = kHostStyle);

// The folder part: everything up to and including the last separator, or empty text.
std::string ExtractFilePath(const std::string& path, PathStyle style = kHostStyle);

// The extension: from the last '.' of the file-name part on, dot included, or empty text.
std::string ExtractFileExt(const std::string& path, PathStyle style = kHostStyle);

// The path with its extension replaced by ext, or ext appended where it has none.
std::string ChangeFileExt(const std::string& path, const std::string& ext,
                          PathStyle style = kHostStyle);

// Whether the last character of the text is the separator (a byte that is the second
// half of a double-byte character is not).
bool EndsWithDelimiter(const std::string& path, PathStyle style = kHostStyle);

// A file name as FAT, exFAT, NTFS and Windows look it up: trailing dots and blanks dropped
// (those systems drop them when a file is made), letters in Unicode's simple case folding.
// Bytes that are not UTF-8 (a GBK name on Linux) stay as they are, ASCII letters folded.
// A name of dots and blanks alone is kept whole.
std::string FoldedName(const std::string& name);
// a and b may name one file on such a file system.
bool SameNameOnCaseFoldingFs(const std::string& a, const std::string& b);

}  // namespace kolvi
