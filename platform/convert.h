#pragma once
// Locale-independent, strict text and number conversion.
#include <cstdint>
#include <optional>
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

// Text read from a file that may come from another system, as this system's text (UTF-8):
// a leading byte-order mark (UTF-8, UTF-16) gives the encoding and is dropped; without
// one, UTF-8 stays as it is and anything else is read as code page 936 (through GB18030,
// its superset), the encoding of piece sets made on Chinese Windows. Nothing when no
// reading fits the bytes.
std::optional<std::string> ForeignTextToUtf8(const std::string& bytes);

// The extension record's bytes on disk for a text, on every system: code page 936 when it
// holds the text exactly (as Chinese Windows programs write and read it), else UTF-8
// behind a byte-order mark. An empty text is no bytes.
std::string RecordBytes(const std::string& text);
// The text of a record's bytes: a byte-order mark gives the encoding; without one, code
// page 936 (through GB18030, its superset) first, UTF-8 only where that cannot read the
// bytes, and on Windows last the system's ANSI code page. Nothing when no reading fits.
std::optional<std::string> RecordTextOf(const std::string& bytes);
// The same, with bytes no reading fits coming back as they are, for the name to keep.
std::string RecordText(const std::string& bytes);

}  // namespace kolvi
