#pragma once
// Small file and progress helpers shared by the split and the merge.
#include <cstdint>
#include <functional>
#include <string>

#include "platform/dialogs.h"
#include "platform/progress.h"

namespace kolvi {

// The folder, a separator unless it already ends with one, and the file-name part of
// path; the file-name part alone when the folder is empty. Text only.
std::string TargetPath(const std::string& folder, const std::string& path);

// Creates every missing level of folder, shortest prefix first. A level that cannot be
// created is passed over silently: the caller's creation of its file reports it.
void MakeFolderChain(const std::string& folder);

// Sizes the bar's step so that one step per block of a transfer of total bytes stays
// within the bar's range: range div (total div block + 1), at least 1.
void SetProgressStep(Progress& bar, std::int64_t total, std::int32_t block);

enum class ReadOnlyAnswer { NotReadOnly = 0, Cleared = 1, Kept = 2, Agreed = 3 };

enum class OnYes {
    ClearReadOnly,  // the file is written over next: its flag is cleared (Cleared)
    KeepFlag,       // the file is deleted next, with DeleteMode::EvenReadOnly (Agreed): its
                    // other hard links keep their read-only flag
};

// Asks before a read-only file is changed and, on Yes, does what onYes says.
// A file whose attributes cannot be read counts as not read-only: nothing is written.
ReadOnlyAnswer ConfirmReadOnly(Dialogs& dialogs, const std::string& path,
                               OnYes onYes = OnYes::ClearReadOnly);
// The same, asking through ask (true is Yes), for callers that word the question elsewhere.
ReadOnlyAnswer ConfirmReadOnly(const std::function<bool()>& ask, const std::string& path,
                               OnYes onYes = OnYes::ClearReadOnly);

}  // namespace kolvi
