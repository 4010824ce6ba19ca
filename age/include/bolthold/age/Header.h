// The textual header of an age v1 file: version line, recipient stanzas, MAC.
#pragma once

#include <bolthold/age/SecretBuffer.h>

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace bolthold::age {

class ByteSource;
class X25519Identity;

// Headers larger than this are refused, so that garbage input cannot take unbounded memory.
inline constexpr std::size_t MaxHeaderSize = std::size_t{1024} * 1024;

struct Stanza
{
    std::vector<std::string> arguments; // the first names the type ("X25519")
    std::vector<std::uint8_t> body;
};

struct Header
{
    std::vector<Stanza> stanzas;
    std::array<std::uint8_t, 32> mac{};
    std::string macInput; // the header as read, up to and including "---": what the MAC covers
};

// Parses the header at the start of bytes with the strict grammar; headerSize gets its length
// (through the MAC line's line feed). Throws AgeError(HeaderMalformed).
Header ParseHeader(std::span<const std::uint8_t> bytes, std::size_t* headerSize = nullptr);

// The header text for stanzas, with its MAC under fileKey.
std::string WriteHeader(const std::vector<Stanza>& stanzas, const SecretBuffer& fileKey);

// HMAC-SHA-256 under HKDF(fileKey, "header") over what it covers.
std::array<std::uint8_t, 32> HeaderMac(std::span<const std::uint8_t> macInput, const SecretBuffer& fileKey);

// The file key from the first stanza one of the identities opens, its MAC checked. Throws
// AgeError: NoIdentityMatched, HeaderMalformed (a malformed X25519 stanza, a passphrase stanza
// beside others) or HeaderMacFailed.
SecretBuffer UnwrapFileKey(const Header& header, std::span<const X25519Identity> identities);

} // namespace bolthold::age
