// Sealed text: what the settings store holds. Every command seals and unseals on a cipher object of
// its own with the empty key.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace bolthold::core {

std::string Seal(std::string_view text);

// The text, or std::nullopt when sealed is not an envelope made by this program's sealing (it does
// not decipher, or its length field fails the size check).
std::optional<std::string> Unseal(std::string_view sealed);

// Wipes a copy of a secret when it goes out of scope.
class Wiped
{
public:
    explicit Wiped(std::string& secret) : secret_(secret) {}
    ~Wiped();
    Wiped(const Wiped&) = delete;
    Wiped& operator=(const Wiped&) = delete;

private:
    std::string& secret_;
};

} // namespace bolthold::core
