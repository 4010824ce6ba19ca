/*
 * Wraps libsodium in span-typed helpers with fixed sizes: HMAC-SHA-256 through the incremental
 * state API, HKDF-SHA-256 built by hand from that HMAC, X25519 with the base point or a given
 * point, and detached ChaCha20-Poly1305 (IETF) seal, open and verify, always with no associated
 * data. The X25519 and AEAD functions call EnsureSodium first, so callers need no set-up step
 * before using them. HMAC states and HKDF intermediates hold key-derived material and are wiped
 * before each function returns.
 */
#include <bolthold/age/Crypto.h>

#include <sodium.h>

#include <algorithm>
#include <stdexcept>

namespace bolthold::age {

void EnsureSodium()
{
    // A function-local static, so sodium_init runs only on the first call, even with several
    // threads. Its result is kept, so a failed start throws on every later call too.
    static const int started = sodium_init();
    if (started < 0)
        throw std::runtime_error("libsodium could not start");
}

void HmacSha256(std::span<const std::uint8_t> key, std::span<const std::uint8_t> message,
                std::span<std::uint8_t, HmacSize> out)
{
    crypto_auth_hmacsha256_state state;
    // libsodium wants a pointer even for an empty key.
    const std::uint8_t none = 0;
    // With an empty key the pointer goes to a local byte with length 0, so no byte is ever read
    // through it.
    crypto_auth_hmacsha256_init(&state, key.empty() ? &none : key.data(), key.size());
    crypto_auth_hmacsha256_update(&state, message.data(), message.size());
    crypto_auth_hmacsha256_final(&state, out.data());
    // The state holds the key's inner and outer pads, so it is zeroed rather than left on the
    // stack.
    sodium_memzero(&state, sizeof state);
}

void HkdfSha256(std::span<const std::uint8_t> ikm, std::span<const std::uint8_t> salt, std::string_view info,
                std::span<std::uint8_t> out)
{
    // The block counter is one byte starting at 1, so at most 255 blocks of 32 bytes, 8160 bytes,
    // can be numbered.
    if (out.size() > 255 * HmacSize)
        throw std::invalid_argument("HKDF-SHA-256 gives at most 8160 bytes");
    // Extract. An empty salt is HashLen zero bytes, which HMAC pads to the same key.
    std::uint8_t prk[HmacSize];
    // PRK = HMAC(salt as key, ikm as message).
    HmacSha256(salt, ikm, prk);
    // Expand: T(i) = HMAC(PRK, T(i-1) || info || i).
    std::uint8_t block[HmacSize];
    std::size_t done = 0;
    // Each pass makes one 32-byte block. For 80 output bytes, i runs 1, 2, 3 and takes 32, 32 and
    // 16 bytes.
    for (std::uint8_t i = 1; done < out.size(); ++i) {
        crypto_auth_hmacsha256_state state;
        crypto_auth_hmacsha256_init(&state, prk, sizeof prk);
        // T(0) is empty, so the first block hashes only info and the counter.
        if (i > 1)
            crypto_auth_hmacsha256_update(&state, block, sizeof block);
        crypto_auth_hmacsha256_update(&state, reinterpret_cast<const unsigned char*>(info.data()),
                                      info.size());
        crypto_auth_hmacsha256_update(&state, &i, 1);
        crypto_auth_hmacsha256_final(&state, block);
        sodium_memzero(&state, sizeof state);
        // Only the last block can be partial; the rest of it is dropped.
        const std::size_t take = std::min(HmacSize, out.size() - done);
        std::copy_n(block, take, out.begin() + static_cast<std::ptrdiff_t>(done));
        done += take;
    }
    sodium_memzero(prk, sizeof prk);
    sodium_memzero(block, sizeof block);
}

void X25519Base(std::span<const std::uint8_t, X25519Size> scalar, std::span<std::uint8_t, X25519Size> out)
{
    EnsureSodium();
    // No zero check here: the base point is not low-order, so the result cannot be all zero.
    crypto_scalarmult_base(out.data(), scalar.data());
}

bool X25519(std::span<const std::uint8_t, X25519Size> scalar, std::span<const std::uint8_t, X25519Size> point,
            std::span<std::uint8_t, X25519Size> out)
{
    EnsureSodium();
    // libsodium refuses an all-zero result itself; the second test keeps that rule here explicit.
    return crypto_scalarmult(out.data(), scalar.data(), point.data()) == 0 &&
           sodium_is_zero(out.data(), out.size()) == 0;
}

void AeadSeal(std::span<const std::uint8_t, AeadKeySize> key,
              std::span<const std::uint8_t, AeadNonceSize> nonce, std::span<const std::uint8_t> plain,
              std::span<std::uint8_t> cipher, std::span<std::uint8_t, AeadTagSize> tag)
{
    // Sizes must match exactly, since the cipher text is written byte for byte over plain's
    // length. Passing the same memory for both seals in place.
    if (cipher.size() != plain.size())
        throw std::invalid_argument("AeadSeal: the output must be as large as the input");
    EnsureSodium();
    // The null pointers are the unused tag-length output, the absent associated data (length 0)
    // and libsodium's unused secret nonce.
    crypto_aead_chacha20poly1305_ietf_encrypt_detached(cipher.data(), tag.data(), nullptr, plain.data(),
                                                       plain.size(), nullptr, 0, nullptr, nonce.data(),
                                                       key.data());
}

bool AeadOpen(std::span<const std::uint8_t, AeadKeySize> key,
              std::span<const std::uint8_t, AeadNonceSize> nonce, std::span<std::uint8_t> data,
              std::span<const std::uint8_t, AeadTagSize> tag)
{
    EnsureSodium();
    // The same pointer for output and input decrypts in place, so data holds plaintext only when
    // true comes back.
    return crypto_aead_chacha20poly1305_ietf_decrypt_detached(data.data(), nullptr, data.data(), data.size(),
                                                              tag.data(), nullptr, 0, nonce.data(),
                                                              key.data()) == 0;
}

bool AeadVerify(std::span<const std::uint8_t, AeadKeySize> key,
                std::span<const std::uint8_t, AeadNonceSize> nonce, std::span<const std::uint8_t> data,
                std::span<const std::uint8_t, AeadTagSize> tag)
{
    EnsureSodium();
    // Without an output, libsodium only checks the tag.
    return crypto_aead_chacha20poly1305_ietf_decrypt_detached(nullptr, nullptr, data.data(), data.size(),
                                                              tag.data(), nullptr, 0, nonce.data(),
                                                              key.data()) == 0;
}

} // namespace bolthold::age
