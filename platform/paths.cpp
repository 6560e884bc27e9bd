/*
 * Splits path text into folder, name and extension from one left-to-right byte scan that records
 * the last folder end and the last dot after it. Each public function rescans its input and cuts
 * at those two positions. In the Windows style, a lead byte with a valid trail byte is stepped
 * over as one character, so a trail byte equal to '\' ends no folder.
 */
#include "platform/paths.h"

namespace kolvi {
namespace {

constexpr std::string::size_type npos = std::string::npos;

// The trail range includes 0x5C, the '\' byte, which is why ScanPath skips the pair.
bool IsLeadByte(unsigned char c) { return c >= 0x81 && c <= 0xFE; }
// A lead byte followed by anything else (a '.', or nothing) is no double-byte character.
bool IsTrailByte(unsigned char c) { return c >= 0x40 && c <= 0xFE && c != 0x7F; }

bool IsFolderEnd(char c, PathStyle style) {
    return IsPathDelimiter(c, style) || (style != PathStyle::Posix && c == ':');
}

// Where the folder part ends and where the extension starts (npos when absent).
struct Scan {
    std::string::size_type lastDelimiter = npos;
    std::string::size_type lastDot = npos;
};

Scan ScanPath(const std::string& path, PathStyle style) {
    Scan scan;
    for (std::string::size_type i = 0; i < path.size(); ++i) {
        char c = path[i];
        if (style == PathStyle::Windows && IsLeadByte(static_cast<unsigned char>(c)) &&
            i + 1 < path.size() && IsTrailByte(static_cast<unsigned char>(path[i + 1]))) {
            ++i;  // the trailing byte belongs to this character
            continue;
        }
        if (IsFolderEnd(c, style)) {
            scan.lastDelimiter = i;
            // A dot before the last folder end belongs to a folder name, so "a.b\c" has no
            // extension.
            scan.lastDot = npos;
        } else if (c == '.') {
            scan.lastDot = i;
        }
    }
    return scan;
}

}  // namespace

char PathDelimiter(PathStyle style) { return style == PathStyle::Posix ? '/' : '\\'; }

bool IsPathDelimiter(char c, PathStyle style) {
    switch (style) {
        case PathStyle::Posix:
            return c == '/';
        case PathStyle::Windows:
            return c == '\\';
        case PathStyle::WindowsUtf8:
            return c == '\\' || c == '/';
    }
    return false;
}

std::string ExtractFileName(const std::string& path, PathStyle style) {
    Scan s = ScanPath(path, style);
    return s.lastDelimiter == npos ? path : path.substr(s.lastDelimiter + 1);
}

std::string ExtractFilePath(const std::string& path, PathStyle style) {
    Scan s = ScanPath(path, style);
    return s.lastDelimiter == npos ? std::string() : path.substr(0, s.lastDelimiter + 1);
}

std::string ExtractFileExt(const std::string& path, PathStyle style) {
    Scan s = ScanPath(path, style);
    return s.lastDot == npos ? std::string() : path.substr(s.lastDot);
}

std::string ChangeFileExt(const std::string& path, const std::string& ext, PathStyle style) {
    Scan s = ScanPath(path, style);
    // "a.txt" with ".bak" gives "a.bak"; "a" with no dot gets ".bak" appended.
    return (s.lastDot == npos ? path : path.substr(0, s.lastDot)) + ext;
}

bool EndsWithDelimiter(const std::string& path, PathStyle style) {
    if (path.empty()) return false;
    Scan s = ScanPath(path, style);
    // Both tests are needed, because a path ending in a drive colon has its folder end at the last
    // index but no separator there, so "C:" gives false.
    return s.lastDelimiter == path.size() - 1 && IsPathDelimiter(path.back(), style);
}

}  // namespace kolvi
