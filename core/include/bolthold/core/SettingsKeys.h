// Every value Bolthold keeps in the settings store (application "system", section "system").
#pragma once

#include <array>
#include <string_view>

namespace bolthold::core::keys {

// The sealed password verifier.
inline constexpr std::string_view Password = "root";
// The sealed full path the locked folder came from; empty when nothing is locked.
inline constexpr std::string_view LockedFolder = "registry key";
// The sealed folder the locked folder was moved into, so that Unlock finds it from any working
// directory.
inline constexpr std::string_view LockLocation = "lock location";

inline constexpr std::array All{Password, LockedFolder, LockLocation};

} // namespace bolthold::core::keys
