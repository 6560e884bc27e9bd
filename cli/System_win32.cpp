/*
 * Writes UTF-8 text to standard output and error, asks questions on the console, reads its width,
 * catches Ctrl+C and makes paths absolute, for the Windows command line. A console gets the text
 * as UTF-16 through WriteConsoleW, while a file or pipe gets the bytes as they are. Terminal::Open
 * returns a ConsoleTerminal that owns both console handles it opened and closes them when
 * destroyed. StopOnInterrupt keeps only the address of its flag, which must outlive the handler.
 */
#include <windows.h>

#include <vector>

#include "cli/System.h"
#include "platform/win32_text.h"

namespace kolvi::cli {
namespace {

std::wstring Wide(const std::string& text) {
    // Text that is not valid UTF-8 falls back to one wide character per byte, so something is
    // still shown.
    return win32::Utf8ToWide(text).value_or(std::wstring(text.begin(), text.end()));
}

bool IsConsole(HANDLE handle) {
    DWORD mode;
    return handle != INVALID_HANDLE_VALUE && handle != nullptr && ::GetConsoleMode(handle, &mode);
}

// A console shows the text as characters; a file or a pipe gets its UTF-8 bytes.
void WriteTo(DWORD which, const std::string& text) {
    const HANDLE handle = ::GetStdHandle(which);
    if (handle == INVALID_HANDLE_VALUE || handle == nullptr || text.empty()) return;
    DWORD written = 0;
    if (IsConsole(handle)) {
        const std::wstring wide = Wide(text);
        ::WriteConsoleW(handle, wide.data(), static_cast<DWORD>(wide.size()), &written, nullptr);
        return;
    }
    // WriteFile may write less than asked. The loop moves on by what it wrote and gives up on a
    // failure or a zero-byte write, which would otherwise loop for ever.
    for (std::size_t done = 0; done < text.size(); done += written)
        if (!::WriteFile(handle, text.data() + done, static_cast<DWORD>(text.size() - done),
                         &written, nullptr) ||
            written == 0)
            return;
}

class ConsoleTerminal : public Terminal {
  public:
    ConsoleTerminal(HANDLE in, HANDLE out) : in_(in), out_(out) {}
    ~ConsoleTerminal() override {
        ::CloseHandle(in_);
        ::CloseHandle(out_);
    }
    std::optional<std::string> ReadLine(const std::string& prompt) override {
        const std::wstring wide = Wide(prompt);
        DWORD count = 0;
        ::WriteConsoleW(out_, wide.data(), static_cast<DWORD>(wide.size()), &count, nullptr);
        std::wstring line;
        for (;;) {
            wchar_t c;
            // Reads one character at a time. A failed read, or one that returns nothing at the end
            // of input, ends the question with no answer.
            if (!::ReadConsoleW(in_, &c, 1, &count, nullptr) || count == 0) return std::nullopt;
            if (c == L'\n') break;
            // Carriage returns are dropped, so Enter's CR LF ends the line with neither in it.
            if (c != L'\r') line += c;
        }
        return win32::WideToUtf8(line).value_or(std::string());
    }

  private:
    HANDLE in_, out_;
};

std::atomic<bool>* stopFlag = nullptr;

// Only Ctrl+C and Ctrl+Break are taken: TRUE keeps the process running so the run can stop itself,
// and other events get FALSE and go on to the next handler.
BOOL WINAPI Interrupted(DWORD event) {
    if (event != CTRL_C_EVENT && event != CTRL_BREAK_EVENT) return FALSE;
    if (stopFlag) stopFlag->store(true);
    return TRUE;
}

}  // namespace

std::unique_ptr<Terminal> Terminal::Open() {
    // Opens the console devices themselves, not the standard handles, so questions still reach the
    // terminal when input or output is redirected.
    const HANDLE in =
        ::CreateFileW(L"CONIN$", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                      nullptr, OPEN_EXISTING, 0, nullptr);
    if (!IsConsole(in)) {
        if (in != INVALID_HANDLE_VALUE) ::CloseHandle(in);
        return nullptr;
    }
    const HANDLE out =
        ::CreateFileW(L"CONOUT$", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                      nullptr, OPEN_EXISTING, 0, nullptr);
    if (!IsConsole(out)) {
        ::CloseHandle(in);
        if (out != INVALID_HANDLE_VALUE) ::CloseHandle(out);
        return nullptr;
    }
    return std::make_unique<ConsoleTerminal>(in, out);
}

bool ErrorIsTerminal() { return IsConsole(::GetStdHandle(STD_ERROR_HANDLE)); }

int ErrorColumns() {
    CONSOLE_SCREEN_BUFFER_INFO info;
    // Gives the width of the visible window, not of the buffer: Left 0 and Right 119 give 120. It
    // gives 80 when standard error is not a console.
    if (::GetConsoleScreenBufferInfo(::GetStdHandle(STD_ERROR_HANDLE), &info))
        return info.srWindow.Right - info.srWindow.Left + 1;
    return 80;
}

void WriteError(const std::string& text) { WriteTo(STD_ERROR_HANDLE, text); }
void WriteOutput(const std::string& text) { WriteTo(STD_OUTPUT_HANDLE, text); }

void StopOnInterrupt(std::atomic<bool>& stop) {
    stopFlag = &stop;
    ::SetConsoleCtrlHandler(Interrupted, TRUE);
}

std::string AbsolutePath(const std::string& path) {
    if (path.empty()) return path;
    const std::optional<std::wstring> wide = win32::Utf8ToWide(path);
    if (!wide) return path;
    std::vector<wchar_t> full(MAX_PATH);
    for (;;) {
        const DWORD n = ::GetFullPathNameW(wide->c_str(), static_cast<DWORD>(full.size()),
                                           full.data(), nullptr);
        if (n == 0) return path;
        // GetFullPathNameW returns the length without the terminator when the path fits, or else
        // the size it needs including it; the loop grows the buffer to that size and tries again.
        // Any failure returns the path unchanged.
        if (n < full.size()) return win32::WideToUtf8(std::wstring(full.data(), n)).value_or(path);
        full.resize(n);
    }
}

}  // namespace kolvi::cli
