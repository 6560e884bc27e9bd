#include <windows.h>

#include "ui/win32/Start.h"

int WINAPI wWinMain(HINSTANCE instance, HINSTANCE, PWSTR, int show) {
    return kolvi::win32::RunKolvi(instance, show);
}
