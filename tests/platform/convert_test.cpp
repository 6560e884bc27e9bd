/*
 * Tests the text conversions StrToFloat, StrToInt, StrToInt64 and IntToStr, the rounding helpers
 * Trunc and RoundHalfEven, the short descriptions EInOutError gives for system error codes,
 * ErrorBoxText's full-stop rule, and ForeignTextToUtf8's decoding of record bytes. Conversion
 * failures throw EConvertError whose message quotes the input, so the tests check both what is
 * accepted and the exact message text.
 */
#include "platform/convert.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdlib>

#include "platform/errors.h"

using namespace kolvi;

// Accepted forms include surrounding blanks or a tab, a leading sign, a point with digits on one
// side only, and exponents in either case.
TEST(Convert, StrToFloatAcceptsPlainDecimalForms) {
    const std::pair<const char*, double> cases[] = {
        {"1", 1},   {"10.9", 10.9}, {"-2", -2},  {"+3", 3},     {" 1.5 ", 1.5},
        {"0.0", 0}, {"1.", 1},      {".5", 0.5}, {"1e3", 1000}, {"2.5E-1", 0.25},
        {"00", 0},  {"2047", 2047}, {"\t7", 7},
    };
    for (auto [text, value] : cases) EXPECT_DOUBLE_EQ(StrToFloat(text), value) << text;
}

TEST(Convert, StrToFloatRefusesEverythingElse) {
    // Refused forms include empty or blank text, a lone point, a comma or inner space, hex, inf
    // and nan, an incomplete exponent, a value that overflows a double ("1e400") and a full-width
    // digit.
    for (const char* text : {"", " ", ".", "abc", "1,5", "1 000", "0x10", "inf", "nan", "1e", "e3",
                             "--1", "1.5.2", "1e400", "１"}) {
        EXPECT_THROW(StrToFloat(text), EConvertError) << text;
    }
    try {
        StrToFloat("abc");
    } catch (const EConvertError& e) {
        EXPECT_STREQ(e.what(), "'abc' is not a valid floating point value");
    }
}

TEST(Convert, StrToIntAndBack) {
    EXPECT_EQ(StrToInt("999"), 999);
    EXPECT_EQ(StrToInt(" -12"), -12);
    EXPECT_EQ(StrToInt("2147483647"), 2147483647);
    // The value is written as -2147483647 - 1 so that the expected value is int32's minimum as an
    // int expression.
    EXPECT_EQ(StrToInt("-2147483648"), -2147483647 - 1);
    for (std::int64_t v : {0LL, 7LL, -42LL, 2147483647LL}) EXPECT_EQ(StrToInt(IntToStr(v)), v);
    EXPECT_EQ(IntToStr(3000000000LL), "3000000000");
    EXPECT_EQ(StrToInt64("3221225472"), 3221225472LL);
    EXPECT_EQ(StrToInt64("-9223372036854775808"), INT64_MIN);
    // StrToInt64 refuses one past the int64 maximum instead of wrapping; StrToInt refuses
    // "2147483648" in the same way.
    EXPECT_THROW(StrToInt64("9223372036854775808"), EConvertError);
    EXPECT_THROW(StrToInt64("99999999999999999999"), EConvertError);
    // Digit strings around and past 2^64, where a running value wraps: as strtoll reads
    // them, a value out of range is an error, never a wrapped number.
    for (const char* text : {"18446744073709551616", "18446744073709551617", "36893488147419103232",
                             "-18446744073709551616", "9223372036854775807",
                             "-9223372036854775809", "184467440737095516160"}) {
        // strtoll sets errno only on error, so it is cleared first. ERANGE marks an out-of-range
        // text, for which StrToInt64 must throw; any other text must give the same value strtoll
        // read.
        errno = 0;
        const long long expected = std::strtoll(text, nullptr, 10);
        if (errno == ERANGE)
            EXPECT_THROW(StrToInt64(text), EConvertError) << text;
        else
            EXPECT_EQ(StrToInt64(text), expected) << text;
    }
    for (const char* text : {"", "1.0", "2147483648", "12a", "0x1F"})
        EXPECT_THROW(StrToInt(text), EConvertError) << text;
    try {
        StrToInt("");
        FAIL();
    } catch (const EConvertError& e) {
        EXPECT_STREQ(e.what(), "'' is not a valid integer value");
    }
}

TEST(Convert, TruncGoesTowardZeroAndRoundGoesHalfToEven) {
    EXPECT_EQ(Trunc(10.9), 10);
    EXPECT_EQ(Trunc(-10.9), -10);
    EXPECT_EQ(Trunc(0.5), 0);
    const std::pair<double, std::int64_t> rounding[] = {
        {112.5, 112}, {137.5, 138}, {0.5, 0},      {1.5, 2},
        {2.5, 2},     {-2.5, -2},   {99.4999, 99}, {102399.0234375, 102399}};
    for (auto [value, expected] : rounding) EXPECT_EQ(RoundHalfEven(value), expected) << value;
    EXPECT_THROW(Trunc(1e30), EConvertError);
}

TEST(Errors, ShortDescriptionsAndTheFullStopRule) {
#ifdef _WIN32  // the system's own numbers (GetLastError())
    const std::pair<int, const char*> codes[] = {
        {2, "File not found"},       {3, "Path not found"}, {5, "File access denied"},
        {32, "File access denied"},  {112, "Disk full"},     {4, "Too many open files"},
        {206, "File name too long"}, {1117, "I/O error 1117"}};
    for (auto [code, text] : codes) EXPECT_EQ(EInOutError(code).what(), std::string(text)) << code;
#else
    EXPECT_EQ(EInOutError(ENOENT).what(), std::string("File not found"));
    EXPECT_EQ(EInOutError(EACCES).what(), std::string("File access denied"));
    EXPECT_EQ(EInOutError(ENOSPC).what(), std::string("Disk full"));
    EXPECT_EQ(EInOutError(EFBIG).what(), std::string("Disk full"));
    EXPECT_EQ(EInOutError(EMFILE).what(), std::string("Too many open files"));
    EXPECT_EQ(EInOutError(EIO).what(), std::string("I/O error 5"));
#endif

    // ErrorBoxText adds a '.' unless the text already ends in '.' or '!', and leaves empty text
    // empty.
    EXPECT_EQ(ErrorBoxText("Disk full"), "Disk full.");
    EXPECT_EQ(ErrorBoxText("I/O error 5"), "I/O error 5.");
    EXPECT_EQ(ErrorBoxText("'' is not a valid integer value"), "'' is not a valid integer value.");
    EXPECT_EQ(ErrorBoxText("done."), "done.");
    EXPECT_EQ(ErrorBoxText("stop!"), "stop!");
    EXPECT_EQ(ErrorBoxText("中止"), "中止.");
    EXPECT_EQ(ErrorBoxText(""), "");
}

TEST(Convert, ForeignTextAsThisSystemsText) {
    const struct {
        std::string bytes;
        std::optional<std::string> text;
    } cases[] = {
        {".avi", ".avi"},
        {".视频", ".视频"},              // UTF-8 stays
        {".\xCA\xD3\xC6\xB5", ".视频"},  // code page 936
        {"\xEF\xBB\xBF.avi", ".avi"},    // UTF-8 with its mark
        {"\xEF\xBB\xBF", ""},
        {std::string("\xFF\xFE.\0a\0v\0i\0\0", 11), ".avi"},  // UTF-16 up to its LF
        {std::string("\xFE\xFF\0.\0a\0v\0i\0", 11), ".avi"},
        {"\xEF\xBB\xBF\xCA\xD3", std::nullopt},  // a mark that lies
        {"\x80\xFF", std::nullopt},              // no reading fits
        {"", ""},
    };
    // UTF-8 and code-page-936 bytes both come back as UTF-8, and a UTF-8 mark or a UTF-16 mark in
    // either byte order is taken off. The result is nullopt when a UTF-8 mark is followed by bytes
    // that are not UTF-8, or when no reading fits.
    for (const auto& c : cases) EXPECT_EQ(ForeignTextToUtf8(c.bytes), c.text) << c.bytes;
}
