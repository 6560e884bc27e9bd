#pragma once
// Runs a split or a merge as the window does, without a window: every question answered
// Yes, and every box it would show kept as a line. Used by the benchmark and by tests that
// need a run in a child process (real limits, strace).
#include <string>
#include <vector>

namespace kolvi {

// What the run showed, in order: "box: TEXT" for a question or a box, "error: TEXT" for
// the error box.
using Shown = std::vector<std::string>;

// Splits source into pieces of pieceBytes in folder.
Shown DriveSplit(const std::string& source, long long pieceBytes, const std::string& folder);
// Joins the set of firstPiece into folder, naming the output with ext.
Shown DriveMerge(const std::string& firstPiece, const std::string& ext, const std::string& folder,
                 bool deleting);

}  // namespace kolvi
