#pragma once
// The manifest of a piece set: name.sha256 beside the pieces, in the format of coreutils
// `sha256sum`, one line per piece: 64 hex digits, two blanks, the piece's file name, LF.
// `sha256sum -c name.sha256` checks a set without us. Names are bare file names, no
// folder: the files lie beside the manifest.
#include <cstddef>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "platform/files.h"
#include "platform/sha256.h"

namespace kolvi {

inline constexpr const char* kManifestExt = ".sha256";
// No set of at most 999 pieces comes near it; a larger file is no manifest of ours.
inline constexpr std::size_t kManifestSizeLimit = 1 << 20;

struct ManifestEntry {
    std::string name;  // a bare file name
    Sha256Digest digest{};
    bool operator==(const ManifestEntry&) const = default;
};
// In the manifest's order.
using ManifestEntries = std::vector<ManifestEntry>;

// Why a manifest cannot be trusted.
enum class ManifestFault {
    Unreadable,      // it could not be opened or read (also: not a regular file)
    TooLarge,        // over kManifestSizeLimit
    Empty,           // no line at all
    BadLine,         // not "<hex>  name" nor "<hex> *name"
    DigestLength,    // hex digits, but not 64 of them
    NameWithFolder,  // a name with a folder part, or "." or ".."
    DuplicateName,   // a name listed before
};
// A short English description, for logs and tests; the windows say it in their own words.
std::string_view Describe(ManifestFault fault);

struct ManifestNotThere {
    bool operator==(const ManifestNotThere&) const = default;
};
struct ManifestDamaged {
    int line = 0;  // from 1; 0 when the fault is the whole file's
    ManifestFault fault = ManifestFault::BadLine;
    bool operator==(const ManifestDamaged&) const = default;
};
using ManifestContent = std::variant<ManifestNotThere, ManifestEntries, ManifestDamaged>;

// name.sha256 beside any piece of the set (as RecordPath gives name.nf).
std::string ManifestPath(const std::string& piecePath);

// The manifest's bytes for entries, as sha256sum writes them: lowercase hex, two blanks,
// LF; a name holding '\', LF or CR is escaped the way sha256sum does it ('\' before the
// line, then "\\", "\n", "\r"). Throws std::invalid_argument for a name that is empty, has a
// folder part or a NUL, or is listed twice: such a manifest would read back as damaged.
std::string ManifestText(const ManifestEntries& entries);

// Reads manifest bytes. Accepted besides what ManifestText writes: uppercase hex, the
// binary-mode marker ("<hex> *name"), CR LF line ends, a last line without LF. Anything
// else makes it damaged, at the first bad line. Never gives ManifestNotThere.
ManifestContent ParseManifest(std::string_view text);

// Writes the manifest whole or not at all (WriteFileWhole: never through a link, never
// over a folder, a device, a read-only file or a file of avoid). Throws EInOutError, and
// std::invalid_argument as ManifestText does.
void WriteManifest(const std::string& path, const ManifestEntries& entries,
                   const std::vector<FileId>& avoid = {});

// The manifest at path: ManifestNotThere when no file is there (a folder or a dangling
// link is none), else ParseManifest of its bytes; a file that cannot be read, or is not a
// regular file, or is larger than kManifestSizeLimit, is damaged (line 0). Reads at most
// kManifestSizeLimit + 1 bytes. Never throws for the file's sake.
ManifestContent ReadManifest(const std::string& path);

// The entry for a file name, or null. Names compare as the host's file system does:
// exactly on POSIX, ASCII letters in either case on Windows.
const ManifestEntry* FindEntry(const ManifestEntries& entries, const std::string& name);

// How the set on disk stands against a manifest, before anything is written.
enum class SetProblem {
    None,            // the set on disk is the set listed
    FirstNotListed,  // the manifest does not name the first piece: it is not this set's
    Missing,         // a piece the set needs is not there (listed, or a gap before one)
    Unlisted,        // a piece is there that the manifest does not list
};
struct SetCheck {
    SetProblem problem = SetProblem::None;
    std::string name;  // the piece's bare file name, for Missing and Unlisted
    bool operator==(const SetCheck&) const = default;
};

// Walks the set as the merge counts it, base.001, base.002, ... in firstPiece's folder
// (PiecePathForReading), up to the last piece listed and on while pieces follow, and
// gives the first problem: piece n missing while a piece n or later is listed, or a piece
// that exists unlisted (a gap in the list, or a stale piece continuing the set). Entries
// that are no piece of this set (other names) are not the set's business and are passed
// over.
SetCheck CheckSetAgainstManifest(const std::string& firstPiece, const ManifestEntries& manifest);

}  // namespace kolvi
