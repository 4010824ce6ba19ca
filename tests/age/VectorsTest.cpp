// The public age test vectors (vectors/, copied unchanged; vectors/README.txt says where from and how
// to read them), run through the decryptor. A vector passes when the decryptor succeeds exactly on
// "success", with the payload's SHA-256, and otherwise fails with the kind the vector names.
//
// Run: every vector that gives an X25519 identity (the only kind Bolthold uses), and those that give
// no identity at all (they must fail before any key is needed). Other identities a vector also gives
// are left out. Skipped, because Bolthold does not offer these features:
//   - armored files (ASCII armor): Bolthold writes and reads binary files only;
//   - vectors whose only key is a passphrase (scrypt): Bolthold protects its files with a key;
//   - vectors whose only keys are post-quantum hybrid (mlkem768x25519) identities.
#include "VectorFiles.h"

#include <map>
#include <set>

using namespace bolthold::age;
using namespace age_testing;

namespace fs = std::filesystem;

namespace {

std::vector<std::string> X25519IdentitiesOf(const Vector& v)
{
    std::vector<std::string> ids;
    const auto [first, last] = v.fields.equal_range("identity");
    for (auto it = first; it != last; ++it)
        if (it->second.starts_with("AGE-SECRET-KEY-1"))
            ids.push_back(it->second);
    return ids;
}

// Why a vector is not run, or empty when it is.
std::string SkipReason(const Vector& v)
{
    if (v.Field("armored") == "yes")
        return "ASCII armor is not supported";
    if (!X25519IdentitiesOf(v).empty())
        return {};
    if (!v.Field("passphrase").empty())
        return "passphrase (scrypt) files are not supported";
    if (v.fields.count("identity") > 0)
        return "post-quantum hybrid identities are not supported";
    return {};
}

std::vector<std::string> AllVectorNames()
{
    std::vector<std::string> names;
    std::error_code error;
    for (const auto& entry : fs::directory_iterator(VectorFolder(), error))
        if (entry.is_regular_file() && entry.path().filename() != "README.txt")
            names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

std::vector<std::string> RunVectorNames()
{
    std::vector<std::string> names;
    for (const std::string& name : AllVectorNames())
        if (SkipReason(ReadVector(VectorFolder() / name)).empty())
            names.push_back(name);
    return names;
}

std::set<ErrorKind> KindsFor(const std::string& expect)
{
    if (expect == "no match")
        return {ErrorKind::NoIdentityMatched};
    if (expect == "header failure")
        return {ErrorKind::HeaderMalformed};
    if (expect == "HMAC failure")
        return {ErrorKind::HeaderMacFailed};
    if (expect == "payload failure")
        return {ErrorKind::PayloadDamaged, ErrorKind::PayloadTruncated};
    throw std::runtime_error("unknown expectation \"" + expect + "\"");
}

class AgeVectors : public ::testing::TestWithParam<std::string>
{
};

TEST_P(AgeVectors, DecryptAsExpected)
{
    const Vector v = ReadVector(VectorFolder() / GetParam());
    if (!v.Field("comment").empty())
        RecordProperty("comment", v.Field("comment"));
    std::vector<X25519Identity> identities;
    for (const std::string& text : X25519IdentitiesOf(v))
        identities.push_back(X25519Identity::Parse(text));

    const std::string expect = v.Field("expect");
    try {
        const Bytes plain = Decrypt(v.file, identities);
        EXPECT_EQ(expect, "success") << "decrypted a file the vector says must fail";
        EXPECT_EQ(Sha256Hex(plain), v.Field("payload"));
    } catch (const AgeError& e) {
        ASSERT_NE(expect, "success") << "failed (" << KindName(e.Kind()) << "): " << e.what();
        EXPECT_TRUE(KindsFor(expect).count(e.Kind()) == 1)
            << "expected " << expect << ", got " << KindName(e.Kind()) << ": " << e.what();
        EXPECT_GT(std::string(e.what()).size(), 20U) << "a message a person can read";
    }
}

std::string VectorTestName(const ::testing::TestParamInfo<std::string>& param)
{
    return param.param;
}

INSTANTIATE_TEST_SUITE_P(Public, AgeVectors, ::testing::ValuesIn(RunVectorNames()), VectorTestName);

// A vector lost in copying would pass unnoticed above: every file is accounted for, run or skipped
// for one of the three stated reasons, and the X25519 ones are all run.
TEST(AgeVectorSet, EveryVectorIsRunOrSkippedForAStatedReason)
{
    std::map<std::string, int> counts;
    for (const std::string& name : AllVectorNames()) {
        const Vector v = ReadVector(VectorFolder() / name);
        const std::string reason = SkipReason(v);
        ++counts[reason.empty() ? "run" : reason];
        if (name.starts_with("x25519") || name.starts_with("stream_") || name.starts_with("hmac_") ||
            name.starts_with("stanza_") || name.starts_with("header_")) {
            EXPECT_EQ(reason, "") << name << " is an X25519, stream, HMAC or header vector";
        }
    }
    for (const auto& [what, n] : counts)
        std::cout << "  " << n << " vectors: " << what << "\n";
    EXPECT_EQ(counts["run"], 69);
    EXPECT_EQ(counts["ASCII armor is not supported"], 33);
    EXPECT_EQ(counts["passphrase (scrypt) files are not supported"], 24);
    EXPECT_EQ(counts["post-quantum hybrid identities are not supported"], 17);
    EXPECT_EQ(counts.size(), 4U);
}

} // namespace
