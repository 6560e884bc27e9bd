#pragma once

// Starts the program: the application, the main window and the hidden folder chooser,
// then events until the main window is closed. Returns the process's exit code.
int RunKolvi(int argc, char** argv);
