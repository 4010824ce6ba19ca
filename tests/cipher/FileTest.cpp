/*
 * Checks BlowFish::EncryptFile and DecryptFile on real files, in a fresh temporary folder per
 * test. A sealed file must be exactly the in-memory envelope, so each form opens the other, across
 * sizes around the 4 MiB chunk. The destination is replaced as a whole: on failure it keeps its
 * former bytes, its permissions survive, and no temporary file is left, as Entries confirms.
 * Sources that are missing or not regular files throw CipherError; other failures return false and
 * send messages to the reporter the fixture collects.
 */
#include "CipherTestSupport.h"

#include <bolthold/cipher/AddedFeatures.h>

#ifdef _WIN32
#include <windows.h>
// winbase.h names its own file encryption EncryptFile and DecryptFile.
#undef EncryptFile
#undef DecryptFile
#else
#include <sys/stat.h>
#endif

using bolthold::BlowFish;
using bolthold::CipherError;
using namespace testing_support;

namespace {

// 4 << 20 is 4194304 bytes.
constexpr std::size_t Chunk = 4 << 20; // the file operations' chunk size

class FileOps : public TempDirTest
{
protected:
    void SetUp() override
    {
        TempDirTest::SetUp();
        // The base SetUp runs first so dir exists. Every reported message is kept, so tests can
        // compare exact lists.
        cipher.SetReporter([this](const std::string& m) { messages.push_back(m); });
    }
    BlowFish cipher;
    std::vector<std::string> messages;
};

} // namespace

TEST_F(FileOps, RoundTripAcrossChunkBoundariesMatchesTheInMemoryEnvelope)
{
    // Chunk - 12 seals to exactly Chunk bytes, Chunk - 11 to Chunk + 8, and Chunk to Chunk + 16,
    // so header and padding fall on each side of a chunk boundary.
    for (std::size_t size : std::initializer_list<std::size_t>{1, 5, 4096, Chunk - 12, Chunk - 11, Chunk,
                                                               Chunk + 5, 3 * Chunk + 1}) {
        SCOPED_TRACE(size);
        const Bytes data = RandomBytes(size, static_cast<std::uint32_t>(size));
        WriteAll(dir / "plain", data);
        ASSERT_TRUE(cipher.EncryptFile(dir / "plain", dir / "sealed", "key"));

        Bytes sealed = ReadAll(dir / "sealed");
        EXPECT_EQ(sealed.size(), (size + 12 + 7) / 8 * 8);
        BlowFish memory;
        memory.DecryptByte(sealed, "key"); // the file holds exactly one envelope
        EXPECT_TRUE(sealed == data);

        ASSERT_TRUE(cipher.DecryptFile(dir / "sealed", dir / "opened", "key"));
        EXPECT_TRUE(ReadAll(dir / "opened") == data);
    }
    EXPECT_TRUE(messages.empty());
    // After every size in the loop only these three names remain, so each temporary file was
    // removed.
    EXPECT_EQ(Entries(), (std::vector<std::string>{"opened", "plain", "sealed"})) << "no temporary file left";
}

TEST_F(FileOps, InMemoryEnvelopeDecryptsFromAFile)
{
    Bytes data = RandomBytes(Chunk + 100, 4);
    const Bytes original = data;
    BlowFish memory;
    memory.EncryptByte(data);
    WriteAll(dir / "sealed", data);
    // Neither side is keyed, so both must start from the same default state.
    ASSERT_TRUE(cipher.DecryptFile(dir / "sealed", dir / "opened"));
    EXPECT_TRUE(ReadAll(dir / "opened") == original);
}

TEST_F(FileOps, SmallFilesGrowToWholeEnvelopes)
{
    // 1 + 12 = 13 rounds to 16, and 5 + 12 = 17 rounds to 24.
    for (auto [size, expected] : {std::pair{1u, 16u}, std::pair{5u, 24u}}) {
        WriteAll(dir / "plain", Bytes(size, 7));
        ASSERT_TRUE(cipher.EncryptFile(dir / "plain", dir / "sealed"));
        EXPECT_EQ(std::filesystem::file_size(dir / "sealed"), expected);
    }
}

TEST_F(FileOps, SameSourceAndDestinationIsReplacedInPlace)
{
    const Bytes data = RandomBytes(3000, 8);
    WriteAll(dir / "f", data);
    ASSERT_TRUE(cipher.EncryptFile(dir / "f", dir / "f"));
    // 3000 + 12 = 3012, rounded up to 3016.
    EXPECT_EQ(std::filesystem::file_size(dir / "f"), 3016u);
    ASSERT_TRUE(cipher.DecryptFile(dir / "f", dir / "f"));
    EXPECT_TRUE(ReadAll(dir / "f") == data);
    EXPECT_EQ(Entries(), std::vector<std::string>{"f"});
}

TEST_F(FileOps, LongerDestinationIsReplacedNotOverwrittenInPart)
{
    WriteAll(dir / "plain", Bytes(10, 1));
    WriteAll(dir / "sealed", Bytes(5000, 2));
    ASSERT_TRUE(cipher.EncryptFile(dir / "plain", dir / "sealed"));
    // 10 + 12 = 22 rounds to 24, and none of the former 5000 bytes remain after the new data.
    EXPECT_EQ(std::filesystem::file_size(dir / "sealed"), 24u);
}

TEST_F(FileOps, MissingOrIrregularSourceRaisesTheObjectErrorAndWritesNothing)
{
    WriteAll(dir / "dest", Bytes{1, 2, 3});
    struct Case
    {
        std::filesystem::path source;
        std::string description;
    };
    std::vector<Case> cases{
        {dir / "absent", "The source file does not seem to exist)."},
        {dir, "The source is not a file that can be encrypted: " + dir.string() + " is a folder."},
    };
#ifndef _WIN32
    // Opening a named pipe for reading would wait for a writer: it must be refused before that.
    ASSERT_EQ(::mkfifo((dir / "pipe").c_str(), 0600), 0);
    cases.push_back({dir / "pipe", "The source is not a file that can be encrypted: " +
                                       (dir / "pipe").string() + " is a named pipe."});
#endif
    for (const Case& c : cases) {
        for (bool encrypt : {true, false}) {
            try {
                // The same source is tried for encryption and for decryption.
                encrypt ? cipher.EncryptFile(c.source, dir / "dest")
                        : cipher.DecryptFile(c.source, dir / "dest");
                ADD_FAILURE() << "no error raised for " << c.source;
            } catch (const CipherError& e) {
                // Both the error number and the exact text are checked; these source checks throw
                // instead of returning false and reporting.
                EXPECT_EQ(e.Number(), -2147221504);
                EXPECT_EQ(std::string(e.what()), c.description);
            }
        }
    }
    // The destination is unchanged, so the source was checked before anything was written.
    EXPECT_TRUE(ReadAll(dir / "dest") == (Bytes{1, 2, 3}));
    EXPECT_TRUE(messages.empty());
}

TEST_F(FileOps, FailuresReportTheMessageAndKeepTheFormerDestination)
{
    const Bytes former{9, 9, 9};
    WriteAll(dir / "empty", {});
    WriteAll(dir / "odd", Bytes(17, 1));  // not a multiple of the block size
    WriteAll(dir / "short", Bytes(8, 1)); // shorter than an envelope
    WriteAll(dir / "bad-length", [] {     // a whole number of blocks that is not an envelope
        Bytes b(64, 0);
        for (std::size_t i = 0; i < b.size(); ++i)
            b[i] = static_cast<std::uint8_t>(i * 37);
        return b;
    }());
    struct Case
    {
        const char* source;
        bool encrypt;
        std::vector<std::string> expected;
    };
    const std::string sizeCheck = bolthold::MsgSizeCheck;
    // An empty file is refused in both directions, although an empty buffer seals to 16 bytes in
    // memory. Sources that cannot be envelopes give only the failure message, with no size check.
    const std::vector<Case> cases = {
        {"empty", true, {bolthold::MsgEncryptFileFailed}},
        {"empty", false, {bolthold::MsgDecryptFileFailed}},
        {"odd", false, {bolthold::MsgDecryptFileFailed}},
        {"short", false, {bolthold::MsgDecryptFileFailed}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.source);
        WriteAll(dir / "dest", former);
        messages.clear();
        const bool ok = c.encrypt ? cipher.EncryptFile(dir / c.source, dir / "dest")
                                  : cipher.DecryptFile(dir / c.source, dir / "dest");
        EXPECT_FALSE(ok);
        EXPECT_EQ(messages, c.expected);
        EXPECT_TRUE(ReadAll(dir / "dest") == former);
    }

    // Random blocks: the size check speaks first, then (the length cannot fit) the failure.
    WriteAll(dir / "dest", former);
    messages.clear();
    EXPECT_FALSE(cipher.DecryptFile(dir / "bad-length", dir / "dest"));
    EXPECT_EQ(messages, (std::vector<std::string>{sizeCheck, bolthold::MsgDecryptFileFailed}));
    EXPECT_TRUE(ReadAll(dir / "dest") == former);
    // No temporary file remains next to the sources.
    EXPECT_EQ(Entries(), (std::vector<std::string>{"bad-length", "dest", "empty", "odd", "short"}));
}

TEST_F(FileOps, UnwritableDestinationReportsAndLeavesNoTemporaryFile)
{
    WriteAll(dir / "plain", Bytes(100, 3));
    WriteAll(dir / "file", Bytes(1, 1));
    // The destination's folder is a file, or does not exist: creating the temporary file fails.
    for (const auto& dest : {dir / "file" / "dest", dir / "missing" / "dest"}) {
        messages.clear();
        EXPECT_FALSE(cipher.EncryptFile(dir / "plain", dest));
        // Each destination gives exactly one failure message.
        EXPECT_EQ(messages, std::vector<std::string>{bolthold::MsgEncryptFileFailed});
    }
    // A folder in the destination's place cannot be replaced by a file.
    std::filesystem::create_directory(dir / "folder");
    messages.clear();
    EXPECT_FALSE(cipher.EncryptFile(dir / "plain", dir / "folder"));
    EXPECT_EQ(messages, std::vector<std::string>{bolthold::MsgEncryptFileFailed});
    // The folder is left as a folder, and no temporary file remains.
    EXPECT_TRUE(std::filesystem::is_directory(dir / "folder"));
    EXPECT_EQ(Entries(), (std::vector<std::string>{"file", "folder", "plain"}));
}

TEST_F(FileOps, ProgressCoversTheWholeFile)
{
    std::vector<std::int32_t> seen;
    cipher.OnProgress([&](std::int32_t& p) { seen.push_back(p); });
    WriteAll(dir / "plain", RandomBytes(3 * Chunk, 2));
    ASSERT_TRUE(cipher.EncryptFile(dir / "plain", dir / "sealed"));
    // Three chunks give 100 or 101 reports, in order and ending at 100.
    EXPECT_GE(seen.size(), 100u);
    EXPECT_LE(seen.size(), 101u);
    EXPECT_EQ(seen.back(), 100);
    EXPECT_TRUE(std::is_sorted(seen.begin(), seen.end()));
}

TEST_F(FileOps, PathExistsOnlyForFilesWithALength)
{
    WriteAll(dir / "f", {});
    // An empty regular file counts; a missing path and a folder do not.
    EXPECT_TRUE(bolthold::PathExists(dir / "f"));
    EXPECT_FALSE(bolthold::PathExists(dir / "nothing"));
    EXPECT_FALSE(bolthold::PathExists(dir));
}

#ifndef _WIN32
TEST_F(FileOps, ReplacedFileKeepsItsPermissions)
{
    WriteAll(dir / "plain", Bytes(10, 1));
    WriteAll(dir / "sealed", Bytes(1, 1));
    std::filesystem::permissions(dir / "sealed",
                                 std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
    ASSERT_TRUE(cipher.EncryptFile(dir / "plain", dir / "sealed"));
    // The replaced destination keeps owner read and write only.
    EXPECT_EQ(std::filesystem::status(dir / "sealed").permissions(),
              std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
}
#endif

#ifdef _WIN32
// Windows cannot replace a file that another program holds open without sharing its deletion.
TEST_F(FileOps, DestinationHeldOpenElsewhereIsReportedAndKept)
{
    const Bytes former{1, 2, 3};
    WriteAll(dir / "plain", Bytes(100, 3));
    // A fresh, unkeyed object seals a file that the fixture's unkeyed cipher could otherwise open.
    ASSERT_TRUE(BlowFish().EncryptFile(dir / "plain", dir / "sealed"));
    const auto dest = dir / "dest";
    WriteAll(dest, former);
    // The handle shares reading but not deletion, so dest cannot be replaced while it stays open.
    const HANDLE held = ::CreateFileW(dest.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                                      FILE_ATTRIBUTE_NORMAL, nullptr);
    ASSERT_NE(held, INVALID_HANDLE_VALUE);
    EXPECT_FALSE(cipher.EncryptFile(dir / "plain", dest));
    // Both calls fail while the handle is still open.
    EXPECT_FALSE(cipher.DecryptFile(dir / "sealed", dest));
    ::CloseHandle(held);
    EXPECT_EQ(messages,
              (std::vector<std::string>{bolthold::MsgEncryptFileFailed, bolthold::MsgDecryptFileFailed}));
    // Dest keeps its former bytes after both failures.
    EXPECT_TRUE(ReadAll(dest) == former);
    EXPECT_EQ(Entries(), (std::vector<std::string>{"dest", "plain", "sealed"})) << "no temporary file left";
}
#endif
