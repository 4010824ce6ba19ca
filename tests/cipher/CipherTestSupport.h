// Shared by the cipher tests: access to the raw block functions, hex helpers, a temporary folder.
#pragma once

#include <bolthold/cipher/BlowFish.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <vector>

namespace bolthold {

// Static forwarders to BlowFish's block functions and tables, so tests can run single blocks and
// inspect key state without the envelope.
struct BlowFishInspector
{
    static void Encipher(const BlowFish& b, std::uint32_t& l, std::uint32_t& r) { b.EncipherBlock(l, r); }
    static void Decipher(const BlowFish& b, std::uint32_t& l, std::uint32_t& r) { b.DecipherBlock(l, r); }
    // Data is passed as both source and destination, so blocks are deciphered in place. Chain
    // holds two words carried from call to call, which lets one buffer be split across several
    // calls.
    static void DecryptBlocks(const BlowFish& b, std::uint8_t* data, std::size_t size, std::uint32_t chain[2])
    {
        b.DecryptBlocks(data, data, size, chain);
    }
    static void EncryptBlocks(const BlowFish& b, std::uint8_t* data, std::size_t size, std::uint32_t chain[2])
    {
        b.EncryptBlocks(data, size, chain);
    }
    static const auto& SBoxes(const BlowFish& b) { return b.SBoxes; }
    static const auto& PArray(const BlowFish& b) { return b.PArray; }
};

} // namespace bolthold

namespace testing_support {

using Bytes = std::vector<std::uint8_t>;

// Reads two hex digits per byte and drops a trailing unpaired digit, so "0aff" gives {0x0a, 0xff}.
inline Bytes FromHex(const std::string& hex)
{
    Bytes out;
    for (std::size_t i = 0; i + 1 < hex.size(); i += 2)
        out.push_back(static_cast<std::uint8_t>(std::stoul(hex.substr(i, 2), nullptr, 16)));
    return out;
}

// The same seed gives the same bytes, so failures repeat; each byte is the low 8 bits of one
// generator output.
inline Bytes RandomBytes(std::size_t n, std::uint32_t seed)
{
    std::mt19937 gen(seed);
    Bytes out(n);
    for (auto& b : out)
        b = static_cast<std::uint8_t>(gen());
    return out;
}

inline Bytes ReadAll(const std::filesystem::path& p)
{
    std::ifstream in(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

inline void WriteAll(const std::filesystem::path& p, const Bytes& data)
{
    // trunc discards whatever the file held before.
    std::ofstream out(p, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(data.data()), static_cast<std::streamsize>(data.size()));
}

// A fresh folder per test, removed afterwards.
class TempDirTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        // The random number keeps reruns and parallel runs from sharing a folder.
        std::string name = std::string("bolthold-") + info->test_suite_name() + "-" + info->name() + "-" +
                           std::to_string(std::random_device{}());
        // Parameterized suites and tests carry '/' in their names, which would otherwise add path
        // levels.
        std::replace(name.begin(), name.end(), '/', '_');
        dir = std::filesystem::temp_directory_path() / name;
        // Clears any leftover folder of the same name before creating it.
        std::filesystem::remove_all(dir);
        std::filesystem::create_directories(dir);
    }
    void TearDown() override
    {
        std::error_code ignored;
        // The error_code overload keeps a failed removal from throwing during teardown.
        std::filesystem::remove_all(dir, ignored);
    }
    // Returns top-level names only, sorted so tests can compare them against a fixed list.
    std::vector<std::string> Entries() const
    {
        std::vector<std::string> names;
        for (const auto& e : std::filesystem::directory_iterator(dir))
            names.push_back(e.path().filename().string());
        std::sort(names.begin(), names.end());
        return names;
    }
    std::filesystem::path dir;
};

} // namespace testing_support
