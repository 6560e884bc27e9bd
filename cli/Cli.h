#pragma once
// The program's command line: `kolvi split|merge|verify ...`, `--help`, `--version`, and
// `kolvi [FILE]`, which is the window's.
#include <string>
#include <vector>

namespace kolvi::cli {

// The arguments (after the program's name) ask for the window: none, or one file to open.
// file is then that file as an absolute path, or empty text.
bool WantsWindow(const std::vector<std::string>& args, std::string& file);

// Runs the command the arguments give and returns the process's exit status: 0 done,
// 1 refused, stopped or failed, 2 wrong usage. Everything said goes to standard error,
// but --help and --version, which go to standard output.
int Main(const std::vector<std::string>& args);

}  // namespace kolvi::cli
