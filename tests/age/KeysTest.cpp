// Identities and recipients in their text forms, key files, guarded memory.
#include "AgeTestSupport.h"

using namespace bolthold::age;
using namespace age_testing;

namespace {

// The example pair of the format's description.
constexpr const char* ExampleIdentity =
    "AGE-SECRET-KEY-1GFPYYSJZGFPYYSJZGFPYYSJZGFPYYSJZGFPYYSJZGFPYYSJZGFPQ4EGAEX";
// The identity parses to this recipient, and each encodes back to its own text.
constexpr const char* ExampleRecipient = "age1zvkyg2lqzraa2lnjvqej32nkuu0ues2s82hzrye869xeexvn73equnujwj";

TEST(Keys, TheFormatsExampleIdentityGivesItsRecipient)
{
    const X25519Identity identity = X25519Identity::Parse(ExampleIdentity);
    EXPECT_EQ(identity.Recipient().Encode(), ExampleRecipient);
    EXPECT_EQ(identity.Encode().text(), ExampleIdentity);
    EXPECT_EQ(X25519Recipient::Parse(ExampleRecipient), identity.Recipient());
}

TEST(Keys, GeneratedIdentitiesComeBackFromTheirText)
{
    const X25519Identity a = X25519Identity::Generate();
    const X25519Identity b = X25519Identity::Generate();
    EXPECT_NE(a.Recipient(), b.Recipient());
    const SecretBuffer text = a.Encode();
    // 74 characters: the 15-character "AGE-SECRET-KEY-" part, the separator '1', 52 characters for
    // 32 bytes (256 bits in 5-bit groups) and a 6-character checksum.
    EXPECT_EQ(text.size(), 74U);
    EXPECT_TRUE(text.text().starts_with("AGE-SECRET-KEY-1"));
    EXPECT_EQ(text.text().find_first_of("abcdefghijklmnopqrstuvwxyz"), std::string_view::npos);
    const X25519Identity parsed = X25519Identity::Parse(text.text());
    EXPECT_EQ(parsed.Recipient(), a.Recipient());
    // SecretBuffer equality compares content, so the re-encoded text must match exactly.
    EXPECT_EQ(parsed.Encode(), text);

    const std::string recipient = a.Recipient().Encode();
    // 62 characters: "age" with its separator, 52 data characters and 6 checksum characters.
    EXPECT_EQ(recipient.size(), 62U);
    EXPECT_TRUE(recipient.starts_with("age1"));
    EXPECT_EQ(X25519Recipient::Parse(recipient), a.Recipient());
}

TEST(Keys, ParsingRefusesOtherTexts)
{
    // All lower case; Bech32 itself allows either case, but identities must be in upper case.
    std::string lowerIdentity = ExampleIdentity;
    std::transform(lowerIdentity.begin(), lowerIdentity.end(), lowerIdentity.begin(),
                   [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; });
    std::string upperRecipient = ExampleRecipient;
    std::transform(upperRecipient.begin(), upperRecipient.end(), upperRecipient.begin(),
                   [](char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; });
    std::string badChecksum = ExampleIdentity;
    // Changes the last checksum character to another, so only the checksum is wrong.
    badChecksum.back() = badChecksum.back() == 'X' ? 'Y' : 'X';
    const std::string notIdentities[] = {
        "",
        lowerIdentity, // age writes identities in upper case only
        ExampleRecipient,
        badChecksum,
        std::string(ExampleIdentity) + "\n",
        " " + std::string(ExampleIdentity),
        "AGE-SECRET-KEY-PQ-1HZLGZUPT4ETPKDEV8HSGFDCYZ4E522W0A7PU2LHT8EH9W6YLNC3SW78XKG",
        Bech32Encode("age-secret-key-", PatternBytes(31, 1)), // a key one byte short
        Bech32Encode("age-secret-key-", PatternBytes(33, 1)),
    };
    // Every text in the list must fail with KeyMalformed, including a neighbouring line feed or
    // space and data one byte short or long.
    for (const std::string& text : notIdentities) {
        EXPECT_EQ(KindThrownBy([&] { (void)X25519Identity::Parse(text); }), ErrorKind::KeyMalformed) << text;
    }
    // Recipients must be lower case, must carry exactly 32 bytes and must use the "age" prefix;
    // the "age1pq" case is well-formed Bech32 with another prefix.
    const std::string notRecipients[] = {
        "",
        upperRecipient,
        ExampleIdentity,
        "age1",
        Bech32Encode("age", PatternBytes(31, 2)),
        Bech32Encode("age1pq", PatternBytes(32, 2)),
        std::string(ExampleRecipient) + " ",
    };
    for (const std::string& text : notRecipients) {
        EXPECT_EQ(KindThrownBy([&] { (void)X25519Recipient::Parse(text); }), ErrorKind::KeyMalformed) << text;
    }
}

TEST(Keys, KeyFileAsAgeKeygenWritesIt)
{
    // CRLF line ends, comment lines and a trailing empty line are all accepted around the identity
    // line.
    const std::string text = std::string("# created: 2026-12-13T10:00:00Z\r\n# public key: ") +
                             ExampleRecipient + "\r\n" + ExampleIdentity + "\r\n\n";
    const auto identities = ParseIdentityFile(text);
    ASSERT_EQ(identities.size(), 1U);
    EXPECT_EQ(identities[0].Recipient().Encode(), ExampleRecipient);

    const X25519Identity other = X25519Identity::Generate();
    // The second identity's line has no line feed after it.
    const std::string two = std::string(ExampleIdentity) + "\n" + std::string(other.Encode().text());
    const auto both = ParseIdentityFile(two); // the last line needs no line feed
    ASSERT_EQ(both.size(), 2U);
    EXPECT_EQ(both[1].Recipient(), other.Recipient());
}

TEST(Keys, KeyFileFaultsNameTheLineButNotItsText)
{
    const std::string text = std::string("# key\n") + ExampleIdentity + "\n  " + ExampleIdentity + "\n";
    try {
        (void)ParseIdentityFile(text);
        FAIL() << "a line with leading spaces was taken";
    } catch (const AgeError& e) {
        EXPECT_EQ(e.Kind(), ErrorKind::KeyMalformed);
        EXPECT_NE(std::string(e.what()).find("Line 3"), std::string::npos) << e.what();
        // The message must not repeat the text of the secret line.
        EXPECT_EQ(std::string(e.what()).find("AGE-SECRET"), std::string::npos) << "the secret was repeated";
    }
    // A file with no identity line in it is refused.
    for (const char* empty : {"", "\n\n", "# only a comment\n"})
        EXPECT_EQ(KindThrownBy([&] { (void)ParseIdentityFile(empty); }), ErrorKind::KeyMalformed) << empty;
}

TEST(Keys, IdentityFileTextIsReadBack)
{
    const X25519Identity identity = X25519Identity::Generate();
    const SecretBuffer text = IdentityFileText(identity);
    // The file starts with the public key comment and ends in a line feed.
    EXPECT_TRUE(text.text().starts_with("# public key: " + identity.Recipient().Encode() + "\n"));
    EXPECT_TRUE(text.text().ends_with("\n"));
    const auto back = ParseIdentityFile(text.text());
    ASSERT_EQ(back.size(), 1U);
    EXPECT_EQ(back[0].Encode(), identity.Encode());
}

TEST(Keys, UnwrapTakesOnlyItsOwnX25519Stanzas)
{
    const X25519Identity mine = X25519Identity::Generate();
    const X25519Identity theirs = X25519Identity::Generate();
    SecretBuffer fileKey(FileKeySize);
    randombytes_buf(fileKey.data(), fileKey.size());
    const Stanza stanza = mine.Recipient().Wrap(fileKey);
    // An X25519 stanza has the type and the ephemeral share as its arguments, and a 32-byte body
    // here.
    ASSERT_EQ(stanza.arguments.size(), 2U);
    EXPECT_EQ(stanza.arguments[0], "X25519");
    EXPECT_EQ(stanza.body.size(), 32U);

    const auto unwrapped = mine.Unwrap(stanza);
    ASSERT_TRUE(unwrapped.has_value());
    EXPECT_EQ(*unwrapped, fileKey);
    // A stanza for another key gives an empty optional, not an error.
    EXPECT_FALSE(theirs.Unwrap(stanza).has_value());
    Stanza other = stanza;
    other.arguments[0] = "x25519"; // types are case-sensitive: another type, ignored
    EXPECT_FALSE(mine.Unwrap(other).has_value());
    // Two wraps of one key differ: a fresh ephemeral secret each time.
    EXPECT_NE(mine.Recipient().Wrap(fileKey).arguments[1], stanza.arguments[1]);
}

// A stanza of type X25519 that is badly formed throws HeaderMalformed instead of being skipped.
TEST(Keys, UnwrapRefusesBrokenX25519Stanzas)
{
    const X25519Identity mine = X25519Identity::Generate();
    SecretBuffer fileKey(FileKeySize);
    const Stanza good = mine.Recipient().Wrap(fileKey);
    // Copies the good stanza and applies one change to it.
    auto changed = [&](auto change) {
        Stanza s = good;
        change(s);
        return s;
    };
    const Stanza broken[] = {
        changed([](Stanza& s) { s.arguments.pop_back(); }),
        changed([](Stanza& s) { s.arguments.push_back("extra"); }),
        changed([](Stanza& s) { s.arguments[1] += "A"; }),
        changed([](Stanza& s) { s.arguments[1].pop_back(); }),
        changed([](Stanza& s) { s.body.pop_back(); }),
        changed([](Stanza& s) { s.body.push_back(0); }),
        changed([](Stanza& s) { s.arguments[1] = Base64Encode(Bytes(32, 0)); }), // the zero point
    };
    // The cases cover a missing or extra argument, a share one character too long or short, a body
    // one byte short or long, and the zero point.
    for (const Stanza& s : broken)
        EXPECT_EQ(KindThrownBy([&] { (void)mine.Unwrap(s); }), ErrorKind::HeaderMalformed)
            << s.arguments.size() << " " << s.arguments.back() << " " << s.body.size();
}

// Moving passes the same memory along and leaves the source empty with a null data pointer;
// equality compares both content and length.
TEST(SecretBuffer, MovesOwnershipAndComparesContent)
{
    SecretBuffer a = SecretBuffer::CopyOf(std::string_view("secret"));
    EXPECT_EQ(a.text(), "secret");
    const std::uint8_t* where = a.data();
    SecretBuffer b = std::move(a);
    EXPECT_EQ(b.data(), where);
    EXPECT_TRUE(a.empty()); // NOLINT(bugprone-use-after-move): moved-from state is part of the contract
    EXPECT_EQ(a.data(), nullptr);
    EXPECT_EQ(b, SecretBuffer::CopyOf(std::string_view("secret")));
    EXPECT_FALSE(b == SecretBuffer::CopyOf(std::string_view("secreT")));
    EXPECT_FALSE(b == SecretBuffer::CopyOf(std::string_view("secrets")));
    // A newly sized buffer starts as all zero bytes.
    SecretBuffer zero(16);
    EXPECT_TRUE(std::all_of(zero.bytes().begin(), zero.bytes().end(), [](std::uint8_t v) { return v == 0; }));
    // Move assignment replaces the 6 bytes of "secret" with the 16 zero bytes.
    b = std::move(zero);
    EXPECT_EQ(b.size(), 16U);
    EXPECT_TRUE(SecretBuffer(0).empty());
}

} // namespace
