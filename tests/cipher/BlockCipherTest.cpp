/*
 * Checks the BlowFish block cipher and its key schedule through BlowFishInspector. With
 * SBoxOrder::Published it must match every vector read from the test data folder and decipher
 * back. The default order holds the same S-box words rearranged: it gives different ciphertext but
 * still inverts. The KeySchedule tests pin how repeated, second, short, long and empty keys change
 * the state, and the AddedFeatures tests check the 32-bit addition and big-endian word helpers.
 */
#include "CipherTestSupport.h"

#include <bolthold/cipher/AddedFeatures.h>

#include <algorithm>
#include <fstream>
#include <sstream>

using bolthold::BlowFish;
using bolthold::BlowFishInspector;
using bolthold::SBoxOrder;
using namespace testing_support;

namespace {

// One line of the vector file: key, plaintext block and ciphertext block, each in hex.
struct Vector
{
    std::string key, clear, cipher;
};

// Skips blank lines and lines starting with '#', and takes three whitespace-separated fields from
// every other line. A missing file yields an empty list, which the count check in the first test
// catches.
std::vector<Vector> PublishedVectors()
{
    std::ifstream in(std::string(BOLTHOLD_TEST_DATA) + "/vectors/blowfish-ecb.txt");
    std::vector<Vector> vectors;
    for (std::string line; std::getline(in, line);) {
        if (line.empty() || line[0] == '#')
            continue;
        std::istringstream fields(line);
        Vector v;
        fields >> v.key >> v.clear >> v.cipher;
        vectors.push_back(v);
    }
    return vectors;
}

std::string KeyFromHex(const std::string& hex)
{
    const auto bytes = FromHex(hex);
    return {bytes.begin(), bytes.end()};
}

// Splits 16 hex digits into left and right 32-bit halves, high digits first, so "0123456789ABCDEF"
// gives 0x01234567 and 0x89ABCDEF.
std::pair<std::uint32_t, std::uint32_t> Words(const std::string& hex)
{
    return {static_cast<std::uint32_t>(std::stoul(hex.substr(0, 8), nullptr, 16)),
            static_cast<std::uint32_t>(std::stoul(hex.substr(8, 8), nullptr, 16))};
}

// Takes the halves by value, so equal inputs can be enciphered by several objects and the results
// compared.
std::pair<std::uint32_t, std::uint32_t> Encipher(const BlowFish& b, std::uint32_t l, std::uint32_t r)
{
    BlowFishInspector::Encipher(b, l, r);
    return {l, r};
}

} // namespace

TEST(BlockCipher, PublishedOrderGivesEveryPublishedVector)
{
    const auto vectors = PublishedVectors();
    ASSERT_EQ(vectors.size(), 34u);
    for (const auto& v : vectors) {
        SCOPED_TRACE(v.key + " " + v.clear);
        // Each vector gets a fresh object, because keying an object twice mixes the second key
        // into the first.
        BlowFish b(SBoxOrder::Published);
        b.Key(KeyFromHex(v.key));
        auto [l, r] = Words(v.clear);
        BlowFishInspector::Encipher(b, l, r);
        EXPECT_EQ(std::make_pair(l, r), Words(v.cipher));
        BlowFishInspector::Decipher(b, l, r);
        EXPECT_EQ(std::make_pair(l, r), Words(v.clear));
    }
}

TEST(BlockCipher, OwnOrderIsAPermutationOfThePublishedWords)
{
    // Neither object is keyed, so these are the initial tables.
    const BlowFish own, published(SBoxOrder::Published);
    std::vector<std::uint32_t> a, b;
    for (int box = 0; box < 4; ++box) {
        const auto& ownBox = BlowFishInspector::SBoxes(own)[box];
        const auto& pubBox = BlowFishInspector::SBoxes(published)[box];
        a.insert(a.end(), ownBox.begin(), ownBox.end());
        b.insert(b.end(), pubBox.begin(), pubBox.end());
    }
    // The order differs, but the sorted lists are equal and free of repeats. So each published
    // word appears exactly once in the default order, a true permutation.
    EXPECT_NE(a, b);
    std::sort(a.begin(), a.end());
    std::sort(b.begin(), b.end());
    EXPECT_EQ(a, b);
    EXPECT_EQ(std::adjacent_find(b.begin(), b.end()), b.end())
        << "every word is distinct, so each is used once";
    // Only the S-box order differs; the P-array is the same in both.
    EXPECT_EQ(BlowFishInspector::PArray(own), BlowFishInspector::PArray(published));
    EXPECT_EQ(BlowFishInspector::PArray(own)[0], 0x243F6A88u);
    EXPECT_EQ(BlowFishInspector::PArray(own)[17], 0x8979FB1Bu);
    EXPECT_EQ(BlowFishInspector::SBoxes(published)[0][0], 0xD1310BA6u);
    EXPECT_EQ(BlowFishInspector::SBoxes(published)[3][255], 0x3AC372E6u);
}

TEST(BlockCipher, OwnOrderChangesEveryCipherTextButStillInverts)
{
    const BlowFish own, own2, published(SBoxOrder::Published);
    EXPECT_NE(Encipher(own, 0, 0), Encipher(published, 0, 0));
    // The default arrangement is the same for every object, so data sealed by one instance opens
    // in another.
    EXPECT_EQ(Encipher(own, 0, 0), Encipher(own2, 0, 0)) << "two objects share the arrangement";
    // The fixed seed makes the 100 random blocks repeatable.
    std::mt19937 gen(3);
    for (int i = 0; i < 100; ++i) {
        auto l = static_cast<std::uint32_t>(gen());
        auto r = static_cast<std::uint32_t>(gen());
        const auto before = std::make_pair(l, r);
        BlowFishInspector::Encipher(own, l, r);
        BlowFishInspector::Decipher(own, l, r);
        EXPECT_EQ(std::make_pair(l, r), before);
    }
}

TEST(KeySchedule, SameKeyTwiceRunsOnce)
{
    BlowFish once, twice;
    once.Key("secret");
    twice.Key("secret");
    // Repeating the same key leaves the state exactly as after one call.
    twice.Key("secret");
    EXPECT_EQ(BlowFishInspector::SBoxes(once), BlowFishInspector::SBoxes(twice));
    EXPECT_EQ(BlowFishInspector::PArray(once), BlowFishInspector::PArray(twice));
}

TEST(KeySchedule, SecondKeyMixesIntoTheFirst)
{
    BlowFish ab, b;
    ab.Key("alpha");
    // "beta" is applied on top of the state "alpha" left, so the result differs from keying with
    // "beta" alone.
    ab.Key("beta");
    b.Key("beta");
    EXPECT_NE(Encipher(ab, 1, 2), Encipher(b, 1, 2));
}

TEST(KeySchedule, KeyBytesCycleAndStopAtSeventyTwo)
{
    BlowFish one, four, seventyTwo;
    one.Key("k");
    four.Key("kkkk");
    seventyTwo.Key(std::string(72, 'k'));
    // Key bytes are reused cyclically, so one 'k' gives the same schedule as four or seventy-two.
    EXPECT_EQ(Encipher(one, 5, 6), Encipher(four, 5, 6));
    EXPECT_EQ(Encipher(one, 5, 6), Encipher(seventyTwo, 5, 6));

    const std::string base(72, 'x');
    BlowFish exact, longer;
    exact.Key(base);
    // Bytes after the 72nd have no effect.
    longer.Key(base + "ignored tail");
    EXPECT_EQ(Encipher(exact, 5, 6), Encipher(longer, 5, 6));
}

TEST(KeySchedule, EmptyKeyLeavesTheStateAlone)
{
    BlowFish keyed, keyedThenEmpty, fresh, freshEmpty;
    keyed.Key("k");
    keyedThenEmpty.Key("k");
    // An empty key changes nothing, whether or not the object was keyed before.
    keyedThenEmpty.Key("");
    freshEmpty.Key("");
    EXPECT_EQ(Encipher(keyed, 9, 9), Encipher(keyedThenEmpty, 9, 9));
    EXPECT_EQ(Encipher(fresh, 9, 9), Encipher(freshEmpty, 9, 9));
}

TEST(AddedFeatures, AddModulo32MatchesNativeWrapping)
{
    const std::pair<std::uint32_t, std::uint32_t> cases[] = {
        {0xFFFFFFFFu, 0x00000001u}, {0x7FFFFFFFu, 0x00000001u}, {0x80000000u, 0x80000000u},
        {0x00FF00FFu, 0x00010001u}, {0x12345678u, 0x9ABCDEF0u}, {0u, 0u}};
    EXPECT_EQ(bolthold::AddModulo32(0xFFFFFFFFu, 1u), 0u);
    for (auto [a, b] : cases)
        EXPECT_EQ(bolthold::AddModulo32(a, b), a + b) << std::hex << a << " + " << b;
    std::mt19937 gen(11);
    for (int i = 0; i < 1000; ++i) {
        const auto a = static_cast<std::uint32_t>(gen());
        const auto b = static_cast<std::uint32_t>(gen());
        ASSERT_EQ(bolthold::AddModulo32(a, b), a + b);
    }
}

TEST(AddedFeatures, BigEndianWordsRoundTrip)
{
    std::uint8_t buffer[6] = {0xAA, 0, 0, 0, 0, 0xBB};
    // Storing at offset 1 fills buffer[1] to buffer[4] most significant byte first; the guard
    // bytes at 0 and 5 show nothing else is written.
    bolthold::StoreWordBigEndian(0x01020304u, buffer, 1);
    EXPECT_EQ(buffer[0], 0xAA);
    EXPECT_EQ(buffer[1], 0x01);
    EXPECT_EQ(buffer[4], 0x04);
    EXPECT_EQ(buffer[5], 0xBB);
    EXPECT_EQ(bolthold::LoadWordBigEndian(buffer, 1), 0x01020304u);
}
