#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include <bolthold/core/Drives.h>
#include <bolthold/core/Environment.h>
#include <bolthold/core/FileSystem.h>
#include <bolthold/core/Interfaces.h>

namespace bolthold::core {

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
    // messages: where a command asks the user what to do with a record it cannot use.
    FolderLock(SettingsStore& settings, FileSystem& fileSystem, const Drives& drives, Messages& messages);

    // chosen: the folder list's path; chosenText: the chosen-folder text box, whose emptiness means
    // that no folder was chosen.
    CommandResult Lock(const std::filesystem::path& chosen, std::string_view chosenText,
                       const Places& places);
    CommandResult Unlock(const Places& places);
    CommandResult Show();

private:
    // The sealed values one command wrote or found: a rollback takes back only these.
    struct Sealed
    {
        std::string record;
        std::string place;
        std::string mode;
        std::string identity;
    };
    // The record as a command finds it.
    struct Record;
    // One Lock and one Unlock as they go: what they work on and what they changed so far.
    struct Locking;
    struct Unlocking;
    // A step that ends the command returns what to tell; one that lets it go on returns nothing.
    using Stop = std::optional<CommandResult>;

    Record ReadRecord() const;
    // Asks whether to forget a damaged record (places: where the command was started, when known)
    // and tells what came of the answer.
    CommandResult OfferToForget(const Record& seen, const Places* places);
    // Clears a damaged record and its companions; nothing on disk moves. False when the record could
    // not be cleared.
    bool Forget(const Record& seen);

    // Lock: the refusals that come before anything is written, then the transaction.
    Stop CheckRecord(std::string_view chosenText, const Places& places);
    Stop CheckPlaces(const Locking& run) const;
    Stop SealRecord(Locking& run);
    Stop WriteRecord(Locking& run);
    void GrantWrite(Locking& run);
    Stop MoveIn(Locking& run);
    Stop Mark(Locking& run);
    static CommandResult Confirm(const Locking& run);
    // Takes back the record and gives the folder its mode back; false when the record stays.
    bool RollBack(Locking& run);

    // Unlock: where the folder is and what to give back, then the move back and the clearing.
    Stop Find(const Places& places, Unlocking& run);
    Stop MoveBack(Unlocking& run);
    // The lock place is empty and a folder stands at the former path: cleared only when it is known
    // to be the locked folder, or the user says it is.
    CommandResult ClearAlreadyBack(Unlocking& run);
    void Restore(Unlocking& run);
    CommandResult Clear(Unlocking& run);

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
    Messages& messages_;
};

} // namespace bolthold::core
