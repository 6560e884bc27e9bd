#pragma once
// Boxes of our own (the program's captions and buttons; Esc and the close button answer No,
// or OK where OK is all) and the system's open dialog.
#include <functional>
#include <string>
#include <vector>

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

// text in lines no wider than limit by width: after blanks and beside ideographs where it
// can, inside a word only where the word is wider than a line; each '\n' starts a line.
std::vector<std::wstring> BreakLines(const std::wstring& text,
                                     const std::function<int(const std::wstring&)>& width,
                                     int limit);

// "description|pattern" as the open dialog's filter: description NUL pattern NUL NUL.
std::wstring DialogFilter(const std::string& filter);
// Whether a filter's pattern lists path ("*.*" lists every file).
bool FilterLists(const std::string& filter, const std::string& path);

}  // namespace kolvi::win32
