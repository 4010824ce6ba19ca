// Cross-checks against OpenSSL's Blowfish: the published S-box order must give exactly the standard
// cipher. Built only where OpenSSL is available (not for Windows).
#include "CipherTestSupport.h"

#include <openssl/blowfish.h>

#include <algorithm>

using bolthold::BlowFish;
using bolthold::BlowFishInspector;
using bolthold::SBoxOrder;
using namespace testing_support;

namespace {

std::pair<std::uint32_t, std::uint32_t> Encipher(const BlowFish& b, std::uint32_t l, std::uint32_t r)
{
    BlowFishInspector::Encipher(b, l, r);
    return {l, r};
}

std::uint32_t LittleEndian(const Bytes& b, std::size_t offset)
{
    return b[offset] | b[offset + 1] << 8 | b[offset + 2] << 16 | std::uint32_t(b[offset + 3]) << 24;
}

// Deciphers an envelope with OpenSSL's Blowfish-CBC (zero IV, no padding).
Bytes OpenSslDecipher(const Bytes& envelope, const std::string& key)
{
    BF_KEY k;
    BF_set_key(&k, static_cast<int>(key.size()), reinterpret_cast<const unsigned char*>(key.data()));
    unsigned char iv[8] = {};
    Bytes plain(envelope.size());
    BF_cbc_encrypt(envelope.data(), plain.data(), static_cast<long>(envelope.size()), &k, iv, BF_DECRYPT);
    return plain;
}

Bytes OpenSslEncipher(const Bytes& plain, const std::string& key)
{
    BF_KEY k;
    BF_set_key(&k, static_cast<int>(key.size()), reinterpret_cast<const unsigned char*>(key.data()));
    unsigned char iv[8] = {};
    Bytes envelope(plain.size());
    BF_cbc_encrypt(plain.data(), envelope.data(), static_cast<long>(plain.size()), &k, iv, BF_ENCRYPT);
    return envelope;
}

} // namespace

TEST(BlockCipher, PublishedOrderMatchesOpenSslForRandomKeysAndBlocks)
{
    std::mt19937 gen(7);
    for (int round = 0; round < 200; ++round) {
        const std::size_t keyLength = 1 + gen() % 72;
        const auto keyBytes = RandomBytes(keyLength, static_cast<std::uint32_t>(gen()));
        BlowFish ours(SBoxOrder::Published);
        ours.Key(std::string(keyBytes.begin(), keyBytes.end()));
        BF_KEY theirs;
        BF_set_key(&theirs, static_cast<int>(keyLength), keyBytes.data());
        BF_LONG block[2] = {static_cast<BF_LONG>(gen()), static_cast<BF_LONG>(gen())};
        const auto expected = Encipher(ours, block[0], block[1]);
        BF_encrypt(block, &theirs);
        ASSERT_EQ(expected, std::make_pair(std::uint32_t(block[0]), std::uint32_t(block[1]))) << keyLength;
    }
}

TEST(Envelope, PublishedOrderEnvelopeOpensWithOpenSsl)
{
    const std::string key = "a key of some length";
    for (std::size_t length : {0u, 3u, 4u, 5u, 64u, 1001u}) {
        const Bytes data = RandomBytes(length, 99);
        Bytes envelope = data;
        BlowFish b(SBoxOrder::Published);
        b.EncryptByte(envelope, key);

        const Bytes plain = OpenSslDecipher(envelope, key);
        ASSERT_EQ(plain.size(), envelope.size());
        EXPECT_LE(LittleEndian(plain, 0), 2147483647u);
        EXPECT_LE(LittleEndian(plain, 4), 2147483647u);
        EXPECT_EQ(LittleEndian(plain, 8), length);
        EXPECT_TRUE(std::equal(data.begin(), data.end(), plain.begin() + 12)) << length;
        EXPECT_TRUE(std::all_of(plain.begin() + 12 + static_cast<std::ptrdiff_t>(length), plain.end(),
                                [](std::uint8_t x) { return x == 0; }))
            << "zero fill";

        // And the other way: OpenSSL's ciphertext of the same plain envelope opens with ours.
        Bytes theirs = OpenSslEncipher(plain, key);
        BlowFish c(SBoxOrder::Published);
        c.DecryptByte(theirs, key);
        EXPECT_EQ(theirs, data);
    }
}
