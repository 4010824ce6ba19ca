// The two text encodings of age: unpadded canonical Base64 (header) and Bech32 (keys).
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace bolthold::age {

// Standard Base64 (RFC 4648, section 4) without '=' padding.
std::string Base64Encode(std::span<const std::uint8_t> data);
// Only the canonical encoding is accepted: no padding, nothing outside the alphabet, no length that
// cannot occur, the unused bits of the last character zero. Anything else gives nullopt.
std::optional<std::vector<std::uint8_t>> Base64Decode(std::string_view text);

// Bech32 (BIP 173) without its 90-character limit, as age uses it. Encoding writes lower case.
std::string Bech32Encode(std::string_view hrp, std::span<const std::uint8_t> data);
// Length of the text Bech32EncodeTo writes.
std::size_t Bech32EncodedSize(std::string_view hrp, std::size_t dataSize);
// Writes exactly Bech32EncodedSize characters into out, with no copy elsewhere (for secret keys).
void Bech32EncodeTo(std::string_view hrp, std::span<const std::uint8_t> data, std::span<char> out);

struct Bech32Data
{
    std::string hrp; // as written (upper or lower case)
    std::vector<std::uint8_t> data;
};
// Accepts all-lower or all-upper case with a valid checksum; nullopt otherwise.
std::optional<Bech32Data> Bech32Decode(std::string_view text);
// Decodes into out, which must be exactly the data's size, and requires the human-readable part to
// be expectedHrp as written (case included). No copy elsewhere (for secret keys).
bool Bech32DecodeTo(std::string_view text, std::string_view expectedHrp, std::span<std::uint8_t> out);

} // namespace bolthold::age
