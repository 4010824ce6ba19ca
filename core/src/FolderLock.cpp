#include <bolthold/core/FolderLock.h>

#include <bolthold/core/DriveCheck.h>

#include <bolthold/core/FolderNames.h>
#include <bolthold/core/SettingsKeys.h>
#include <bolthold/core/Texts.h>

#include "Sealing.h"

#include <charconv>
#include <cstdint>
#include <exception>
#include <string>
#include <system_error>
#include <tuple>

namespace fs = std::filesystem;

namespace bolthold::core {
namespace {

using texts::Fill;

// Linux moves a folder to another parent only when the folder itself may be written to (its ".."
// entry changes); a privileged process may do it anyway.
constexpr std::uint32_t OwnerWrite = 0200;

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

std::string UnlockMoveReason(const MoveResult& moved, const fs::path& lockPlace, const std::string& folder,
                             bool placeKnown)
{
    switch (moved.error) {
    case MoveError::NotFound:
        if (placeKnown)
            return Fill(texts::UnlockNothingThere,
                        {Shown(lockPlace), Shown(lockPlace.parent_path()), LockName});
        return Fill(texts::UnlockNothingThereFromHere, {Shown(lockPlace), LockName});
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

} // namespace

struct FolderLock::Locking
{
    Locking(const fs::path& chosen, const Places& places)
        : folder(Clean(chosen)), shown(Shown(folder)), work(Clean(places.work)), workShown(Shown(work)),
          home(places.home), to(work / FromUtf8(LockName)), lockShown(Shown(to))
    {
    }

    fs::path folder;
    std::string shown;
    fs::path work;
    std::string workShown;
    fs::path home;
    fs::path to;
    std::string lockShown;
    Sealed ours;
    // The folder's mode before Lock (Linux), and whether Lock gave its owner write permission.
    std::optional<std::uint32_t> mode;
    bool granted = false;
};

struct FolderLock::Record
{
    enum class State { Unreadable, None, Damaged, Sound };
    State state = State::None;
    // As read; std::nullopt when the store holds a value of another kind there.
    std::optional<std::string> bytes;
    fs::path folder; // when Sound
};

struct FolderLock::Unlocking
{
    fs::path folder;
    std::string shown;
    Sealed found;
    std::optional<std::uint32_t> mode;
    // Where the folder was put, as recorded; else guessed as the working directory.
    bool placeKnown = false;
    fs::path from;
    std::string lockShown;
    bool normal = false;
    std::string why;
};

FolderLock::FolderLock(SettingsStore& settings, FileSystem& fileSystem, const Drives& drives,
                       Messages& messages)
    : settings_(settings), fileSystem_(fileSystem), drives_(drives), messages_(messages)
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

FolderLock::Record FolderLock::ReadRecord() const
{
    using State = Record::State;
    std::optional<std::string> bytes = settings_.Read(keys::LockedFolder);
    if (!bytes)
        return {
            settings_.IsForeign(keys::LockedFolder) ? State::Damaged : State::Unreadable, std::nullopt, {}};
    if (bytes->empty())
        return {State::None, std::move(bytes), {}};
    std::optional<fs::path> folder = Recorded(*bytes);
    if (!folder)
        return {State::Damaged, std::move(bytes), {}};
    return {State::Sound, std::move(bytes), std::move(*folder)};
}

CommandResult FolderLock::OfferToForget(const Record& seen, const Places* places)
{
    std::string what;
    if (seen.state == Record::State::Sound) {
        what = Fill(texts::RecordNamesFolder, {Shown(seen.folder)});
    } else {
        const std::optional<fs::path> file = settings_.Location();
        what = Fill(texts::RecordIsValue,
                    {keys::LockedFolder, file ? " (" + Shown(*file) + ")" : std::string()});
    }
    // Where a locked folder would be: the recorded place, else the working directory's.
    std::string where;
    const std::optional<std::string> placeRecord = settings_.Read(keys::LockLocation);
    const std::optional<fs::path> place =
        placeRecord && !placeRecord->empty() ? Recorded(*placeRecord) : std::nullopt;
    if (place)
        where = Fill(texts::LockPlaceRecorded, {Shown(*place / FromUtf8(LockName))});
    else if (places != nullptr && !places->work.empty())
        where =
            Fill(texts::LockPlaceGuessed, {Shown(places->work), Shown(places->work / FromUtf8(LockName))});

    const std::string question = Fill(texts::RecordDamagedAsk, {what, LockName, where});
    if (messages_.Show(question, Icon::Exclamation, Buttons::YesNo) != Answer::Yes)
        return {};
    if (Forget(seen))
        return Tell(std::string(texts::RecordForgotten), Icon::Information);
    return Tell(std::string(texts::RecordNotForgotten), Icon::Critical);
}

bool FolderLock::Forget(const Record& seen)
{
    const std::optional<std::string> now = settings_.Read(keys::LockedFolder);
    const bool unchanged = seen.bytes ? now == seen.bytes : !now && settings_.IsForeign(keys::LockedFolder);
    if (!unchanged)
        return now.has_value(); // written anew meanwhile: not the record the user was asked about
    // As Unlock leaves it: the key in place with an empty value, and no companions.
    if (!settings_.Write(keys::LockedFolder, {}))
        return false;
    for (const std::string_view key : {keys::LockLocation, keys::LockMode, keys::LockIdentity})
        settings_.Remove(key);
    return true;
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
    for (const auto& [key, value] : {std::pair{keys::LockLocation, &ours.place},
                                     {keys::LockMode, &ours.mode},
                                     {keys::LockIdentity, &ours.identity}}) {
        if (settings_.Read(key) == *value)
            settings_.Remove(key);
    }
    return true;
}

void FolderLock::PutBack(const Sealed& ours, const Sealed& before)
{
    for (const auto& [key, mine, theirs] :
         {std::tuple{keys::LockLocation, &ours.place, &before.place},
          std::tuple{keys::LockMode, &ours.mode, &before.mode},
          std::tuple{keys::LockIdentity, &ours.identity, &before.identity}}) {
        if (settings_.Read(key) != *mine)
            continue; // changed again since: not ours to touch
        if (theirs->empty())
            settings_.Remove(key);
        else
            settings_.Write(key, *theirs);
    }
}

// ---- Lock: check, write the record, grant, move, mark, confirm; roll back on the way ----------

CommandResult FolderLock::Lock(const fs::path& chosen, std::string_view chosenText, const Places& places)
{
    if (Stop refused = CheckRecord(chosenText, places))
        return *refused;
    Locking run(chosen, places);
    if (Stop refused = CheckPlaces(run))
        return *refused;
    if (Stop failed = SealRecord(run))
        return *failed;
    if (Stop failed = WriteRecord(run))
        return *failed;
    GrantWrite(run);
    if (Stop failed = MoveIn(run))
        return *failed;
    if (Stop failed = Mark(run))
        return *failed;
    return Confirm(run);
}

FolderLock::Stop FolderLock::CheckRecord(std::string_view chosenText, const Places& places)
{
    const Record record = ReadRecord();
    switch (record.state) {
    case Record::State::Unreadable:
        return Tell(std::string(texts::SettingsUnreadable), Icon::Critical);
    case Record::State::Damaged:
        return OfferToForget(record, &places);
    case Record::State::Sound:
        return Tell(std::string(texts::AlreadyLocked), Icon::Exclamation);
    case Record::State::None:
        break;
    }
    if (chosenText.empty())
        return Tell(std::string(texts::ChooseFolder), Icon::Exclamation);
    return std::nullopt;
}

// Refusals come before anything is written.
FolderLock::Stop FolderLock::CheckPlaces(const Locking& run) const
{
    if (run.work.empty())
        return Tell(std::string(texts::WorkDirGoneUnnamed), Icon::Exclamation);
    if (!fileSystem_.IsDirectory(run.work))
        return Tell(Fill(texts::WorkDirGone, {run.workShown}), Icon::Exclamation);
    // A link is not the folder it points to: it is never moved in the folder's place.
    if (fileSystem_.TypeOf(run.folder) != PathType::Directory)
        return Tell(Fill(texts::FolderGone, {run.shown}), Icon::Exclamation);
    // The folder's own drive, whatever drive the folder list started on: a RAM disk, a card or a
    // server may be gone at the next start, with the record still naming the folder.
    if (const std::optional<Notice> refused = DriveNotice(CheckDrive(drives_, run.folder)))
        return CommandResult{refused, false};
    // Compared as the system finds them, links resolved; a path that cannot be resolved as given, so
    // that a failing resolution never lets a refusal pass.
    const auto real = [this](const fs::path& path) {
        fs::path resolved = fileSystem_.RealPath(path);
        return resolved.empty() ? Clean(path) : resolved;
    };
    const fs::path realFolder = real(run.folder);
    if (IsSameOrInside(real(run.work), realFolder))
        return Tell(Fill(texts::FolderHoldsWorkDir, {run.shown, run.workShown}), Icon::Exclamation);
    const fs::path home = real(run.home);
    if (!home.empty() && IsSameOrInside(realFolder, home) && IsSameOrInside(home, realFolder))
        return Tell(Fill(texts::FolderIsHome, {run.shown}), Icon::Exclamation);
    // The password and this very record would move into the hidden folder, and the next start would
    // find neither. The folder holding the file as named, and the one holding what it links to.
    if (const std::optional<fs::path> file = settings_.Location(); file && !file->empty()) {
        const fs::path linked = fileSystem_.RealPath(*file);
        if (IsSameOrInside(real(file->parent_path()), realFolder) ||
            (!linked.empty() && IsSameOrInside(linked.parent_path(), realFolder)))
            return Tell(Fill(texts::FolderHoldsSettings, {run.shown, Shown(*file)}), Icon::Exclamation);
    }
    return std::nullopt;
}

FolderLock::Stop FolderLock::SealRecord(Locking& run)
{
    try {
        run.ours.record = Seal(run.shown);
        run.ours.place = Seal(run.workShown);
        run.mode = fileSystem_.Mode(run.folder);
        if (run.mode)
            run.ours.mode = Seal(OctalText(*run.mode));
        // Without it, Unlock asks the user rather than clear the record on a guess.
        if (const std::optional<std::string> identity = fileSystem_.Identity(run.folder))
            run.ours.identity = Seal(*identity);
    } catch (const std::exception& failure) {
        return Tell(Fill(texts::NotSealed, {run.shown, failure.what()}), Icon::Critical);
    }
    return std::nullopt;
}

// The record reaches the disk before the folder changes, so a lock that is cut short can always be
// found and undone. Its companions go first: a record is never without them. What they held before
// is kept, to be put back should another copy of the program have locked a folder meanwhile: they
// are then that lock's companions.
FolderLock::Stop FolderLock::WriteRecord(Locking& run)
{
    const Sealed before{{},
                        settings_.Read(keys::LockLocation).value_or(std::string()),
                        settings_.Read(keys::LockMode).value_or(std::string()),
                        settings_.Read(keys::LockIdentity).value_or(std::string())};
    // Decided on the record as it is now, just before writing. The program runs once per user; this
    // and the check after the writes keep a second writer of the settings from costing a folder.
    const std::optional<std::string> current = settings_.Read(keys::LockedFolder);
    if (current && !current->empty())
        return Tell(std::string(texts::AlreadyLocked), Icon::Exclamation);
    const Sealed& ours = run.ours;
    const auto keep = [this](std::string_view key, const std::string& value) {
        return value.empty() ? settings_.Remove(key) : settings_.Write(key, value);
    };
    const bool companions = settings_.Write(keys::LockLocation, ours.place) &&
                            keep(keys::LockMode, ours.mode) && keep(keys::LockIdentity, ours.identity);
    const std::optional<std::string> now = settings_.Read(keys::LockedFolder);
    if (now && !now->empty()) {
        PutBack(ours, before);
        return Tell(std::string(texts::AlreadyLocked), Icon::Exclamation);
    }
    if (!companions || !now || !settings_.Write(keys::LockedFolder, ours.record)) {
        TakeBack(ours);
        return Tell(Fill(texts::RecordNotSaved, {run.shown}), Icon::Critical);
    }
    return std::nullopt;
}

// A read-only folder of the user's own gets its owner's write permission just for the move; the
// lock's mode then takes its place, and a rollback gives back the mode exactly as it was. Done
// after the record is written, which keeps the mode as it was for Unlock.
void FolderLock::GrantWrite(Locking& run)
{
    if (!run.mode || (*run.mode & OwnerWrite) != 0)
        return;
    // When the mode cannot be changed (the folder is someone else's), the move says why it failed.
    std::string ignored;
    run.granted = fileSystem_.SetMode(run.folder, *run.mode | OwnerWrite, &ignored);
}

FolderLock::Stop FolderLock::MoveIn(Locking& run)
{
    const MoveResult moved = fileSystem_.Move(run.folder, run.to);
    if (moved.ok())
        return std::nullopt;
    const std::string reason = LockMoveReason(moved, run.workShown);
    if (RollBack(run))
        return Tell(Fill(texts::LockMoveFailed, {run.shown, reason}), Icon::Critical);
    return Tell(Fill(texts::LockMoveFailedRecordStuck, {run.shown, reason}), Icon::Critical);
}

FolderLock::Stop FolderLock::Mark(Locking& run)
{
    std::string why;
    if (fileSystem_.SetHidden(run.to, &why))
        return std::nullopt;
    const std::string hideWhy = Reason(why);
    const MoveResult back = fileSystem_.Move(run.to, run.folder);
    if (!back.ok()) {
        // The record stays: it is what lets Unlock bring the folder back. So does the write
        // permission that Unlock's move needs.
        return Tell(Fill(texts::HideAndMoveBackFailed, {run.shown, run.lockShown, hideWhy, Detail(back)}),
                    Icon::Critical, true);
    }
    if (RollBack(run))
        return Tell(Fill(texts::HideFailed, {run.shown, hideWhy}), Icon::Critical, true);
    return Tell(Fill(texts::HideFailedRecordStuck, {run.shown, hideWhy}), Icon::Critical, true);
}

CommandResult FolderLock::Confirm(const Locking& run)
{
    return Tell(Fill(texts::Locked, {run.shown}), Icon::Information, true);
}

bool FolderLock::RollBack(Locking& run)
{
    // The mode before the record: while the record stays, Unlock can still give the mode back.
    if (run.granted) {
        std::string ignored;
        run.granted = !fileSystem_.SetMode(run.folder, *run.mode, &ignored);
    }
    return TakeBack(run.ours);
}

// ---- Unlock: find, move back, restore, clear ---------------------------------------------------

CommandResult FolderLock::Unlock(const Places& places)
{
    Unlocking run;
    if (Stop stop = Find(places, run))
        return *stop;
    if (Stop failed = MoveBack(run))
        return *failed;
    Restore(run);
    return Clear(run);
}

FolderLock::Stop FolderLock::Find(const Places& places, Unlocking& run)
{
    const Record record = ReadRecord();
    switch (record.state) {
    case Record::State::Unreadable:
        return Tell(std::string(texts::SettingsUnreadable), Icon::Critical);
    case Record::State::None:
        return CommandResult{};
    case Record::State::Damaged:
        return OfferToForget(record, &places);
    case Record::State::Sound:
        break;
    }
    run.folder = record.folder;
    run.shown = Shown(record.folder);
    run.found = {*record.bytes,
                 {},
                 settings_.Read(keys::LockMode).value_or(std::string()),
                 settings_.Read(keys::LockIdentity).value_or(std::string())};
    run.mode = KeptMode(run.found.mode);

    // Records written before the place was kept fall back to the working directory.
    fs::path place = Clean(places.work);
    const std::optional<std::string> placeRecord = settings_.Read(keys::LockLocation);
    if (!placeRecord && settings_.IsForeign(keys::LockLocation))
        return OfferToForget(record, &places);
    if (placeRecord && !placeRecord->empty()) {
        const std::optional<fs::path> recordedPlace = Recorded(*placeRecord);
        if (!recordedPlace)
            return OfferToForget(record, &places);
        place = *recordedPlace;
        run.placeKnown = true;
        run.found.place = *placeRecord;
    }
    run.from = place / FromUtf8(LockName);
    run.lockShown = Shown(run.from);
    return std::nullopt;
}

FolderLock::Stop FolderLock::MoveBack(Unlocking& run)
{
    const MoveResult moved = fileSystem_.Move(run.from, run.folder);
    if (moved.ok())
        return std::nullopt;
    const bool notFound = moved.error == MoveError::NotFound;
    if (run.placeKnown && notFound && fileSystem_.TypeOf(run.from) == PathType::NotFound &&
        fileSystem_.IsDirectory(run.folder))
        return ClearAlreadyBack(run);
    const fs::path parent = run.folder.parent_path();
    if (notFound && fileSystem_.TypeOf(run.from) == PathType::Directory && !fileSystem_.IsDirectory(parent))
        return Tell(Fill(texts::ParentGone, {run.shown, Shown(parent), run.lockShown}), Icon::Exclamation);
    return Tell(Fill(texts::UnlockMoveFailed, {run.lockShown, run.shown,
                                               UnlockMoveReason(moved, run.from, run.shown, run.placeKnown)}),
                Icon::Critical);
}

// A lock cut short between its record and its move, or an Unlock cut short before it gave the mode
// back or cleared the record: the folder is in its place, only that is left.
CommandResult FolderLock::ClearAlreadyBack(Unlocking& run)
{
    // A folder standing at the former path proves nothing by itself: the locked one may have moved
    // away with the folder that held it, and a new one been made in its place.
    const std::optional<std::string> kept =
        run.found.identity.empty() ? std::nullopt : Unseal(run.found.identity);
    const bool known = kept && !kept->empty();
    const std::optional<std::string> now = fileSystem_.Identity(run.folder);
    const std::string holder = Shown(run.from.parent_path());
    if (known && now && *kept != *now)
        return Tell(Fill(texts::NotBackAnotherThere, {run.shown, run.lockShown, holder, LockName}),
                    Icon::Exclamation);
    if (!known || !now) {
        const std::string_view reason = known ? texts::IdentityUnreadable : texts::IdentityNotKept;
        if (messages_.Show(Fill(texts::NotBackAsk, {run.shown, run.lockShown, reason, holder, LockName}),
                           Icon::Exclamation, Buttons::YesNo) != Answer::Yes)
            return {};
    }
    std::string ignored;
    if (run.mode)
        fileSystem_.Unhide(run.folder, run.mode, &ignored);
    if (TakeBack(run.found))
        return Tell(Fill(texts::NotLockedCleared, {run.shown, run.lockShown}), Icon::Information);
    return Tell(Fill(texts::NotLockedRecordStuck, {run.shown, run.lockShown}), Icon::Critical);
}

void FolderLock::Restore(Unlocking& run)
{
    run.normal = fileSystem_.Unhide(run.folder, run.mode, &run.why);
}

// The folder is back: from here on the record goes, whatever else failed, so that Bolthold never
// stays locked with nothing locked.
CommandResult FolderLock::Clear(Unlocking& run)
{
    if (!TakeBack(run.found)) {
        const std::string attributes =
            run.normal ? std::string() : Fill(texts::AttributesAlsoFailed, {Reason(run.why)});
        return Tell(Fill(texts::BackRecordStuck, {run.shown, attributes}), Icon::Critical, true);
    }
    if (!run.normal)
        return Tell(Fill(texts::BackAttributesFailed, {run.shown, Reason(run.why)}), Icon::Exclamation, true);
    return Tell(Fill(texts::Unlocked, {run.shown}), Icon::Information, true);
}

CommandResult FolderLock::Show()
{
    const Record record = ReadRecord();
    switch (record.state) {
    case Record::State::Unreadable:
        return Tell(std::string(texts::SettingsUnreadable), Icon::Critical);
    case Record::State::None:
        return Tell(std::string(texts::NoneLocked), Icon::Information);
    case Record::State::Damaged:
        return OfferToForget(record, nullptr);
    case Record::State::Sound:
        break;
    }
    return Tell(Shown(record.folder), Icon::None);
}

} // namespace bolthold::core
