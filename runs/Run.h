#pragma once
// What a split or a merge needs from whoever started it: somewhere to show its progress,
// someone to answer its questions, and a way to be told to stop. A run holds no text a
// user reads; its outcome says what happened and the caller words it.
#include <atomic>
#include <string>

#include "platform/pace.h"
#include "platform/progress.h"

namespace kolvi::runs {

// The questions a run may ask while it works.
enum class Ask {
    TooManyPieces,      // the split will make 100 pieces or more
    OverwritePiece,     // a piece of the split exists already (path)
    OutputExists,       // the merge's output exists already (path)
    ReadOnly,           // a file the run is about to change or delete is read-only (path)
    StalePieces,        // pieces of an older, longer set follow the split's last (path: the first)
    OverwriteManifest,  // the split's manifest exists already (path)
    ManifestDamaged,    // the set's manifest (path) cannot be trusted (line): merge unchecked?
};

struct Question {
    Ask ask;
    std::string path;  // the file it is about, where there is one
    int line = 0;      // ManifestDamaged: the first bad line, 0 when the whole file is at fault
};

// Answers a run's questions; true is Yes. Called on the run's own thread.
class Questions {
  public:
    virtual ~Questions() = default;
    virtual bool Answer(const Question& question) = 0;
};

// Everything a run talks to. The bar is stepped once per block, exactly as a window's bar.
struct Context {
    Progress& bar;
    Questions& questions;
    // Set by another thread: the run stops after the block it is copying.
    const std::atomic<bool>& stop;
    Clock clock = SteadyNanoseconds;
};

}  // namespace kolvi::runs
