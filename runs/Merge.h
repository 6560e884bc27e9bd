#pragma once
// The merge: joins the pieces of a set, in number order, into one output file, and may
// delete each piece once the output provably holds it. A set with a manifest (name.sha256
// naming its first piece) is checked against it first, and each piece as it is joined.
#include <cstdint>
#include <string>

#include "runs/Media.h"
#include "runs/Run.h"

namespace kolvi::runs {

struct MergeJob {
    std::string firstPiece;  // name.001
    std::string output;      // the restored file's path
    std::string outputExt;   // its extension, "." included
    bool deleting = false;   // delete each piece, the record and the manifest, once joined
};

struct MergeOutcome {
    enum class Kind {
        Done,           // every piece joined (and deleted when asked)
        SameAsSource,   // the output would be a piece of the set: nothing written
        Busy,           // another run holds the set: nothing written
        TooBigForFs,    // the output is larger than its file system holds (room): nothing written
        NoRoom,         // the output does not fit in the free space (room): nothing written
        Declined,       // the existing output was kept, or a damaged manifest was not passed
                        // over (answered No): nothing written
        PieceMissing,   // the manifest lists piece `path`, which is not there: nothing written
        PieceUnlisted,  // piece `path` continues the set, but the manifest does not list it
                        // (a stale piece): nothing written
        PieceDamaged,   // piece `number` (path) is not the one listed in the manifest: it
                        // and the rest stay; the output as for Stopped
        KeptReadOnly,   // the existing read-only output was kept: nothing written
        CannotCreate,   // the output could not be created
        PieceChanged,   // piece `number` (path) changed, went or shrank: it and the rest stay
        OutputChanged,  // the output (path) is no longer what the run wrote: piece `number`
                        // and the rest stay
        Stopped,        // stopped on request before piece `number` was whole
        Interrupted,    // a failure (failure) before piece `number` was whole, after pieces
                        // were deleted: the output stays, holding the pieces before it
    } kind = Kind::Done;
    int number = 0;
    std::string path;
    std::string output;  // the output's path
    int pieces = 0;   // the pieces counted in the set
    int deleted = 0;  // how many pieces were deleted (all of them before `number`)
    // Done, but this piece (or the record) could not be deleted (a disc, a file another
    // program holds): it and the pieces after it stay.
    std::string notDeleted;
    // Stopped or PieceDamaged after pieces were deleted: the output stays, holding exactly
    // the pieces before `number`; without deletions it is removed.
    bool outputKept = false;
    std::string failure;  // Interrupted: the system's description
    RoomInfo room;        // TooBigForFs, NoRoom
};

// Runs the merge. Failures nobody words (file access) are thrown as EInOutError.
MergeOutcome Merge(const MergeJob& job, Context& context);

}  // namespace kolvi::runs
