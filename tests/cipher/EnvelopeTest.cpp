/*
 * Checks the envelope BlowFish puts around data. EncryptByte and EncryptString add a 12-byte
 * header, which holds a random part and a 32-bit length at offset 8, pad to whole 8-byte blocks
 * and chain them; DecryptByte and DecryptString undo this. The tests pin the sizes, the randomness
 * spread through every block, and that deciphering in one call equals deciphering block by block.
 * They also cover progress reports, and how a buffer that is not an envelope, or holds a bad
 * length, is refused with the buffer left unchanged and the size check reported.
 */
#include "CipherTestSupport.h"

#include <bolthold/cipher/AddedFeatures.h>

#include <cstring>

using bolthold::BlowFish;
using bolthold::BlowFishInspector;
using bolthold::CipherError;
using bolthold::SBoxOrder;
using namespace testing_support;

namespace {

// A plain envelope with any length field, enciphered with the class's own initial state.
Bytes CraftEnvelope(std::size_t total, std::int32_t lengthField)
{
    // The 0x5A filler stands for the header and the data; only the length field at byte 8 is set.
    Bytes plain(total, 0x5A);
    std::memcpy(plain.data() + 8, &lengthField, 4); // little-endian machines only; checked below
    // A zero chain and an unkeyed object produce an envelope that a fresh, unkeyed BlowFish opens,
    // as the cases with opens set show.
    std::uint32_t chain[2] = {0, 0};
    BlowFish b;
    BlowFishInspector::EncryptBlocks(b, plain.data(), plain.size(), chain);
    return plain;
}

} // namespace

TEST(Envelope, SizesFollowTheLengthPlusHeaderRoundedToBlocks)
{
    // The total is the length plus 12, rounded up to 8: 5 + 12 = 17 gives 24, 13 + 12 = 25 gives
    // 32, 1000 + 12 = 1012 gives 1016, and even 0 bytes give 16.
    const std::pair<std::size_t, std::size_t> cases[] = {{0, 16},  {1, 16},  {4, 16},    {5, 24},
                                                         {12, 24}, {13, 32}, {100, 112}, {1000, 1016}};
    for (auto [length, total] : cases) {
        // Seeding by length gives each case different but repeatable data.
        Bytes data = RandomBytes(length, static_cast<std::uint32_t>(length));
        const Bytes original = data;
        BlowFish b;
        b.EncryptByte(data);
        EXPECT_EQ(data.size(), total) << length;
        b.DecryptByte(data);
        EXPECT_EQ(data, original) << length;
    }
}

TEST(Envelope, HeaderIsRandomSoEqualDataSealsDifferently)
{
    const Bytes data(40, 0x11);
    Bytes first = data, second = data;
    BlowFish b;
    b.EncryptByte(first);
    b.EncryptByte(second); // same object, same instant
    ASSERT_EQ(first.size(), second.size());
    // Every block must differ, not just the first, so the random header reaches each later block
    // through the chaining.
    for (std::size_t block = 0; block < first.size(); block += 8)
        EXPECT_FALSE(std::equal(first.begin() + block, first.begin() + block + 8, second.begin() + block))
            << "block at " << block << " repeats";
}

TEST(Envelope, DecipheringBlocksAllAtOnceEqualsOneAtATime)
{
    // Covers every tail behind the multi-block loop.
    const BlowFish b;
    // Block counts run from 1 to 16 one by one, then 33, 50 and on up to 254 in steps of 17, so
    // many remainders are hit.
    for (std::size_t blocks = 1; blocks <= 255; blocks += (blocks < 16 ? 1 : 17)) {
        const Bytes cipher = RandomBytes(blocks * 8, static_cast<std::uint32_t>(blocks));
        Bytes whole = cipher, single = cipher;
        // The starting chain is nonzero, and the chain words must also come out equal.
        std::uint32_t chainWhole[2] = {1, 2}, chainSingle[2] = {1, 2};
        BlowFishInspector::DecryptBlocks(b, whole.data(), whole.size(), chainWhole);
        for (std::size_t o = 0; o < single.size(); o += 8)
            BlowFishInspector::DecryptBlocks(b, single.data() + o, 8, chainSingle);
        ASSERT_EQ(whole, single) << blocks;
        EXPECT_EQ(chainWhole[0], chainSingle[0]);
        EXPECT_EQ(chainWhole[1], chainSingle[1]);
    }
}

TEST(Envelope, ProgressReportsEachPercentOnceAndEndsAtHundred)
{
    {
        BlowFish b;
        std::vector<std::int32_t> seen;
        b.OnProgress([&](std::int32_t& p) { seen.push_back(p); });
        // Empty data still seals to 16 bytes, two blocks, so progress is reported as 0, 50 and
        // 100.
        Bytes data; // N = 16
        b.EncryptByte(data);
        EXPECT_EQ(seen, (std::vector<std::int32_t>{0, 50, 100}));
        seen.clear();
        b.DecryptByte(data);
        EXPECT_EQ(seen, (std::vector<std::int32_t>{0, 50, 100}));
    }
    BlowFish b;
    std::vector<std::int32_t> seen, second;
    // Each listener receives its own copy of the percent, so this change must not reach the second
    // listener.
    b.OnProgress([&](std::int32_t& p) {
        seen.push_back(p);
        p = -1; // a listener's change must not reach the next one
    });
    b.OnProgress([&](std::int32_t& p) { second.push_back(p); });
    Bytes data(1 << 20);
    b.EncryptByte(data);
    EXPECT_EQ(seen, second);
    ASSERT_FALSE(seen.empty());
    // 1 MiB gives 100 or 101 reports: each percent once, rising from 0 to 100.
    EXPECT_LE(seen.size(), 101u);
    EXPECT_GE(seen.size(), 100u);
    EXPECT_EQ(seen.front(), 0);
    EXPECT_EQ(seen.back(), 100);
    EXPECT_TRUE(std::is_sorted(seen.begin(), seen.end()));
    EXPECT_EQ(std::adjacent_find(seen.begin(), seen.end()), seen.end());
}

TEST(Envelope, NotAnEnvelopeIsRefusedAndLeftAlone)
{
    // Each size is below 16 or not a multiple of 8, so none of them can be an envelope.
    for (std::size_t size : {0u, 1u, 8u, 15u, 17u, 23u, 31u}) {
        Bytes data = RandomBytes(size, 5);
        const Bytes before = data;
        BlowFish b;
        try {
            b.DecryptByte(data);
            ADD_FAILURE() << size << " bytes were accepted";
        } catch (const CipherError& e) {
            EXPECT_EQ(e.Number(), bolthold::ErrNotEnvelope);
        }
        // The buffer must be unchanged even after the throw.
        EXPECT_EQ(data, before);
    }
}

TEST(Envelope, LengthFieldOutOfRangeReportsAndFailsWithoutTouchingTheBuffer)
{
    std::int32_t probe = 1;
    // The first byte of 1 is 1 only on a little-endian machine.
    ASSERT_EQ(*reinterpret_cast<std::uint8_t*>(&probe), 1) << "CraftEnvelope assumes little-endian";
    struct Case
    {
        std::size_t total;
        std::int32_t length;
        bool opens;
    };
    // The cases that open have 0 <= length <= total - 12; for example, 16/5 leaves room for only 4
    // bytes.
    const Case cases[] = {{16, -1, false},
                          {16, 5, false},
                          {32, 2147483647, false},
                          {16, INT32_MIN, false},
                          {24, 12, true /*slack 12 fits*/},
                          {24, 4, true /*slack 20: reported, but cut*/},
                          {24, 0, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.total) + "/" + std::to_string(c.length));
        Bytes data = CraftEnvelope(c.total, c.length);
        const Bytes before = data;
        std::vector<std::string> messages;
        BlowFish b;
        b.SetReporter([&](const std::string& m) { messages.push_back(m); });
        // This is computed in 64 bits because 16 minus INT32_MIN is 2147483664, beyond int32. The
        // size check speaks when the slack is outside 12..19; 16/-1 has slack 17, so it fails
        // without a report.
        const std::int64_t slack = static_cast<std::int64_t>(c.total) - c.length;
        const bool suspicious = slack > 19 || slack < 12;
        if (c.opens) {
            b.DecryptByte(data);
            // The opened buffer is cut down to the length field.
            EXPECT_EQ(data.size(), static_cast<std::size_t>(c.length));
        } else {
            EXPECT_THROW(b.DecryptByte(data), CipherError);
            EXPECT_EQ(data, before);
        }
        EXPECT_EQ(messages,
                  suspicious ? std::vector<std::string>{bolthold::MsgSizeCheck} : std::vector<std::string>{});
    }
}

TEST(Envelope, WrongKeyIsNoticedBySizeCheck)
{
    Bytes data = RandomBytes(50, 1);
    BlowFish sealer;
    // These overloads take the key with the data.
    sealer.EncryptByte(data, "right");
    int reports = 0;
    BlowFish opener;
    opener.SetReporter([&](const std::string&) { ++reports; });
    try {
        // A wrong key may or may not throw; only the report count is checked, and the length it
        // deciphers trips the size check once.
        opener.DecryptByte(data, "wrong");
    } catch (const CipherError&) {
    }
    EXPECT_EQ(reports, 1);
}

struct TextCase
{
    const char* name;
    std::string text;
};

// gtest prints each case by its name rather than by its text, which may hold any byte.
void PrintTo(const TextCase& c, std::ostream* os)
{
    *os << c.name;
}

class SealedText : public ::testing::TestWithParam<TextCase>
{
};

TEST_P(SealedText, ComesBackByteForByte)
{
    const std::string& text = GetParam().text;
    BlowFish sealer;
    const std::string sealed = sealer.EncryptString(text);
    // The text gets the 12-byte header, then is rounded up to 8.
    EXPECT_EQ(sealed.size(), (text.size() + 12 + 7) / 8 * 8);
    // Sealing the same text twice gives different output.
    EXPECT_NE(sealed, sealer.EncryptString(text));
    BlowFish opener; // a new object, as every window handler makes
    EXPECT_EQ(opener.DecryptString(sealed), text);
}

// All 256 byte values in order, including NUL and bytes that are not valid UTF-8.
std::string AllBytes()
{
    std::string s;
    for (int i = 0; i < 256; ++i)
        s.push_back(static_cast<char>(i));
    return s;
}

// The last argument names each instance after TextCase::name. gtest allows only letters, digits
// and underscores there, hence "every_byte".
INSTANTIATE_TEST_SUITE_P(Texts, SealedText,
                         ::testing::Values(TextCase{"empty", ""}, TextCase{"five", "Hello"},
                                           TextCase{"path", "/home/ann/Photos.old"},
                                           TextCase{"cyrillic", "/home/ann/Фотографии"},
                                           TextCase{"cjk", "C:\\Users\\李\\照片"},
                                           TextCase{"emoji", "/srv/🔒 vault/📁"},
                                           TextCase{"every_byte", AllBytes()}),
                         [](const auto& row) { return std::string(row.param.name); });

TEST(SealedText, FiveCharactersSealToTwentyFour)
{
    BlowFish b;
    // 5 + 12 = 17, rounded up to 24.
    EXPECT_EQ(b.EncryptString("abcde").size(), 24u);
}
