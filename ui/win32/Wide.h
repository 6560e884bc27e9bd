/*
 * Converts between UTF-8 and the UTF-16 of the Windows API. Each conversion calls the API twice:
 * first to measure the output, then to fill a buffer of exactly that size. Empty input returns
 * empty text without calling the API, which fails on a length of zero. WindowText reads a window's
 * text and returns it as UTF-8.
 */
#pragma once
// UTF-8, our text everywhere, and the wide text of the Windows API, converted at the edge.
#include <windows.h>

#include <string>

namespace kolvi::win32 {

inline std::wstring Wide(const std::string& text) {
    if (text.empty()) return {};
    // The explicit length means no terminator is counted, so the result has no trailing null.
    const int n =
        ::MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0);
    std::wstring wide(static_cast<std::size_t>(n), L'\0');
    ::MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), wide.data(), n);
    return wide;
}

inline std::string Utf8(const std::wstring& wide) {
    if (wide.empty()) return {};
    const int n = ::WideCharToMultiByte(CP_UTF8, 0, wide.data(), static_cast<int>(wide.size()),
                                        nullptr, 0, nullptr, nullptr);
    std::string text(static_cast<std::size_t>(n), '\0');
    ::WideCharToMultiByte(CP_UTF8, 0, wide.data(), static_cast<int>(wide.size()), text.data(), n,
                          nullptr, nullptr);
    return text;
}

inline std::string WindowText(HWND window) {
    // One more character for the terminator GetWindowTextW writes; resize then keeps only the
    // characters copied.
    std::wstring text(static_cast<std::size_t>(::GetWindowTextLengthW(window)) + 1, L'\0');
    text.resize(static_cast<std::size_t>(
        ::GetWindowTextW(window, text.data(), static_cast<int>(text.size()))));
    return Utf8(text);
}

}  // namespace kolvi::win32
