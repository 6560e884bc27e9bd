#include "platform/convert.h"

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

}  // namespace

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
        value = value * 10 + static_cast<std::uint64_t>(text[i++] - '0');
        if (value > kLimit) throw fail();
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

}  // namespace kolvi
