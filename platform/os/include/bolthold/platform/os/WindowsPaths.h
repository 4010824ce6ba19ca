// Paths as the Windows API is given them. A plain path is normalised by the system before use:
// trailing dots and spaces of its last name are cut ("foo." becomes "foo", the folder beside it),
// a name such as "CON" or "aux" is taken for a device, and the whole is limited to 260 characters.
// The extended-length form ("\\?\C:\...", "\\?\UNC\server\share\...") is used as it is written, so the
// folder the user chose is the one the system acts on.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>

namespace bolthold::platform {

// path in extended-length form: absolute (a relative path is taken against base, an absolute folder),
// with "." and ".." resolved by name only and backslashes between names. A path already in that form
// or a device path ("\\.\") is kept as it is; a relative path without a base too.
std::wstring ExtendedPath(std::wstring_view path, std::wstring_view base = {});

// The same path as the user sees it: "\\?\C:\x" as "C:\x", "\\?\UNC\server\share" as "\\server\share".
std::wstring DisplayPath(std::wstring_view path);

#ifdef _WIN32
// p in extended-length form, a relative path taken against the process's working directory: the form
// every file call on a chosen path gets.
std::wstring ApiPath(const std::filesystem::path& p);
#endif

} // namespace bolthold::platform
