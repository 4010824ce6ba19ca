// A world of its own for each folder-lock test: a fresh temporary folder holding drive/ with work/
// (the working directory, where the locked folder is kept), home/ and data/, an in-memory settings
// store and a file system whose every step can be made to fail. Nothing outside the temporary
// folder is touched: the places are passed to the commands, never taken from the process.
#pragma once

#include <bolthold/core/FolderLock.h>
#include <bolthold/core/FolderNames.h>
#include <bolthold/core/Interfaces.h>
#include <bolthold/platform/os/FileSystem.h>

#include "Fakes.h"

#include <cstddef>
#include <filesystem>
#include <map>
#include <optional>
#include <ostream>
#include <string>
#include <string_view>

namespace bolthold::core {

// Readable failure output for the core's notices.
void PrintTo(Icon icon, std::ostream* out);
void PrintTo(const Notice& notice, std::ostream* out);

} // namespace bolthold::core

namespace bolthold::core::testing {

// The reason the fakes give for a step they were told to fail.
inline constexpr std::string_view Injected = "made to fail by the test";

// The notice a command is expected to give.
inline std::optional<Notice> Said(std::string text, Icon icon)
{
    return Notice{std::move(text), icon};
}

// Everything below a folder: relative path (with '/', folders ending in '/') -> content.
struct Tree
{
    std::map<std::string, std::string> entries;

    bool operator==(const Tree&) const = default;
    bool empty() const { return entries.empty(); }
    std::size_t size() const { return entries.size(); }
};
// Each path with its size and a digest of its content: a failure stays readable.
void PrintTo(const Tree& tree, std::ostream* out);

Tree Snapshot(const std::filesystem::path& folder);

// Text, binary and empty files, a hidden file and a nested folder holding a file with a Unicode name.
void FillFolder(const std::filesystem::path& folder);

// Whether anything stands at path, a dangling link included.
bool Exists(const std::filesystem::path& path);

// Sealed text as the settings hold it: the cipher's envelope, with the empty key unless told.
std::string Sealed(std::string_view text, const std::string& key = {});
// The text of a sealed value; std::nullopt when it is no envelope of the empty key (the cipher
// refuses it or its size check reports).
std::optional<std::string> Unsealed(std::string_view sealed);
// Sealed with a key other than the empty one, and checked not to unseal with the empty key.
std::string SealedWithAnotherKey(std::string_view text);

// A new, empty folder under the system's temporary folder, removed with all it holds.
class TemporaryFolder
{
public:
    TemporaryFolder();
    ~TemporaryFolder();
    TemporaryFolder(const TemporaryFolder&) = delete;
    TemporaryFolder& operator=(const TemporaryFolder&) = delete;

    const std::filesystem::path& path() const { return path_; }

private:
    std::filesystem::path path_;
};

class CoreWorld
{
public:
    CoreWorld();

    // Bolthold started from work, for a user whose home folder is home.
    Places places() const { return {work, home}; }
    Places placesFrom(const std::filesystem::path& workingDirectory) const
    {
        return {workingDirectory, home};
    }
    // Where Lock puts the folder when started from place.
    static std::filesystem::path LockPlaceIn(const std::filesystem::path& place);
    std::filesystem::path lockPlace() const { return LockPlaceIn(work); }

    // The unsealed values of the record, of the lock place, of the folder's mode and of its identity;
    // empty when missing or empty.
    std::string RecordedFolder() const;
    std::string RecordedPlace() const;
    std::string RecordedMode() const;
    std::string RecordedIdentity() const;

    CommandResult Lock(const std::filesystem::path& chosen)
    {
        return lock.Lock(chosen, BaseName(chosen), places());
    }

private:
    TemporaryFolder temporary_;

public:
    const std::filesystem::path root;
    const std::filesystem::path drive;
    const std::filesystem::path work;
    const std::filesystem::path home;
    const std::filesystem::path data;

    ScriptedStore store;
    platform::OsFileSystem os;
    FlakyFileSystem fileSystem{os};
    // One fixed disk, the temporary folder's drive/ (the test may add drives of other types).
    FakeDrives drives;
    // Answers Yes to every question unless told otherwise.
    RecordingMessages messages;
    FolderLock lock{store, fileSystem, drives, messages};
};

} // namespace bolthold::core::testing
