/*
 * Turns bytes into SHA-256 hexadecimal text, in one call through hex or piece by piece through
 * Hasher. Its constructor opens an OpenSSL context, add feeds it and finishHex closes the digest.
 * Both ways end in hexOf, and a libcrypto call that reports failure becomes a std::runtime_error.
 */
#include "core/services/sha256.h"

#include <openssl/evp.h>

#include <array>
#include <stdexcept>

namespace sha256 {

namespace {

QString hexOf(const unsigned char* digest, unsigned int size) {
    static const char digits[] = "0123456789abcdef";
    // The characters start unset; the loop writes exactly two per byte, high half first, so 0xA5
    // gives "a5".
    QString out(qsizetype(size) * 2, Qt::Uninitialized);
    QChar* at = out.data();
    for (unsigned int i = 0; i < size; ++i) {
        *at++ = QLatin1Char(digits[digest[i] >> 4]);
        *at++ = QLatin1Char(digits[digest[i] & 0x0f]);
    }
    return out;
}

} // namespace

struct Hasher::State {
    EVP_MD_CTX* context = nullptr;
};

Hasher::Hasher() : m_state(std::make_unique<State>()) {
    m_state->context = EVP_MD_CTX_new();
    if (!m_state->context || EVP_DigestInit_ex(m_state->context, EVP_sha256(), nullptr) != 1) {
        throw std::runtime_error("SHA-256 is unavailable.");
    }
}

Hasher::~Hasher() {
    // The unique_ptr frees only the State, so the context it points to needs its own release.
    EVP_MD_CTX_free(m_state->context);
}

void Hasher::add(QByteArrayView bytes) {
    if (!bytes.isEmpty() &&
        EVP_DigestUpdate(m_state->context, bytes.data(), std::size_t(bytes.size())) != 1) {
        throw std::runtime_error("SHA-256 failed.");
    }
}

QString Hasher::finishHex() {
    std::array<unsigned char, EVP_MAX_MD_SIZE> digest{};
    unsigned int size = 0;
    if (EVP_DigestFinal_ex(m_state->context, digest.data(), &size) != 1) {
        throw std::runtime_error("SHA-256 failed.");
    }
    // OpenSSL sets size to the bytes written, 32 for SHA-256, so the rest of the larger buffer
    // stays out.
    return hexOf(digest.data(), size);
}

QString hex(QByteArrayView bytes) {
    std::array<unsigned char, EVP_MAX_MD_SIZE> digest{};
    unsigned int size = 0;
    if (EVP_Digest(bytes.data(), std::size_t(bytes.size()), digest.data(), &size, EVP_sha256(),
                   nullptr) != 1) {
        throw std::runtime_error("SHA-256 failed.");
    }
    return hexOf(digest.data(), size);
}

} // namespace sha256
