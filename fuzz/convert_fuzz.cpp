// Number conversions on any text: they accept or refuse, never crash, and what they
// accept converts back.
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "platform/convert.h"
#include "platform/errors.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    try {
        std::int32_t value = kolvi::StrToInt(text);
        if (kolvi::StrToInt(kolvi::IntToStr(value)) != value) std::abort();
    } catch (const kolvi::EConvertError&) {
    }
    try {
        double value = kolvi::StrToFloat(text);
        if (!std::isfinite(value)) std::abort();
        // Accepted text holds only the characters of a plain decimal number.
        if (text.find_first_not_of(" \t+-.0123456789eE") != std::string::npos) std::abort();
        if (std::fabs(value) < 1e15) {
            std::int64_t t = kolvi::Trunc(value), r = kolvi::RoundHalfEven(value);
            if (std::fabs(value - static_cast<double>(t)) >= 1) std::abort();
            if (t != 0 && (t > 0) != (value > 0)) std::abort();
            if (std::fabs(value - static_cast<double>(r)) > 0.5) std::abort();
            if (std::fabs(value - static_cast<double>(r)) == 0.5 && r % 2 != 0) std::abort();
        }
    } catch (const kolvi::EConvertError&) {
    }
    if (size >= 4) {
        std::int32_t n;
        std::memcpy(&n, data, 4);
        if (kolvi::StrToInt(kolvi::IntToStr(n)) != n) std::abort();
    }
    return 0;
}
