#include "Sealing.h"

#include <bolthold/cipher/BlowFish.h>
#include <bolthold/core/Secret.h>

namespace bolthold::core {

std::string Seal(std::string_view text)
{
    BlowFish cipher;
    return cipher.EncryptString(std::string(text));
}

std::optional<std::string> Unseal(std::string_view sealed)
{
    BlowFish cipher;
    // A size-check report means the bytes did not come from this program's sealing.
    bool doubtful = false;
    cipher.SetReporter([&doubtful](const std::string&) { doubtful = true; });
    try {
        std::string text = cipher.DecryptString(std::string(sealed));
        if (doubtful)
            return std::nullopt;
        return text;
    } catch (const CipherError&) {
        return std::nullopt;
    }
}

Wiped::~Wiped()
{
    Wipe(secret_);
}

} // namespace bolthold::core
