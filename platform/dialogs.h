#pragma once
// The program's boxes and the open-file dialog, behind one seam so that tests can
// answer them. The toolkit implementation is in ui/qt/QtDialogs.h.
#include <optional>
#include <string>

namespace kolvi {

enum class MsgKind { Warning, Information, Confirmation };
// StopGoOn: the program's own buttons, stop (answers Yes) and go on (answers No).
enum class MsgButtons { Ok, YesNo, StopGoOn };
enum class MsgAnswer { Ok, Yes, No };

class Dialogs {
  public:
    virtual ~Dialogs() = default;
    // A modal message box; a Yes/No box answers Yes or No only (closing it is No).
    virtual MsgAnswer Message(MsgKind kind, MsgButtons buttons, const std::string& text) = 0;
    // The error box for a failure that no handler caught; message is shown as given.
    virtual void Error(const std::string& message) = 0;
    // The open-file dialog with a "description|pattern" filter, offering initialPath.
    // Returns the chosen path, or nothing when the user cancelled.
    virtual std::optional<std::string> OpenFile(const std::string& filter,
                                                const std::string& initialPath) = 0;
};

}  // namespace kolvi
