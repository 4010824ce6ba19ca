#pragma once

#include <string>
#include <string_view>

namespace bolthold::core {

// The password record holds, sealed, an Argon2id verifier in libsodium's self-describing form
// (algorithm, limits, salt, hash), never the password. Passwords are UTF-8 bytes.
class PasswordVerifier
{
public:
    enum class Outcome {
        Match,
        MatchNeedsUpgrade, // right password, but the record is the older form or its limits are outdated
        Mismatch,
        Malformed, // the record looks like a verifier but cannot be read as one
    };

    // A new verifier (fresh salt each time). Throws std::runtime_error when hashing fails, which
    // happens only when memory runs out.
    static std::string Create(std::string_view password);

    // Whether an unsealed record is a verifier rather than the older form (the password itself).
    static bool IsVerifier(std::string_view record);

    // Checks a password against an unsealed record in time that does not depend on where they differ.
    static Outcome Check(std::string_view record, std::string_view password);
};

} // namespace bolthold::core
