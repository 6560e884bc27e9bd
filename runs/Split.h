#pragma once
// The split: cuts a source into numbered pieces of one size in a save folder, then writes
// the extension record and the SHA-256 manifest beside them.
#include <cstdint>
#include <string>

#include "runs/Media.h"
#include "runs/Run.h"

namespace kolvi::runs {

struct SplitJob {
    std::string source;
    std::string folder;          // the save folder; missing levels are created
    std::int32_t pieceSize = 0;  // bytes per piece, at least 1
};

struct SplitOutcome {
    enum class Kind {
        Done,           // every piece, the record and (unless manifestNotWritten) the manifest
                        // written
        ZeroBytes,      // the source is empty: nothing written
        TooManyPieces,  // more than 999 pieces: nothing written
        SameAsSource,   // a piece or the record would be the source itself: nothing written
        Busy,           // another run holds the set in the save folder: nothing written
        TooBigForFs,    // a piece is larger than the file system holds (room): nothing written
        NoRoom,         // the pieces do not fit in the free space (room): nothing written
        Declined,       // the 100-piece question answered No: nothing written
        KeptPiece,      // an existing piece was kept (answered No) at piece `number`
        CannotCreate,   // piece `number` (path) could not be created
        SourceShort,    // the source yielded fewer bytes than it measured: stopped
        Stopped,        // stopped on request while writing piece `number`; it is removed
    } kind = Kind::Done;
    int number = 0;        // the piece it is about
    std::string path;      // that piece's path
    std::int64_t count = 0;  // the pieces the run makes (from its measure of the source)
    bool sourceChanged = false;  // Done, but the source changed meanwhile; cut as measured
    // Done, but pieces of an older, longer set stay from this one on (kept, or not deletable).
    std::string stalePiece;
    // Done, but the manifest (this path) was not written: an existing one was kept (answered
    // No), it could not be written, or the source changed (sourceChanged). Whatever lies
    // there does not list these pieces.
    std::string manifestNotWritten;
    bool oldManifestStays = false;  // and a file lies at that path
    RoomInfo room;  // TooBigForFs, NoRoom
};

// Runs the split. Failures nobody words (file access) are thrown as EInOutError.
SplitOutcome Split(const SplitJob& job, Context& context);

}  // namespace kolvi::runs
