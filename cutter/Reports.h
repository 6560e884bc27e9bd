#pragma once
// The window's words for what a run asks and how it ended: one place, used by the window,
// by the command line and by the tools that run splits and merges without a window.
#include <string>

#include "platform/dialogs.h"
#include "runs/Merge.h"
#include "runs/Split.h"

namespace kolvi {

// A question as the window asks it: always a Yes/No box.
struct QuestionBox {
    MsgKind kind;
    std::string text;
};
QuestionBox QuestionOf(const runs::Question& question);

// How a run's end is shown.
struct Report {
    enum class Kind { None, Warning, Information, Error } kind = Kind::None;
    std::string text;
    bool barFull = false;     // the bar ends at its maximum
    bool showsRecord = false;  // the extension field goes back to the record's extension
};
Report ReportOf(const runs::SplitOutcome& outcome);
Report ReportOf(const runs::MergeOutcome& outcome);

// Asking whether to stop a run: the window's close during a split or a merge.
std::string StopQuestion(bool merging);

}  // namespace kolvi
