#pragma once
// Locale-independent, strict text and number conversion.
#include <cstdint>
#include <string>

namespace kolvi {

std::string IntToStr(std::int64_t value);

// Optional blanks, optional sign, decimal digits, optional blanks; must fit 32 bits.
// Throws EConvertError "'<text>' is not a valid integer value".
std::int32_t StrToInt(const std::string& text);
// The same for 64-bit values.
std::int64_t StrToInt64(const std::string& text);

// Optional blanks, optional sign, digits with an optional '.' fraction (at least one
// digit in all), an optional exponent, optional blanks. No hex, inf, nan, ',' or
// thousands separators. Throws EConvertError "'<text>' is not a valid floating point value".
double StrToFloat(const std::string& text);

// Truncation toward zero. Throws EConvertError when the value does not fit 64 bits.
std::int64_t Trunc(double value);

// Rounding to the nearest integer, halves to the even one. Throws like Trunc.
std::int64_t RoundHalfEven(double value);

}  // namespace kolvi
