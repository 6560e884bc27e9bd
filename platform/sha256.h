#pragma once
// SHA-256 from the system's own implementation: OpenSSL's libcrypto on Linux, CNG
// (bcrypt.dll) on Windows. Both use the CPU's SHA instructions where it has them.
#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

namespace kolvi {

using Sha256Digest = std::array<std::uint8_t, 32>;

// One running hash. Not shared between threads: one thread at a time feeds it.
class Sha256 {
  public:
    // Throws std::runtime_error when the system cannot hash.
    Sha256();
    ~Sha256();
    Sha256(Sha256&& other) noexcept;
    Sha256& operator=(Sha256&& other) noexcept;
    Sha256(const Sha256&) = delete;
    Sha256& operator=(const Sha256&) = delete;

    void Update(const void* data, std::size_t size);
    // The digest of everything given since construction or the last Final; the object then
    // starts over, ready for the next message.
    Sha256Digest Final();

    // 64 lowercase hex digits.
    static std::string Hex(const Sha256Digest& digest);

  private:
    struct State;
    std::unique_ptr<State> state_;
};

}  // namespace kolvi
