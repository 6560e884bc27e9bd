#pragma once
// Runs the real split and merge handlers on an offscreen main window, as the buttons do,
// with every question answered Yes. Used by the benchmark and by tests that need a command
// in a child process (real limits, strace).
#include <string>
#include <vector>

#include "platform/dialogs.h"
#include "ui/qt/Form1Window.h"

namespace kolvi {

// Answers Yes to every question and keeps every box's text.
class YesDialogs : public Dialogs {
  public:
    MsgAnswer Message(MsgKind kind, MsgButtons buttons, const std::string& text) override;
    void Error(const std::string& message) override;
    std::optional<std::string> OpenFile(const std::string& filter,
                                        const std::string& initialPath) override;
    std::vector<std::string> shown;  // "box: TEXT" or "error: TEXT"
};

// Fills the split page (piece size in bytes) and presses the split button.
void DriveSplit(Form1Window& form, const std::string& source, long long pieceBytes,
                const std::string& folder);
// Fills the merge page and presses the merge button.
void DriveMerge(Form1Window& form, const std::string& firstPiece, const std::string& ext,
                const std::string& folder, bool deleting);

}  // namespace kolvi
