// The password verifier: what goes into the password record instead of the password.
#include <ostream>
#include <string>

#include <gtest/gtest.h>
#include <sodium.h>

#include <bolthold/core/PasswordVerifier.h>

using bolthold::core::PasswordVerifier;
using Outcome = PasswordVerifier::Outcome;

namespace {

// One row of a parameterized suite: name becomes the test's name through the generator lambda, and
// password is a std::string so that rows with a NUL byte keep every byte. MalformedVerifier reuses
// it to hold a stored record instead of a password.
struct Case
{
    const char* name;
    std::string password;
};

// GoogleTest calls this to print a parameter, so only the row name appears in output and never the
// raw password bytes, which may include NUL or non-ASCII bytes.
void PrintTo(const Case& c, std::ostream* out)
{
    *out << c.name;
}

class VerifierRoundTrip : public ::testing::TestWithParam<Case>
{
};

TEST_P(VerifierRoundTrip, MatchesOnlyTheExactPassword)
{
    const std::string& password = GetParam().password;
    const std::string verifier = PasswordVerifier::Create(password);
    EXPECT_TRUE(PasswordVerifier::IsVerifier(verifier));
    // rfind with start position 0 can only match at the very beginning, so this is a prefix check.
    EXPECT_EQ(verifier.rfind("$argon2id$", 0), 0u);
    // An empty password would always be "found" at position 0, so the leak check runs only when
    // there is something to look for.
    if (!password.empty()) {
        EXPECT_EQ(verifier.find(password), std::string::npos);
    }
    EXPECT_EQ(PasswordVerifier::Check(verifier, password), Outcome::Match);
    // One extra byte turns the exact password into a near miss, which must not match.
    EXPECT_EQ(PasswordVerifier::Check(verifier, password + "x"), Outcome::Mismatch);
}

// The Embedded Nul row builds its string with an explicit length of 3; built from the literal
// alone, it would stop at the NUL and hold just "a".
INSTANTIATE_TEST_SUITE_P(Passwords, VerifierRoundTrip,
                         ::testing::Values(Case{"Ascii", "Correct Horse 9!"}, Case{"Empty", ""},
                                           Case{"Unicode", "p\xC3\xA4sswort \xE5\xAF\x86\xF0\x9F\x99\x82"},
                                           Case{"EmbeddedNul", std::string("a\0b", 3)}),
                         [](const auto& row) { return std::string(row.param.name); });

TEST(PasswordVerifier, RejectsNearMisses)
{
    const std::string verifier = PasswordVerifier::Create("Secret");
    for (const char* wrong : {"secret", "SECRET", "Secret ", " Secret", "Secre", ""})
        EXPECT_EQ(PasswordVerifier::Check(verifier, wrong), Outcome::Mismatch) << wrong;
}

TEST(PasswordVerifier, SaltMakesEachVerifierDifferent)
{
    // Two verifiers for the same password differ, which holds only if Create adds fresh randomness
    // on each call.
    EXPECT_NE(PasswordVerifier::Create("same"), PasswordVerifier::Create("same"));
}

TEST(PasswordVerifier, OlderFormMatchesAndAsksForUpgrade)
{
    // The older record held the password itself.
    EXPECT_FALSE(PasswordVerifier::IsVerifier("Old Secret"));
    // A record that is not a verifier is compared byte for byte with the typed password, and a
    // match still asks for an upgrade.
    EXPECT_EQ(PasswordVerifier::Check("Old Secret", "Old Secret"), Outcome::MatchNeedsUpgrade);
    EXPECT_EQ(PasswordVerifier::Check("Old Secret", "old secret"), Outcome::Mismatch);
    EXPECT_EQ(PasswordVerifier::Check("Old Secret", "Old Secret!"), Outcome::Mismatch);
    EXPECT_EQ(PasswordVerifier::Check("Old Secret", ""), Outcome::Mismatch);
    // An empty plain record matches only the empty password.
    EXPECT_EQ(PasswordVerifier::Check("", ""), Outcome::MatchNeedsUpgrade);
    EXPECT_EQ(PasswordVerifier::Check("", "x"), Outcome::Mismatch);
}

TEST(PasswordVerifier, OutdatedLimitsAskForUpgrade)
{
    // A verifier made with other limits than today's still matches, but should be renewed.
    ASSERT_GE(sodium_init(), 0);
    // The buffer is sized by libsodium's constant for a hash string and zeroed before the call
    // writes into it.
    char other[crypto_pwhash_STRBYTES] = {};
    // Using one more operation than the interactive limit makes a valid Argon2id string whose
    // parameters differ from the ones Create is expected to use.
    ASSERT_EQ(crypto_pwhash_str_alg(other, "pw", 2, crypto_pwhash_OPSLIMIT_INTERACTIVE + 1,
                                    crypto_pwhash_MEMLIMIT_INTERACTIVE, crypto_pwhash_ALG_ARGON2ID13),
              0);
    EXPECT_EQ(PasswordVerifier::Check(other, "pw"), Outcome::MatchNeedsUpgrade);
    EXPECT_EQ(PasswordVerifier::Check(other, "pW"), Outcome::Mismatch);
}

class MalformedVerifier : public ::testing::TestWithParam<Case>
{
};

TEST_P(MalformedVerifier, IsReportedAsSuch)
{
    const std::string& record = GetParam().password;
    // Each record starts with the verifier prefix, so it is treated as a verifier and not compared
    // as plain text; because it cannot be parsed, the result is Malformed rather than Mismatch.
    EXPECT_TRUE(PasswordVerifier::IsVerifier(record));
    EXPECT_EQ(PasswordVerifier::Check(record, "anything"), Outcome::Malformed);
}

// The Embedded Nul record is 19 bytes long: 14 before the NUL and 4 after it.
INSTANTIATE_TEST_SUITE_P(Records, MalformedVerifier,
                         ::testing::Values(Case{"PrefixOnly", "$argon2id$"},
                                           Case{"CutShort", "$argon2id$v=19$m=65536,t=2,p=1$c2FsdA"},
                                           Case{"TooLong", "$argon2id$" + std::string(200, 'a')},
                                           Case{"EmbeddedNul", std::string("$argon2id$v=19\0$m=1", 19)}),
                         [](const auto& row) { return std::string(row.param.name); });

} // namespace
