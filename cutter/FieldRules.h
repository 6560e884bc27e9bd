#pragma once
// The rules the split and merge pages apply to what is typed into them, apart from any
// field: the window's handlers and the command line decide by the same functions.
#include <cstdint>
#include <optional>
#include <string>

namespace kolvi {

// The piece size's units, in the order the unit button cycles them (MB first).
struct SizeUnit {
    const char* text;
    double factor;
};
inline constexpr SizeUnit kSizeUnits[] = {{"MB", 1048576.0}, {"KB", 1024.0}, {"B", 1.0}};

// Most pieces a split makes.
inline constexpr std::int64_t kMaxPieces = 999;

// A piece size of number units (number > 0): the whole bytes it comes to, or nothing when
// that is below 1 B or reaches 2 GiB.
std::optional<std::int32_t> PieceBytes(double number, const SizeUnit& unit);

// The pieces a source of size bytes makes in pieces of pieceSize bytes.
std::int64_t PieceCount(std::int64_t size, std::int32_t pieceSize);

// A merge's extension holds a byte no Windows file name may hold.
bool IsIllegalExt(const std::string& ext);

// The extension the merge names its output with: ext, with its dot.
std::string OutputExt(const std::string& ext);

// Where the merge of firstPiece into folder writes its output.
std::string MergeOutputPath(const std::string& folder, const std::string& firstPiece,
                            const std::string& outputExt);

// A file given when the window opens belongs on the merge page: it is a first piece.
bool OpensOnMergePage(const std::string& path);

}  // namespace kolvi
