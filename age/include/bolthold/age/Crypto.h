// The primitives age is made of, on libsodium: HMAC-SHA-256, HKDF-SHA-256 (RFC 5869) built on it,
// X25519 and ChaCha20-Poly1305 (IETF).
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>

namespace bolthold::age {

inline constexpr std::size_t HmacSize = 32;
inline constexpr std::size_t X25519Size = 32;
inline constexpr std::size_t AeadKeySize = 32;
inline constexpr std::size_t AeadNonceSize = 12;
inline constexpr std::size_t AeadTagSize = 16;

// Starts libsodium once (its fastest implementations are chosen then); throws if it cannot start.
void EnsureSodium();

void HmacSha256(std::span<const std::uint8_t> key, std::span<const std::uint8_t> message,
                std::span<std::uint8_t, HmacSize> out);

// HKDF-Extract then HKDF-Expand; out.size() is the length L (at most 255 * 32 bytes).
void HkdfSha256(std::span<const std::uint8_t> ikm, std::span<const std::uint8_t> salt, std::string_view info,
                std::span<std::uint8_t> out);

// scalar * basepoint.
void X25519Base(std::span<const std::uint8_t, X25519Size> scalar, std::span<std::uint8_t, X25519Size> out);
// scalar * point; false when the result is all zero (a low-order point), which age must refuse.
[[nodiscard]] bool X25519(std::span<const std::uint8_t, X25519Size> scalar,
                          std::span<const std::uint8_t, X25519Size> point,
                          std::span<std::uint8_t, X25519Size> out);

// Encrypts plain into cipher (the same size; the same memory for in place) and writes the tag; no
// associated data.
void AeadSeal(std::span<const std::uint8_t, AeadKeySize> key,
              std::span<const std::uint8_t, AeadNonceSize> nonce, std::span<const std::uint8_t> plain,
              std::span<std::uint8_t> cipher, std::span<std::uint8_t, AeadTagSize> tag);
// Checks the tag and decrypts in place. On failure false comes back and data is wiped (libsodium
// zeroes it): check first with AeadVerify when the ciphertext is still needed.
[[nodiscard]] bool AeadOpen(std::span<const std::uint8_t, AeadKeySize> key,
                            std::span<const std::uint8_t, AeadNonceSize> nonce, std::span<std::uint8_t> data,
                            std::span<const std::uint8_t, AeadTagSize> tag);
// Checks the tag only; data is not changed.
[[nodiscard]] bool AeadVerify(std::span<const std::uint8_t, AeadKeySize> key,
                              std::span<const std::uint8_t, AeadNonceSize> nonce,
                              std::span<const std::uint8_t> data,
                              std::span<const std::uint8_t, AeadTagSize> tag);

} // namespace bolthold::age
