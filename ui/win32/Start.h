#pragma once
#include <windows.h>

namespace kolvi::win32 {

class Form1Window;
class Form2Window;

// The chooser's OK writes into the main window's save folders.
void ConnectChooser(Form1Window& form1, Form2Window& form2);

// Starts the program: the main window and the hidden folder chooser, then messages until
// the main window is closed. Returns the process's exit code.
int RunKolvi(HINSTANCE instance, int show);

}  // namespace kolvi::win32
