/*
 * Turns the words after the program's name into one Command or a usage error. The first word picks
 * the verb. Anything other than split, merge, verify, --help, -h or --version goes to the window,
 * which takes at most one file and no options. For the three verbs the remaining words are walked
 * once, left to right: long options fill the Command's optional fields, other words collect as
 * files, and checks after the loop demand exactly one file and, for split, a size.
 */
#include "cli/Arguments.h"

namespace kolvi::cli {
namespace {

Parsed Error(std::string text) { return {std::nullopt, std::move(text)}; }

}  // namespace

Parsed Parse(const std::vector<std::string>& args) {
    Command command;
    if (args.empty()) return {command, {}};
    const std::string& first = args[0];
    if (first == "--help" || first == "-h") {
        if (args.size() > 1) return Error("--help takes nothing after it");
        command.verb = Command::Verb::Help;
        return {command, {}};
    }
    if (first == "--version") {
        if (args.size() > 1) return Error("--version takes nothing after it");
        command.verb = Command::Verb::Version;
        return {command, {}};
    }
    if (first == "split")
        command.verb = Command::Verb::Split;
    else if (first == "merge")
        command.verb = Command::Verb::Merge;
    else if (first == "verify")
        command.verb = Command::Verb::Verify;
    else {
        // The window, as the program always started: it reads no options (not even the ones
        // Qt would take, like -reverse), and a lone file is one to open.
        if (args.size() == 1 && !first.starts_with("-")) command.file = first;
        return {command, {}};
    }

    const Command::Verb verb = command.verb;
    std::vector<std::string> files;
    bool optionsEnded = false;
    for (std::size_t i = 1; i < args.size(); ++i) {
        std::string word = args[i];
        // A word is a file unless it starts with "--". The first "--" is swallowed and turns every
        // later word into a file, including "--" and "-x".
        if (optionsEnded || !word.starts_with("--") || word == "--") {
            if (word == "--" && !optionsEnded) {
                optionsEnded = true;
                continue;
            }
            // Before "--", a single-dash word such as -y is refused, but a lone "-" passes as a
            // file.
            if (!optionsEnded && word.starts_with("-") && word != "-")
                return Error("unknown option " + word);
            files.push_back(word);
            continue;
        }
        std::optional<std::string> value;
        // --to=dir gives word "--to" and value "dir". Only the first '=' splits, so --ext=a=b
        // gives value "a=b".
        if (const auto equals = word.find('='); equals != std::string::npos) {
            value = word.substr(equals + 1);
            word.resize(equals);
        }
        // With no inline value the next word is taken whatever it looks like, so "--to --yes" sets
        // to to "--yes". At the end of the words it fails, which is reported as "needs a value".
        auto takeValue = [&](std::optional<std::string>& into) -> bool {
            if (!value) {
                if (i + 1 >= args.size()) return false;
                value = args[++i];
            }
            into = *value;
            return true;
        };
        // A flag written with "=..." matches no branch below and is reported as unknown, with the
        // whole word as typed, since args[i] still holds it.
        auto flag = [&] { return !value; };
        bool ok = true;
        if (word == "--size" && verb == Command::Verb::Split)
            ok = takeValue(command.size);
        else if (word == "--to" && verb != Command::Verb::Verify)
            ok = takeValue(command.to);
        else if (word == "--ext" && verb == Command::Verb::Merge)
            ok = takeValue(command.ext);
        else if (word == "--delete" && verb == Command::Verb::Merge && flag())
            command.deleting = true;
        else if ((word == "--yes" || word == "--no-clobber") && verb != Command::Verb::Verify &&
                 flag()) {
            const auto answers = word == "--yes" ? Command::Answers::Yes : Command::Answers::No;
            // Repeating the same answer flag is accepted; only mixing --yes with --no-clobber, in
            // either order, is an error.
            if (command.answers != Command::Answers::Ask && command.answers != answers)
                return Error("--yes and --no-clobber exclude each other");
            command.answers = answers;
        } else
            return Error("unknown option " + args[i] + " for " + first);
        if (!ok) return Error(word + " needs a value");
    }
    // The check comes after the loop, so options may stand before or after the file.
    if (files.size() != 1)
        return Error(first + (files.empty() ? " needs a file" : " takes one file"));
    command.file = files[0];
    if (verb == Command::Verb::Split && !command.size) return Error("split needs --size");
    return {command, {}};
}

}  // namespace kolvi::cli
