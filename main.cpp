/*
 * Starts the window when WantsWindow finds a request for it; otherwise the command line runs.
 */
#include <string>
#include <vector>

#include "cli/Cli.h"
#include "ui/qt/Start.h"

int main(int argc, char** argv) {
    const std::vector<std::string> args(argv + (argc > 0 ? 1 : 0), argv + argc);
    std::string file;
    if (kolvi::cli::WantsWindow(args, file)) return RunKolvi(argc, argv, file);
    return kolvi::cli::Main(args);
}
