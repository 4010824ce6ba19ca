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

// The sealed mode bits the locked folder had (octal), where they are its access rights (Linux), so
// that Unlock gives back exactly who could open it. Missing: Unlock uses the default rule.
inline constexpr std::string_view LockMode = "lock mode";

// The sealed identity of the locked folder (FileSystem::Identity) as it was when it was locked, so
// that Unlock clears the record of a folder that seems back in its place only when it is that very
// folder. Missing: Unlock cannot tell, and asks.
inline constexpr std::string_view LockIdentity = "lock identity";

inline constexpr std::array All{Password, LockedFolder, LockLocation, LockMode, LockIdentity};

} // namespace bolthold::core::keys
