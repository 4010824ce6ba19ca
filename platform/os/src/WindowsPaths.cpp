/*
 * Builds and strips Windows extended-length paths with plain string work. ExtendedPath makes a
 * path absolute against a base and splits it into a drive or UNC root and names. It then folds "."
 * and ".." and rebuilds the path under the extended prefix. DisplayPath removes that prefix again,
 * and ApiPath, on Windows only, supplies the current directory as the base.
 */
#include <bolthold/platform/os/WindowsPaths.h>

#ifdef _WIN32
#include "Win32Text.h"
#endif

#include <vector>

namespace bolthold::platform {
namespace {

constexpr std::wstring_view Extended = L"\\\\?\\";
constexpr std::wstring_view ExtendedUnc = L"\\\\?\\UNC\\";

bool IsSeparator(wchar_t c)
{
    return c == L'\\' || c == L'/';
}

bool IsLetter(wchar_t c)
{
    return (c >= L'a' && c <= L'z') || (c >= L'A' && c <= L'Z');
}

bool HasDrive(std::wstring_view path)
{
    return path.size() >= 2 && IsLetter(path[0]) && path[1] == L':';
}

bool IsUnc(std::wstring_view path)
{
    return path.size() >= 2 && IsSeparator(path[0]) && IsSeparator(path[1]);
}

// "\\?\", "\\.\" and "\??\": the system takes these as they are.
bool IsVerbatim(std::wstring_view path)
{
    return path.size() >= 4 && IsSeparator(path[0]) && (path[1] == L'?' || IsSeparator(path[1])) &&
           (path[2] == L'?' || path[2] == L'.') && IsSeparator(path[3]);
}

// The names after the root, "." dropped and ".." taking the name before it (never the root).
void AddNames(std::wstring_view rest, std::vector<std::wstring_view>& names)
{
    std::size_t start = 0;
    // Using <= also handles the name after the last separator and an empty rest. For example,
    // "a\.\b\..\c" yields [a, c].
    while (start <= rest.size()) {
        std::size_t end = start;
        while (end < rest.size() && !IsSeparator(rest[end]))
            ++end;
        const std::wstring_view name = rest.substr(start, end - start);
        if (name == L"..") {
            if (!names.empty())
                names.pop_back();
        } else if (!name.empty() && name != L".") {
            names.push_back(name);
        }
        start = end + 1;
    }
}

// Splits an absolute path into its root ("C:" or "UNC\server\share", extended) and the rest.
bool SplitRoot(std::wstring_view path, std::wstring& root, std::wstring_view& rest)
{
    // For example, "C:\x\y" gives root "C:" and rest "x\y".
    if (HasDrive(path) && path.size() >= 3 && IsSeparator(path[2])) {
        root = std::wstring(path.substr(0, 2));
        rest = path.substr(3);
        return true;
    }
    if (IsUnc(path) && !IsVerbatim(path)) {
        // \\server\share: both names belong to the root.
        std::vector<std::wstring_view> parts;
        std::size_t start = 2;
        std::size_t end = start;
        // Takes exactly two names; an empty server or share name fails the split. For example,
        // \\srv\share\d gives root UNC\srv\share and rest "d".
        for (int part = 0; part < 2; ++part) {
            end = start;
            while (end < path.size() && !IsSeparator(path[end]))
                ++end;
            if (end == start)
                return false;
            parts.push_back(path.substr(start, end - start));
            start = end + 1;
        }
        root = L"UNC\\" + std::wstring(parts[0]) + L"\\" + std::wstring(parts[1]);
        rest = end < path.size() ? path.substr(end + 1) : std::wstring_view();
        return true;
    }
    return false;
}

} // namespace

std::wstring ExtendedPath(std::wstring_view path, std::wstring_view base)
{
    if (path.empty() || IsVerbatim(path))
        return std::wstring(path);
    std::wstring absolute;
    if ((HasDrive(path) && path.size() >= 3 && IsSeparator(path[2])) || IsUnc(path)) {
        absolute = path;
    } else {
        // Relative ("a\b"), relative to the root of base's drive ("\a"), or to a drive's own working
        // folder ("C:a", taken against base when it is on that drive, else against the drive's root).
        const std::wstring_view from =
            base.size() >= 4 && base.substr(0, 4) == Extended ? base.substr(4) : base;
        // With no base, a relative path is returned unchanged; the same happens when the base has
        // no root.
        if (from.empty())
            return std::wstring(path);
        std::wstring baseRoot;
        std::wstring_view baseRest;
        if (!SplitRoot(from, baseRoot, baseRest))
            return std::wstring(path);
        if (HasDrive(path)) {
            // OR-ing 0x20 lowercases ASCII letters, so "C:a" against base "c:\w" gives "c:\w\a". A
            // different drive, as in "D:a", gives "D:\a".
            const bool sameDrive = HasDrive(from) && (from[0] | 0x20) == (path[0] | 0x20);
            absolute = sameDrive ? std::wstring(from) + L"\\" + std::wstring(path.substr(2))
                                 : std::wstring(path.substr(0, 2)) + L"\\" + std::wstring(path.substr(2));
        } else if (IsSeparator(path[0])) {
            // Keeps only the base's root and its separator: for base "C:\w\x" and path "\a", this
            // is "C:\" plus "\a". AddNames later drops the empty name, giving "\\?\C:\a".
            absolute = std::wstring(from.substr(0, from.size() - baseRest.size())) + std::wstring(path);
        } else {
            absolute = std::wstring(from) + L"\\" + std::wstring(path);
        }
    }
    if (absolute.size() >= 4 && absolute.substr(0, 4) == Extended)
        absolute.erase(0, 4);
    std::wstring root;
    std::wstring_view rest;
    if (!SplitRoot(absolute, root, rest))
        return std::wstring(path);
    std::vector<std::wstring_view> names;
    AddNames(rest, names);
    // The root is always followed by a separator, so "C:\" becomes "\\?\C:\" and "\\srv\share\a"
    // becomes "\\?\UNC\srv\share\a".
    std::wstring out(Extended);
    out += root;
    out += L'\\';
    for (std::size_t i = 0; i < names.size(); ++i) {
        if (i > 0)
            out += L'\\';
        out += names[i];
    }
    return out;
}

std::wstring DisplayPath(std::wstring_view path)
{
    // The UNC form is checked first because it also begins with the plain prefix; "\\?\UNC\s\x"
    // gives "\\s\x".
    if (path.size() >= ExtendedUnc.size() && path.substr(0, ExtendedUnc.size()) == ExtendedUnc)
        return L"\\\\" + std::wstring(path.substr(ExtendedUnc.size()));
    if (path.size() >= Extended.size() && path.substr(0, Extended.size()) == Extended)
        return std::wstring(path.substr(Extended.size()));
    return std::wstring(path);
}

#ifdef _WIN32

std::wstring ApiPath(const std::filesystem::path& p)
{
    const std::wstring& path = p.native();
    // Absolute and verbatim paths need no current directory.
    if (path.empty() || IsVerbatim(path) || IsUnc(path) ||
        (HasDrive(path) && path.size() >= 3 && IsSeparator(path[2])))
        return ExtendedPath(path);
    const DWORD size = ::GetCurrentDirectoryW(0, nullptr);
    std::wstring base(size, L'\0');
    // The first call's size includes the null, and a success returns the length without it. If a
    // call fails or the directory grew in between, base is emptied and ExtendedPath returns the
    // path unchanged.
    const DWORD length = size == 0 ? 0 : ::GetCurrentDirectoryW(size, base.data());
    base.resize(length < size ? length : 0);
    return ExtendedPath(path, base);
}

#endif

} // namespace bolthold::platform
