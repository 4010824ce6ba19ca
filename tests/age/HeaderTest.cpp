// The header: written exactly as age writes it, read with the strict grammar, bounded in size.
#include "VectorFiles.h"

using namespace bolthold::age;
using namespace age_testing;

namespace {

// Views the characters of `text` as bytes without copying, so the span is valid only while `text`
// lives.
std::span<const std::uint8_t> AsBytes(std::string_view text)
{
    return {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()};
}

// Each vector stores its file key as hex in its "file key" field.
SecretBuffer KeyOf(const Vector& v)
{
    return SecretBuffer::CopyOf(FromHex(v.Field("file key")));
}

// Parsing a vector's header and writing its stanzas again under its file key gives the same bytes,
// MAC included: the writer wraps bodies and computes the MAC as age does.
TEST(Header, WritingTheVectorsStanzasAgainGivesTheirHeader)
{
    for (const char* name :
         {"x25519", "x25519_multiple_recipients", "x25519_grease", "stanza_valid_characters",
          "stanza_empty_body", "stanza_empty_last_line", "stream_two_chunks"}) {
        SCOPED_TRACE(name);
        const Vector v = ReadVector(VectorFolder() / name);
        std::size_t size = 0;
        // `size` receives the number of bytes the header takes, up to and including the MAC line's
        // line feed.
        const Header header = ParseHeader(v.file, &size);
        // Keeps only the header bytes and leaves out the payload that follows them.
        const std::string original(v.file.begin(), v.file.begin() + static_cast<std::ptrdiff_t>(size));
        EXPECT_TRUE(original.ends_with("\n"));
        // The rewritten header must match byte for byte, so line wrapping, argument spacing and
        // the MAC must all agree.
        EXPECT_EQ(WriteHeader(header.stanzas, KeyOf(v)), original);
        // `macInput` is the header text that the MAC covers; recomputing the MAC over it must give
        // the stored value.
        EXPECT_EQ(HeaderMac(AsBytes(header.macInput), KeyOf(v)), header.mac);
    }
}

TEST(Header, BodiesWrapAt64ColumnsWithAShortLastLine)
{
    // A 16-byte all-zero key; only the layout of the body lines is checked here, not any MAC
    // value.
    SecretBuffer key(16);
    // 48 bytes encode to exactly 64 characters, so 47, 48 and 49 end just before, at and just
    // after a full line (likewise 95 to 97).
    for (std::size_t bodySize : {0, 1, 47, 48, 49, 95, 96, 97, 500}) {
        SCOPED_TRACE(bodySize);
        const Stanza stanza{{"test", "a", "b"}, PatternBytes(bodySize, static_cast<std::uint32_t>(bodySize))};
        const std::string text = WriteHeader({stanza}, key);
        // Every body line: 64 columns, except the last, which is shorter (empty after a full line).
        const std::size_t bodyStart = text.find("-> test a b\n") + 12;
        // The Base64 alphabet has no '-', so the first "---" is the start of the MAC line.
        const std::size_t bodyEnd = text.find("---");
        std::size_t lines = 0;
        for (std::size_t at = bodyStart; at < bodyEnd; ++lines) {
            const std::size_t feed = text.find('\n', at);
            const std::size_t length = feed - at;
            at = feed + 1;
            EXPECT_TRUE(at == bodyEnd ? length < 64 : length == 64) << text;
        }
        // (n*4+2)/3 is the unpadded encoded length. For 500 bytes that is 667 characters: 10 full
        // lines plus one of 27, so 11 lines; 96 bytes give 128 characters, two full lines and an
        // empty one, so 3.
        EXPECT_EQ(lines, (bodySize * 4 + 2) / 3 / 64 + 1);
        std::size_t size = 0;
        const Header back = ParseHeader(AsBytes(text), &size);
        // The text holds a header and nothing after it, so the parser must consume all of it.
        EXPECT_EQ(size, text.size());
        ASSERT_EQ(back.stanzas.size(), 1U);
        EXPECT_EQ(back.stanzas[0].arguments, stanza.arguments);
        EXPECT_EQ(back.stanzas[0].body, stanza.body);
    }
}

TEST(Header, RefusesWhatTheGrammarDoesNotAllow)
{
    // 43 'A' characters decode to 32 zero bytes, and their two leftover bits are zero, which makes
    // the line canonical. The "not canonical" case ends in 'B', which sets one of those bits.
    const std::string mac = "--- " + std::string(43, 'A') + "\n";
    const std::string v1 = "age-encryption.org/v1\n";
    const struct
    {
        const char* why;
        std::string text;
    } cases[] = {
        {"empty", ""},
        {"another format", "Hello, world\n"},
        {"another version", "age-encryption.org/v2\n-> X\n\n" + mac},
        {"armored", "-----BEGIN AGE ENCRYPTED FILE-----\n"},
        {"no stanza", v1 + mac},
        {"no line feed after the version", "age-encryption.org/v1"},
        {"ends inside a stanza", v1 + "-> X\n"},
        {"stanza mark without space", v1 + "->X\n\n" + mac},
        {"stanza without argument", v1 + "-> \n\n" + mac},
        {"trailing space after the arguments", v1 + "-> X \n\n" + mac},
        {"two spaces between arguments", v1 + "-> X  Y\n\n" + mac},
        {"a tab in an argument", v1 + "-> X\tY\n\n" + mac},
        {"a byte beyond ASCII in an argument", v1 + "-> X\xc3\xa9\n\n" + mac},
        {"body line of 65 columns", v1 + "-> X\n" + std::string(64, 'A') + "A\n\n" + mac},
        {"no short line after a full one", v1 + "-> X\n" + std::string(64, 'A') + "\n" + mac},
        {"padding in the body", v1 + "-> X\nAA==\n" + mac},
        {"MAC missing its space", v1 + "-> X\n\n---" + std::string(43, 'A') + "\n"},
        {"MAC too short", v1 + "-> X\n\n--- " + std::string(42, 'A') + "\n"},
        {"MAC not canonical", v1 + "-> X\n\n--- " + std::string(42, 'A') + "B\n"},
        {"MAC line without line feed", v1 + "-> X\n\n--- " + std::string(43, 'A')},
        {"line that is neither", v1 + "-> X\n\nhello\n" + mac},
        {"carriage returns", "age-encryption.org/v1\r\n-> X\r\n\r\n" + mac},
    };
    // Each case must throw an AgeError of kind HeaderMalformed; ADD_FAILURE records an accepted
    // text and lets the loop go on.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.why);
        try {
            (void)ParseHeader(AsBytes(c.text));
            ADD_FAILURE() << "accepted";
        } catch (const AgeError& e) {
            EXPECT_EQ(e.Kind(), ErrorKind::HeaderMalformed) << e.what();
        }
    }
    // The smallest header the grammar allows.
    EXPECT_NO_THROW((void)ParseHeader(AsBytes(v1 + "-> X\n\n" + mac)));
}

TEST(Header, SaysWhichOnesAreNotForThisProgram)
{
    // Returns the error text, or "accepted" when parsing does not throw.
    auto message = [](std::string_view text) {
        try {
            (void)ParseHeader(AsBytes(text));
        } catch (const AgeError& e) {
            return std::string(e.what());
        }
        return std::string("accepted");
    };
    EXPECT_NE(message("").find("empty"), std::string::npos);
    EXPECT_NE(message("age-encryption.org/v2\n").find("version"), std::string::npos);
    EXPECT_NE(message("-----BEGIN AGE ENCRYPTED FILE-----\n").find("armor"), std::string::npos);
}

// Produces the same byte forever: a header that never ends must be refused, not read to the end.
class EndlessSource final : public ByteSource
{
public:
    // Hands out `prefix` first, then `fill` bytes without end.
    explicit EndlessSource(std::string prefix, char fill) : prefix_(std::move(prefix)), fill_(fill) {}
    // Always fills the whole buffer and returns its full size, so a reader never sees end of
    // input.
    std::size_t Read(std::span<std::uint8_t> out) override
    {
        std::size_t n = 0;
        for (; n < out.size() && at_ < prefix_.size(); ++n)
            out[n] = static_cast<std::uint8_t>(prefix_[at_++]);
        std::fill(out.begin() + static_cast<std::ptrdiff_t>(n), out.end(), static_cast<std::uint8_t>(fill_));
        // Counts every byte handed out, so a test can see how far the parser read before it
        // stopped.
        total += out.size();
        return out.size();
    }
    std::size_t total = 0;

private:
    std::string prefix_;
    std::size_t at_ = 0;
    char fill_;
};

// Each endless input must end in HeaderMalformed, and reading may go at most 64 KiB past
// MaxHeaderSize.
TEST(Header, EndlessInputIsRefusedAfterAMebibyte)
{
    const X25519Identity identity = X25519Identity::Generate();
    const struct
    {
        const char* why;
        std::string prefix;
        char fill;
    } cases[] = {
        {"one endless line", "", 'a'},
        {"an endless stanza body", "age-encryption.org/v1\n-> X\n", 'A'},
        {"endless stanzas", "age-encryption.org/v1\n", '\n'},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.why);
        EndlessSource source(c.prefix, c.fill);
        // Constructing the Decryptor is enough to read the header.
        EXPECT_EQ(KindThrownBy([&] { Decryptor decryptor(source, identity); }), ErrorKind::HeaderMalformed);
        EXPECT_LE(source.total, MaxHeaderSize + 64 * 1024);
    }
    // A long stanza body in full lines: refused at the same bound.
    std::string body;
    // 20000 lines of 65 bytes come to 1,300,000 bytes, more than the mebibyte named in the test's
    // title.
    for (int i = 0; i < 20000; ++i)
        body += std::string(64, 'A') + "\n";
    const std::string text = "age-encryption.org/v1\n-> X\n" + body + "\n--- " + std::string(43, 'A') + "\n";
    EXPECT_EQ(KindThrownBy([&] { (void)ParseHeader(AsBytes(text)); }), ErrorKind::HeaderMalformed);
}

// A passphrase stanza beside another stanza makes the header malformed; on its own it gives
// NoIdentityMatched with a message that names the passphrase.
TEST(Header, PassphraseStanzaBesideOthersIsRefused)
{
    const X25519Identity identity = X25519Identity::Generate();
    SecretBuffer fileKey(16);
    // An X25519 stanza that wraps a 16-byte all-zero file key for this identity.
    const Stanza mine = identity.Recipient().Wrap(fileKey);
    const Stanza scrypt{{"scrypt", "c2FsdHNhbHRzYWx0c2FsdA", "10"}, PatternBytes(32, 9)};
    const std::string mixed = WriteHeader({mine, scrypt}, fileKey);
    // The identity is read back from its own text, so unwrapping relies only on what Parse
    // recovers.
    const X25519Identity identities[] = {X25519Identity::Parse(identity.Encode().text())};
    EXPECT_EQ(KindThrownBy([&] { (void)UnwrapFileKey(ParseHeader(AsBytes(mixed)), identities); }),
              ErrorKind::HeaderMalformed);
    const std::string alone = WriteHeader({scrypt}, fileKey);
    try {
        (void)UnwrapFileKey(ParseHeader(AsBytes(alone)), identities);
        FAIL() << "opened a passphrase file";
    } catch (const AgeError& e) {
        EXPECT_EQ(e.Kind(), ErrorKind::NoIdentityMatched);
        EXPECT_NE(std::string(e.what()).find("passphrase"), std::string::npos) << e.what();
    }
    // Its own stanza, with the MAC under the right key, opens.
    const std::string good = WriteHeader({mine}, fileKey);
    // With only the identity's own stanza, unwrapping returns the file key itself.
    EXPECT_EQ(UnwrapFileKey(ParseHeader(AsBytes(good)), identities), fileKey);
}

} // namespace
