#pragma once
// The open-file dialog of the main window: one dialog shared by every page, so the path
// chosen last on any page is offered again next time.
#include <string>

#include "platform/dialogs.h"

namespace kolvi {

class OpenDialog {
  public:
    explicit OpenDialog(Dialogs& dialogs) : dialogs_(dialogs) {}

    // "description|pattern"
    std::string Filter;
    // The path chosen last; offered when the dialog opens again.
    std::string FileName;

    // Shows the dialog; true when the user chose a file, whose path is then in FileName.
    bool Execute() {
        auto chosen = dialogs_.OpenFile(Filter, FileName);
        if (!chosen) return false;
        FileName = *chosen;
        return true;
    }

  private:
    Dialogs& dialogs_;
};

}  // namespace kolvi
