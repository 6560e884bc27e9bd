#pragma once
// The system's message boxes and open dialog, with the program's captions and buttons.
#include "platform/dialogs.h"

namespace kolvi::win32 {

class W32Dialogs : public Dialogs {
  public:
    // errorCaption: the caption of the error box, the application's title.
    explicit W32Dialogs(const char* errorCaption) : errorCaption_(errorCaption) {}

    MsgAnswer Message(MsgKind kind, MsgButtons buttons, const std::string& text) override;
    void Error(const std::string& message) override;
    std::optional<std::string> OpenFile(const std::string& filter,
                                        const std::string& initialPath) override;

  private:
    const char* errorCaption_;
};

// "description|pattern" as the open dialog's filter: description NUL pattern NUL NUL.
std::wstring DialogFilter(const std::string& filter);
// Whether a filter's pattern lists path ("*.*" lists every file).
bool FilterLists(const std::string& filter, const std::string& path);

}  // namespace kolvi::win32
