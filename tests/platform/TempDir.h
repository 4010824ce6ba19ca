/*
 * Gives tests a private temporary folder and small file helpers. Constructing a TempDir creates a
 * folder with a random name under the system temporary folder, and destroying it deletes the
 * folder with everything inside. WriteText and ReadText write and read whole files in binary mode.
 * On Windows, removal goes through RemoveTree with the extended-length prefix. Elsewhere, owner
 * permissions are restored on every subfolder before the recursive removal. Copying is disabled,
 * so each folder has one owner that removes it.
 */
#pragma once

#include <filesystem>
#include <fstream>
#include <random>
#include <stdexcept>
#include <string>
#include <system_error>

#ifdef _WIN32
#include <windows.h>
#endif

namespace bolthold::platform::testing {

#ifdef _WIN32
// Removes path and all it holds through the extended-length form: std::filesystem gives the system
// plain paths, which never reach a name ending in a dot or a space (remove_all loops forever on one)
// nor one past MAX_PATH.
inline void RemoveTree(const std::wstring& path)
{
    ::SetFileAttributesW(path.c_str(), FILE_ATTRIBUTE_NORMAL);
    WIN32_FIND_DATAW entry;
    // The "\*" pattern lists every entry in the folder, "." and ".." included.
    const HANDLE search = ::FindFirstFileW((path + L"\\*").c_str(), &entry);
    if (search != INVALID_HANDLE_VALUE) {
        do {
            const std::wstring name = entry.cFileName;
            // Skipping these keeps the recursion from revisiting the folder itself or climbing to
            // its parent.
            if (name == L"." || name == L"..")
                continue;
            const std::wstring child = path + L"\\" + name;
            // Only real folders are recursed into. A reparse point, such as a folder link, is
            // removed as an entry of its own, so whatever it points to is left untouched.
            if ((entry.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0 &&
                (entry.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) == 0) {
                RemoveTree(child);
            } else {
                ::SetFileAttributesW(child.c_str(), FILE_ATTRIBUTE_NORMAL);
                // DeleteFileW fails on a folder link, so RemoveDirectoryW is tried next.
                if (!::DeleteFileW(child.c_str()))
                    ::RemoveDirectoryW(child.c_str());
            }
        } while (::FindNextFileW(search, &entry));
        ::FindClose(search);
    }
    ::RemoveDirectoryW(path.c_str());
}
#endif

// A fresh folder under the system's temporary folder, removed with everything in it.
class TempDir
{
public:
    TempDir()
    {
        std::random_device random;
        const auto base = std::filesystem::temp_directory_path();
        // Tries up to 100 random names. create_directory returns false when the name already
        // exists, and that name is then skipped; if all 100 fail, the constructor throws.
        for (int attempt = 0; attempt < 100; ++attempt) {
            auto candidate = base / ("bolthold-platform-" + std::to_string(random()));
            if (std::filesystem::create_directory(candidate)) {
                // Stores the resolved form, free of links and relative parts, so paths built from
                // path() are already in the form that resolving them would give.
                path_ = std::filesystem::canonical(candidate);
                return;
            }
        }
        throw std::runtime_error("cannot create a temporary folder");
    }
    ~TempDir()
    {
#ifdef _WIN32
        // The "\\?\" prefix lets removal reach names ending in a dot or space and paths longer
        // than MAX_PATH.
        RemoveTree(L"\\\\?\\" + path_.wstring());
#else
        // Every call takes an error_code, so the destructor never throws and failures are ignored.
        std::error_code ec;
        // Tests leave read-only folders behind; give them back to the owner before removing.
        for (auto it = std::filesystem::recursive_directory_iterator(path_, ec);
             !ec && it != std::filesystem::recursive_directory_iterator(); it.increment(ec)) {
            // Links are skipped, so no permissions change on anything outside the folder.
            if (it->is_directory(ec) && !it->is_symlink(ec))
                std::filesystem::permissions(it->path(), std::filesystem::perms::owner_all,
                                             std::filesystem::perm_options::add, ec);
        }
        // The iterator does not visit the top folder itself, so its permissions are restored here.
        std::filesystem::permissions(path_, std::filesystem::perms::owner_all,
                                     std::filesystem::perm_options::add, ec);
        std::filesystem::remove_all(path_, ec);
#endif
    }
    // Copying is deleted because two copies would both remove the same folder.
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    const std::filesystem::path& path() const
    {
        return path_;
    }
    // Lets tests write dir / "name" instead of dir.path() / "name".
    std::filesystem::path operator/(const std::filesystem::path& name) const
    {
        return path_ / name;
    }

private:
    std::filesystem::path path_;
};

// Creates any missing parent folders, then replaces the file. Binary mode writes "\n" unchanged on
// every platform.
inline void WriteText(const std::filesystem::path& file, const std::string& text)
{
    std::filesystem::create_directories(file.parent_path());
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out << text;
}

// Gives an empty string when the file cannot be opened.
inline std::string ReadText(const std::filesystem::path& file)
{
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

} // namespace bolthold::platform::testing
