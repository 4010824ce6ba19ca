/*
 * Encodes and decodes unpadded Base64 and Bech32 with lookup tables built at compile time, moving
 * bits through a small accumulator in each direction. Decoders accept only canonical text and
 * report anything else as nullopt or false. Bech32 decoding is split in two steps: SplitBech32
 * checks characters, case and checksum, then RegroupInto turns the 5-bit groups into bytes and
 * checks the padding. Bech32Decode allocates the result, while Bech32DecodeTo writes into the
 * caller's buffer. In the same way, Bech32Encode sizes a string with Bech32EncodedSize and lets
 * Bech32EncodeTo fill it.
 */
#include <bolthold/age/Encoding.h>

#include <array>

namespace bolthold::age {

namespace {

constexpr char Base64Alphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

// -1 marks every byte outside the alphabet. The 256 entries let any unsigned char index the table
// without a range check.
constexpr std::array<std::int8_t, 256> Base64Values = [] {
    std::array<std::int8_t, 256> values{};
    values.fill(-1);
    for (std::int8_t i = 0; i < 64; ++i)
        values[static_cast<unsigned char>(Base64Alphabet[i])] = i;
    return values;
}();

constexpr char Bech32Charset[] = "qpzry9x8gf2tvdw0s3jn54khce6mua7l";
constexpr std::size_t ChecksumSize = 6;

// Only 128 entries. Callers index it only after SplitBech32 has refused characters outside
// 33..126.
constexpr std::array<std::int8_t, 128> Bech32Values = [] {
    std::array<std::int8_t, 128> values{};
    values.fill(-1);
    for (std::int8_t i = 0; i < 32; ++i)
        values[static_cast<unsigned char>(Bech32Charset[i])] = i;
    return values;
}();

// ASCII only and independent of the locale, so the checksum and comparisons do not vary between
// systems.
char ToLower(char c)
{
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

// The BCH checksum of BIP 173, fed one 5-bit value at a time.
class Polymod
{
public:
    // The state is 30 bits wide. The 5 bits shifted out at the top choose which generator terms
    // are XORed back in.
    void Feed(std::uint32_t value)
    {
        constexpr std::uint32_t Generator[] = {0x3b6a57b2, 0x26508e6d, 0x1ea119fa, 0x3d4233dd, 0x2a1462b3};
        const std::uint32_t top = state_ >> 25;
        state_ = ((state_ & 0x1ffffff) << 5) ^ value;
        for (int i = 0; i < 5; ++i)
            if ((top >> i) & 1U)
                state_ ^= Generator[i];
    }
    // The human-readable part as the checksum sees it: lower case, high bits, 0, low bits.
    void FeedHrp(std::string_view hrp)
    {
        for (char c : hrp)
            Feed(static_cast<unsigned char>(ToLower(c)) >> 5);
        Feed(0);
        for (char c : hrp)
            Feed(static_cast<unsigned char>(ToLower(c)) & 31U);
    }
    std::uint32_t Value() const { return state_; }

private:
    // The start value of 1 is the one BIP 173 fixes; a valid string leaves the state at 1 again.
    std::uint32_t state_ = 1;
};

// Rounds up. For example, 32 bytes are 256 bits, and (256 + 4) / 5 gives 52 groups.
std::size_t FiveBitGroups(std::size_t bytes)
{
    return (bytes * 8 + 4) / 5;
}

} // namespace

std::string Base64Encode(std::span<const std::uint8_t> data)
{
    std::string out;
    // Every 3 bytes become 4 characters, with no padding. For example, 32 bytes give (128 + 2) / 3
    // = 43 characters, the MAC's length.
    out.reserve((data.size() * 4 + 2) / 3);
    std::size_t i = 0;
    for (; i + 3 <= data.size(); i += 3) {
        const std::uint32_t v =
            (std::uint32_t{data[i]} << 16) | (std::uint32_t{data[i + 1]} << 8) | data[i + 2];
        out += Base64Alphabet[(v >> 18) & 63];
        out += Base64Alphabet[(v >> 12) & 63];
        out += Base64Alphabet[(v >> 6) & 63];
        out += Base64Alphabet[v & 63];
    }
    // A trailing single byte gives 2 characters and a trailing pair gives 3. The unused low bits
    // are zero, as the decoder requires.
    const std::size_t rest = data.size() - i;
    if (rest > 0) {
        std::uint32_t v = std::uint32_t{data[i]} << 16;
        if (rest == 2)
            v |= std::uint32_t{data[i + 1]} << 8;
        out += Base64Alphabet[(v >> 18) & 63];
        out += Base64Alphabet[(v >> 12) & 63];
        if (rest == 2)
            out += Base64Alphabet[(v >> 6) & 63];
    }
    return out;
}

std::optional<std::vector<std::uint8_t>> Base64Decode(std::string_view text)
{
    if (text.size() % 4 == 1)
        return std::nullopt; // six bits cannot end a byte
    std::vector<std::uint8_t> out;
    out.reserve(text.size() * 3 / 4);
    std::uint32_t acc = 0;
    int bits = 0;
    for (char c : text) {
        const std::int8_t v = Base64Values[static_cast<unsigned char>(c)];
        if (v < 0)
            return std::nullopt; // '=' included: padding is not part of the format
        // The consumed bits are masked off when a byte is emitted, so fewer than 8 bits stay in
        // the accumulator between characters.
        acc = (acc << 6) | static_cast<std::uint32_t>(v);
        bits += 6;
        if (bits >= 8) {
            bits -= 8;
            out.push_back(static_cast<std::uint8_t>(acc >> bits));
            acc &= (1U << bits) - 1;
        }
    }
    // Leftover bits (0, 2 or 4) must all be zero. For example, "AB" yields one zero byte but
    // leaves 0001, so it is refused; "AA" is accepted.
    if (acc != 0)
        return std::nullopt; // not canonical: unused bits set
    return out;
}

std::size_t Bech32EncodedSize(std::string_view hrp, std::size_t dataSize)
{
    // Human-readable part, separator '1', data groups and 6 checksum characters. For example,
    // "age" with 32 bytes gives 3 + 1 + 52 + 6 = 62.
    return hrp.size() + 1 + FiveBitGroups(dataSize) + ChecksumSize;
}

// out must hold Bech32EncodedSize(hrp, data.size()) characters; it is indexed without a size
// check.
void Bech32EncodeTo(std::string_view hrp, std::span<const std::uint8_t> data, std::span<char> out)
{
    Polymod checksum;
    // The checksum sees the human-readable part in lower case, which matches the lower-case text
    // written below.
    checksum.FeedHrp(hrp);
    std::size_t at = 0;
    for (char c : hrp)
        out[at++] = ToLower(c);
    out[at++] = '1';
    std::uint32_t acc = 0;
    int bits = 0;
    auto emit = [&](std::uint32_t value) {
        checksum.Feed(value);
        out[at++] = Bech32Charset[value];
    };
    for (std::uint8_t byte : data) {
        // At most 4 leftover bits plus 8 new ones are live, so masking to 12 bits only drops bits
        // already emitted.
        acc = ((acc << 8) | byte) & 0xfff;
        bits += 8;
        while (bits >= 5) {
            bits -= 5;
            emit((acc >> bits) & 31U);
        }
    }
    // The last group is padded on the right with zero bits.
    if (bits > 0)
        emit((acc << (5 - bits)) & 31U);
    // Six zero groups make room for the checksum. XOR with the constant 1 then gives the six
    // checksum values.
    for (std::size_t i = 0; i < ChecksumSize; ++i)
        checksum.Feed(0);
    const std::uint32_t mod = checksum.Value() ^ 1U;
    // The most significant group of the checksum is written first.
    for (std::size_t i = 0; i < ChecksumSize; ++i)
        out[at++] = Bech32Charset[(mod >> (5 * (ChecksumSize - 1 - i))) & 31U];
}

std::string Bech32Encode(std::string_view hrp, std::span<const std::uint8_t> data)
{
    std::string out(Bech32EncodedSize(hrp, data.size()), '\0');
    Bech32EncodeTo(hrp, data, out);
    return out;
}

namespace {

// Checks text and splits it; dataChars excludes the checksum. False for anything BIP 173 refuses
// (apart from the length limit).
bool SplitBech32(std::string_view text, std::string_view& hrp, std::string_view& dataChars)
{
    bool lower = false;
    bool upper = false;
    for (char c : text) {
        // Anything outside printable ASCII 33..126, including the space, is refused.
        if (c < 33 || c > 126)
            return false;
        lower = lower || (c >= 'a' && c <= 'z');
        upper = upper || (c >= 'A' && c <= 'Z');
    }
    if (lower && upper)
        return false;
    // The last '1' is the separator, because '1' is not in the data charset while the
    // human-readable part may contain one.
    const std::size_t separator = text.rfind('1');
    // The human-readable part must not be empty, and at least six characters must follow the
    // separator for the checksum.
    if (separator == std::string_view::npos || separator == 0 || text.size() - separator - 1 < ChecksumSize)
        return false;
    hrp = text.substr(0, separator);
    const std::string_view rest = text.substr(separator + 1);
    Polymod checksum;
    checksum.FeedHrp(hrp);
    for (char c : rest) {
        // The case check has passed already, so lowering here lets all-upper text use the
        // lower-case table.
        const std::int8_t v = Bech32Values[static_cast<unsigned char>(ToLower(c))];
        if (v < 0)
            return false;
        checksum.Feed(static_cast<std::uint32_t>(v));
    }
    // The checksum characters are fed in as well, so a valid string leaves the state at exactly 1.
    if (checksum.Value() != 1)
        return false;
    dataChars = rest.substr(0, rest.size() - ChecksumSize);
    return true;
}

// 5-bit groups to bytes without padding: the leftover bits must be fewer than five and zero.
bool RegroupInto(std::string_view dataChars, std::span<std::uint8_t> out)
{
    // For example, 52 characters are 260 bits and give 32 bytes; any other out size is refused.
    if (dataChars.size() * 5 / 8 != out.size())
        return false;
    std::uint32_t acc = 0;
    int bits = 0;
    std::size_t at = 0;
    for (char c : dataChars) {
        acc =
            ((acc << 5) | static_cast<std::uint32_t>(Bech32Values[static_cast<unsigned char>(ToLower(c))])) &
            0xfff;
        bits += 5;
        if (bits >= 8) {
            bits -= 8;
            out[at++] = static_cast<std::uint8_t>(acc >> bits);
        }
    }
    // Leftover bits must be fewer than five and zero. For 52 characters, 4 bits remain and must be
    // 0000.
    return bits < 5 && (acc & ((1U << bits) - 1)) == 0;
}

} // namespace

std::optional<Bech32Data> Bech32Decode(std::string_view text)
{
    std::string_view hrp;
    std::string_view dataChars;
    if (!SplitBech32(text, hrp, dataChars))
        return std::nullopt;
    // Sized from the character count; RegroupInto checks the same relation and fills the vector.
    Bech32Data decoded{std::string(hrp), std::vector<std::uint8_t>(dataChars.size() * 5 / 8)};
    if (!RegroupInto(dataChars, decoded.data))
        return std::nullopt;
    return decoded;
}

bool Bech32DecodeTo(std::string_view text, std::string_view expectedHrp, std::span<std::uint8_t> out)
{
    std::string_view hrp;
    std::string_view dataChars;
    // The human-readable part is compared as written, case included. Short-circuiting means
    // RegroupInto only sees text that has passed the checks.
    return SplitBech32(text, hrp, dataChars) && hrp == expectedHrp && RegroupInto(dataChars, out);
}

} // namespace bolthold::age
