#include "platform/convert.h"

#ifdef _WIN32
#include <windows.h>

#include "platform/win32_text.h"
#else
#include <iconv.h>
#endif

#include <cerrno>
#include <charconv>
#include <cmath>
#include <limits>

#include "platform/errors.h"

namespace kolvi {
namespace {

bool IsBlank(char c) { return c == ' ' || c == '\t'; }
bool IsDigit(char c) { return c >= '0' && c <= '9'; }

void CheckFits64(double value) {
    // 2^63 is exactly representable; anything at or beyond it does not fit.
    if (!(value > -9223372036854775808.0 && value < 9223372036854775808.0))
        throw EConvertError("Invalid floating point operation");
}

// Well-formed UTF-8: no overlong forms, no surrogates, nothing past U+10FFFF.
bool IsUtf8(const std::string& text) {
    const auto* p = reinterpret_cast<const unsigned char*>(text.data());
    const unsigned char* end = p + text.size();
    while (p < end) {
        const unsigned char c = *p++;
        if (c < 0x80) continue;
        int more;
        unsigned char low = 0x80, high = 0xBF;
        if (c >= 0xC2 && c <= 0xDF) {
            more = 1;
        } else if (c >= 0xE0 && c <= 0xEF) {
            more = 2;
            if (c == 0xE0) low = 0xA0;
            if (c == 0xED) high = 0x9F;
        } else if (c >= 0xF0 && c <= 0xF4) {
            more = 3;
            if (c == 0xF0) low = 0x90;
            if (c == 0xF4) high = 0x8F;
        } else {
            return false;
        }
        if (end - p < more) return false;
        for (int i = 0; i < more; ++i, ++p) {
            if (*p < low || *p > high) return false;
            low = 0x80;
            high = 0xBF;
        }
    }
    return true;
}

#ifdef _WIN32
// Strict conversion through the system: any byte that does not belong gives nothing.
std::optional<std::string> Convert(const char* from, const std::string& bytes) {
    const std::string encoding = from;
    if (encoding == "UTF-16LE" || encoding == "UTF-16BE") {
        std::wstring wide(bytes.size() / 2, L'\0');
        for (std::size_t i = 0; i < wide.size(); ++i) {
            auto first = static_cast<unsigned char>(bytes[2 * i]);
            auto second = static_cast<unsigned char>(bytes[2 * i + 1]);
            wide[i] = static_cast<wchar_t>(encoding == "UTF-16LE" ? first | second << 8
                                                                  : first << 8 | second);
        }
        if (bytes.size() % 2 != 0) return std::nullopt;
        return win32::WideToUtf8(wide);
    }
    // GB18030 where the system has it, else its subset, code page 936.
    auto text = win32::CodePageToUtf8(54936, bytes);
    if (!text && ::GetLastError() == ERROR_INVALID_PARAMETER) text = win32::CodePageToUtf8(936, bytes);
    return text;
}
#else
// Strict conversion through iconv: any byte that does not belong gives nothing.
std::optional<std::string> Convert(const char* from, const std::string& bytes) {
    iconv_t cd = ::iconv_open("UTF-8", from);
    if (cd == reinterpret_cast<iconv_t>(-1)) return std::nullopt;
    std::string out(bytes.size() * 4 + 4, '\0');
    char* in = const_cast<char*>(bytes.data());
    std::size_t inLeft = bytes.size();
    char* to = out.data();
    std::size_t toLeft = out.size();
    const std::size_t done = ::iconv(cd, &in, &inLeft, &to, &toLeft);
    ::iconv_close(cd);
    if (done == static_cast<std::size_t>(-1) || inLeft != 0) return std::nullopt;
    out.resize(out.size() - toLeft);
    return out;
}
#endif

// The text in code page 936, or nothing when a character has no form there.
std::optional<std::string> To936(const std::string& text) {
#ifdef _WIN32
    return win32::Utf8ToCodePage(936, text);
#else
    iconv_t cd = ::iconv_open("CP936", "UTF-8");
    if (cd == reinterpret_cast<iconv_t>(-1)) return std::nullopt;
    std::string out(text.size() * 2 + 4, '\0');
    char* in = const_cast<char*>(text.data());
    std::size_t inLeft = text.size();
    char* to = out.data();
    std::size_t toLeft = out.size();
    const std::size_t done = ::iconv(cd, &in, &inLeft, &to, &toLeft);
    ::iconv_close(cd);
    // iconv counts characters it replaced instead of failing; any such is no exact form.
    if (done != 0 || inLeft != 0) return std::nullopt;
    out.resize(out.size() - toLeft);
    return out;
#endif
}

bool StartsWith(const std::string& text, const char* prefix) {
    return text.compare(0, std::char_traits<char>::length(prefix), prefix) == 0;
}

}  // namespace

std::optional<std::string> ForeignTextToUtf8(const std::string& bytes) {
    if (StartsWith(bytes, "\xEF\xBB\xBF")) {
        std::string rest = bytes.substr(3);
        if (IsUtf8(rest)) return rest;
        return std::nullopt;
    }
    // A UTF-16 line read up to its LF keeps the LF's other byte: an odd last byte.
    auto utf16 = [&](const char* encoding) {
        std::string rest = bytes.substr(2);
        if (rest.size() % 2 != 0) rest.pop_back();
        auto text = Convert(encoding, rest);
        while (text && !text->empty() && text->back() == '\0') text->pop_back();  // its CR's
        return text;
    };
    if (StartsWith(bytes, "\xFF\xFE")) return utf16("UTF-16LE");
    if (StartsWith(bytes, "\xFE\xFF")) return utf16("UTF-16BE");
    if (IsUtf8(bytes)) return bytes;
    return Convert("GB18030", bytes);
}

std::string IntToStr(std::int64_t value) { return std::to_string(value); }

std::int64_t StrToInt64(const std::string& text) {
    auto fail = [&] { return EConvertError("'" + text + "' is not a valid integer value"); };
    std::size_t i = 0, n = text.size();
    while (i < n && IsBlank(text[i])) ++i;
    bool negative = false;
    if (i < n && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
    const std::size_t digits = i;
    std::uint64_t value = 0;
    constexpr std::uint64_t kLimit = std::uint64_t{1} << 63;  // |INT64_MIN|
    while (i < n && IsDigit(text[i])) {
        const auto digit = static_cast<std::uint64_t>(text[i++] - '0');
        // Checked before it is formed: past 2^64 the value would wrap around unseen.
        if (value > (kLimit - digit) / 10) throw fail();
        value = value * 10 + digit;
    }
    if (i == digits) throw fail();
    while (i < n && IsBlank(text[i])) ++i;
    if (i != n || (!negative && value == kLimit)) throw fail();
    return negative ? static_cast<std::int64_t>(0 - value) : static_cast<std::int64_t>(value);
}

std::int32_t StrToInt(const std::string& text) {
    std::int64_t value = StrToInt64(text);
    if (value < std::numeric_limits<std::int32_t>::min() ||
        value > std::numeric_limits<std::int32_t>::max())
        throw EConvertError("'" + text + "' is not a valid integer value");
    return static_cast<std::int32_t>(value);
}

double StrToFloat(const std::string& text) {
    auto fail = [&] { return EConvertError("'" + text + "' is not a valid floating point value"); };
    std::size_t i = 0, n = text.size();
    while (i < n && IsBlank(text[i])) ++i;
    std::size_t begin = i;
    if (i < n && (text[i] == '+' || text[i] == '-')) ++i;
    std::size_t mantissaDigits = 0;
    while (i < n && IsDigit(text[i])) ++i, ++mantissaDigits;
    if (i < n && text[i] == '.') {
        ++i;
        while (i < n && IsDigit(text[i])) ++i, ++mantissaDigits;
    }
    if (mantissaDigits == 0) throw fail();
    if (i < n && (text[i] == 'e' || text[i] == 'E')) {
        ++i;
        if (i < n && (text[i] == '+' || text[i] == '-')) ++i;
        std::size_t expDigits = 0;
        while (i < n && IsDigit(text[i])) ++i, ++expDigits;
        if (expDigits == 0) throw fail();
    }
    std::size_t end = i;
    while (i < n && IsBlank(text[i])) ++i;
    if (i != n) throw fail();
    // from_chars ignores the process locale (Qt sets it from the environment) and takes
    // no leading '+'.
    if (text[begin] == '+') ++begin;
    double value = 0;
    auto [ptr, ec] = std::from_chars(text.data() + begin, text.data() + end, value);
    if (ec != std::errc() || ptr != text.data() + end || !std::isfinite(value)) throw fail();
    return value;
}

std::int64_t Trunc(double value) {
    CheckFits64(value);
    return static_cast<std::int64_t>(value);
}

std::int64_t RoundHalfEven(double value) {
    CheckFits64(value);
    double floor = std::floor(value);
    double diff = value - floor;
    auto result = static_cast<std::int64_t>(floor);
    if (diff > 0.5 || (diff == 0.5 && result % 2 != 0)) ++result;
    return result;
}

#ifdef _WIN32
namespace win32 {

std::optional<std::wstring> Utf8ToWide(const std::string& text) {
    if (text.empty()) return std::wstring();
    const int size = static_cast<int>(text.size());
    const int n = ::MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, text.data(), size, nullptr, 0);
    if (n <= 0) return std::nullopt;
    std::wstring wide(static_cast<std::size_t>(n), L'\0');
    ::MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, text.data(), size, wide.data(), n);
    return wide;
}

std::optional<std::string> WideToUtf8(const std::wstring& text) {
    if (text.empty()) return std::string();
    const int size = static_cast<int>(text.size());
    const int n = ::WideCharToMultiByte(CP_UTF8, WC_ERR_INVALID_CHARS, text.data(), size, nullptr,
                                        0, nullptr, nullptr);
    if (n <= 0) return std::nullopt;
    std::string out(static_cast<std::size_t>(n), '\0');
    ::WideCharToMultiByte(CP_UTF8, WC_ERR_INVALID_CHARS, text.data(), size, out.data(), n, nullptr,
                          nullptr);
    return out;
}

std::optional<std::string> CodePageToUtf8(unsigned codePage, const std::string& bytes) {
    if (bytes.empty()) return std::string();
    const int size = static_cast<int>(bytes.size());
    const int n = ::MultiByteToWideChar(codePage, MB_ERR_INVALID_CHARS, bytes.data(), size, nullptr, 0);
    if (n <= 0) return std::nullopt;
    std::wstring wide(static_cast<std::size_t>(n), L'\0');
    ::MultiByteToWideChar(codePage, MB_ERR_INVALID_CHARS, bytes.data(), size, wide.data(), n);
    return WideToUtf8(wide);
}

std::optional<std::string> Utf8ToCodePage(unsigned codePage, const std::string& text) {
    auto wide = Utf8ToWide(text);
    if (!wide) return std::nullopt;
    if (wide->empty()) return std::string();
    const int size = static_cast<int>(wide->size());
    BOOL lossy = FALSE;
    const int n = ::WideCharToMultiByte(codePage, WC_NO_BEST_FIT_CHARS, wide->data(), size, nullptr,
                                        0, nullptr, &lossy);
    if (n <= 0 || lossy) return std::nullopt;
    std::string out(static_cast<std::size_t>(n), '\0');
    ::WideCharToMultiByte(codePage, WC_NO_BEST_FIT_CHARS, wide->data(), size, out.data(), n,
                          nullptr, &lossy);
    // Only an exact form will do: it must read back as the same text.
    if (lossy || CodePageToUtf8(codePage, out) != text) return std::nullopt;
    return out;
}

}  // namespace win32

#endif

std::optional<std::string> RecordTextOf(const std::string& bytes) {
    if (StartsWith(bytes, "\xEF\xBB\xBF") || StartsWith(bytes, "\xFF\xFE") ||
        StartsWith(bytes, "\xFE\xFF"))
        return ForeignTextToUtf8(bytes);
    // The code page first: a fifth of GB2312's characters (录, 路, 图片's pair) are
    // well-formed UTF-8 as well, and UTF-8 records carry their mark.
    if (auto text = Convert("GB18030", bytes)) return text;
    if (IsUtf8(bytes)) return bytes;
#ifdef _WIN32
    // A record from a program of another Windows, in its code page: this system's guess.
    if (::GetACP() != 936) return win32::CodePageToUtf8(::GetACP(), bytes);
#endif
    return std::nullopt;
}

std::string RecordBytes(const std::string& text) {
    // Code page 936, as every Chinese Windows program wrote it and reads it; it must read
    // back as the same text (GB18030 and GBK differ in a few places). Anything else in UTF-8
    // behind its mark, which no code page mistakes.
    if (auto bytes = To936(text); bytes && RecordTextOf(*bytes) == text) return *bytes;
    return "\xEF\xBB\xBF" + text;
}

std::string RecordText(const std::string& bytes) { return RecordTextOf(bytes).value_or(bytes); }

}  // namespace kolvi
