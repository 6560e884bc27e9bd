/*
 * Computes the checks and values the split and merge pages share: a piece's size in bytes, the
 * number of pieces, the extension checks and the merge's output path.
 */
#include "cutter/FieldRules.h"

#include "pieceset/helpers.h"
#include "platform/convert.h"
#include "platform/paths.h"

namespace kolvi {

std::optional<std::int32_t> PieceBytes(double number, const SizeUnit& unit) {
    const double bytes = number * unit.factor;
    // 1.5 MB gives 1572864 bytes; 2048 MB reaches 2147483648 and is refused.
    if (bytes >= 1 && bytes < 2147483648.0) return static_cast<std::int32_t>(Trunc(bytes));
    return std::nullopt;
}

std::int64_t PieceCount(std::int64_t size, std::int32_t pieceSize) {
    // Rounds up: 10 bytes in pieces of 3 make 4 pieces.
    return size / pieceSize + (size % pieceSize != 0 ? 1 : 0);
}

bool IsIllegalExt(const std::string& ext) {
    return ext.find_first_of("\"*/:<>?\\|") != std::string::npos;
}

// Reads ext[0], so ext must not be empty; Button6Click returns before this when it is.
std::string OutputExt(const std::string& ext) { return ext[0] == '.' ? ext : "." + ext; }

std::string MergeOutputPath(const std::string& folder, const std::string& firstPiece,
                            const std::string& outputExt) {
    return TargetPath(folder, ChangeFileExt(firstPiece, outputExt));
}

bool OpensOnMergePage(const std::string& path) { return ExtractFileExt(path) == ".001"; }

}  // namespace kolvi
