#include <bolthold/core/FolderLock.h>

#include <bolthold/core/FolderNames.h>
#include <bolthold/core/SettingsKeys.h>
#include <bolthold/core/Texts.h>

#include "Sealing.h"

#include <cstdlib>
#include <exception>
#include <string>
#include <system_error>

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
    return {error ? fs::path() : Clean(work), HomeFolder()};
}

FolderLock::FolderLock(SettingsStore& settings, FileSystem& fileSystem)
    : settings_(settings), fileSystem_(fileSystem)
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

bool FolderLock::ClearRecord()
{
    // The key stays in place with an empty value. The place stays while the record does: it is what
    // tells a later Unlock where to look. Once the record is empty a place left behind is harmless,
    // since Lock writes it afresh.
    const bool cleared = settings_.Write(keys::LockedFolder, {});
    if (cleared)
        settings_.Remove(keys::LockLocation);
    return cleared;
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
    if (!IsRealFolder(folder))
        return Tell(Fill(texts::FolderGone, {shown}), Icon::Exclamation);
    const fs::path realFolder = Resolved(folder);
    const fs::path realWork = Resolved(workDir);
    if (IsSameOrInside(realWork.empty() ? workDir : realWork, realFolder))
        return Tell(Fill(texts::FolderHoldsWorkDir, {shown, workShown}), Icon::Exclamation);
    const fs::path home = Resolved(places.home);
    if (!home.empty() && IsSameOrInside(realFolder, home) && IsSameOrInside(home, realFolder))
        return Tell(Fill(texts::FolderIsHome, {shown}), Icon::Exclamation);

    const fs::path to = workDir / FromUtf8(LockName);
    const std::string lockShown = Shown(to);

    std::string sealedFolder;
    std::string sealedPlace;
    try {
        sealedFolder = Seal(shown);
        sealedPlace = Seal(workShown);
    } catch (const std::exception& error) {
        return Tell(Fill(texts::NotSealed, {shown, error.what()}), Icon::Critical);
    }

    // The record reaches the disk before the folder moves, so a lock that is cut short can always
    // be found and undone. The place goes first: a record is never without it.
    if (!settings_.Write(keys::LockLocation, sealedPlace) ||
        !settings_.Write(keys::LockedFolder, sealedFolder)) {
        ClearRecord();
        return Tell(Fill(texts::RecordNotSaved, {shown}), Icon::Critical);
    }

    const MoveResult moved = fileSystem_.Move(folder, to);
    if (!moved.ok()) {
        const std::string reason = LockMoveReason(moved, workShown);
        if (ClearRecord())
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
        if (ClearRecord())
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
    }

    const fs::path from = place / FromUtf8(LockName);
    const std::string lockShown = Shown(from);

    const MoveResult moved = fileSystem_.Move(from, *folder);
    if (!moved.ok()) {
        std::error_code error;
        const bool nothingLocked = moved.error == MoveError::NotFound &&
                                   fs::symlink_status(from, error).type() == fs::file_type::not_found;
        if (placeKnown && nothingLocked && fs::is_directory(*folder, error)) {
            // A lock cut short between its record and its move, or an Unlock whose record could not be
            // cleared: the folder is in its place, only the record is left to clear.
            if (ClearRecord())
                return Tell(Fill(texts::NotLockedCleared, {shown, lockShown}), Icon::Information);
            return Tell(Fill(texts::NotLockedRecordStuck, {shown, lockShown}), Icon::Critical);
        }
        return Tell(Fill(texts::UnlockMoveFailed,
                         {lockShown, shown, UnlockMoveReason(moved, lockShown, shown, placeKnown)}),
                    Icon::Critical);
    }

    // The folder is back: from here on the record goes, whatever else fails, so that Bolthold never
    // stays locked with nothing locked.
    std::string why;
    const bool normal = fileSystem_.SetNormal(*folder, &why);
    const bool cleared = ClearRecord();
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
