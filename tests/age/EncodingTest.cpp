// Base64 as age writes it (unpadded, canonical only) and Bech32 (BIP 173 without its length limit).
#include "AgeTestSupport.h"

using namespace bolthold::age;
using namespace age_testing;

namespace {

struct Base64Case
{
    const char* plain;
    const char* encoded;
};

// RFC 4648, section 10, without the padding.
const Base64Case Rfc4648[] = {
    {"", ""},           {"f", "Zg"},          {"fo", "Zm8"},         {"foo", "Zm9v"},
    {"foob", "Zm9vYg"}, {"fooba", "Zm9vYmE"}, {"foobar", "Zm9vYmFy"}};

TEST(Base64, EncodesAndDecodesTheRfcVectorsWithoutPadding)
{
    for (const auto& c : Rfc4648) {
        SCOPED_TRACE(c.plain);
        EXPECT_EQ(Base64Encode(FromText(c.plain)), c.encoded);
        const auto decoded = Base64Decode(c.encoded);
        ASSERT_TRUE(decoded.has_value());
        EXPECT_EQ(*decoded, FromText(c.plain));
    }
}

TEST(Base64, EveryLengthAndByteValueComesBack)
{
    for (std::size_t n = 0; n <= 70; ++n) {
        const Bytes data = PatternBytes(n, static_cast<std::uint32_t>(n));
        const std::string text = Base64Encode(data);
        EXPECT_EQ(text.size(), (n * 4 + 2) / 3);
        EXPECT_EQ(Base64Decode(text), data) << n;
    }
    Bytes all(256);
    for (int i = 0; i < 256; ++i)
        all[static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(i);
    EXPECT_EQ(Base64Decode(Base64Encode(all)), all);
}

TEST(Base64, RefusesWhatIsNotCanonical)
{
    const char* refused[] = {
        "Zg==",     // padding
        "Zg=",      // partial padding
        "Zm8=",     // padding after three characters
        "Zh",       // unused bits set (h = 33 leaves 0001)
        "Zm9",      // unused bits set (9 = 61 leaves 01)
        "Z",        // six bits cannot end a byte
        "Zm9vY",    // the same after a full group
        "Zm9v\n",   // line feed
        "Zm9v\r",   // carriage return
        "Zm 9v",    // space
        "Zm9v-_",   // the URL-safe alphabet
        "Zm9v\xc3", // a byte beyond ASCII
    };
    for (const char* text : refused)
        EXPECT_FALSE(Base64Decode(text).has_value()) << '"' << text << '"';
}

// BIP 173's valid strings: all decode, and encoding their data gives them back (in lower case).
TEST(Bech32, DecodesTheBip173ValidStringsAndEncodesThemBack)
{
    const std::string valid[] = {
        "A12UEL5L",
        "a12uel5l",
        "an83characterlonghumanreadablepartthatcontainsthenumber1andtheexcludedcharactersbio1tt5tgs",
        "abcdef1qpzry9x8gf2tvdw0s3jn54khce6mua7lmqqqxw",
        "11qqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqc8247j",
        "split1checkupstagehandshakeupstreamerranterredcaperred2y9e3w",
        "?1ezyfcl",
    };
    for (const std::string& text : valid) {
        SCOPED_TRACE(text);
        const auto decoded = Bech32Decode(text);
        ASSERT_TRUE(decoded.has_value());
        std::string lower = text;
        std::transform(lower.begin(), lower.end(), lower.begin(),
                       [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; });
        EXPECT_EQ(Bech32Encode(decoded->hrp, decoded->data), lower);
    }
    EXPECT_EQ(Bech32Decode("A12UEL5L")->hrp, "A"); // the human-readable part as written
}

TEST(Bech32, RefusesTheBip173InvalidStrings)
{
    const std::string invalid[] = {
        std::string("\x20") + "1nwldj5", // HRP character out of range
        std::string("\x7f") + "1axkwrx",
        std::string("\x80") + "1eym55h",
        "pzry9x0s0muk",                                  // no separator
        "1pzry9x0s0muk",                                 // empty HRP
        "x1b4n0q5v",                                     // invalid data character
        "li1dgmt3",                                      // checksum too short
        "de1lg7wt\xff",                                  // invalid character in checksum
        "A1G7SGD8",                                      // checksum made over the upper-case HRP
        "10a06t8",                                       // empty HRP
        "1qzzfhee",                                      // empty HRP
        "A12uEL5L",                                      // mixed case
        "abcdef1qpzry9x8gf2tvdw0s3jn54khce6mua7lmqqqxx", // checksum off by one character
    };
    for (const std::string& text : invalid)
        EXPECT_FALSE(Bech32Decode(text).has_value()) << text;
}

TEST(Bech32, HasNoLengthLimit)
{
    // BIP 173 refuses this for its 91 characters alone; age has no such limit.
    EXPECT_TRUE(
        Bech32Decode("an84characterslonghumanreadablepartthatcontainsthenumber1andtheexcludedcharactersbio1"
                     "569pvx")
            .has_value());
    const Bytes long_data = PatternBytes(1000, 7);
    const std::string text = Bech32Encode("age1pq", long_data);
    EXPECT_GT(text.size(), 1600U);
    const auto decoded = Bech32Decode(text);
    ASSERT_TRUE(decoded.has_value());
    EXPECT_EQ(decoded->hrp, "age1pq"); // the last '1' separates
    EXPECT_EQ(decoded->data, long_data);
}

TEST(Bech32, RoundTripsEveryLengthInBothCases)
{
    for (std::size_t n = 0; n <= 40; ++n) {
        const Bytes data = PatternBytes(n, static_cast<std::uint32_t>(100 + n));
        std::string text = Bech32Encode("test", data);
        EXPECT_EQ(text.size(), Bech32EncodedSize("test", n));
        EXPECT_EQ(Bech32Decode(text)->data, data) << n;
        std::transform(text.begin(), text.end(), text.begin(),
                       [](char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; });
        EXPECT_EQ(Bech32Decode(text)->data, data) << text;
    }
}

// The checksum of BIP 173's reference code, to build strings whose only fault is their padding.
std::string WithChecksum(const std::string& hrp, const std::vector<int>& values)
{
    auto polymod = [](const std::vector<int>& v) {
        std::uint32_t chk = 1;
        const std::uint32_t gen[] = {0x3b6a57b2, 0x26508e6d, 0x1ea119fa, 0x3d4233dd, 0x2a1462b3};
        for (int x : v) {
            const std::uint32_t b = chk >> 25;
            chk = ((chk & 0x1ffffff) << 5) ^ static_cast<std::uint32_t>(x);
            for (int i = 0; i < 5; ++i)
                chk ^= ((b >> i) & 1) ? gen[i] : 0;
        }
        return chk;
    };
    std::vector<int> all;
    for (char c : hrp)
        all.push_back(c >> 5);
    all.push_back(0);
    for (char c : hrp)
        all.push_back(c & 31);
    all.insert(all.end(), values.begin(), values.end());
    all.insert(all.end(), 6, 0);
    const std::uint32_t mod = polymod(all) ^ 1;
    const char* charset = "qpzry9x8gf2tvdw0s3jn54khce6mua7l";
    std::string out = hrp + "1";
    for (int v : values)
        out += charset[v];
    for (int i = 0; i < 6; ++i)
        out += charset[(mod >> (5 * (5 - i))) & 31];
    return out;
}

TEST(Bech32, RefusesPaddingThatIsNotZeroOrTooLong)
{
    // One byte is two 5-bit groups with two bits of padding.
    EXPECT_EQ(Bech32Decode(WithChecksum("a", {31, 28}))->data, Bytes{0xff});
    EXPECT_FALSE(Bech32Decode(WithChecksum("a", {31, 29})).has_value()) << "padding bit set";
    // Three groups: 15 bits are one byte and seven bits of padding, more than four.
    EXPECT_FALSE(Bech32Decode(WithChecksum("a", {31, 28, 0})).has_value());
    std::uint8_t out[1];
    EXPECT_TRUE(Bech32DecodeTo(WithChecksum("a", {31, 28}), "a", out));
    EXPECT_FALSE(Bech32DecodeTo(WithChecksum("a", {31, 29}), "a", out));
}

TEST(Bech32, DecodeToWantsTheExactHrpAndSize)
{
    const Bytes data = PatternBytes(32, 1);
    const std::string text = Bech32Encode("age", data);
    std::uint8_t out32[32];
    std::uint8_t out31[31];
    std::uint8_t out33[33];
    EXPECT_TRUE(Bech32DecodeTo(text, "age", out32));
    EXPECT_TRUE(std::equal(data.begin(), data.end(), out32));
    EXPECT_FALSE(Bech32DecodeTo(text, "AGE", out32)) << "case of the HRP is part of the match";
    EXPECT_FALSE(Bech32DecodeTo(text, "ag", out32));
    EXPECT_FALSE(Bech32DecodeTo(text, "age", out31));
    EXPECT_FALSE(Bech32DecodeTo(text, "age", out33));
}

} // namespace
