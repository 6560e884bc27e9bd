#pragma once
#include <string>

class Form1Window;
class Form2Window;

// The chooser's OK writes into the main window's save folders.
void ConnectChooser(Form1Window& form1, Form2Window& form2);

// Puts a file the program was started with into the page it belongs on, as if the user
// had switched to that page and typed it: a first piece (.001) on the merge page, any
// other file on the split page. Empty text leaves the window as it starts.
void OpenGivenFile(Form1Window& form1, const std::string& file);

// Starts the program: the application, the main window (with file opened, when given) and
// the hidden folder chooser, then events until the main window is closed. Returns the
// process's exit code.
int RunKolvi(int argc, char** argv, const std::string& file = {});
