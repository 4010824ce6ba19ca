#include "CoreWorld.h"

#include <bolthold/cipher/BlowFish.h>
#include <bolthold/core/SettingsKeys.h>
#include <bolthold/platform/os/WindowsPaths.h>

#ifdef _WIN32
#include <windows.h>
#endif

#include <chrono>
#include <cstdint>
#include <fstream>
#include <functional>
#include <ios>
#include <iterator>
#include <random>
#include <stdexcept>
#include <system_error>

namespace fs = std::filesystem;

namespace bolthold::core {

void PrintTo(Icon icon, std::ostream* out)
{
    switch (icon) {
    case Icon::None:
        *out << "None";
        return;
    case Icon::Information:
        *out << "Information";
        return;
    case Icon::Exclamation:
        *out << "Exclamation";
        return;
    case Icon::Critical:
        *out << "Critical";
        return;
    }
    *out << "Icon(" << static_cast<int>(icon) << ")";
}

void PrintTo(const Notice& notice, std::ostream* out)
{
    *out << "{";
    PrintTo(notice.icon, out);
    *out << " \"" << notice.text << "\"}";
}

} // namespace bolthold::core

namespace bolthold::core::testing {
namespace {

#ifdef _WIN32

// std::filesystem gives the system plain paths, which never reach a name ending in a dot or a space
// ("foo." is taken for the "foo" beside it): the tests look through the extended-length form, and
// list folders themselves (a listing of "foo." would show the files of "foo", and remove_all loops
// forever on such a name).
fs::path System(const fs::path& path)
{
    return fs::path(platform::ExtendedPath(path.native(), fs::current_path().native()));
}

// Calls visit(name, isFolder) for each entry of folder (extended form), links taken as they are.
void EachEntry(const std::wstring& folder, const std::function<void(const std::wstring&, bool)>& visit)
{
    WIN32_FIND_DATAW entry;
    const HANDLE search = ::FindFirstFileW((folder + L"\\*").c_str(), &entry);
    if (search == INVALID_HANDLE_VALUE)
        return;
    do {
        const std::wstring name = entry.cFileName;
        if (name == L"." || name == L"..")
            continue;
        const bool link = (entry.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0;
        visit(name, (entry.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0 && !link);
    } while (::FindNextFileW(search, &entry));
    ::FindClose(search);
}

void RemoveTree(const std::wstring& path, bool isFolder)
{
    ::SetFileAttributesW(path.c_str(), FILE_ATTRIBUTE_NORMAL);
    if (!isFolder) {
        if (!::DeleteFileW(path.c_str()))
            ::RemoveDirectoryW(path.c_str());
        return;
    }
    EachEntry(path,
              [&path](const std::wstring& name, bool folder) { RemoveTree(path + L"\\" + name, folder); });
    ::RemoveDirectoryW(path.c_str());
}

#else

fs::path System(const fs::path& path)
{
    return path;
}

std::string GenericUtf8(const fs::path& path)
{
    const std::u8string text = path.generic_u8string();
    return std::string(text.begin(), text.end());
}

#endif

std::string ReadFile(const fs::path& path)
{
    std::ifstream in(System(path), std::ios::binary);
    if (!in)
        return "<unreadable>";
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void WriteFile(const fs::path& path, std::string_view content)
{
    std::ofstream out(System(path), std::ios::binary | std::ios::trunc);
    out.write(content.data(), static_cast<std::streamsize>(content.size()));
    out.close();
    if (!out)
        throw std::runtime_error("cannot write " + ToUtf8(path));
}

#ifdef _WIN32

void AddEntries(const std::wstring& folder, const std::string& relative, Tree& tree)
{
    EachEntry(folder, [&](const std::wstring& name, bool isFolder) {
        const std::string named = relative + ToUtf8(fs::path(name));
        const std::wstring path = folder + L"\\" + name;
        if (isFolder) {
            tree.entries.emplace(named + "/", std::string());
            AddEntries(path, named + "/", tree);
        } else if ((::GetFileAttributesW(path.c_str()) & FILE_ATTRIBUTE_REPARSE_POINT) != 0) {
            tree.entries.emplace(named, "<not a file>");
        } else {
            tree.entries.emplace(named, ReadFile(fs::path(path)));
        }
    });
}

#endif

fs::path NewFolder()
{
    const fs::path base = fs::temp_directory_path();
    std::random_device device;
    const auto now = static_cast<std::uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count());
    std::mt19937_64 random(now ^ device());
    for (int attempt = 0; attempt < 100; ++attempt) {
        const fs::path candidate = base / ("bolthold-core-" + std::to_string(random()));
        std::error_code error;
        if (fs::create_directory(candidate, error) && !error)
            return fs::canonical(candidate);
    }
    throw std::runtime_error("cannot make a temporary folder in " + ToUtf8(base));
}

} // namespace

void PrintTo(const Tree& tree, std::ostream* out)
{
    *out << "{";
    for (const auto& [path, content] : tree.entries) {
        // FNV-1a: enough to tell contents apart in a failure message.
        std::uint32_t digest = 2166136261u;
        for (const char c : content)
            digest = (digest ^ static_cast<unsigned char>(c)) * 16777619u;
        *out << "\n  " << path << " (" << content.size() << " bytes, " << std::hex << digest << std::dec
             << ")";
    }
    *out << "\n}";
}

#ifdef _WIN32

Tree Snapshot(const fs::path& folder)
{
    const DWORD attributes = ::GetFileAttributesW(System(folder).c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES || (attributes & FILE_ATTRIBUTE_DIRECTORY) == 0)
        return {{{"<no folder at " + ToUtf8(folder) + ">", {}}}};
    Tree tree;
    AddEntries(System(folder).native(), "", tree);
    return tree;
}

#else

Tree Snapshot(const fs::path& folder)
{
    std::error_code error;
    if (!fs::is_directory(folder, error))
        return {{{"<no folder at " + ToUtf8(folder) + ">", {}}}};
    Tree tree;
    for (auto it = fs::recursive_directory_iterator(folder, error); !error && it != fs::end(it);
         it.increment(error)) {
        const std::string relative = GenericUtf8(it->path().lexically_relative(folder));
        const fs::file_type type = it->symlink_status().type();
        if (type == fs::file_type::directory)
            tree.entries.emplace(relative + "/", std::string());
        else if (type == fs::file_type::regular)
            tree.entries.emplace(relative, ReadFile(it->path()));
        else
            tree.entries.emplace(relative, "<not a file>");
    }
    if (error)
        tree.entries.emplace("<cannot list: " + error.message() + ">", std::string());
    return tree;
}

#endif

void FillFolder(const fs::path& folder)
{
    fs::create_directories(System(folder / "inner" / "deeper"));
    std::string binary;
    for (int i = 0; i < 4096; ++i)
        binary.push_back(static_cast<char>((i * 7 + 3) % 256));
    WriteFile(folder / "notes.txt", "first line\nsecond line\n");
    WriteFile(folder / "picture.bin", binary);
    WriteFile(folder / "empty", "");
    WriteFile(folder / ".hidden", "hidden");
    WriteFile(folder / "inner" / "deeper" / FromUtf8("Übersicht.txt"), "ä ö ü 写真");
}

bool Exists(const fs::path& path)
{
    std::error_code error;
    return fs::exists(fs::symlink_status(System(path), error));
}

std::string Sealed(std::string_view text, const std::string& key)
{
    BlowFish cipher;
    return cipher.EncryptString(std::string(text), key);
}

std::optional<std::string> Unsealed(std::string_view sealed)
{
    BlowFish cipher;
    bool reported = false;
    cipher.SetReporter([&reported](const std::string&) { reported = true; });
    try {
        std::string text = cipher.DecryptString(std::string(sealed));
        if (reported)
            return std::nullopt;
        return text;
    } catch (const CipherError&) {
        return std::nullopt;
    }
}

std::string SealedWithAnotherKey(std::string_view text)
{
    // The envelope starts with random words: a wrong key could, very rarely, give a length field
    // that passes the size check. Such an envelope is not what the cases want.
    for (int attempt = 0; attempt < 100; ++attempt) {
        std::string sealed = Sealed(text, "another key");
        if (!Unsealed(sealed))
            return sealed;
    }
    throw std::runtime_error("no envelope of another key failed with the empty key");
}

TemporaryFolder::TemporaryFolder() : path_(NewFolder()) {}

#ifdef _WIN32

TemporaryFolder::~TemporaryFolder()
{
    RemoveTree(System(path_).native(), true);
}

#else

TemporaryFolder::~TemporaryFolder()
{
    // Folders a test made read-only must go too.
    std::error_code error;
    fs::permissions(path_, fs::perms::owner_all, fs::perm_options::add, error);
    for (auto it = fs::recursive_directory_iterator(path_, error); !error && it != fs::end(it);
         it.increment(error)) {
        std::error_code ignored;
        if (it->symlink_status().type() == fs::file_type::directory)
            fs::permissions(it->path(), fs::perms::owner_all, fs::perm_options::add, ignored);
    }
    fs::remove_all(path_, error);
}

#endif

CoreWorld::CoreWorld()
    : root(temporary_.path()), drive(root / "drive"), work(drive / "work"), home(drive / "home"),
      data(drive / "data")
{
    for (const fs::path& folder : {work, home, data})
        fs::create_directories(folder);
    drives.entries = {{drive, DriveType::Fixed}};
    drives.system = drive;
}

fs::path CoreWorld::LockPlaceIn(const fs::path& place)
{
    return place / FromUtf8(LockName);
}

namespace {

std::string UnsealedValue(const ScriptedStore& store, std::string_view key)
{
    const std::string value = store.Value(key);
    if (value.empty())
        return {};
    return Unsealed(value).value_or("<not sealed with the empty key>");
}

} // namespace

std::string CoreWorld::RecordedFolder() const
{
    return UnsealedValue(store, keys::LockedFolder);
}

std::string CoreWorld::RecordedPlace() const
{
    return UnsealedValue(store, keys::LockLocation);
}

std::string CoreWorld::RecordedMode() const
{
    return UnsealedValue(store, keys::LockMode);
}

std::string CoreWorld::RecordedIdentity() const
{
    return UnsealedValue(store, keys::LockIdentity);
}

} // namespace bolthold::core::testing
