/*
 * Writes and reads the sha256sum-format manifest of a piece set, and checks a set on disk against
 * it. ManifestText and ParseManifest mirror each other: names holding special characters are
 * escaped and the line gets a leading backslash. Both refuse empty names, names with a folder or a
 * NUL, and duplicates, which are compared through NameKey. ReadManifest and WriteManifest put the
 * file around them. CheckSetAgainstManifest walks pieces 1, 2, ... on disk and compares their
 * names with the listed names.
 */
#include "runs/Manifest.h"

#include <algorithm>
#include <optional>
#include <set>
#include <stdexcept>

#include "pieceset/pieceset.h"
#include "platform/errors.h"
#include "platform/paths.h"

namespace kolvi {
namespace {

constexpr auto npos = std::string::npos;

// The form in which two names are the same file's on this system's file systems.
std::string NameKey(std::string name) {
#ifdef _WIN32
    // On Windows only ASCII letters fold to lowercase, so "Part.001" and "part.001" give the same
    // key; other bytes, including the UTF-8 bytes of non-ASCII letters, are kept. On POSIX a name
    // is its own key.
    for (char& c : name)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
#endif
    return name;
}

bool IsBareName(const std::string& name) {
    // A bare name is one that ExtractFileName leaves whole, so it has no folder part; "." and ".."
    // pass that test and are refused here.
    return !name.empty() && name != "." && name != ".." && ExtractFileName(name) == name;
}

int HexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// sha256sum's escapes: a name holding '\', LF or CR is written with these, and its line
// starts with '\'.
bool NeedsEscape(const std::string& name) { return name.find_first_of("\\\n\r") != npos; }

std::string Escape(const std::string& name) {
    std::string out;
    for (char c : name) {
        if (c == '\\') out += "\\\\";
        else if (c == '\n') out += "\\n";
        else if (c == '\r') out += "\\r";
        else out += c;
    }
    return out;
}

// Undoes Escape. A backslash as the last character, or followed by anything other than a
// backslash, 'n' or 'r', makes the whole name invalid rather than being kept as text.
std::optional<std::string> Unescape(std::string_view text) {
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '\\') {
            out += text[i];
            continue;
        }
        if (++i == text.size()) return std::nullopt;
        switch (text[i]) {
            case '\\': out += '\\'; break;
            case 'n': out += '\n'; break;
            case 'r': out += '\r'; break;
            default: return std::nullopt;
        }
    }
    return out;
}

// One line, its line end taken off: the entry, or why it is none.
std::variant<ManifestEntry, ManifestFault> ParseLine(std::string_view line) {
    // A leading backslash marks an escaped name; it is dropped so that the digest begins at index
    // 0.
    const bool escaped = !line.empty() && line[0] == '\\';
    if (escaped) line.remove_prefix(1);
    std::size_t digits = 0;
    while (digits < line.size() && HexValue(line[digits]) >= 0) ++digits;
    // A line needs at least one hex digit, a blank and one more character before the digest length
    // is judged. So "abc  x" is DigestLength, while "x  y" or a blank line is BadLine.
    if (digits == 0 || digits + 2 > line.size() || line[digits] != ' ')
        return ManifestFault::BadLine;
    if (digits != 64) return ManifestFault::DigestLength;
    // The second separator is a blank in text mode or '*' in binary mode; both are accepted.
    if (line[digits + 1] != ' ' && line[digits + 1] != '*') return ManifestFault::BadLine;

    ManifestEntry entry;
    for (std::size_t i = 0; i < entry.digest.size(); ++i)
        entry.digest[i] = static_cast<std::uint8_t>(HexValue(line[2 * i]) * 16 + HexValue(line[2 * i + 1]));
    const std::string_view rest = line.substr(digits + 2);
    if (escaped) {
        auto name = Unescape(rest);
        if (!name) return ManifestFault::BadLine;
        entry.name = std::move(*name);
    } else {
        entry.name = std::string(rest);
    }
    // An empty name or one holding a NUL is BadLine; a name with a folder part gets its own fault,
    // NameWithFolder.
    if (entry.name.empty() || entry.name.find('\0') != npos) return ManifestFault::BadLine;
    if (!IsBareName(entry.name)) return ManifestFault::NameWithFolder;
    return entry;
}

// The number of the piece of the set named base that name is, if it is one.
std::optional<int> PieceNumber(const std::string& name, const std::string& base) {
    // The extension must be a piece extension of at most 10 characters, and the rest of the name
    // must match base under NameKey. At most nine characters follow the dot, so the number stays
    // below 10^9 and fits an int for stoi.
    const std::string ext = ExtractFileExt(name);
    if (!IsPieceExt(ext) || ext.size() > 10 || NameKey(ChangeFileExt(name, "")) != NameKey(base))
        return std::nullopt;
    return std::stoi(ext.substr(1));
}

}  // namespace

std::string_view Describe(ManifestFault fault) {
    switch (fault) {
        case ManifestFault::Unreadable: return "cannot be read";
        case ManifestFault::TooLarge: return "larger than a manifest can be";
        case ManifestFault::Empty: return "holds no line";
        case ManifestFault::BadLine: return "a line not in sha256sum's format";
        case ManifestFault::DigestLength: return "a digest that is not 64 hex digits";
        case ManifestFault::NameWithFolder: return "a name with a folder";
        case ManifestFault::DuplicateName: return "a name listed twice";
    }
    // Reached only for a value outside the named faults.
    return "damaged";
}

std::string ManifestPath(const std::string& piecePath) {
    return ChangeFileExt(piecePath, kManifestExt);
}

// The set holds NameKey forms, so on Windows two names that differ only in ASCII case count as
// listed twice. A bad entry throws before any text is returned.
std::string ManifestText(const ManifestEntries& entries) {
    std::string text;
    std::set<std::string> names;
    for (const ManifestEntry& entry : entries) {
        if (!IsBareName(entry.name) || entry.name.find('\0') != npos)
            throw std::invalid_argument("not a bare file name: " + entry.name);
        if (!names.insert(NameKey(entry.name)).second)
            throw std::invalid_argument("listed twice: " + entry.name);
        const bool escape = NeedsEscape(entry.name);
        // The name a\b, for example, is written as a backslash, the 64 digits, two blanks, then
        // a\\b, and ParseLine's Unescape turns it back into a\b.
        if (escape) text += '\\';
        text += Sha256::Hex(entry.digest);
        text += "  ";
        text += escape ? Escape(entry.name) : entry.name;
        text += '\n';
    }
    return text;
}

ManifestContent ParseManifest(std::string_view text) {
    // Both of these faults concern the whole file, so their line is 0; size is checked first.
    if (text.size() > kManifestSizeLimit) return ManifestDamaged{0, ManifestFault::TooLarge};
    if (text.empty()) return ManifestDamaged{0, ManifestFault::Empty};
    ManifestEntries entries;
    std::set<std::string> names;
    int number = 0;
    while (!text.empty()) {
        ++number;
        // Each LF ends a line. A last line without LF is still read, and a final LF leaves nothing
        // behind, so no empty line is parsed after it.
        const std::size_t end = text.find('\n');
        std::string_view line = text.substr(0, end);
        text.remove_prefix(end == npos ? text.size() : end + 1);
        // Only one CR before the LF is dropped, which is how CR LF line ends are accepted.
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        auto parsed = ParseLine(line);
        if (auto* fault = std::get_if<ManifestFault>(&parsed)) return ManifestDamaged{number, *fault};
        auto& entry = std::get<ManifestEntry>(parsed);
        if (!names.insert(NameKey(entry.name)).second)
            return ManifestDamaged{number, ManifestFault::DuplicateName};
        entries.push_back(std::move(entry));
    }
    return entries;
}

void WriteManifest(const std::string& path, const ManifestEntries& entries,
                   const std::vector<FileId>& avoid) {
    const std::string text = ManifestText(entries);
    WriteFileWhole(path, text.data(), text.size(), avoid);
}

ManifestContent ReadManifest(const std::string& path) {
    // A path with nothing there gives ManifestNotThere without any attempt to open it.
    if (!FileExists(path)) return ManifestNotThere{};
    // The buffer is one byte over the limit, so an oversize file reads in longer than
    // kManifestSizeLimit, and ParseManifest reports it as TooLarge instead of parsing a cut-off
    // text.
    std::string text(kManifestSizeLimit + 1, '\0');
    try {
        File file = File::OpenRead(path);
        text.resize(file.Read(text.data(), text.size()));
        file.Close();
    } catch (const EInOutError&) {
        return ManifestDamaged{0, ManifestFault::Unreadable};
    }
    return ParseManifest(text);
}

// A linear search compared through NameKey. The pointer returned points into entries and stays
// valid only while entries is unchanged.
const ManifestEntry* FindEntry(const ManifestEntries& entries, const std::string& name) {
    const std::string key = NameKey(name);
    auto it = std::find_if(entries.begin(), entries.end(),
                           [&](const ManifestEntry& entry) { return NameKey(entry.name) == key; });
    return it == entries.end() ? nullptr : &*it;
}

SetCheck CheckSetAgainstManifest(const std::string& firstPiece, const ManifestEntries& manifest) {
    auto nameOf = [&](int n) { return ExtractFileName(PiecePathForReading(firstPiece, n)); };
    std::set<std::string> listed;
    // last ends up as the highest piece number among the entries that name this set, or 0 when
    // none do; other names only go into listed.
    int last = 0;
    const std::string base = ExtractFileName(ChangeFileExt(firstPiece, ""));
    for (const ManifestEntry& entry : manifest) {
        listed.insert(NameKey(entry.name));
        if (auto n = PieceNumber(entry.name, base)) last = std::max(last, *n);
    }
    // If the first piece is not listed, the manifest is taken to belong to another set.
    if (!listed.count(NameKey(nameOf(1)))) return {SetProblem::FirstNotListed, nameOf(1)};
    for (int n = 1;; ++n) {
        const std::string name = nameOf(n);
        // What the merge counts as a piece: anything there but a folder.
        const bool there = StatFile(PiecePathForReading(firstPiece, n)).has_value();
        // Past the last listed piece, the walk ends at the first absent piece; a piece still there
        // is a stale continuation. With pieces 1 to 3 listed and 1 to 4 on disk, n = 4 gives
        // Unlisted for base.004.
        if (n > last) return there ? SetCheck{SetProblem::Unlisted, name} : SetCheck{};
        // Up to the last listed piece, an absent piece is Missing whether it is listed or not,
        // which is how a gap before a listed piece is caught.
        if (!there) return {SetProblem::Missing, name};
        if (!listed.count(NameKey(name))) return {SetProblem::Unlisted, name};
    }
}

}  // namespace kolvi
