// The folders the folder tree shows: read one level at a time, as the user opens a branch.
#pragma once

#include <bolthold/platform/win32/Windows.h>

#include <filesystem>
#include <string>
#include <vector>

namespace bolthold::platform::win32 {

// Whether an entry with these attributes is shown: folders only, none hidden or belonging to the
// system, and no junction or symbolic link (its target is shown where it really is).
bool IsListedFolder(DWORD attributes);

// Names in the order the tree shows them: letter case does not count.
void SortFolderNames(std::vector<std::wstring>& names);

// The listed subfolders of folder, by name, sorted; empty when folder cannot be read.
std::vector<std::wstring> SubFolders(const std::filesystem::path& folder);

// Whether folder has one listed subfolder at least: stops at the first.
bool HasSubFolders(const std::filesystem::path& folder);

} // namespace bolthold::platform::win32
