// Against Debian's age and age-keygen (the reference implementation): files we write open with
// `age -d`, files `age -r` writes open with ours, keys age-keygen makes parse here, and both refuse
// the same cut file. Skipped, with a message, where age is not installed.
#include "AgeTestSupport.h"

#include <cstdlib>

using namespace bolthold::age;
using namespace age_testing;

namespace fs = std::filesystem;

namespace {

// Single quotes keep a path as one shell word.
std::string Quote(const fs::path& p)
{
    return "'" + p.string() + "'"; // our own temporary paths: no quote inside
}

// Each test gets a temporary directory from TempDirTest and is skipped when either age tool is
// missing.
class AgeCli : public TempDirTest
{
protected:
    void SetUp() override
    {
        TempDirTest::SetUp();
        // The shell command exits with 0 only when both age and age-keygen are on the PATH, and
        // GTEST_SKIP in SetUp skips the test body.
        if (std::system("command -v age >/dev/null 2>&1 && command -v age-keygen >/dev/null 2>&1") != 0)
            GTEST_SKIP() << "Debian's age is not installed (scripts/install-deps installs it)";
    }

    // Runs a shell command; its error output goes to a file that a failure shows.
    bool Run(const std::string& command) const
    {
        // Error output goes to stderr.txt in the test directory; on a nonzero status its text
        // lands in `lastError`, which is mutable so that this const method can set it.
        const fs::path errors = dir / "stderr.txt";
        const int status = std::system((command + " 2>" + Quote(errors)).c_str());
        if (status != 0) {
            const Bytes text = ReadAll(errors);
            lastError = std::string(text.begin(), text.end());
        }
        return status == 0;
    }

    void WriteKeyFile(const fs::path& path, const X25519Identity& identity) const
    {
        WriteAll(path, IdentityFileText(identity).bytes());
        // Replaces the file's permissions with owner read and write only.
        fs::permissions(path, fs::perms::owner_read | fs::perms::owner_write);
    }

    mutable std::string lastError;
};

// With age's 64 KiB chunks, these sizes cover an empty payload, sizes just under, at and just over
// one chunk, and 200000 bytes over four chunks.
const std::size_t Sizes[] = {0, 1, 65535, 65536, 65537, 200000};

TEST_F(AgeCli, OpensWhatWeWrite)
{
    const X25519Identity identity = X25519Identity::Generate();
    WriteKeyFile(dir / "identity.txt", identity);
    for (std::size_t size : Sizes) {
        SCOPED_TRACE(size);
        const Bytes plain = PatternBytes(size, static_cast<std::uint32_t>(size));
        WriteAll(dir / "ours.age", Encrypt(plain, identity.Recipient()));
        ASSERT_TRUE(Run("age -d -i " + Quote(dir / "identity.txt") + " -o " + Quote(dir / "out") + " " +
                        Quote(dir / "ours.age")))
            << lastError;
        EXPECT_TRUE(ReadAll(dir / "out") == plain);
        // Removed so that each round checks only the output written in that round.
        fs::remove(dir / "out");
    }
}

TEST_F(AgeCli, WeOpenWhatItWrites)
{
    const X25519Identity identity = X25519Identity::Generate();
    const X25519Identity other = X25519Identity::Generate();
    for (std::size_t size : Sizes) {
        SCOPED_TRACE(size);
        const Bytes plain = PatternBytes(size, static_cast<std::uint32_t>(size + 1));
        WriteAll(dir / "plain", plain);
        ASSERT_TRUE(Run("age -r " + identity.Recipient().Encode() + " -o " + Quote(dir / "theirs.age") + " " +
                        Quote(dir / "plain")))
            << lastError;
        EXPECT_TRUE(Decrypt(ReadAll(dir / "theirs.age"), std::span(&identity, 1)) == plain);
    }
    // Two recipients, ours second.
    const Bytes plain = PatternBytes(1000, 5);
    WriteAll(dir / "plain", plain);
    // Ours comes second, so the decryptor must look past a stanza that is not its own.
    ASSERT_TRUE(Run("age -r " + other.Recipient().Encode() + " -r " + identity.Recipient().Encode() + " -o " +
                    Quote(dir / "two.age") + " " + Quote(dir / "plain")))
        << lastError;
    EXPECT_TRUE(Decrypt(ReadAll(dir / "two.age"), std::span(&identity, 1)) == plain);
    // An identity that matches neither stanza gets NoIdentityMatched.
    EXPECT_EQ(KindThrownBy([&] {
                  const X25519Identity stranger = X25519Identity::Generate();
                  (void)Decrypt(ReadAll(dir / "two.age"), std::span(&stranger, 1));
              }),
              ErrorKind::NoIdentityMatched);
}

TEST_F(AgeCli, KeysFromAgeKeygenWorkHereAndOursThere)
{
    ASSERT_TRUE(Run("age-keygen -o " + Quote(dir / "key.txt"))) << lastError;
    const Bytes keyText = ReadAll(dir / "key.txt");
    const std::string text(keyText.begin(), keyText.end());
    const auto identities = ParseIdentityFile(text);
    ASSERT_EQ(identities.size(), 1U);
    const std::size_t at = text.find("# public key: ");
    ASSERT_NE(at, std::string::npos);
    // 14 is the length of "# public key: ", so this takes the rest of that line, up to its line
    // feed.
    const std::string publicKey = text.substr(at + 14, text.find('\n', at) - at - 14);
    EXPECT_EQ(identities[0].Recipient().Encode(), publicKey);
    EXPECT_EQ(X25519Recipient::Parse(publicKey), identities[0].Recipient());

    // age-keygen -y derives our identity's recipient as we do.
    const X25519Identity ours = X25519Identity::Generate();
    WriteKeyFile(dir / "ours.txt", ours);
    // age-keygen -y writes the recipient of the identity file, followed by a line feed.
    ASSERT_TRUE(Run("age-keygen -y -o " + Quote(dir / "ours.pub") + " " + Quote(dir / "ours.txt")))
        << lastError;
    const Bytes pub = ReadAll(dir / "ours.pub");
    EXPECT_EQ(std::string(pub.begin(), pub.end()), ours.Recipient().Encode() + "\n");
}

TEST_F(AgeCli, BothRefuseAFileCutAtAChunkBoundary)
{
    const X25519Identity identity = X25519Identity::Generate();
    WriteKeyFile(dir / "identity.txt", identity);
    // Three full 64 KiB chunks plus a final chunk of 5 bytes.
    const Bytes plain = PatternBytes(3 * 65536 + 5, 6);
    WriteAll(dir / "plain", plain);
    ASSERT_TRUE(Run("age -r " + identity.Recipient().Encode() + " -o " + Quote(dir / "theirs.age") + " " +
                    Quote(dir / "plain")))
        << lastError;
    // Checks both our own file and the one age wrote.
    for (const Bytes& whole : {Encrypt(plain, identity.Recipient()), ReadAll(dir / "theirs.age")}) {
        // Dropping 5 plaintext bytes plus their 16-byte tag removes the whole final chunk, so the
        // file ends right after a chunk that is not marked final.
        const Bytes cut(whole.begin(), whole.end() - 5 - 16); // drops the final chunk
        WriteAll(dir / "cut.age", cut);
        EXPECT_FALSE(Run("age -d -i " + Quote(dir / "identity.txt") + " -o " + Quote(dir / "out") + " " +
                         Quote(dir / "cut.age")));
        EXPECT_EQ(KindThrownBy([&] { (void)Decrypt(cut, std::span(&identity, 1)); }),
                  ErrorKind::PayloadTruncated);
    }
}

} // namespace
