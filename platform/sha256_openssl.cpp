// SHA-256 through libcrypto's EVP interface, which picks the CPU's SHA extensions.
#include <openssl/evp.h>

#include <stdexcept>

#include "platform/sha256.h"

namespace kolvi {

// Holds the libcrypto digest context. If the constructor throws after make_unique, this destructor
// still runs, and EVP_MD_CTX_free accepts a null context.
struct Sha256::State {
    EVP_MD_CTX* context = nullptr;
    ~State() { EVP_MD_CTX_free(context); }
};

namespace {

[[noreturn]] void Fail(const char* step) {
    throw std::runtime_error(std::string("SHA-256: ") + step + " failed");
}

void Start(EVP_MD_CTX* context) {
    if (EVP_DigestInit_ex(context, EVP_sha256(), nullptr) != 1) Fail("EVP_DigestInit_ex");
}

}  // namespace

// The context is started here, so Update may follow construction with no separate start call.
Sha256::Sha256() : state_(std::make_unique<State>()) {
    state_->context = EVP_MD_CTX_new();
    if (!state_->context) Fail("EVP_MD_CTX_new");
    Start(state_->context);
}

Sha256::~Sha256() = default;
Sha256::Sha256(Sha256&& other) noexcept = default;
Sha256& Sha256::operator=(Sha256&& other) noexcept = default;

void Sha256::Update(const void* data, std::size_t size) {
    // A zero-size update skips the call, so data may be null when size is 0.
    if (size != 0 && EVP_DigestUpdate(state_->context, data, size) != 1) Fail("EVP_DigestUpdate");
}

Sha256Digest Sha256::Final() {
    Sha256Digest digest{};
    unsigned int length = 0;
    if (EVP_DigestFinal_ex(state_->context, digest.data(), &length) != 1 ||
        length != digest.size())
        Fail("EVP_DigestFinal_ex");
    // Restarting the context after each digest is what leaves the object ready for the next
    // message.
    Start(state_->context);
    return digest;
}

}  // namespace kolvi
