#pragma once
// What the command line needs from the system it runs on: the terminal it asks on, its
// standard error, Ctrl+C and the current folder. One source file per system.
#include <atomic>
#include <memory>
#include <optional>
#include <string>

namespace kolvi::cli {

// The terminal a question is asked on: the controlling terminal, or standard input when
// that is one.
class Terminal {
  public:
    virtual ~Terminal() = default;
    // Shows prompt and reads one line; nothing at the end of input or when Ctrl+C was
    // pressed meanwhile.
    virtual std::optional<std::string> ReadLine(const std::string& prompt) = 0;
    // The terminal there is to ask on, if any.
    static std::unique_ptr<Terminal> Open();
};

// Standard error is a terminal (the progress bar is drawn only there).
bool ErrorIsTerminal();
// The width of that terminal in columns; 80 when it cannot be told.
int ErrorColumns();
// Writes UTF-8 text to standard error, all of it.
void WriteError(const std::string& text);
// Writes UTF-8 text to standard output, all of it.
void WriteOutput(const std::string& text);

// From now on Ctrl+C (SIGINT, the console's Ctrl+C) sets stop instead of ending the process.
void StopOnInterrupt(std::atomic<bool>& stop);

// path as seen from the current folder, unless it is already absolute; empty text stays empty.
std::string AbsolutePath(const std::string& path);

}  // namespace kolvi::cli
