// Paths as the folder lock and the folder choice see them: UTF-8 text for the user and the
// records, std::filesystem for the system.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>

namespace bolthold::core {

// Where Lock puts the folder, inside Bolthold's working directory. On Windows the shell shows a
// folder of this name as the Control Panel; elsewhere the leading dot hides it.
inline constexpr std::string_view LockName = ".{21EC2020-3AEA-1069-A2DD-08002B30309D}";

std::filesystem::path FromUtf8(std::string_view text);
std::string ToUtf8(const std::filesystem::path& path);

// Lexically normal, with the system's separators and no trailing separator (but a root keeps its
// own): the form paths are compared, recorded and shown in.
std::filesystem::path Clean(const std::filesystem::path& path);
// Clean(path) as UTF-8 text.
std::string Shown(const std::filesystem::path& path);

// The chosen-folder text: the last component of path without the last dot and what follows it.
// A drive's root and a name whose only dot is its first character give an empty text.
std::string BaseName(const std::filesystem::path& path);

// True when inner is outer or lies below it. Both are compared as given (cleaned, not resolved);
// letter case counts except on Windows.
bool IsSameOrInside(const std::filesystem::path& inner, const std::filesystem::path& outer);

// Whether text is well-formed UTF-8 (no overlong forms, no surrogates).
bool IsUtf8(std::string_view text);

} // namespace bolthold::core
