// Sealed data that crosses systems: the committed fixtures were made on Linux and every build opens
// them; a run asked to (BOLTHOLD_FIXTURES_OUT) writes fresh ones, and a run on another system opens
// those (BOLTHOLD_FIXTURES_FROM). Linux and Windows builds must read each other's files.
#include "CipherTestSupport.h"

#include <cstdlib>
#include <ostream>

using bolthold::BlowFish;
using namespace testing_support;

namespace fs = std::filesystem;

namespace {

enum class Form { SealedText, Envelope, File };

struct SharedFixture
{
    const char* name; // <name>.plain holds the content, <name>.sealed its sealed form
    Form form;
    const char* key;
    Bytes (*plain)();
};

void PrintTo(const SharedFixture& f, std::ostream* os)
{
    *os << f.name;
}

Bytes FromUtf8(std::u8string_view text)
{
    return {text.begin(), text.end()};
}

// The contents are fixed here as well as in the .plain files, so a fixture written wrongly on both
// sides still fails.
const SharedFixture Fixtures[] = {
    {"locked-folder-record", Form::SealedText, "",
     [] { return FromUtf8(u8"C:\\Users\\Zoë\\Документы\\照片 2024\\🔒 Photos.old"); }},
    {"password-record", Form::SealedText, "", [] { return FromUtf8(u8"Pässwörd ✓ 42"); }},
    {"known-bytes", Form::Envelope, "envelope key ключ",
     [] {
         Bytes all; // every byte value twice and a tail that needs zero fill
         for (int i = 0; i < 515; ++i)
             all.push_back(static_cast<std::uint8_t>(i));
         return all;
     }},
    {"document", Form::File, "file key",
     [] {
         Bytes text = FromUtf8(u8"Bolthold shared fixture\r\nLine two\n");
         const Bytes tail = RandomBytes(10007 - text.size(), 2024); // mt19937 is the same everywhere
         text.insert(text.end(), tail.begin(), tail.end());
         return text;
     }},
};

fs::path PlainFile(const fs::path& folder, const SharedFixture& f)
{
    return folder / (std::string(f.name) + ".plain");
}

fs::path SealedFile(const fs::path& folder, const SharedFixture& f)
{
    return folder / (std::string(f.name) + ".sealed");
}

void Write(const fs::path& folder, const SharedFixture& f)
{
    const Bytes plain = f.plain();
    WriteAll(PlainFile(folder, f), plain);
    BlowFish sealer; // a fresh object per fixture: a second key would mix into the first
    switch (f.form) {
    case Form::SealedText: {
        const std::string sealed = sealer.EncryptString(std::string(plain.begin(), plain.end()), f.key);
        WriteAll(SealedFile(folder, f), Bytes(sealed.begin(), sealed.end()));
        break;
    }
    case Form::Envelope: {
        Bytes envelope = plain;
        sealer.EncryptByte(envelope, f.key);
        WriteAll(SealedFile(folder, f), envelope);
        break;
    }
    case Form::File:
        ASSERT_TRUE(sealer.EncryptFile(PlainFile(folder, f), SealedFile(folder, f), f.key));
        break;
    }
}

// Opens the fixture the way its form is used; scratch takes the file that DecryptFile writes.
void ExpectOpens(const fs::path& folder, const SharedFixture& f, const fs::path& scratch)
{
    SCOPED_TRACE(SealedFile(folder, f).string());
    const Bytes expected = f.plain();
    ASSERT_TRUE(fs::is_regular_file(SealedFile(folder, f))) << "missing";
    EXPECT_TRUE(ReadAll(PlainFile(folder, f)) == expected)
        << "the plain file differs from its content on record";
    const Bytes sealed = ReadAll(SealedFile(folder, f));
    EXPECT_EQ(sealed.size(), (expected.size() + 12 + 7) / 8 * 8);

    BlowFish opener;
    std::vector<std::string> messages;
    opener.SetReporter([&](const std::string& m) { messages.push_back(m); });
    switch (f.form) {
    case Form::SealedText:
        EXPECT_EQ(opener.DecryptString(std::string(sealed.begin(), sealed.end()), f.key),
                  std::string(expected.begin(), expected.end()));
        break;
    case Form::Envelope: {
        Bytes data = sealed;
        opener.DecryptByte(data, f.key);
        EXPECT_TRUE(data == expected);
        break;
    }
    case Form::File:
        ASSERT_TRUE(opener.DecryptFile(SealedFile(folder, f), scratch / "opened", f.key));
        EXPECT_TRUE(ReadAll(scratch / "opened") == expected);
        break;
    }
    EXPECT_TRUE(messages.empty()) << messages.front();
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
    ExpectOpens(fs::path(BOLTHOLD_TEST_DATA) / "fixtures", GetParam(), dir);
}

INSTANTIATE_TEST_SUITE_P(MadeOnLinux, CommittedFixtures, ::testing::ValuesIn(Fixtures), FixtureName);

using FixturesFromElsewhere = FixtureTest;

TEST_P(FixturesFromElsewhere, OpenToTheirPlainContent)
{
    const char* from = std::getenv("BOLTHOLD_FIXTURES_FROM");
    if (from == nullptr || *from == '\0')
        GTEST_SKIP() << "BOLTHOLD_FIXTURES_FROM names no folder of fixtures written on another system";
    ASSERT_TRUE(fs::is_directory(from)) << from << " is missing: the other system's run wrote nothing";
    ExpectOpens(from, GetParam(), dir);
}

INSTANTIATE_TEST_SUITE_P(OtherSystem, FixturesFromElsewhere, ::testing::ValuesIn(Fixtures), FixtureName);

using SharedFixtures = TempDirTest;

// Also how the committed fixtures are made again: BOLTHOLD_FIXTURES_OUT=tests/cipher/fixtures.
TEST_F(SharedFixtures, WritesFreshOnesWhereAsked)
{
    const char* to = std::getenv("BOLTHOLD_FIXTURES_OUT");
    if (to == nullptr || *to == '\0')
        GTEST_SKIP() << "BOLTHOLD_FIXTURES_OUT names no folder to write fixtures into";
    const fs::path folder(to);
    fs::create_directories(folder);
    for (const auto& f : Fixtures) {
        Write(folder, f);
        ExpectOpens(folder, f, dir);
    }
}

} // namespace
