#pragma once
// The command line's words, read into what they ask for; no file is looked at here.
#include <optional>
#include <string>
#include <vector>

namespace kolvi::cli {

struct Command {
    enum class Verb { Window, Help, Version, Split, Merge, Verify } verb = Verb::Window;
    std::string file;  // the source, the first piece, or the file the window opens with
    std::optional<std::string> size, to, ext;
    bool deleting = false;
    enum class Answers { Ask, Yes, No } answers = Answers::Ask;
};

// The arguments after the program's name: the command, or the usage error to report.
// Anything that does not start with a command, --help or --version is the window's.
struct Parsed {
    std::optional<Command> command;
    std::string error;
};
Parsed Parse(const std::vector<std::string>& args);

}  // namespace kolvi::cli
