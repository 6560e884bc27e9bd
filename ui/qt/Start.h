#pragma once

class Form1Window;
class Form2Window;

// The chooser's OK writes into the main window's save folders.
void ConnectChooser(Form1Window& form1, Form2Window& form2);

// Starts the program: the application, the main window and the hidden folder chooser,
// then events until the main window is closed. Returns the process's exit code.
int RunKolvi(int argc, char** argv);
