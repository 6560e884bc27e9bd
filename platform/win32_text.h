#pragma once
// Text at the Windows API boundary: our UTF-8 as the system's wide characters and back,
// and the system's ANSI code page. Windows builds only.
#ifdef _WIN32
#include <optional>
#include <string>

namespace kolvi::win32 {

// Nothing when the bytes are not well-formed UTF-8 (or, back, not well-formed UTF-16):
// a name that does not convert must not become another name.
std::optional<std::wstring> Utf8ToWide(const std::string& text);
std::optional<std::string> WideToUtf8(const std::wstring& text);

// Bytes in a code page as UTF-8, or nothing when a byte does not belong to it.
std::optional<std::string> CodePageToUtf8(unsigned codePage, const std::string& bytes);
// UTF-8 in a code page, or nothing when a character has no exact form there.
std::optional<std::string> Utf8ToCodePage(unsigned codePage, const std::string& text);

}  // namespace kolvi::win32
#endif
