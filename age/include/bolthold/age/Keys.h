// X25519 identities (AGE-SECRET-KEY-1...) and recipients (age1...), and the stanza that wraps a file
// key for a recipient.
#pragma once

#include <bolthold/age/Header.h>
#include <bolthold/age/SecretBuffer.h>

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace bolthold::age {

inline constexpr std::size_t FileKeySize = 16;

class X25519Recipient
{
public:
    explicit X25519Recipient(const std::array<std::uint8_t, 32>& publicKey) : publicKey_(publicKey) {}
    // "age1..." in lower case; throws AgeError(KeyMalformed).
    static X25519Recipient Parse(std::string_view text);
    std::string Encode() const;
    const std::array<std::uint8_t, 32>& PublicKey() const noexcept { return publicKey_; }

    // A new stanza "-> X25519 <ephemeral share>" holding fileKey for this recipient.
    Stanza Wrap(const SecretBuffer& fileKey) const;

    bool operator==(const X25519Recipient&) const = default;

private:
    std::array<std::uint8_t, 32> publicKey_;
};

class X25519Identity
{
public:
    // 32 bytes from the system's random source.
    static X25519Identity Generate();
    // "AGE-SECRET-KEY-1..." in upper case; throws AgeError(KeyMalformed). The text is not copied
    // outside guarded memory.
    static X25519Identity Parse(std::string_view text);

    // The upper-case text, in guarded memory.
    SecretBuffer Encode() const;
    const X25519Recipient& Recipient() const noexcept { return recipient_; }

    // The file key when stanza is an X25519 stanza for this identity; nullopt when it is another
    // type or for another key. Throws AgeError(HeaderMalformed) for an X25519 stanza that breaks the
    // format or whose share is a low-order point.
    std::optional<SecretBuffer> Unwrap(const Stanza& stanza) const;

private:
    X25519Identity(SecretBuffer secret);

    SecretBuffer secret_;
    X25519Recipient recipient_;
};

// The identities of a key file as age-keygen writes it: one per line, '#' comments and empty lines
// skipped, CR LF line ends accepted. Throws AgeError(KeyMalformed) naming the line, or when there is
// no identity at all.
std::vector<X25519Identity> ParseIdentityFile(std::string_view text);
// "# public key: age1...\nAGE-SECRET-KEY-1...\n", in guarded memory: what age -i reads.
SecretBuffer IdentityFileText(const X25519Identity& identity);

} // namespace bolthold::age
