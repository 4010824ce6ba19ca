/*
 * Lists the subfolders of one folder for the tree. EachSubFolder walks a directory search and
 * hands each entry that passes IsDotEntry and IsListedFolder to a callback, which can stop the
 * walk early. SubFolders collects every name and then sorts them without regard to case;
 * HasSubFolders stops at the first one. A folder whose search cannot start gives nothing, so both
 * functions read it as having no subfolders.
 */
#include <bolthold/platform/win32/Folders.h>

#include <bolthold/platform/os/WindowsPaths.h>

#include <algorithm>
#include <functional>

namespace bolthold::platform::win32 {
namespace {

// In the extended form: a plain path would list "foo" for a folder named "foo.", and stop at MAX_PATH.
std::wstring Pattern(const std::filesystem::path& folder)
{
    std::wstring pattern = ApiPath(folder);
    // Only one separator goes before the *, even when the path already ends in one, as a drive
    // root does.
    if (!pattern.empty() && pattern.back() != L'\\')
        pattern += L'\\';
    pattern += L'*';
    return pattern;
}

bool IsDotEntry(const wchar_t* name)
{
    // Matches exactly "." and "..", the entries for the folder itself and its parent; a name such
    // as "..x" or ".git" does not match.
    return name[0] == L'.' && (name[1] == L'\0' || (name[1] == L'.' && name[2] == L'\0'));
}

// Calls take(name) for each listed subfolder until it returns false.
void EachSubFolder(const std::filesystem::path& folder, const std::function<bool(const wchar_t*)>& take)
{
    WIN32_FIND_DATAW entry;
    const HANDLE search =
        ::FindFirstFileExW(Pattern(folder).c_str(), FindExInfoBasic, &entry, FindExSearchLimitToDirectories,
                           nullptr, FIND_FIRST_EX_LARGE_FETCH);
    if (search == INVALID_HANDLE_VALUE)
        return;
    do {
        // Breaking out of the loop still reaches FindClose, so the search handle is closed both on
        // an early stop and at the end of the listing.
        if (!IsDotEntry(entry.cFileName) && IsListedFolder(entry.dwFileAttributes) && !take(entry.cFileName))
            break;
    } while (::FindNextFileW(search, &entry));
    ::FindClose(search);
}

} // namespace

bool IsListedFolder(DWORD attributes)
{
    constexpr DWORD leftOut = FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM | FILE_ATTRIBUTE_REPARSE_POINT;
    // A directory with only FILE_ATTRIBUTE_READONLY passes; the same directory also marked hidden,
    // or a junction, does not.
    return (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0 && (attributes & leftOut) == 0;
}

void SortFolderNames(std::vector<std::wstring>& names)
{
    std::sort(names.begin(), names.end(), [](const std::wstring& a, const std::wstring& b) {
        const int order = ::CompareStringOrdinal(a.c_str(), static_cast<int>(a.size()), b.c_str(),
                                                 static_cast<int>(b.size()), TRUE);
        // Names that differ in case only (a case-sensitive folder) keep a fixed order.
        return order == CSTR_EQUAL ? a < b : order == CSTR_LESS_THAN;
    });
}

std::vector<std::wstring> SubFolders(const std::filesystem::path& folder)
{
    std::vector<std::wstring> names;
    EachSubFolder(folder, [&names](const wchar_t* name) {
        names.emplace_back(name);
        return true;
    });
    SortFolderNames(names);
    return names;
}

bool HasSubFolders(const std::filesystem::path& folder)
{
    bool found = false;
    EachSubFolder(folder, [&found](const wchar_t*) {
        found = true;
        return false;
    });
    return found;
}

} // namespace bolthold::platform::win32
