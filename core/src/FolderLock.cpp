#include <bolthold/core/FolderLock.h>

#include <bolthold/core/DriveCheck.h>

#include <bolthold/core/FolderNames.h>
#include <bolthold/core/SettingsKeys.h>
#include <bolthold/core/Texts.h>

#include "Sealing.h"

#include <charconv>
#include <cstdlib>
#include <exception>
#include <string>
#include <system_error>
#include <tuple>

namespace fs = std::filesystem;

namespace bolthold::core {
namespace {

using platform::MoveError;
using platform::MoveResult;
using texts::Fill;

CommandResult Tell(std::string text, Icon icon, bool foldersMoved = false)
{
    return {Notice{std::move(text), icon}, foldersMoved};
}

std::string Detail(const MoveResult& result)
{
    return result.detail.empty() ? std::string(texts::NoReason) : result.detail;
}

std::string Reason(const std::string& why)
{
    return why.empty() ? std::string(texts::NoReason) : why;
}

std::string LockMoveReason(const MoveResult& moved, const std::string& workShown)
{
    switch (moved.error) {
    case MoveError::NotFound:
        return std::string(texts::LockNotFound);
    case MoveError::TargetExists:
        return Fill(texts::LockTargetExists, {LockName, workShown});
    case MoveError::CrossDevice:
        return Fill(texts::LockCrossDevice, {workShown});
    case MoveError::InUse:
        return Fill(texts::MoveInUse, {Detail(moved)});
    case MoveError::AccessDenied:
        return Fill(texts::LockAccessDenied, {Detail(moved)});
    case MoveError::IntoItself:
        return Fill(texts::LockIntoItself, {workShown});
    case MoveError::None:
    case MoveError::Other:
        break;
    }
    return Fill(texts::MoveOther, {Detail(moved)});
}

std::string UnlockMoveReason(const MoveResult& moved, const std::string& lockShown, const std::string& folder,
                             bool placeKnown)
{
    switch (moved.error) {
    case MoveError::NotFound:
        return Fill(placeKnown ? texts::UnlockNothingThere : texts::UnlockNothingThereFromHere, {lockShown});
    case MoveError::TargetExists:
        return Fill(texts::UnlockTargetExists, {folder});
    case MoveError::CrossDevice:
        return Fill(texts::UnlockCrossDevice, {Detail(moved)});
    case MoveError::InUse:
        return Fill(texts::MoveInUse, {Detail(moved)});
    case MoveError::AccessDenied:
        return Fill(texts::UnlockAccessDenied, {Detail(moved)});
    case MoveError::None:
    case MoveError::IntoItself:
    case MoveError::Other:
        break;
    }
    return Fill(texts::MoveOther, {Detail(moved)});
}

// The real path, or empty when it cannot be resolved.
fs::path Resolved(const fs::path& path)
{
    std::error_code error;
    fs::path real = fs::canonical(path, error);
    return error ? fs::path() : real;
}

bool IsRealFolder(const fs::path& path)
{
    std::error_code error;
    return fs::symlink_status(path, error).type() == fs::file_type::directory;
}

// The mode kept at Lock, or std::nullopt when there is none or it is damaged (the default rule then
// applies, as for records made before modes were kept).
std::optional<std::uint32_t> KeptMode(const std::optional<std::string>& sealed)
{
    if (!sealed || sealed->empty())
        return std::nullopt;
    const std::optional<std::string> text = Unseal(*sealed);
    if (!text || text->empty())
        return std::nullopt;
    std::uint32_t mode = 0;
    const char* end = text->data() + text->size();
    const auto [stop, error] = std::from_chars(text->data(), end, mode, 8);
    if (error != std::errc() || stop != end || mode > 07777)
        return std::nullopt;
    return mode;
}

std::string OctalText(std::uint32_t mode)
{
    char digits[8] = {};
    const auto [end, error] = std::to_chars(digits, digits + sizeof digits, mode, 8);
    return error == std::errc() ? std::string(digits, end) : std::string();
}

fs::path HomeFolder()
{
#ifdef _WIN32
    const char* home = std::getenv("USERPROFILE");
#else
    const char* home = std::getenv("HOME");
#endif
    return home != nullptr ? fs::path(home) : fs::path();
}

} // namespace

Places Places::Current()
{
    std::error_code error;
    fs::path work = fs::current_path(error);
    if (error) {
        // The folder was deleted under the running program; the shell's name for it still tells
        // the user which one.
        const char* shell = std::getenv("PWD");
        work = shell != nullptr ? fs::path(shell) : fs::path();
    }
    return {Clean(work), HomeFolder()};
}

FolderLock::FolderLock(SettingsStore& settings, FileSystem& fileSystem, const Drives& drives)
    : settings_(settings), fileSystem_(fileSystem), drives_(drives)
{
}

std::optional<fs::path> FolderLock::Recorded(std::string_view sealed)
{
    const std::optional<std::string> text = Unseal(sealed);
    if (!text || text->empty() || !IsUtf8(*text))
        return std::nullopt;
    fs::path path = Clean(FromUtf8(*text));
    if (!path.is_absolute())
        return std::nullopt;
    return path;
}

bool FolderLock::TakeBack(const Sealed& ours)
{
    // The key stays in place with an empty value. The place and mode stay while the record does:
    // they are what tell a later Unlock where to look and what to give back.
    const std::optional<std::string> record = settings_.Read(keys::LockedFolder);
    if (!record)
        return false;
    if (!record->empty() && *record == ours.record && !settings_.Write(keys::LockedFolder, {}))
        return false;
    if (!record->empty() && *record != ours.record)
        return true; // another copy's lock: its record and companions are its own
    for (const auto& [key, value] :
         {std::pair{keys::LockLocation, &ours.place}, {keys::LockMode, &ours.mode}}) {
        if (settings_.Read(key) == *value)
            settings_.Remove(key);
    }
    return true;
}

void FolderLock::PutBack(const Sealed& ours, const Sealed& before)
{
    for (const auto& [key, mine, theirs] : {std::tuple{keys::LockLocation, &ours.place, &before.place},
                                            std::tuple{keys::LockMode, &ours.mode, &before.mode}}) {
        if (settings_.Read(key) != *mine)
            continue; // changed again since: not ours to touch
        if (theirs->empty())
            settings_.Remove(key);
        else
            settings_.Write(key, *theirs);
    }
}

CommandResult FolderLock::Lock(const fs::path& chosen, std::string_view chosenText, const Places& places)
{
    const std::optional<std::string> record = settings_.Read(keys::LockedFolder);
    if (!record)
        return Tell(std::string(texts::SettingsUnreadable), Icon::Critical);
    if (!record->empty())
        return Tell(std::string(texts::AlreadyLocked), Icon::Exclamation);
    if (chosenText.empty())
        return Tell(std::string(texts::ChooseFolder), Icon::Exclamation);

    const fs::path folder = Clean(chosen);
    const std::string shown = Shown(folder);
    const fs::path workDir = Clean(places.work);
    const std::string workShown = Shown(workDir);

    // Refusals come before anything is written.
    std::error_code error;
    if (workDir.empty() || !fs::is_directory(workDir, error))
        return Tell(Fill(texts::WorkDirGone, {workShown}), Icon::Exclamation);
    if (!IsRealFolder(folder))
        return Tell(Fill(texts::FolderGone, {shown}), Icon::Exclamation);
    // The folder's own drive, whatever drive the folder list started on: a RAM disk, a card or a
    // server may be gone at the next start, with the record still naming the folder.
    if (const std::optional<Notice> refused = DriveNotice(CheckDrive(drives_, folder)))
        return {refused, false};
    const fs::path realFolder = Resolved(folder);
    const fs::path realWork = Resolved(workDir);
    if (IsSameOrInside(realWork.empty() ? workDir : realWork, realFolder))
        return Tell(Fill(texts::FolderHoldsWorkDir, {shown, workShown}), Icon::Exclamation);
    const fs::path home = Resolved(places.home);
    if (!home.empty() && IsSameOrInside(realFolder, home) && IsSameOrInside(home, realFolder))
        return Tell(Fill(texts::FolderIsHome, {shown}), Icon::Exclamation);

    const fs::path to = workDir / FromUtf8(LockName);
    const std::string lockShown = Shown(to);

    Sealed ours;
    try {
        ours.record = Seal(shown);
        ours.place = Seal(workShown);
        if (const std::optional<std::uint32_t> mode = fileSystem_.Mode(folder))
            ours.mode = Seal(OctalText(*mode));
    } catch (const std::exception& failure) {
        return Tell(Fill(texts::NotSealed, {shown, failure.what()}), Icon::Critical);
    }

    // The record reaches the disk before the folder moves, so a lock that is cut short can always
    // be found and undone. Its companions go first: a record is never without them. What they held
    // before is kept, to be put back should another copy of the program have locked a folder
    // meanwhile: they are then that lock's companions.
    const Sealed before{{},
                        settings_.Read(keys::LockLocation).value_or(std::string()),
                        settings_.Read(keys::LockMode).value_or(std::string())};
    // Decided on the record as it is now, just before writing. The program runs once per user; this
    // and the check after the writes keep a second writer of the settings from costing a folder.
    const std::optional<std::string> current = settings_.Read(keys::LockedFolder);
    if (current && !current->empty())
        return Tell(std::string(texts::AlreadyLocked), Icon::Exclamation);
    const bool companions =
        settings_.Write(keys::LockLocation, ours.place) &&
        (ours.mode.empty() ? settings_.Remove(keys::LockMode) : settings_.Write(keys::LockMode, ours.mode));
    const std::optional<std::string> now = settings_.Read(keys::LockedFolder);
    if (now && !now->empty()) {
        PutBack(ours, before);
        return Tell(std::string(texts::AlreadyLocked), Icon::Exclamation);
    }
    if (!companions || !now || !settings_.Write(keys::LockedFolder, ours.record)) {
        TakeBack(ours);
        return Tell(Fill(texts::RecordNotSaved, {shown}), Icon::Critical);
    }

    const MoveResult moved = fileSystem_.Move(folder, to);
    if (!moved.ok()) {
        const std::string reason = LockMoveReason(moved, workShown);
        if (TakeBack(ours))
            return Tell(Fill(texts::LockMoveFailed, {shown, reason}), Icon::Critical);
        return Tell(Fill(texts::LockMoveFailedRecordStuck, {shown, reason}), Icon::Critical);
    }

    std::string why;
    if (!fileSystem_.SetHidden(to, &why)) {
        const std::string hideWhy = Reason(why);
        const MoveResult back = fileSystem_.Move(to, folder);
        if (!back.ok()) {
            // The record stays: it is what lets Unlock bring the folder back.
            return Tell(Fill(texts::HideAndMoveBackFailed, {shown, lockShown, hideWhy, Detail(back)}),
                        Icon::Critical, true);
        }
        if (TakeBack(ours))
            return Tell(Fill(texts::HideFailed, {shown, hideWhy}), Icon::Critical, true);
        return Tell(Fill(texts::HideFailedRecordStuck, {shown, hideWhy}), Icon::Critical, true);
    }
    return Tell(Fill(texts::Locked, {shown}), Icon::Information, true);
}

CommandResult FolderLock::Unlock(const Places& places)
{
    const std::optional<std::string> record = settings_.Read(keys::LockedFolder);
    if (!record)
        return Tell(std::string(texts::SettingsUnreadable), Icon::Critical);
    if (record->empty())
        return {};
    const std::optional<fs::path> folder = Recorded(*record);
    if (!folder)
        return Tell(std::string(texts::RecordDamaged), Icon::Critical);
    const std::string shown = Shown(*folder);
    Sealed found{*record, {}, settings_.Read(keys::LockMode).value_or(std::string())};
    const std::optional<std::uint32_t> mode = KeptMode(found.mode);

    // Records written before the place was kept fall back to the working directory.
    fs::path place = Clean(places.work);
    bool placeKnown = false;
    const std::optional<std::string> placeRecord = settings_.Read(keys::LockLocation);
    if (placeRecord && !placeRecord->empty()) {
        const std::optional<fs::path> recordedPlace = Recorded(*placeRecord);
        if (!recordedPlace)
            return Tell(std::string(texts::RecordDamaged), Icon::Critical);
        place = *recordedPlace;
        placeKnown = true;
        found.place = *placeRecord;
    }

    const fs::path from = place / FromUtf8(LockName);
    const std::string lockShown = Shown(from);

    const MoveResult moved = fileSystem_.Move(from, *folder);
    if (!moved.ok()) {
        std::error_code error;
        const bool nothingLocked = moved.error == MoveError::NotFound &&
                                   fs::symlink_status(from, error).type() == fs::file_type::not_found;
        if (placeKnown && nothingLocked && fs::is_directory(*folder, error)) {
            // A lock cut short between its record and its move, or an Unlock cut short before it gave
            // the mode back or cleared the record: the folder is in its place, only that is left.
            std::string ignored;
            if (mode)
                fileSystem_.Unhide(*folder, mode, &ignored);
            if (TakeBack(found))
                return Tell(Fill(texts::NotLockedCleared, {shown, lockShown}), Icon::Information);
            return Tell(Fill(texts::NotLockedRecordStuck, {shown, lockShown}), Icon::Critical);
        }
        const fs::path parent = folder->parent_path();
        if (moved.error == MoveError::NotFound && IsRealFolder(from) && !fs::exists(parent, error)) {
            return Tell(Fill(texts::ParentGone, {shown, Shown(parent), lockShown}), Icon::Exclamation);
        }
        return Tell(Fill(texts::UnlockMoveFailed,
                         {lockShown, shown, UnlockMoveReason(moved, lockShown, shown, placeKnown)}),
                    Icon::Critical);
    }

    // The folder is back: from here on the record goes, whatever else fails, so that Bolthold never
    // stays locked with nothing locked.
    std::string why;
    const bool normal = fileSystem_.Unhide(*folder, mode, &why);
    const bool cleared = TakeBack(found);
    if (!cleared) {
        const std::string attributes =
            normal ? std::string() : Fill(texts::AttributesAlsoFailed, {Reason(why)});
        return Tell(Fill(texts::BackRecordStuck, {shown, attributes}), Icon::Critical, true);
    }
    if (!normal)
        return Tell(Fill(texts::BackAttributesFailed, {shown, Reason(why)}), Icon::Exclamation, true);
    return Tell(Fill(texts::Unlocked, {shown}), Icon::Information, true);
}

CommandResult FolderLock::Show() const
{
    const std::optional<std::string> record = settings_.Read(keys::LockedFolder);
    if (!record)
        return Tell(std::string(texts::SettingsUnreadable), Icon::Critical);
    if (record->empty())
        return Tell(std::string(texts::NoneLocked), Icon::Information);
    const std::optional<fs::path> folder = Recorded(*record);
    if (!folder)
        return Tell(std::string(texts::RecordDamaged), Icon::Critical);
    return Tell(Shown(*folder), Icon::None);
}

} // namespace bolthold::core
