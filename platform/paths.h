#pragma once
// Path text operations. They work on text alone and never touch the file system.
//
// Windows style: '\' and ':' end the folder part; text is in code page 936, where a byte
// from 0x81 to 0xFE leads a double-byte character whose second byte is never a separator.
// POSIX style: '/' is the only separator; text is UTF-8, whose multi-byte sequences hold
// no ASCII byte, so a byte scan is a character scan.
#include <string>

namespace kolvi {

enum class PathStyle { Windows, Posix };

#ifdef _WIN32
inline constexpr PathStyle kHostStyle = PathStyle::Windows;
#else
inline constexpr PathStyle kHostStyle = PathStyle::Posix;
#endif

// The character that separates folders.
char PathDelimiter(PathStyle style = kHostStyle);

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

}  // namespace kolvi
