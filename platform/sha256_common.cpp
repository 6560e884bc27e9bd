/*
 * Formats a SHA-256 digest as lowercase hex, high nibble first, so byte 0x3A gives "3a" and 32
 * bytes give 64 digits.
 */
#include "platform/sha256.h"

namespace kolvi {

std::string Sha256::Hex(const Sha256Digest& digest) {
    static constexpr char kDigits[] = "0123456789abcdef";
    std::string hex;
    hex.reserve(2 * digest.size());
    for (std::uint8_t byte : digest) {
        hex += kDigits[byte >> 4];
        hex += kDigits[byte & 0x0F];
    }
    return hex;
}

}  // namespace kolvi
