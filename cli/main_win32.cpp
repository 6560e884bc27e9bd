// kolvi-cli.exe: the command line of the Windows build, a console program beside kolvi.exe.
#include <windows.h>

#include <string>
#include <vector>

#include "cli/Cli.h"
#include "platform/win32_text.h"

int wmain(int argc, wchar_t** argv) {
    std::vector<std::string> args;
    for (int i = 1; i < argc; ++i)
        args.push_back(kolvi::win32::WideToUtf8(argv[i]).value_or(std::string()));
    return kolvi::cli::Main(args);
}
