#include <windows.h>
// After windows.h, which it needs.
#include <shellapi.h>

#include <string>
#include <vector>

#include "cli/Cli.h"
#include "ui/win32/Start.h"
#include "ui/win32/Wide.h"

namespace {

// kolvi.exe FILE opens the window with FILE; the commands are kolvi-cli.exe's, and any
// other arguments are passed over as before.
std::string GivenFile() {
    int count = 0;
    wchar_t** words = ::CommandLineToArgvW(::GetCommandLineW(), &count);
    std::vector<std::string> args;
    for (int i = 1; i < count; ++i) args.push_back(kolvi::win32::Utf8(words[i]));
    ::LocalFree(words);
    std::string file;
    if (!kolvi::cli::WantsWindow(args, file)) file.clear();
    return file;
}

}  // namespace

int WINAPI wWinMain(HINSTANCE instance, HINSTANCE, PWSTR, int show) {
    return kolvi::win32::RunKolvi(instance, show, GivenFile());
}
