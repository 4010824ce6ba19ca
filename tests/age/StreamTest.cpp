// The payload stream: round trips across chunk boundaries, cut and changed files, the API's states.
#include "AgeTestSupport.h"

#include <set>
#include <sstream>

using namespace bolthold::age;
using namespace age_testing;

namespace {

// Byte length of the authentication tag that each sealed chunk carries; the size checks add one
// per chunk, so a file is the header, PayloadNonceSize bytes of nonce, the plaintext, and chunks *
// Tag.
constexpr std::size_t Tag = 16;

// Each test gets a freshly generated identity. Seal and Open go through the one-shot Encrypt and
// Decrypt with that identity alone, so no other key can open what they produce.
class StreamTest : public ::testing::Test
{
protected:
    X25519Identity identity = X25519Identity::Generate();

    Bytes Seal(const Bytes& plain) const { return Encrypt(plain, identity.Recipient()); }
    Bytes Open(const Bytes& file) const { return Decrypt(file, std::span(&identity, 1)); }
    // ParseHeader reports where the header ends through its out parameter, and its return value is
    // dropped. Every payload offset in these tests is counted from this size.
    std::size_t HeaderSize(const Bytes& file) const
    {
        std::size_t size = 0;
        (void)ParseHeader(file, &size);
        return size;
    }
};

// Writes data in pieces of the given size (0: all at once).
Bytes SealInPieces(const Bytes& plain, const X25519Recipient& recipient, std::size_t piece)
{
    Bytes out;
    VectorSink sink(out);
    Encryptor encryptor(recipient, sink);
    // Piece 0 means a single Write of everything. The loop's piece != 0 condition keeps it from
    // running then, and a step of 0 would otherwise never advance. Example: 65537 bytes in pieces
    // of 65536 become writes of 65536 and 1 bytes.
    if (piece == 0)
        encryptor.Write(plain);
    for (std::size_t at = 0; piece != 0 && at < plain.size(); at += piece)
        encryptor.Write(std::span(plain).subspan(at, std::min(piece, plain.size() - at)));
    // Finish seals the final chunk. AnUnfinishedFileIsCutShort shows that a file left without it
    // reads as truncated.
    encryptor.Finish();
    return out;
}

// Reads in pieces of the given size; also checks that Complete() comes only once the final chunk
// has been read.
Bytes OpenInPieces(const Bytes& file, const X25519Identity& identity, std::size_t piece, std::size_t size)
{
    SpanSource source(file);
    Decryptor decryptor(source, identity);
    Bytes plain;
    Bytes buffer(piece);
    EXPECT_FALSE(decryptor.Complete()) << "complete before any chunk was read";
    for (;;) {
        // Once Complete() is true, what has been read plus one chunk must reach the full size, so
        // at most the final chunk may still be waiting. Example: for 200000 bytes, Complete() may
        // first show once 134464 or more bytes have been read.
        if (decryptor.Complete()) {
            EXPECT_GE(plain.size() + ChunkSize, size) << "complete before the final chunk was read";
        }
        // Read returns 0 only at the end of the payload, which ends the loop.
        const std::size_t n = decryptor.Read(buffer);
        if (n == 0)
            break;
        plain.insert(plain.end(), buffer.begin(), buffer.begin() + static_cast<std::ptrdiff_t>(n));
    }
    EXPECT_TRUE(decryptor.Complete());
    // After the end, further Read and NextChunk calls keep returning nothing instead of failing.
    EXPECT_EQ(decryptor.Read(buffer), 0U);
    EXPECT_TRUE(decryptor.NextChunk().empty());
    return plain;
}

TEST_F(StreamTest, RoundTripsAcrossChunkBoundariesInAnyPieces)
{
    // The sizes sit on both sides of one and two chunk boundaries, and 0 checks the empty payload.
    for (std::size_t size : {0, 1, 65535, 65536, 65537, 2 * 65536, 2 * 65536 + 1, 200000}) {
        const Bytes plain = PatternBytes(size, static_cast<std::uint32_t>(size));
        // Rounds up to whole chunks with at least one: 65537 gives 2, 65536 gives 1, and 0 gives
        // 1, a single empty final chunk.
        const std::size_t chunks = std::max<std::size_t>(1, (size + ChunkSize - 1) / ChunkSize);
        for (std::size_t piece : {0, 1000, 65536, 65537}) {
            SCOPED_TRACE(testing::Message() << size << " bytes written in pieces of " << piece);
            const Bytes file = SealInPieces(plain, identity.Recipient(), piece);
            // One chunk per 64 KiB or part of it, none empty but for an empty payload.
            EXPECT_EQ(file.size(), HeaderSize(file) + PayloadNonceSize + size + chunks * Tag);
            EXPECT_EQ(Open(file), plain);
        }
        const Bytes file = Seal(plain);
        for (std::size_t piece : {1, 4097, 65536, 70000}) {
            // Reading 200000 bytes one at a time is skipped; the smaller sizes cover the
            // byte-by-byte path.
            if (size > 70000 && piece == 1)
                continue; // byte by byte only where it is quick
            EXPECT_EQ(OpenInPieces(file, identity, piece, size), plain)
                << size << " read in pieces of " << piece;
        }
    }
}

TEST_F(StreamTest, SmallPiecesDoNotChangeTheChunking)
{
    // Fed one byte at a time, a chunk is still sealed only when the next byte arrives.
    const Bytes plain = PatternBytes(65536, 1);
    const Bytes file = SealInPieces(plain, identity.Recipient(), 1);
    // Exactly one tag is expected: the full chunk is the final one, and no empty chunk is added
    // after it.
    EXPECT_EQ(file.size(), HeaderSize(file) + PayloadNonceSize + 65536 + Tag);
    EXPECT_EQ(Open(file), plain);
}

TEST_F(StreamTest, EveryFileIsNew)
{
    const Bytes plain = PatternBytes(100, 2);
    const Bytes a = Seal(plain);
    const Bytes b = Seal(plain);
    EXPECT_NE(a, b);
    const std::size_t ha = HeaderSize(a);
    const std::size_t hb = HeaderSize(b);
    // Compares the 16 bytes right after each header, the payload nonce, so a repeat fails even
    // when the rest differs.
    EXPECT_NE(
        Bytes(a.begin() + static_cast<std::ptrdiff_t>(ha), a.begin() + static_cast<std::ptrdiff_t>(ha + 16)),
        Bytes(b.begin() + static_cast<std::ptrdiff_t>(hb), b.begin() + static_cast<std::ptrdiff_t>(hb + 16)))
        << "the payload nonce repeats";
}

// kind stays empty when no AgeError was thrown, and released holds the plaintext handed out before
// any failure.
struct CutResult
{
    std::optional<ErrorKind> kind;
    bool complete = false;
    Bytes released;
};

// Opens file streaming, collecting what is released before a failure.
CutResult OpenStreaming(const Bytes& file, const X25519Identity& identity)
{
    CutResult result;
    try {
        SpanSource source(file);
        Decryptor decryptor(source, identity);
        // NextChunk returns an empty span at the end. A throw skips complete and leaves released
        // with what came before it.
        for (auto chunk = decryptor.NextChunk(); !chunk.empty(); chunk = decryptor.NextChunk())
            result.released.insert(result.released.end(), chunk.begin(), chunk.end());
        result.complete = decryptor.Complete();
    } catch (const AgeError& e) {
        result.kind = e.Kind();
    }
    return result;
}

TEST_F(StreamTest, ACutFileNeverLooksComplete)
{
    const Bytes plain = PatternBytes(2 * 65536 + 100, 3);
    const Bytes file = Seal(plain);
    // The plaintext is two full chunks and a 100-byte final chunk, so the sealed payload is three
    // chunks after the nonce.
    const std::size_t header = HeaderSize(file);
    const std::size_t payload = header + PayloadNonceSize;
    const std::size_t sealedChunk = ChunkSize + Tag;
    // Each cut lists the kinds it accepts. Cuts up to inside the nonce are header errors. A cut
    // inside a chunk may read as truncated or damaged, and a cut on a chunk boundary must read as
    // truncated.
    const struct
    {
        const char* where;
        std::size_t length;
        std::set<ErrorKind> kinds;
    } cuts[] = {
        {"nothing left", 0, {ErrorKind::HeaderMalformed}},
        {"one byte", 1, {ErrorKind::HeaderMalformed}},
        {"inside the MAC line", header - 10, {ErrorKind::HeaderMalformed}},
        {"before the MAC line's line feed", header - 1, {ErrorKind::HeaderMalformed}},
        {"right after the header", header, {ErrorKind::HeaderMalformed}},
        {"inside the nonce", header + 15, {ErrorKind::HeaderMalformed}},
        {"after the nonce", payload, {ErrorKind::PayloadTruncated}},
        {"inside the first chunk's data",
         payload + 1000,
         {ErrorKind::PayloadTruncated, ErrorKind::PayloadDamaged}},
        {"inside the first chunk's tag",
         payload + sealedChunk - 1,
         {ErrorKind::PayloadTruncated, ErrorKind::PayloadDamaged}},
        {"after the first chunk", payload + sealedChunk, {ErrorKind::PayloadTruncated}},
        {"one byte into the second chunk", payload + sealedChunk + 1, {ErrorKind::PayloadTruncated}},
        {"after the second chunk", payload + 2 * sealedChunk, {ErrorKind::PayloadTruncated}},
        {"inside the final chunk",
         payload + 2 * sealedChunk + 50,
         {ErrorKind::PayloadTruncated, ErrorKind::PayloadDamaged}},
        {"one byte short", file.size() - 1, {ErrorKind::PayloadTruncated, ErrorKind::PayloadDamaged}},
    };
    for (const auto& cut : cuts) {
        SCOPED_TRACE(cut.where);
        const Bytes cutFile(file.begin(), file.begin() + static_cast<std::ptrdiff_t>(cut.length));
        const CutResult result = OpenStreaming(cutFile, identity);
        EXPECT_FALSE(result.complete);
        ASSERT_TRUE(result.kind.has_value());
        EXPECT_EQ(cut.kinds.count(*result.kind), 1U) << KindName(*result.kind);
        // Only whole authenticated chunks come out, and only those before the cut.
        EXPECT_EQ(result.released.size() % ChunkSize, 0U);
        // Released bytes must match the start of the original plaintext.
        EXPECT_TRUE(std::equal(result.released.begin(), result.released.end(), plain.begin()));
    }
}

TEST_F(StreamTest, ASmallFileCutAnywhereFails)
{
    // 300 bytes make a single chunk that is also the final one, so every shorter length loses it
    // and nothing may be released.
    const Bytes plain = PatternBytes(300, 4);
    const Bytes file = Seal(plain);
    for (std::size_t length = 0; length < file.size(); ++length) {
        const Bytes cutFile(file.begin(), file.begin() + static_cast<std::ptrdiff_t>(length));
        const CutResult result = OpenStreaming(cutFile, identity);
        EXPECT_FALSE(result.complete) << length;
        EXPECT_TRUE(result.kind.has_value()) << length;
        EXPECT_TRUE(result.released.empty()) << length;
    }
}

TEST_F(StreamTest, AChangedFileFailsWithTheKindOfItsChange)
{
    const Bytes plain = PatternBytes(2 * 65536 + 100, 5);
    const Bytes file = Seal(plain);
    const std::size_t header = HeaderSize(file);
    // Locates the parts of the header text. share is the first character after "-> X25519 ", body
    // is the first byte of the next line, and mac is the first character after "--- ".
    const std::string text(file.begin(), file.begin() + static_cast<std::ptrdiff_t>(header));
    const std::size_t share = text.find("-> X25519 ") + 10;
    const std::size_t body = text.find('\n', share) + 1;
    const std::size_t mac = text.find("--- ") + 4;
    const std::size_t payload = header + PayloadNonceSize;
    // A Base64 character changed to another stays valid Base64 (the first of a group carries six
    // bits of data): the change reaches the key, not the grammar.
    auto otherBase64 = [](std::uint8_t c) { return static_cast<std::uint8_t>(c == 'A' ? 'B' : 'A'); };
    const struct
    {
        const char* what;
        std::size_t at;
        bool base64;
        ErrorKind kind;
    } changes[] = {
        {"version line", 3, false, ErrorKind::HeaderMalformed},
        {"stanza type", share - 2, false, ErrorKind::NoIdentityMatched}, // then no X25519 stanza is left
        {"ephemeral share", share, true, ErrorKind::NoIdentityMatched},
        {"wrapped file key", body, true, ErrorKind::NoIdentityMatched},
        {"a line feed", body - 1, false, ErrorKind::HeaderMalformed},
        {"MAC", mac, true, ErrorKind::HeaderMacFailed},
        {"payload nonce", header + 3, false, ErrorKind::PayloadDamaged},
        {"first chunk's data", payload + 10, false, ErrorKind::PayloadDamaged},
        {"first chunk's tag", payload + ChunkSize + 3, false, ErrorKind::PayloadDamaged},
        {"second chunk", payload + ChunkSize + Tag + 7, false, ErrorKind::PayloadDamaged},
        {"final chunk's tag", file.size() - 1, false, ErrorKind::PayloadDamaged},
    };
    for (const auto& change : changes) {
        SCOPED_TRACE(change.what);
        Bytes changed = file;
        // Base64 positions get a different valid character. Other positions have their low bit
        // flipped.
        changed[change.at] = change.base64 ? otherBase64(changed[change.at]) : changed[change.at] ^ 0x01;
        const CutResult result = OpenStreaming(changed, identity);
        EXPECT_FALSE(result.complete);
        EXPECT_EQ(result.kind, change.kind);
        EXPECT_TRUE(std::equal(result.released.begin(), result.released.end(), plain.begin()));
    }
}

TEST_F(StreamTest, SwappedDroppedOrAddedChunksFail)
{
    // 3*65536+10 bytes give four chunks. swapped exchanges the first two sealed chunks, dropped
    // removes the second, trailing adds one byte after the final chunk, and twoFiles appends a
    // whole second file.
    const Bytes plain = PatternBytes(3 * 65536 + 10, 6);
    const Bytes file = Seal(plain);
    const auto payload = static_cast<std::ptrdiff_t>(HeaderSize(file) + PayloadNonceSize);
    const auto sealed = static_cast<std::ptrdiff_t>(ChunkSize + Tag);
    Bytes swapped = file;
    std::swap_ranges(swapped.begin() + payload, swapped.begin() + payload + sealed,
                     swapped.begin() + payload + sealed);
    Bytes dropped = file;
    dropped.erase(dropped.begin() + payload + sealed, dropped.begin() + payload + 2 * sealed);
    Bytes trailing = file;
    trailing.push_back(0);
    Bytes twoFiles = file;
    const Bytes second = Seal(PatternBytes(10, 7));
    twoFiles.insert(twoFiles.end(), second.begin(), second.end());
    // Keeps three whole chunks that all authenticate but none marked final, so this must read as
    // truncated rather than damaged.
    const Bytes lastNotFinal(file.begin(), file.begin() + payload + 3 * sealed); // cut at a boundary
    for (const Bytes* damaged : {&swapped, &dropped, &trailing, &twoFiles}) {
        const CutResult result = OpenStreaming(*damaged, identity);
        EXPECT_FALSE(result.complete);
        EXPECT_EQ(result.kind, ErrorKind::PayloadDamaged);
    }
    EXPECT_EQ(OpenStreaming(lastNotFinal, identity).kind, ErrorKind::PayloadTruncated);
}

TEST_F(StreamTest, TheRightKeyAmongSeveralOpensAndAWrongOneDoesNot)
{
    const Bytes plain = PatternBytes(1000, 8);
    const Bytes file = Seal(plain);
    std::vector<X25519Identity> keys;
    keys.push_back(X25519Identity::Generate());
    // A copy made by encoding and parsing, so the match rests on the key and not on the same
    // object.
    keys.push_back(X25519Identity::Parse(identity.Encode().text()));
    EXPECT_EQ(Decrypt(file, keys), plain);
    // Leaves only the unrelated key.
    keys.pop_back();
    EXPECT_EQ(KindThrownBy([&] { (void)Decrypt(file, keys); }), ErrorKind::NoIdentityMatched);
    // An empty identity list is also no match.
    EXPECT_EQ(KindThrownBy([&] { (void)Decrypt(file, {}); }), ErrorKind::NoIdentityMatched);

    // A file for two recipients opens with either key.
    const X25519Recipient recipients[] = {keys[0].Recipient(), identity.Recipient()};
    Bytes both;
    VectorSink sink(both);
    // The Encryptor takes a list of recipients and writes one stanza per recipient, so both keys
    // can open the file.
    Encryptor encryptor(recipients, sink);
    encryptor.Write(plain);
    encryptor.Finish();
    EXPECT_EQ(Decrypt(both, keys), plain);
    EXPECT_EQ(Open(both), plain);
}

TEST_F(StreamTest, AnUnfinishedFileIsCutShort)
{
    for (std::size_t size : {0, 100, 65536, 65537}) {
        Bytes file;
        VectorSink sink(file);
        {
            Encryptor encryptor(identity.Recipient(), sink);
            encryptor.Write(PatternBytes(size, 9));
        } // no Finish
        const CutResult result = OpenStreaming(file, identity);
        EXPECT_FALSE(result.complete) << size;
        EXPECT_EQ(result.kind, ErrorKind::PayloadTruncated) << size;
    }
}

TEST_F(StreamTest, WritingAfterFinishIsAMistake)
{
    Bytes file;
    VectorSink sink(file);
    Encryptor encryptor(identity.Recipient(), sink);
    encryptor.Write(PatternBytes(10, 1));
    encryptor.Finish();
    // After Finish, both Write and Finish throw logic_error and add nothing to the sink.
    const std::size_t size = file.size();
    EXPECT_THROW(encryptor.Write(PatternBytes(1, 1)), std::logic_error);
    EXPECT_THROW(encryptor.Finish(), std::logic_error);
    EXPECT_EQ(file.size(), size);
}

TEST_F(StreamTest, AFailureStaysAndReleasesNothingMore)
{
    Bytes file = Seal(PatternBytes(3 * 65536, 10));
    // Three full chunks; byte 5 of the second sealed chunk is flipped, so the first chunk still
    // authenticates.
    file[HeaderSize(file) + PayloadNonceSize + ChunkSize + Tag + 5] ^= 0x80; // the second chunk
    SpanSource source(file);
    Decryptor decryptor(source, identity);
    EXPECT_EQ(decryptor.NextChunk().size(), ChunkSize);
    // The failure repeats on every later call, and Read reports it too, so no later chunk can slip
    // out.
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(KindThrownBy([&] { (void)decryptor.NextChunk(); }), ErrorKind::PayloadDamaged);
        EXPECT_FALSE(decryptor.Complete());
    }
    std::uint8_t buffer[10];
    EXPECT_EQ(KindThrownBy([&] { (void)decryptor.Read(buffer); }), ErrorKind::PayloadDamaged);
}

// Fails after a number of bytes, as a disk can.
class FailingSource final : public ByteSource
{
public:
    // Holds a reference, so the caller's Bytes must outlive the source.
    FailingSource(const Bytes& data, std::size_t failAt) : data_(data), failAt_(failAt) {}
    std::size_t Read(std::span<std::uint8_t> out) override
    {
        // Once at_ reaches failAt_, every Read throws Io.
        if (at_ >= failAt_)
            throw AgeError(ErrorKind::Io, "Could not read the encrypted file: the disk failed.");
        // A read never crosses failAt_ and returns 0 at the end of the data. Example: with failAt
        // 10 and a 64-byte buffer, the first Read returns 10 and the next one throws.
        const std::size_t n = std::min({out.size(), failAt_ - at_, data_.size() - at_});
        std::copy_n(data_.begin() + static_cast<std::ptrdiff_t>(at_), n, out.begin());
        at_ += n;
        return n;
    }

private:
    const Bytes& data_;
    std::size_t failAt_;
    std::size_t at_ = 0;
};

TEST_F(StreamTest, ReadAndWriteFailuresAreReportedAsSuch)
{
    const Bytes file = Seal(PatternBytes(3 * 65536, 11));
    // Fail points sit inside the header, just into the payload, and near the end. Each must
    // surface as Io, not as truncation or damage.
    for (std::size_t failAt : {std::size_t{10}, HeaderSize(file) + 100, file.size() - 1000}) {
        FailingSource source(file, failAt);
        const auto kind = KindThrownBy([&] {
            Decryptor decryptor(source, identity);
            while (!decryptor.NextChunk().empty()) {
            }
        });
        EXPECT_EQ(kind, ErrorKind::Io) << failAt;
    }

    std::stringstream broken;
    broken.setstate(std::ios::badbit);
    OstreamSink sink(broken);
    // With badbit set, constructing the Encryptor already throws Io, so it writes to the sink
    // before any Write.
    EXPECT_EQ(KindThrownBy([&] { Encryptor encryptor(identity.Recipient(), sink); }), ErrorKind::Io);
}

TEST_F(StreamTest, StandardStreamsCarryAFile)
{
    const Bytes plain = PatternBytes(150000, 12);
    // One binary stream is written to and then read back from.
    std::stringstream stream(std::ios::in | std::ios::out | std::ios::binary);
    OstreamSink sink(stream);
    Encryptor encryptor(identity.Recipient(), sink);
    encryptor.Write(plain);
    encryptor.Finish();
    IstreamSource source(stream);
    Decryptor decryptor(source, identity);
    // The buffer has 10 spare bytes, so the loop stops on a Read that returns 0 with room left,
    // that is at the true end, which Complete() then confirms.
    Bytes back(plain.size() + 10);
    std::size_t got = 0;
    while (const std::size_t n = decryptor.Read(std::span(back).subspan(got)))
        got += n;
    back.resize(got);
    EXPECT_EQ(back, plain);
    EXPECT_TRUE(decryptor.Complete());
}

} // namespace
