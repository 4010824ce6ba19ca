#pragma once

#include <QString>

#include <filesystem>

namespace bolthold {

// Where Lock puts the folder, relative to the working directory. On Windows the shell shows a
// folder of this name as the Control Panel; elsewhere the leading dot hides it.
inline constexpr char LockName[] = ".{21EC2020-3AEA-1069-A2DD-08002B30309D}";

// The chosen-folder text: the last component of path without the last dot and what follows it.
// A drive's root and a name whose only dot is its first character give an empty text.
QString BaseName(const QString& path);

// True when inner is outer or lies below it. Both are compared as given (absolute, not resolved);
// letter case counts except on Windows.
bool IsSameOrInside(const QString& inner, const QString& outer);

// Paths cross between Qt and std::filesystem in the file system's own encoding.
std::filesystem::path ToPath(const QString& path);
QString FromPath(const std::filesystem::path& path);

} // namespace bolthold
