#pragma once
#include <windows.h>

#include <string>

namespace kolvi::win32 {

class Form1Window;
class Form2Window;

// The chooser's OK writes into the main window's save folders.
void ConnectChooser(Form1Window& form1, Form2Window& form2);

// Puts a file the program was started with into the page it belongs on, as if the user
// had switched to that page and typed it: a first piece (.001) on the merge page, any
// other file on the split page. Empty text leaves the window as it starts.
void OpenGivenFile(Form1Window& form1, const std::string& file);

// Ctrl+Tab, Ctrl+Shift+Tab, Ctrl+PageDown and Ctrl+PageUp in the main window switch to the
// next or the previous page, as in Qt's tab widget; true when message was such a key, which
// the caller then drops.
bool SwitchesPage(Form1Window& form1, const MSG& message);

// Starts the program: the main window (with file opened, when given) and the hidden folder
// chooser, then messages until the main window is closed. Returns the process's exit code.
int RunKolvi(HINSTANCE instance, int show, const std::string& file = {});

}  // namespace kolvi::win32
