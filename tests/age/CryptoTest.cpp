// The primitives against their published vectors: HMAC-SHA-256 (RFC 4231), HKDF-SHA-256 (RFC 5869)
// and X25519 (RFC 7748). ChaCha20-Poly1305 is checked through the age vectors' payloads.
#include "AgeTestSupport.h"

using namespace bolthold::age;
using namespace age_testing;

namespace {

// Returns every byte value from `from` through `to`, both ends included, so Range(0x00, 0x0c)
// gives 13 bytes, 0 to 12.
Bytes Range(int from, int to)
{
    Bytes out;
    for (int i = from; i <= to; ++i)
        out.push_back(static_cast<std::uint8_t>(i));
    return out;
}

// Two RFC 4231 cases: a 20-byte key, then a 131-byte key, which is longer than SHA-256's 64-byte
// block.
TEST(HmacSha256, Rfc4231ShortAndLongKeys)
{
    std::array<std::uint8_t, HmacSize> mac{};
    HmacSha256(Bytes(20, 0x0b), FromText("Hi There"), mac);
    EXPECT_EQ(ToHex(mac), "b0344c61d8db38535ca8afceaf0bf12b881dc200c9833da726e9376c2e32cff7");
    // A key longer than the block is hashed first.
    HmacSha256(Bytes(131, 0xaa), FromText("Test Using Larger Than Block-Size Key - Hash Key First"), mac);
    EXPECT_EQ(ToHex(mac), "60e431591ee0b67f0d8a26aacbf5b77f8e0bc6213728c5140546040f0ee37f54");
}

// `okm` is the expected output in hex, and its length also sets how many bytes are derived.
struct HkdfCase
{
    const char* name;
    Bytes ikm;
    Bytes salt;
    Bytes info;
    const char* okm;
};

TEST(HkdfSha256, Rfc5869TestCases1To3)
{
    const HkdfCase cases[] = {
        {"basic", Bytes(22, 0x0b), Range(0x00, 0x0c), Range(0xf0, 0xf9),
         "3cb25f25faacd57a90434f64d0362f2a2d2d0a90cf1a5a4c5db02d56ecc4c5bf34007208d5b887185865"},
        {"longer inputs and output", Range(0x00, 0x4f), Range(0x60, 0xaf), Range(0xb0, 0xff),
         "b11e398dc80327a1c8e7f78c596a49344f012eda2d4efad8a050cc4c19afa97c59045a99cac7827271cb41c65e590e09da3"
         "275600c2f"
         "09b8367793a9aca3db71cc30c58179ec3e87c14c01d5c1f3434f1d87"},
        {"empty salt and info",
         Bytes(22, 0x0b),
         {},
         {},
         "8da4e775a563c18f715f802a063c5a31b8a11f5c5ee1879ec3454e5f3c738d2d9d201395faa4b61a96c8"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The output length comes from the hex text: the first case's 84 characters ask for 42
        // bytes.
        Bytes okm(std::string_view(c.okm).size() / 2);
        // `info` is passed as a string_view over raw bytes, so values such as 0xf0 to 0xf9 go
        // through unchanged.
        HkdfSha256(c.ikm, c.salt,
                   std::string_view(reinterpret_cast<const char*>(c.info.data()), c.info.size()), okm);
        EXPECT_EQ(ToHex(okm), c.okm);
    }
}

// HKDF-SHA-256 gives at most 255 blocks of 32 bytes, 8160 bytes in all; asking for 8161 must throw
// rather than truncate.
TEST(HkdfSha256, RefusesMoreThan255Blocks)
{
    Bytes okm(255 * 32 + 1);
    EXPECT_THROW(HkdfSha256(Bytes(16, 1), {}, "x", okm), std::invalid_argument);
}

// RFC 7748's Diffie-Hellman example: each side derives its public key from its secret, and both
// reach the same shared secret.
TEST(X25519, Rfc7748KeyAgreement)
{
    const Bytes alice = FromHex("77076d0a7318a57d3c16c17251b26645df4c2f87ebc0992ab177fba51db92c2a");
    const Bytes bob = FromHex("5dab087e624a8a4b79e17f8b83800ee66f3bb1292618b6fd1c2f8b27ff88e0eb");
    std::array<std::uint8_t, 32> alicePublic{};
    std::array<std::uint8_t, 32> bobPublic{};
    // A fixed-extent span of 32 needs the decoded secret to hold exactly 32 bytes, which the 64
    // hex digits give.
    X25519Base(std::span<const std::uint8_t, 32>(alice.data(), 32), alicePublic);
    X25519Base(std::span<const std::uint8_t, 32>(bob.data(), 32), bobPublic);
    EXPECT_EQ(ToHex(alicePublic), "8520f0098930a754748b7ddcb43ef75a0dbf3a0d26381af4eba4a98eaa9b4e6a");
    EXPECT_EQ(ToHex(bobPublic), "de9edb7d7b7dc1b4d35b61c2ece435373f8343c85b78674dadfc7e146f882b4f");
    std::array<std::uint8_t, 32> shared1{};
    std::array<std::uint8_t, 32> shared2{};
    // ASSERT rather than EXPECT, since the shared secrets compared below are only meaningful when
    // X25519 reports success.
    ASSERT_TRUE(X25519(std::span<const std::uint8_t, 32>(alice.data(), 32), bobPublic, shared1));
    ASSERT_TRUE(X25519(std::span<const std::uint8_t, 32>(bob.data(), 32), alicePublic, shared2));
    EXPECT_EQ(ToHex(shared1), "4a5d9d5ba4ce2de1728e3bf480350f25e07e21c947d19e3376f09b3c1e161742");
    EXPECT_EQ(shared1, shared2);
}

// Whatever the scalar, X25519 must return false for each of these three points.
TEST(X25519, RefusesLowOrderPoints)
{
    const Bytes scalar = PatternBytes(32, 3);
    const char* lowOrder[] = {
        "0000000000000000000000000000000000000000000000000000000000000000",
        "0100000000000000000000000000000000000000000000000000000000000000",
        "e0eb7a7c3b41b8ae1656e3faf19fc46ada098deb9c32b1fd866205165f49b800",
    };
    for (const char* hex : lowOrder) {
        const Bytes point = FromHex(hex);
        std::array<std::uint8_t, 32> out{};
        EXPECT_FALSE(X25519(std::span<const std::uint8_t, 32>(scalar.data(), 32),
                            std::span<const std::uint8_t, 32>(point.data(), 32), out))
            << hex;
    }
}

// Seals in place, then checks that verifying and opening fail after any change to the ciphertext
// or the nonce.
TEST(Aead, OpensWhatItSealedAndNothingChanged)
{
    const Bytes key = PatternBytes(32, 4);
    // Only the first three nonce bytes are set; byte 11 stays 0.
    const std::array<std::uint8_t, 12> nonce{1, 2, 3};
    const std::span<const std::uint8_t, 32> k(key.data(), 32);
    const Bytes plain = PatternBytes(1000, 5);
    Bytes data = plain;
    std::array<std::uint8_t, 16> tag{};
    // The same buffer is both input and output, so `data` turns into ciphertext and the 16-byte
    // tag goes to `tag`.
    AeadSeal(k, nonce, data, data, tag);
    EXPECT_NE(data, plain);
    EXPECT_TRUE(AeadVerify(k, nonce, data, tag));
    Bytes changed = data;
    // Flips the lowest bit of the last ciphertext byte.
    changed[999] ^= 1;
    EXPECT_FALSE(AeadVerify(k, nonce, changed, tag));
    // AeadOpen must also refuse the changed data, not only AeadVerify.
    EXPECT_FALSE(AeadOpen(k, nonce, changed, tag));
    auto otherNonce = nonce;
    otherNonce[11] = 1; // the final-chunk flag alone changes the tag
    EXPECT_FALSE(AeadVerify(k, otherNonce, data, tag));
    // Opening decrypts `data` in place, which is why the plaintext is compared in the next line.
    ASSERT_TRUE(AeadOpen(k, nonce, data, tag));
    EXPECT_EQ(data, plain);
}

} // namespace
