// Word helpers shared by the cipher class.
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>

namespace bolthold {

// (a + b) mod 2^32, added byte by byte with carry. The block cipher adds natively (unsigned 32-bit
// arithmetic wraps by definition in C++); this is the portable reference the tests hold it to.
constexpr std::uint32_t AddModulo32(std::uint32_t a, std::uint32_t b) noexcept
{
    std::uint32_t result = 0;
    std::uint32_t carry = 0;
    for (int i = 0; i < 4; ++i) {
        const std::uint32_t s = ((a >> (8 * i)) & 0xFFu) + ((b >> (8 * i)) & 0xFFu) + carry;
        result |= (s & 0xFFu) << (8 * i);
        carry = s >> 8;
    }
    return result;
}

// Most significant byte first.
constexpr std::uint32_t LoadWordBigEndian(const std::uint8_t* buffer, std::size_t offset) noexcept
{
    return std::uint32_t{buffer[offset]} << 24 | std::uint32_t{buffer[offset + 1]} << 16 |
           std::uint32_t{buffer[offset + 2]} << 8 | std::uint32_t{buffer[offset + 3]};
}

constexpr void StoreWordBigEndian(std::uint32_t word, std::uint8_t* buffer, std::size_t offset) noexcept
{
    buffer[offset] = static_cast<std::uint8_t>(word >> 24);
    buffer[offset + 1] = static_cast<std::uint8_t>(word >> 16);
    buffer[offset + 2] = static_cast<std::uint8_t>(word >> 8);
    buffer[offset + 3] = static_cast<std::uint8_t>(word);
}

// True when the platform can tell the length of a file at path (a regular file, or a link to one).
bool PathExists(const std::filesystem::path& path) noexcept;

} // namespace bolthold
