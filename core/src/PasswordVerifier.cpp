/*
 * Makes and checks password verifiers with libsodium's Argon2id string format at the interactive
 * limits. `Check` also accepts the older form, which stores the password itself, and reports a
 * match of it as needing an upgrade. Its four outcomes let callers tell a wrong password from a
 * damaged record, and a current verifier from one to rewrite.
 */
#include <bolthold/core/PasswordVerifier.h>

#include <array>
#include <cstring>
#include <stdexcept>

#include <sodium.h>

namespace bolthold::core {
namespace {

constexpr std::string_view kPrefix = "$argon2id$";

void EnsureSodium()
{
    // The static local runs `sodium_init` once and keeps its result, so a failed start throws on
    // every later call.
    static const int started = sodium_init();
    if (started < 0)
        throw std::runtime_error("The password library could not be started.");
}

using Digest = std::array<unsigned char, crypto_generichash_BYTES>;

Digest Hash(std::string_view bytes)
{
    Digest digest{};
    crypto_generichash(digest.data(), digest.size(), reinterpret_cast<const unsigned char*>(bytes.data()),
                       bytes.size(), nullptr, 0);
    return digest;
}

} // namespace

std::string PasswordVerifier::Create(std::string_view password)
{
    EnsureSodium();
    std::array<char, crypto_pwhash_STRBYTES> out{};
    if (crypto_pwhash_str_alg(out.data(), password.data(), password.size(),
                              crypto_pwhash_OPSLIMIT_INTERACTIVE, crypto_pwhash_MEMLIMIT_INTERACTIVE,
                              crypto_pwhash_ALG_ARGON2ID13) != 0)
        throw std::runtime_error("There is not enough memory to protect the password.");
    // libsodium writes a NUL-terminated string, and the copy stops at that NUL.
    return std::string(out.data());
}

bool PasswordVerifier::IsVerifier(std::string_view record)
{
    // Only the prefix is tested here; `Check` lets libsodium parse the rest.
    return record.substr(0, kPrefix.size()) == kPrefix;
}

PasswordVerifier::Outcome PasswordVerifier::Check(std::string_view record, std::string_view password)
{
    EnsureSodium();
    if (!IsVerifier(record)) {
        // The older form holds the password itself: compare digests so that neither the length nor
        // the first differing byte shows in the time taken.
        const Digest stored = Hash(record);
        const Digest typed = Hash(password);
        return sodium_memcmp(stored.data(), typed.data(), stored.size()) == 0 ? Outcome::MatchNeedsUpgrade
                                                                              : Outcome::Mismatch;
    }
    std::array<char, crypto_pwhash_STRBYTES> verifier{};
    // The verifier must leave room for the terminating NUL. An embedded NUL would hide the bytes
    // after it from libsodium.
    if (record.size() >= verifier.size() || record.find('\0') != std::string_view::npos)
        return Outcome::Malformed;
    std::memcpy(verifier.data(), record.data(), record.size());
    // `needs_rehash` returns a negative value for a string it cannot parse and a positive one when
    // its limits differ. Testing it before verifying reports damage ahead of a mismatch.
    const int outdated = crypto_pwhash_str_needs_rehash(verifier.data(), crypto_pwhash_OPSLIMIT_INTERACTIVE,
                                                        crypto_pwhash_MEMLIMIT_INTERACTIVE);
    if (outdated < 0)
        return Outcome::Malformed;
    if (crypto_pwhash_str_verify(verifier.data(), password.data(), password.size()) != 0)
        return Outcome::Mismatch;
    return outdated > 0 ? Outcome::MatchNeedsUpgrade : Outcome::Match;
}

} // namespace bolthold::core
