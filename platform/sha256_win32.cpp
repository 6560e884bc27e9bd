// SHA-256 through the system's CNG (bcrypt.dll): nothing to ship beside the program.
#include <windows.h>
#include <bcrypt.h>

#include <algorithm>
#include <cstdio>
#include <stdexcept>
#include <utility>

#include "platform/sha256.h"

namespace kolvi {
namespace {

[[noreturn]] void Fail(const char* step, NTSTATUS status) {
    char code[16];
    std::snprintf(code, sizeof code, "%08lX", static_cast<unsigned long>(status));
    throw std::runtime_error(std::string("SHA-256: ") + step + " failed (" + code + ")");
}

// Opening the provider is the costly step: one for the whole process, opened on first use
// (a failed opening is tried again next time) and closed at exit.
class Provider {
  public:
    Provider() {
        const NTSTATUS status =
            ::BCryptOpenAlgorithmProvider(&handle_, BCRYPT_SHA256_ALGORITHM, nullptr, 0);
        if (!BCRYPT_SUCCESS(status)) Fail("BCryptOpenAlgorithmProvider", status);
    }
    ~Provider() { ::BCryptCloseAlgorithmProvider(handle_, 0); }
    Provider(const Provider&) = delete;
    Provider& operator=(const Provider&) = delete;
    BCRYPT_ALG_HANDLE get() const { return handle_; }

  private:
    BCRYPT_ALG_HANDLE handle_ = nullptr;
};

BCRYPT_ALG_HANDLE Sha256Provider() {
    static Provider provider;
    return provider.get();
}

// Windows 7 has no reusable hash objects: each message gets a new one. Since Windows 7 the
// system keeps the object's memory itself.
BCRYPT_HASH_HANDLE NewHash() {
    BCRYPT_HASH_HANDLE hash = nullptr;
    const NTSTATUS status = ::BCryptCreateHash(Sha256Provider(), &hash, nullptr, 0, nullptr, 0, 0);
    if (!BCRYPT_SUCCESS(status)) Fail("BCryptCreateHash", status);
    return hash;
}

}  // namespace

struct Sha256::State {
    BCRYPT_HASH_HANDLE hash = nullptr;
    ~State() {
        if (hash) ::BCryptDestroyHash(hash);
    }
};

Sha256::Sha256() : state_(std::make_unique<State>()) { state_->hash = NewHash(); }

Sha256::~Sha256() = default;
Sha256::Sha256(Sha256&& other) noexcept = default;
Sha256& Sha256::operator=(Sha256&& other) noexcept = default;

void Sha256::Update(const void* data, std::size_t size) {
    auto* p = static_cast<PUCHAR>(const_cast<void*>(data));
    while (size > 0) {
        const ULONG chunk = static_cast<ULONG>(std::min<std::size_t>(size, 1u << 30));
        const NTSTATUS status = ::BCryptHashData(state_->hash, p, chunk, 0);
        if (!BCRYPT_SUCCESS(status)) Fail("BCryptHashData", status);
        p += chunk;
        size -= chunk;
    }
}

Sha256Digest Sha256::Final() {
    Sha256Digest digest{};
    const NTSTATUS status =
        ::BCryptFinishHash(state_->hash, digest.data(), static_cast<ULONG>(digest.size()), 0);
    if (!BCRYPT_SUCCESS(status)) Fail("BCryptFinishHash", status);
    BCRYPT_HASH_HANDLE next = NewHash();
    ::BCryptDestroyHash(std::exchange(state_->hash, next));
    return digest;
}

}  // namespace kolvi
