// age files that cross systems: the committed ones (fixtures/) were made on Linux and every build
// opens them; a run asked to (BOLTHOLD_FIXTURES_OUT) writes fresh ones with a fresh key into its
// age/ folder, and a run on another system opens those (BOLTHOLD_FIXTURES_FROM, the same age/
// folder). Linux and Windows builds must read each other's files.
#include "AgeTestSupport.h"

#include <cstdlib>
#include <ostream>

using namespace bolthold::age;
using namespace age_testing;

namespace fs = std::filesystem;

namespace {

struct SharedFixture
{
    const char* name; // <name>.age, for the key in identity.txt beside it
    Bytes (*plain)();
};

void PrintTo(const SharedFixture& f, std::ostream* os)
{
    *os << f.name;
}

// The contents are fixed here, not in files, so a fixture written wrongly still fails.
const SharedFixture Fixtures[] = {
    {"document", // three chunks, the last one short
     [] {
         Bytes text = FromText(reinterpret_cast<const char*>(u8"Bolthold age fixture\r\nZoë 照片 🔒\n"));
         const Bytes tail = PatternBytes(150001 - text.size(), 2024);
         text.insert(text.end(), tail.begin(), tail.end());
         return text;
     }},
    {"full-chunk", [] { return PatternBytes(ChunkSize, 65536); }}, // one full chunk, final
    {"empty", [] { return Bytes{}; }},
};

constexpr const char* IdentityFile = "identity.txt";

void Write(const fs::path& folder, const X25519Identity& identity)
{
    const SecretBuffer keyText = IdentityFileText(identity);
    WriteAll(folder / IdentityFile, keyText.bytes());
    for (const auto& f : Fixtures)
        WriteAll(folder / (std::string(f.name) + ".age"), Encrypt(f.plain(), identity.Recipient()));
}

void ExpectOpens(const fs::path& folder, const SharedFixture& f)
{
    const fs::path file = folder / (std::string(f.name) + ".age");
    SCOPED_TRACE(file.string());
    ASSERT_TRUE(fs::is_regular_file(file)) << "missing";
    const Bytes keyText = ReadAll(folder / IdentityFile);
    const auto identities =
        ParseIdentityFile(std::string_view(reinterpret_cast<const char*>(keyText.data()), keyText.size()));
    const Bytes sealed = ReadAll(file);
    const Bytes expected = f.plain();
    std::size_t header = 0;
    (void)ParseHeader(sealed, &header);
    const std::size_t chunks = std::max<std::size_t>(1, (expected.size() + ChunkSize - 1) / ChunkSize);
    EXPECT_EQ(sealed.size(), header + PayloadNonceSize + expected.size() + chunks * 16);
    EXPECT_TRUE(Decrypt(sealed, identities) == expected);
}

class FixtureTest : public TempDirTest, public ::testing::WithParamInterface<SharedFixture>
{
};

auto FixtureName = [](const auto& info) {
    std::string name = info.param.name;
    std::replace(name.begin(), name.end(), '-', '_');
    return name;
};

using CommittedFixtures = FixtureTest;

TEST_P(CommittedFixtures, OpenToTheirPlainContent)
{
    ExpectOpens(fs::path(BOLTHOLD_TEST_DATA) / "fixtures", GetParam());
}

INSTANTIATE_TEST_SUITE_P(MadeOnLinux, CommittedFixtures, ::testing::ValuesIn(Fixtures), FixtureName);

using FixturesFromElsewhere = FixtureTest;

TEST_P(FixturesFromElsewhere, OpenToTheirPlainContent)
{
    const char* from = std::getenv("BOLTHOLD_FIXTURES_FROM");
    if (from == nullptr || *from == '\0')
        GTEST_SKIP() << "BOLTHOLD_FIXTURES_FROM names no folder of fixtures written on another system";
    const fs::path folder = fs::path(from) / "age";
    ASSERT_TRUE(fs::is_directory(folder)) << folder << " is missing: the other system's run wrote nothing";
    ExpectOpens(folder, GetParam());
}

INSTANTIATE_TEST_SUITE_P(OtherSystem, FixturesFromElsewhere, ::testing::ValuesIn(Fixtures), FixtureName);

using SharedFixtures = TempDirTest;

// Also how the committed fixtures are made again: run with BOLTHOLD_FIXTURES_OUT=<folder>, then copy
// <folder>/age/* to tests/age/fixtures/.
TEST_F(SharedFixtures, WritesFreshOnesWhereAsked)
{
    const char* to = std::getenv("BOLTHOLD_FIXTURES_OUT");
    if (to == nullptr || *to == '\0')
        GTEST_SKIP() << "BOLTHOLD_FIXTURES_OUT names no folder to write fixtures into";
    const fs::path folder = fs::path(to) / "age";
    fs::create_directories(folder);
    Write(folder, X25519Identity::Generate());
    for (const auto& f : Fixtures)
        ExpectOpens(folder, f);
}

} // namespace
