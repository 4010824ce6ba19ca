// Buffered reading of a source: the header line by line, then the payload in large reads.
#pragma once

#include <bolthold/age/Header.h>
#include <bolthold/age/Stream.h>

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace bolthold::age::detail {

class Input
{
public:
    explicit Input(ByteSource& source) : source_(source), buffer_(4096) {}

    // True when the source has nothing more.
    bool AtEnd();
    // The next line without its line feed. Throws AgeError(HeaderMalformed) when the source ends
    // first or the line would be longer than limit.
    std::string ReadLine(std::size_t limit);
    // Fills out unless the source ends first; returns how much it got.
    std::size_t ReadFully(std::span<std::uint8_t> out);

private:
    bool Refill();

    ByteSource& source_;
    std::vector<std::uint8_t> buffer_;
    std::size_t begin_ = 0;
    std::size_t end_ = 0;
    bool ended_ = false;
};

// Reads the header with the strict grammar; throws AgeError(HeaderMalformed).
Header ReadHeader(Input& input);

[[noreturn]] void ThrowMalformed(const std::string& why);

} // namespace bolthold::age::detail
