#pragma once

#include <filesystem>
#include <optional>
#include <string_view>

#include <bolthold/core/Interfaces.h>

namespace bolthold::core {

// The folders a command works with: Bolthold's working directory, where the locked folder is kept,
// and the user's home folder, which is never locked.
struct Places
{
    std::filesystem::path work;
    std::filesystem::path home;

    // The process's working directory and the user's home folder, now.
    static Places Current();
};

// What a command tells the user, and whether folders moved (the folder list must read them afresh).
struct CommandResult
{
    std::optional<Notice> notice;
    bool foldersMoved = false;
};

// Lock, Unlock and Show Locked Folder. One folder at a time is moved under the lock name into the
// working directory and hidden; its former path is kept sealed in the settings, written before the
// move so that a lock cut short can always be found and undone. Each command decides on the
// settings as they are when it runs, and changes nothing without saying what happened.
class FolderLock
{
public:
    FolderLock(SettingsStore& settings, FileSystem& fileSystem, const Drives& drives);

    // chosen: the folder list's path; chosenText: the chosen-folder text box, whose emptiness means
    // that no folder was chosen.
    CommandResult Lock(const std::filesystem::path& chosen, std::string_view chosenText,
                       const Places& places);
    CommandResult Unlock(const Places& places);
    CommandResult Show() const;

private:
    // The sealed values one command wrote or found: a rollback takes back only these.
    struct Sealed
    {
        std::string record;
        std::string place;
        std::string mode;
    };

    // The path a sealed record names; std::nullopt when it is damaged.
    static std::optional<std::filesystem::path> Recorded(std::string_view sealed);
    // Clears the record and its companions, each only while it still holds what `ours` says: what
    // another copy of the program wrote meanwhile stays. False when the record could not be cleared.
    bool TakeBack(const Sealed& ours);
    // Gives the record's companions back the values they had before this command wrote its own,
    // each only while it still holds this command's value.
    void PutBack(const Sealed& ours, const Sealed& before);

    SettingsStore& settings_;
    FileSystem& fileSystem_;
    const Drives& drives_;
};

} // namespace bolthold::core
