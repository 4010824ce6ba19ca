// Lock, Unlock and Show Locked Folder on real folders in a world of the test's own: the record and
// the folder must always agree, whatever step fails, and the user is always told what happened.
#include "CoreWorld.h"

#include <bolthold/core/FolderLock.h>
#include <bolthold/core/FolderNames.h>
#include <bolthold/core/SettingsKeys.h>
#include <bolthold/core/Texts.h>

#include <gtest/gtest.h>

#include "NamedRows.h"

#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

namespace {

namespace fs = std::filesystem;
namespace keys = bolthold::core::keys;
namespace texts = bolthold::core::texts;

using bolthold::core::BaseName;
using bolthold::core::CommandResult;
using bolthold::core::FolderLock;
using bolthold::core::FromUtf8;
using bolthold::core::Icon;
using bolthold::core::LockName;
using bolthold::core::MoveError;
using bolthold::core::Notice;
using bolthold::core::Shown;
using bolthold::core::testing::CoreWorld;
using bolthold::core::testing::Exists;
using bolthold::core::testing::FillFolder;
using bolthold::core::testing::Injected;
using bolthold::core::testing::Said;
using bolthold::core::testing::Sealed;
using bolthold::core::testing::SealedWithAnotherKey;
using bolthold::core::testing::Snapshot;
using bolthold::core::testing::Tree;
using texts::Fill;

// The paths a message names, as the user sees them.
struct Names
{
    std::string folder; // the chosen folder
    std::string work;   // the working directory
    // Filled from world.lockPlace(), so it is the lock place inside the working directory, not a
    // place read back from the record.
    std::string lock;   // the lock place in it
};

// Each test gets a fresh CoreWorld as a member, a data/Photos.old folder filled with files, and a
// snapshot of that folder; most tests then compare the disk and the store against that snapshot
// after each command.
class FolderLockTest : public ::testing::Test
{
protected:
    // Runs before every test, including the parameterised suites below and the fixtures that call
    // it first from their own SetUp.
    void SetUp() override
    {
        folder = world.data / "Photos.old";
        FillFolder(folder);
        // An empty sibling folder, used wherever a test needs a second folder to try to lock.
        fs::create_directories(world.data / "Other");
        // Taken once here. Every later Snapshot of the folder, the lock place or a parked copy
        // must equal it byte for byte.
        contents = Snapshot(folder);
        // Pins how many entries FillFolder makes. If that changes, this fails here, instead of
        // every later comparison passing against a smaller tree.
        ASSERT_EQ(contents.size(), 7u);
    }

    // Worked out again on each call from the world as it is, so it always names the chosen folder,
    // the current working directory and the lock place inside that directory.
    Names names() const { return {Shown(folder), Shown(world.work), Shown(world.lockPlace())}; }

    // The notice a successful Lock must give: the Locked text filled with the folder's shown path,
    // with an information icon.
    static std::optional<Notice> LockedNotice(const fs::path& path)
    {
        return Said(Fill(texts::Locked, {Shown(path)}), Icon::Information);
    }
    // The notice a successful Unlock must give, built the same way from the Unlocked text.
    static std::optional<Notice> UnlockedNotice(const fs::path& path)
    {
        return Said(Fill(texts::Unlocked, {Shown(path)}), Icon::Information);
    }

    // Locked: the folder is at the lock place with all it held, and the record names it.
    void ExpectLocked(const fs::path& path, const Tree& expected) const
    {
        // The record must name the shown path, not the raw path, so the text compared is what Show
        // later reports.
        EXPECT_EQ(world.RecordedFolder(), Shown(path));
        EXPECT_FALSE(Exists(path));
        // Compared with the tree the folder held, so the move must not lose, add or change any
        // file.
        EXPECT_EQ(Snapshot(world.lockPlace()), expected);
    }

    // Not locked: the folder is in its place with all it held, and nothing is recorded.
    void ExpectNotLocked(const fs::path& path, const Tree& expected) const
    {
        // A cleared record is an empty value, not a missing key, while both companions must be
        // gone entirely.
        EXPECT_EQ(world.store.Value(keys::LockedFolder), "");
        EXPECT_FALSE(world.store.Has(keys::LockLocation));
        EXPECT_FALSE(world.store.Has(keys::LockMode));
        // The folder's own snapshot is compared, so a folder brought back with missing or changed
        // files fails here.
        EXPECT_EQ(Snapshot(path), expected);
    }

    // Owns the store, file system, drives and messages that the lock works on. Its counters count
    // writes, removes and move calls from zero for each test.
    CoreWorld world;
    fs::path folder; // data/Photos.old, full of files
    Tree contents;
};

// ---- The whole road ----------------------------------------------------------------------------

struct RoundTripCase
{
    // Becomes the generated test's name.
    const char* name;
    // Pointer to a CoreWorld member, data or home, used as the parent of the folder this row
    // locks.
    const fs::path CoreWorld::*under;
    const char* folderName; // UTF-8
    bool readOnly;
    const char* chosenText; // what the chosen-folder box shows
};

class LockRoundTrip : public FolderLockTest, public ::testing::WithParamInterface<RoundTripCase>
{
};

TEST_P(LockRoundTrip, ShowLockShowUnlockShowKeepsEveryByte)
{
    const RoundTripCase& row = GetParam();
    // For the rows under data named Photos.old, this is the fixture's folder; every other row gets
    // a folder of its own.
    const fs::path path = world.*row.under / FromUtf8(row.folderName);
    // The fixture's folder is already filled in SetUp. Filling it again here would change the tree
    // that before records.
    if (path != folder)
        FillFolder(path);
    // Taken before permissions change, so the read-only row is compared by content only.
    const Tree before = Snapshot(path);
    // A folder its owner cannot write to: Linux moves a folder to another parent only with write
    // permission on it, which Lock gives its owner for the move.
    if (row.readOnly)
        fs::permissions(path, fs::perms::owner_read | fs::perms::owner_exec | fs::perms::group_read);
    // BaseName drops only the last dot-part. So "Photos.old" shows as "Photos", and the name with
    // spaces and dots keeps its inner dots and spaces.
    EXPECT_EQ(BaseName(path), row.chosenText);
    const std::string shownPath = Shown(path);

    // A Show before any lock proves the world starts with no record.
    const CommandResult showBefore = world.lock.Show();
    EXPECT_EQ(showBefore.notice, Said(std::string(texts::NoneLocked), Icon::Information));
    EXPECT_FALSE(showBefore.foldersMoved);

    // Lock gets the full path, the text of the chosen-folder box and the places that the working
    // directory yields.
    const CommandResult locked = world.lock.Lock(path, row.chosenText, world.places());
    EXPECT_EQ(locked.notice, LockedNotice(path));
    EXPECT_TRUE(locked.foldersMoved);
    ExpectLocked(path, before);
    // The working directory is recorded next to the folder; the Unlock tests below show that this
    // place is where Unlock looks.
    EXPECT_EQ(world.RecordedPlace(), Shown(world.work));
#ifndef _WIN32
    // Masking with perms::all drops the special bits. The lock place must then give only its owner
    // read, write and execute, with nothing for group or others.
    EXPECT_EQ(fs::status(world.lockPlace()).permissions() & fs::perms::all, fs::perms::owner_all);
#endif

    const CommandResult showLocked = world.lock.Show();
    // Show names the locked folder with no icon, unlike the NoneLocked answer, which carries the
    // information icon.
    EXPECT_EQ(showLocked.notice, Said(shownPath, Icon::None));
    EXPECT_FALSE(showLocked.foldersMoved);

    // Unlock takes only the places; the folder to bring back comes from the record.
    const CommandResult unlocked = world.lock.Unlock(world.places());
    EXPECT_EQ(unlocked.notice, UnlockedNotice(path));
    EXPECT_TRUE(unlocked.foldersMoved);
    ExpectNotLocked(path, before);
    // Unlock removes the lock place itself, not only its contents.
    EXPECT_FALSE(Exists(world.lockPlace()));
#ifndef _WIN32
    // Only the owner bits are checked, and they must all be set, even for the row that started
    // read-only.
    EXPECT_EQ(fs::status(path).permissions() & fs::perms::owner_all, fs::perms::owner_all);
#endif

    // After the round trip, Show gives the same answer as before the first lock.
    EXPECT_EQ(world.lock.Show().notice, Said(std::string(texts::NoneLocked), Icon::Information));
}

// Five rows: an extension, a read-only folder, a non-ASCII name, spaces and dots, and a folder
// directly in the home folder.
INSTANTIATE_TEST_SUITE_P(
    Folders, LockRoundTrip,
    ::testing::Values(
        RoundTripCase{"FolderWithAnExtension", &CoreWorld::data, "Photos.old", false, "Photos"},
        RoundTripCase{"ReadOnlyFolder", &CoreWorld::data, "Photos.old", true, "Photos"},
        RoundTripCase{"UnicodeName", &CoreWorld::data, "Fotos – Ürlaub 写真", false, "Fotos – Ürlaub 写真"},
        RoundTripCase{"NameWithSpacesAndDots", &CoreWorld::data, "my tax. 2024.final", false, "my tax. 2024"},
        RoundTripCase{"FolderInTheHomeFolder", &CoreWorld::home, "Documents", false, "Documents"}),
    RowName<RoundTripCase>);

// ---- Refused at once -------------------------------------------------------------------------

TEST_F(FolderLockTest, LockTwiceRefusesTheSecond)
{
    // ASSERT rather than EXPECT, because every check below assumes the first lock succeeded.
    ASSERT_EQ(world.Lock(folder).notice, LockedNotice(folder));
    // The counters are read after the first lock, so the checks below measure the refused second
    // lock alone.
    const int writes = world.store.writeCount;
    const int moves = world.fileSystem.moveCalls;
    const fs::path other = world.data / "Other";

    const CommandResult second = world.Lock(other);
    // A refusal gives the exclamation icon, where failures in the middle of a step give the
    // critical one.
    EXPECT_EQ(second.notice, Said(std::string(texts::AlreadyLocked), Icon::Exclamation));
    EXPECT_FALSE(second.foldersMoved);
    EXPECT_EQ(world.store.writeCount, writes);
    EXPECT_EQ(world.fileSystem.moveCalls, moves);
    // The second folder is untouched, and the first lock's record and folder are still intact.
    EXPECT_TRUE(fs::is_directory(other));
    ExpectLocked(folder, contents);
}

TEST_F(FolderLockTest, UnlockWithNothingLockedSaysNothing)
{
    // With no record, Unlock returns no notice at all, not a message saying that nothing is
    // locked.
    const CommandResult result = world.lock.Unlock(world.places());
    EXPECT_EQ(result.notice, std::nullopt);
    EXPECT_FALSE(result.foldersMoved);
    // A fresh world has no writes or removes, so both counts at zero prove that Unlock touched
    // nothing.
    EXPECT_EQ(world.store.writeCount, 0);
    EXPECT_EQ(world.store.removeCount, 0);
    EXPECT_EQ(world.fileSystem.moveCalls, 0);
    EXPECT_EQ(Snapshot(folder), contents);
}

// The folder list starts at the working directory; only the chosen-folder text tells whether a
// folder was chosen.
struct NoChoiceCase
{
    // Becomes the generated test's name.
    const char* name;
    const char* chosenText;
    // Builds the expected message from the fixture's Names, so a row can name the working
    // directory.
    std::string (*says)(const Names&);
};

class LockWithoutAChoice : public FolderLockTest, public ::testing::WithParamInterface<NoChoiceCase>
{
};

TEST_P(LockWithoutAChoice, IsRefusedBeforeAnythingIsWritten)
{
    const NoChoiceCase& row = GetParam();
    // The path passed is the working directory itself, as if the folder list were never changed.
    // Only the row's text differs between rows.
    const CommandResult result = world.lock.Lock(world.work, row.chosenText, world.places());
    EXPECT_EQ(result.notice, Said(row.says(names()), Icon::Exclamation));
    EXPECT_FALSE(result.foldersMoved);
    EXPECT_EQ(world.store.writeCount, 0);
    // Not only no writes: the store stays empty, so the refusal happens before even a companion
    // key is set.
    EXPECT_TRUE(world.store.values.empty());
    EXPECT_EQ(world.fileSystem.moveCalls, 0);
}

// With empty text, the refusal asks the user to choose a folder. With a typed name but the
// working-directory path, it is refused as a folder holding the working directory.
INSTANTIATE_TEST_SUITE_P(
    Choices, LockWithoutAChoice,
    ::testing::Values(NoChoiceCase{"NothingChosen", "",
                                   [](const Names&) { return std::string(texts::ChooseFolder); }},
                      NoChoiceCase{"TypedNameOnly", "Photos",
                                   [](const Names& n) {
                                       // The chosen path and the working directory are the same
                                       // here, so the working directory fills both places in the
                                       // message.
                                       return Fill(texts::FolderHoldsWorkDir, {n.work, n.work});
                                   }}),
    RowName<NoChoiceCase>);

// Each row builds its paths from the test's own world through plain function pointers, since the
// world does not exist when the rows are made.
struct RefusalCase
{
    const char* name;
    fs::path (*chosen)(const CoreWorld&);
    fs::path (*workingDirectory)(const CoreWorld&);
    void (*prepare)(const CoreWorld&); // may be null
    // Gets the shown chosen path and the shown working directory, and returns the message the
    // refusal must give.
    std::string (*says)(const std::string& chosen, const std::string& work);
};

class LockRefusal : public FolderLockTest, public ::testing::WithParamInterface<RefusalCase>
{
};

TEST_P(LockRefusal, ComesBeforeAnythingIsWritten)
{
    const RefusalCase& row = GetParam();
    // Both paths are worked out before prepare runs. So the FolderNoLongerExists row names the
    // path that prepare then renames away.
    const fs::path chosen = row.chosen(world);
    const fs::path workingDirectory = row.workingDirectory(world);
    if (row.prepare != nullptr)
        row.prepare(world);
    // The whole drive is snapshotted, so a refusal that created, moved or removed anything
    // anywhere would fail the last check.
    const Tree drive = Snapshot(world.drive);

    // The chosen text is the folder's own base name, so none of these rows hits the no-choice
    // refusal above. placesFrom lets a row run from another working directory.
    const CommandResult result =
        world.lock.Lock(chosen, BaseName(chosen), world.placesFrom(workingDirectory));
    EXPECT_EQ(result.notice, Said(row.says(Shown(chosen), Shown(workingDirectory)), Icon::Exclamation));
    EXPECT_FALSE(result.foldersMoved);
    EXPECT_EQ(world.store.writeCount, 0);
    EXPECT_EQ(world.store.removeCount, 0);
    EXPECT_TRUE(world.store.values.empty());
    EXPECT_EQ(world.fileSystem.moveCalls, 0);
    EXPECT_EQ(Snapshot(world.drive), drive);
}

// Used as both the chosen folder and the working directory in the first row, where the folder is
// the working directory itself.
fs::path Work(const CoreWorld& w)
{
    return w.work;
}

// The message for a chosen folder that contains the working directory, at any depth.
std::string HoldsWorkDir(const std::string& chosen, const std::string& work)
{
    return Fill(texts::FolderHoldsWorkDir, {chosen, work});
}

// Built at runtime, so the symbolic-link row can be added only where directory links are made.
std::vector<RefusalCase> RefusalRows()
{
    // In FolderHoldsItFurtherDown the working directory is data/Photos.old/inner and the chosen
    // folder is data, two levels up. FolderNoLongerExists moves the folder under root, so its
    // files survive but its path is gone.
    std::vector<RefusalCase> rows{
        {"FolderHoldsTheWorkingDirectory", Work, Work, nullptr, HoldsWorkDir},
        {"FolderHoldsItFurtherDown", [](const CoreWorld& w) { return w.data; },
         [](const CoreWorld& w) { return w.data / "Photos.old" / "inner"; }, nullptr, HoldsWorkDir},
        {"TheHomeFolderItself", [](const CoreWorld& w) { return w.home; }, Work, nullptr,
         [](const std::string& chosen, const std::string&) { return Fill(texts::FolderIsHome, {chosen}); }},
        {"FolderNoLongerExists", [](const CoreWorld& w) { return w.data / "Photos.old"; }, Work,
         [](const CoreWorld& w) { fs::rename(w.data / "Photos.old", w.root / "moved away"); },
         [](const std::string& chosen, const std::string&) { return Fill(texts::FolderGone, {chosen}); }},
    };
#ifndef _WIN32
    // A link is not the folder it points to: it is never moved in the folder's place.
    rows.push_back(
        {"LinkToAFolder", [](const CoreWorld& w) { return w.data / "Link"; }, Work,
         [](const CoreWorld& w) { fs::create_directory_symlink(w.data / "Other", w.data / "Link"); },
         [](const std::string& chosen, const std::string&) { return Fill(texts::FolderGone, {chosen}); }});
#endif
    // Four rows everywhere, plus a fifth for the link where _WIN32 is not defined.
    return rows;
}

// ValuesIn calls RefusalRows once, when the suite is registered.
INSTANTIATE_TEST_SUITE_P(Choices, LockRefusal, ::testing::ValuesIn(RefusalRows()), RowName<RefusalCase>);

// ---- Lock failing at each step -----------------------------------------------------------------

enum class LockStep { PlaceWrite, RecordWrite, Move, SomethingAtTheLockPlace, Hide };

struct LockFailureCase
{
    // Becomes the generated test's name.
    const char* name;
    LockStep step;
    MoveError error; // for LockStep::Move
    // Builds the expected message from the fixture's Names.
    std::string (*says)(const Names&);
};

class LockFailure : public FolderLockTest, public ::testing::WithParamInterface<LockFailureCase>
{
};

TEST_P(LockFailure, LeavesTheFolderInPlaceAndNoRecord)
{
    // Each step arranges exactly one failure, and every case ends in a break. The injected
    // failures are single ones, so the retry at the end can succeed.
    const LockFailureCase& row = GetParam();
    switch (row.step) {
    case LockStep::PlaceWrite:
        // Setting writes to 1 makes one write of the lock-place key fail, before the folder is
        // touched.
        world.store.fail[std::string(keys::LockLocation)].writes = 1;
        break;
    case LockStep::RecordWrite:
        world.store.fail[std::string(keys::LockedFolder)].writes = 1;
        break;
    case LockStep::Move:
        // moves holds the outcomes of move calls, used in order. Pushing one error makes the first
        // move fail.
        world.fileSystem.moves.push_back(row.error);
        break;
    case LockStep::SomethingAtTheLockPlace:
        // An empty folder of the lock name: the move must not swallow it.
        fs::create_directory(world.lockPlace());
        break;
    case LockStep::Hide:
        // Makes the step that hides the moved folder fail. The folder has already been moved by
        // then.
        world.fileSystem.failHidden = true;
        break;
    }

    // world.Lock wraps lock.Lock for a path, as the other tests use it.
    const CommandResult result = world.Lock(folder);
    // Every failure in the middle of a lock gives the critical icon, unlike the exclamation of a
    // refusal.
    EXPECT_EQ(result.notice, Said(row.says(names()), Icon::Critical));
    // Only in the Hide row did the folder move: into the lock place and back again. Its location
    // is unchanged, but the result reports that folders moved.
    EXPECT_EQ(result.foldersMoved, row.step == LockStep::Hide);
    // Every row, whatever step failed, must end with no record and the folder in place with all
    // its files.
    ExpectNotLocked(folder, contents);
    // The folder that was already there must survive the failed lock, and survive empty. It is
    // then removed so the retry can take the lock place.
    if (row.step == LockStep::SomethingAtTheLockPlace) {
        EXPECT_TRUE(fs::is_directory(world.lockPlace()));
        EXPECT_TRUE(Snapshot(world.lockPlace()).empty());
        fs::remove(world.lockPlace());
    } else {
        EXPECT_FALSE(Exists(world.lockPlace()));
    }

    // And the next try goes through.
    world.fileSystem.failHidden = false;
    // A retry in the same world must succeed and leave a full lock, so no leftover record or
    // companion key gets in its way.
    EXPECT_EQ(world.Lock(folder).notice, LockedNotice(folder));
    ExpectLocked(folder, contents);
}

// A failed write of the place and a failed write of the record give the same message, naming only
// the folder.
std::string NotSaved(const Names& n)
{
    return Fill(texts::RecordNotSaved, {n.folder});
}

// Rows with Injected expect the system's own error text to be passed through. NotFound,
// TargetExists, CrossDevice and IntoItself give fixed wording that names the working directory or
// nothing.
INSTANTIATE_TEST_SUITE_P(
    Steps, LockFailure,
    ::testing::Values(
        LockFailureCase{"PlaceWrite", LockStep::PlaceWrite, MoveError::None, NotSaved},
        LockFailureCase{"RecordWrite", LockStep::RecordWrite, MoveError::None, NotSaved},
        LockFailureCase{"MoveFindsNothing", LockStep::Move, MoveError::NotFound,
                        [](const Names& n) {
                            return Fill(texts::LockMoveFailed, {n.folder, texts::LockNotFound});
                        }},
        LockFailureCase{"MoveFindsTheTargetTaken", LockStep::Move, MoveError::TargetExists,
                        [](const Names& n) {
                            // The injected TargetExists error and a real folder at the lock place
                            // must read alike, naming the lock name and the working directory.
                            return Fill(texts::LockMoveFailed,
                                        {n.folder, Fill(texts::LockTargetExists, {LockName, n.work})});
                        }},
        LockFailureCase{
            "MoveToAnotherDrive", LockStep::Move, MoveError::CrossDevice,
            [](const Names& n) {
                return Fill(texts::LockMoveFailed, {n.folder, Fill(texts::LockCrossDevice, {n.work})});
            }},
        LockFailureCase{
            "MoveOfAFolderInUse", LockStep::Move, MoveError::InUse,
            [](const Names& n) {
                return Fill(texts::LockMoveFailed, {n.folder, Fill(texts::MoveInUse, {Injected})});
            }},
        LockFailureCase{
            "MoveNotAllowed", LockStep::Move, MoveError::AccessDenied,
            [](const Names& n) {
                return Fill(texts::LockMoveFailed, {n.folder, Fill(texts::LockAccessDenied, {Injected})});
            }},
        LockFailureCase{
            "MoveIntoItself", LockStep::Move, MoveError::IntoItself,
            [](const Names& n) {
                return Fill(texts::LockMoveFailed, {n.folder, Fill(texts::LockIntoItself, {n.work})});
            }},
        LockFailureCase{
            "MoveFailsOtherwise", LockStep::Move, MoveError::Other,
            [](const Names& n) {
                return Fill(texts::LockMoveFailed, {n.folder, Fill(texts::MoveOther, {Injected})});
            }},
        LockFailureCase{"SomethingOfTheLockNameExists", LockStep::SomethingAtTheLockPlace, MoveError::None,
                        [](const Names& n) {
                            // An empty directory already at the lock place gives the same message
                            // as a TargetExists move error.
                            return Fill(texts::LockMoveFailed,
                                        {n.folder, Fill(texts::LockTargetExists, {LockName, n.work})});
                        }},
        LockFailureCase{"Hide", LockStep::Hide, MoveError::None,
                        [](const Names& n) {
                            // Names the folder and the error but not the lock place, since the
                            // folder was moved back before the notice.
                            return Fill(texts::HideFailed, {n.folder, Injected});
                        }}),
    RowName<LockFailureCase>);

// The lock fails and its record cannot be taken back either: the folder stays in place, the user is
// told, and the next Unlock clears the record.
struct StuckRecordCase
{
    // Becomes the generated test's name.
    const char* name;
    bool hideFails; // else the move fails
    // Builds the expected critical message from the fixture's Names.
    std::string (*says)(const Names&);
};

class LockFailureWithAStuckRecord : public FolderLockTest,
                                    public ::testing::WithParamInterface<StuckRecordCase>
{
};

TEST_P(LockFailureWithAStuckRecord, IsClearedByTheNextUnlock)
{
    const StuckRecordCase& row = GetParam();
    // The failure comes after the record is written, so taking the record back is the next write
    // of that key.
    if (row.hideFails)
        world.fileSystem.failHidden = true;
    else
        world.fileSystem.moves.push_back(MoveError::InUse);
    auto& recordWrites = world.store.fail[std::string(keys::LockedFolder)];
    recordWrites.skip = 1; // the record is written; taking it back fails
    recordWrites.writes = 1;

    // The record and its place stay behind, yet the folder has all its files in place and no lock
    // place is left. This is the state the next Unlock has to recognise.
    const CommandResult result = world.Lock(folder);
    EXPECT_EQ(result.notice, Said(row.says(names()), Icon::Critical));
    // True only when hiding failed, because then the folder went to the lock place and came back.
    EXPECT_EQ(result.foldersMoved, row.hideFails);
    EXPECT_EQ(world.RecordedFolder(), Shown(folder));
    EXPECT_EQ(world.RecordedPlace(), Shown(world.work));
    EXPECT_EQ(Snapshot(folder), contents);
    EXPECT_FALSE(Exists(world.lockPlace()));

    // The move failure was a single queued one, so only the hide switch needs resetting.
    world.fileSystem.failHidden = false;
    // The record names a folder that is in its place, and nothing is at the lock place. Unlock
    // clears the record with an information notice and moves nothing.
    const CommandResult unlocked = world.lock.Unlock(world.places());
    EXPECT_EQ(unlocked.notice,
              Said(Fill(texts::NotLockedCleared, {names().folder, names().lock}), Icon::Information));
    EXPECT_FALSE(unlocked.foldersMoved);
    ExpectNotLocked(folder, contents);
}

INSTANTIATE_TEST_SUITE_P(
    Steps, LockFailureWithAStuckRecord,
    ::testing::Values(
        StuckRecordCase{
            "MoveFails", false,
            [](const Names& n) {
                return Fill(texts::LockMoveFailedRecordStuck, {n.folder, Fill(texts::MoveInUse, {Injected})});
            }},
        StuckRecordCase{"HideFails", true,
                        [](const Names& n) {
                            return Fill(texts::HideFailedRecordStuck, {n.folder, Injected});
                        }}),
    RowName<StuckRecordCase>);

// The folder gets into the lock place but cannot be hidden or moved back. The record must then
// stay, since it is the only way to find the folder again.
TEST_F(FolderLockTest, HideFailsAndTheMoveBackFailsTooKeepsTheRecordForUnlock)
{
    world.fileSystem.failHidden = true;
    // The first move, into the lock place, succeeds through nullopt. The second, back out, fails
    // as in use.
    world.fileSystem.moves = {std::nullopt, MoveError::InUse};

    const CommandResult result = world.Lock(folder);
    const Names n = names();
    // Four parts: the folder, the lock place it is stuck in, the hide error and the move-back
    // error.
    EXPECT_EQ(result.notice, Said(Fill(texts::HideAndMoveBackFailed, {n.folder, n.lock, Injected, Injected}),
                                  Icon::Critical));
    // True because the first move happened, even though the folder never got back.
    EXPECT_TRUE(result.foldersMoved);
    // The record, the missing former path and the full lock place together read as an ordinary
    // lock, so an ordinary Unlock can undo it.
    ExpectLocked(folder, contents);
    EXPECT_EQ(world.RecordedPlace(), n.work);

    world.fileSystem.failHidden = false;
    const CommandResult unlocked = world.lock.Unlock(world.places());
    EXPECT_EQ(unlocked.notice, UnlockedNotice(folder));
    ExpectNotLocked(folder, contents);
    EXPECT_FALSE(Exists(world.lockPlace()));
}

// ---- Unlock failing at each step ---------------------------------------------------------------

enum class UnlockStep {
    // The move out of the lock place fails with the row's MoveError.
    Move,
    SomethingAtTheFormerPath,
    NothingAtTheLockPlace,
    Attributes,
    RecordClearing,
    AttributesAndRecordClearing
};

// Describes one failure during Unlock, the notice it must give, and where the folder and the
// record must end up.
struct UnlockFailureCase
{
    const char* name;
    UnlockStep step;
    MoveError error; // for UnlockStep::Move
    Icon icon;
    std::string (*says)(const Names&);
    // Whether the folder must end up back at its former path. When false, the record must stay
    // untouched.
    bool folderBack;
    // Whether the record must be cleared too. When false with folderBack true, a second Unlock has
    // to clear it.
    bool recordCleared;
};

class UnlockFailure : public FolderLockTest, public ::testing::WithParamInterface<UnlockFailureCase>
{
};

TEST_P(UnlockFailure, KeepsTheFolderAndTheRecordInAgreement)
{
    const UnlockFailureCase& row = GetParam();
    // Every row starts from a real, successful lock.
    ASSERT_EQ(world.Lock(folder).notice, LockedNotice(folder));
    // Under root, outside the working directory, so moving the lock place here leaves nothing
    // where Unlock looks.
    const fs::path parked = world.root / "parked";
    switch (row.step) {
    case UnlockStep::Move:
        world.fileSystem.moves.push_back(row.error);
        break;
    case UnlockStep::SomethingAtTheFormerPath:
        // An empty directory at the former path blocks the move back. Unlock must not merge into
        // it or replace it.
        fs::create_directory(folder);
        break;
    case UnlockStep::NothingAtTheLockPlace:
        fs::rename(world.lockPlace(), parked);
        break;
    case UnlockStep::Attributes:
        // Makes the step that gives the folder its normal attributes back fail, after the move has
        // succeeded.
        world.fileSystem.failNormal = true;
        break;
    case UnlockStep::RecordClearing:
        // Makes the write that clears the record fail once.
        world.store.fail[std::string(keys::LockedFolder)].writes = 1;
        break;
    case UnlockStep::AttributesAndRecordClearing:
        world.fileSystem.failNormal = true;
        world.store.fail[std::string(keys::LockedFolder)].writes = 1;
        break;
    }

    const CommandResult result = world.lock.Unlock(world.places());
    // The icon comes from the row: critical when the folder or the record is left wrong,
    // exclamation when only the attributes could not be restored.
    EXPECT_EQ(result.notice, Said(row.says(names()), row.icon));
    EXPECT_EQ(result.foldersMoved, row.folderBack);
    // A folder that did not come back must still be findable. Both record and place stay, and the
    // files are at the lock place or where the test parked them.
    if (!row.folderBack) {
        EXPECT_EQ(world.RecordedFolder(), Shown(folder));
        EXPECT_EQ(world.RecordedPlace(), Shown(world.work));
        EXPECT_EQ(Snapshot(row.step == UnlockStep::NothingAtTheLockPlace ? parked : world.lockPlace()),
                  contents);
        // The blocking directory stays empty, so nothing was moved into it.
        if (row.step == UnlockStep::SomethingAtTheFormerPath)
            EXPECT_TRUE(Snapshot(folder).empty());
        else
            EXPECT_FALSE(Exists(folder));
        return;
    }
    // From here the folder is back with all its files and the lock place is gone. Only the
    // record's state differs.
    EXPECT_EQ(Snapshot(folder), contents);
    EXPECT_FALSE(Exists(world.lockPlace()));
    if (row.recordCleared) {
        ExpectNotLocked(folder, contents);
        return;
    }
    // The record still names the folder that is now back, a stuck record like the one after an
    // interrupted lock.
    EXPECT_EQ(world.RecordedFolder(), Shown(folder));

    // The next Unlock finds the folder in its place and clears the record.
    world.fileSystem.failNormal = false;
    const CommandResult next = world.lock.Unlock(world.places());
    EXPECT_EQ(next.notice,
              Said(Fill(texts::NotLockedCleared, {names().folder, names().lock}), Icon::Information));
    EXPECT_FALSE(next.foldersMoved);
    ExpectNotLocked(folder, contents);
}

// Unlock's failure message, naming the lock place first, then the folder's former path, then the
// reason.
std::string MoveFailed(const Names& n, const std::string& reason)
{
    return Fill(texts::UnlockMoveFailed, {n.lock, n.folder, reason});
}

// Names the lock place, the working directory and the lock name. It is used both when the lock
// place is really empty and when the move only says so.
std::string NothingThere(const Names& n)
{
    return Fill(texts::UnlockNothingThere, {n.lock, n.work, LockName});
}

// Unlock has no special wording for IntoItself, unlike Lock; it gives the generic text with the
// system's error, as Other does.
INSTANTIATE_TEST_SUITE_P(
    Steps, UnlockFailure,
    ::testing::Values(
        UnlockFailureCase{
            "MoveNotAllowed", UnlockStep::Move, MoveError::AccessDenied, Icon::Critical,
            [](const Names& n) { return MoveFailed(n, Fill(texts::UnlockAccessDenied, {Injected})); }, false,
            false},
        UnlockFailureCase{"MoveOfAFolderInUse", UnlockStep::Move, MoveError::InUse, Icon::Critical,
                          [](const Names& n) { return MoveFailed(n, Fill(texts::MoveInUse, {Injected})); },
                          false, false},
        UnlockFailureCase{
            "MoveAcrossDrives", UnlockStep::Move, MoveError::CrossDevice, Icon::Critical,
            [](const Names& n) { return MoveFailed(n, Fill(texts::UnlockCrossDevice, {Injected})); }, false,
            false},
        UnlockFailureCase{"MoveIntoItself", UnlockStep::Move, MoveError::IntoItself, Icon::Critical,
                          [](const Names& n) { return MoveFailed(n, Fill(texts::MoveOther, {Injected})); },
                          false, false},
        UnlockFailureCase{"MoveFailsOtherwise", UnlockStep::Move, MoveError::Other, Icon::Critical,
                          [](const Names& n) { return MoveFailed(n, Fill(texts::MoveOther, {Injected})); },
                          false, false},
        UnlockFailureCase{
            "MoveSaysTheTargetIsTaken", UnlockStep::Move, MoveError::TargetExists, Icon::Critical,
            [](const Names& n) { return MoveFailed(n, Fill(texts::UnlockTargetExists, {n.folder})); }, false,
            false},
        // The system says nothing is there, but something is: the record is kept.
        UnlockFailureCase{"MoveSaysNothingIsThere", UnlockStep::Move, MoveError::NotFound, Icon::Critical,
                          [](const Names& n) { return MoveFailed(n, NothingThere(n)); }, false, false},
        UnlockFailureCase{
            "SomethingAtTheFormerPath", UnlockStep::SomethingAtTheFormerPath, MoveError::None, Icon::Critical,
            [](const Names& n) { return MoveFailed(n, Fill(texts::UnlockTargetExists, {n.folder})); }, false,
            false},
        UnlockFailureCase{"NothingAtTheLockPlace", UnlockStep::NothingAtTheLockPlace, MoveError::None,
                          Icon::Critical, [](const Names& n) { return MoveFailed(n, NothingThere(n)); },
                          false, false},
        UnlockFailureCase{"Attributes", UnlockStep::Attributes, MoveError::None, Icon::Exclamation,
                          [](const Names& n) {
                              // The folder is back and the record cleared, so only a warning with
                              // the system's error is given.
                              return Fill(texts::BackAttributesFailed, {n.folder, Injected});
                          },
                          true, true},
        UnlockFailureCase{"RecordClearing", UnlockStep::RecordClearing, MoveError::None, Icon::Critical,
                          [](const Names& n) {
                              // The second part is empty when only the record write failed.
                              return Fill(texts::BackRecordStuck, {n.folder, ""});
                          },
                          true, false},
        UnlockFailureCase{"AttributesAndRecordClearing", UnlockStep::AttributesAndRecordClearing,
                          MoveError::None, Icon::Critical,
                          [](const Names& n) {
                              // When the attributes failed as well, their error is added to the
                              // same message instead of giving a second notice.
                              return Fill(texts::BackRecordStuck,
                                          {n.folder, Fill(texts::AttributesAlsoFailed, {Injected})});
                          },
                          true, false}),
    RowName<UnlockFailureCase>);

// ---- Where Unlock looks ------------------------------------------------------------------------

TEST_F(FolderLockTest, UnlockFromAnotherWorkingDirectoryUsesTheRecordedPlace)
{
    // Locked from the fixture's working directory, so the recorded place is world.work.
    ASSERT_EQ(world.Lock(folder).notice, LockedNotice(folder));
    const fs::path elsewhere = world.drive / "elsewhere";
    fs::create_directories(elsewhere);

    EXPECT_EQ(world.lock.Show().notice, Said(Shown(folder), Icon::None));
    // Run from another working directory, Unlock must still look in the recorded place and bring
    // the folder back from there.
    const CommandResult result = world.lock.Unlock(world.placesFrom(elsewhere));
    EXPECT_EQ(result.notice, UnlockedNotice(folder));
    EXPECT_TRUE(result.foldersMoved);
    ExpectNotLocked(folder, contents);
    EXPECT_FALSE(Exists(world.lockPlace()));
    // No lock place may be made at the current working directory either.
    EXPECT_FALSE(Exists(CoreWorld::LockPlaceIn(elsewhere)));
}

// A record from before the place was kept: Unlock looks in the working directory.
TEST_F(FolderLockTest, RecordWithoutThePlaceLooksInTheWorkingDirectory)
{
    ASSERT_EQ(world.Lock(folder).notice, LockedNotice(folder));
    // Taking the place out leaves a record with only the folder, as an older record would be.
    world.store.values.erase(std::string(keys::LockLocation));
    const fs::path elsewhere = world.drive / "elsewhere";
    fs::create_directories(elsewhere);
    // The lock place this Unlock would look in, built the same way as CoreWorld builds it.
    const std::string elsewhereLock = Shown(CoreWorld::LockPlaceIn(elsewhere));

    const CommandResult fromElsewhere = world.lock.Unlock(world.placesFrom(elsewhere));
    // With no place recorded, Unlock looks where it runs and finds nothing there. It names that
    // spot in the message, with wording of its own that says it looked from here.
    EXPECT_EQ(fromElsewhere.notice,
              Said(Fill(texts::UnlockMoveFailed,
                        {elsewhereLock, Shown(folder),
                         Fill(texts::UnlockNothingThereFromHere, {elsewhereLock, LockName})}),
                   Icon::Critical));
    EXPECT_FALSE(fromElsewhere.foldersMoved);
    // The failed look changes nothing, so the folder is still locked with its full record.
    ExpectLocked(folder, contents);

    // From the working directory where the lock happened, the same record now works.
    const CommandResult fromWork = world.lock.Unlock(world.places());
    EXPECT_EQ(fromWork.notice, UnlockedNotice(folder));
    ExpectNotLocked(folder, contents);
}

// Without the place, nothing at the lock place here proves nothing: the folder may be locked from
// another working directory, and a folder now at its former path may be a new one. The record stays.
TEST_F(FolderLockTest, RecordWithoutThePlaceIsNeverClearedOnAGuess)
{
    ASSERT_EQ(world.Lock(folder).notice, LockedNotice(folder));
    world.store.values.erase(std::string(keys::LockLocation));
    // Without the place, an empty folder now at the former path must not be taken as the locked
    // folder having come back.
    fs::create_directory(folder); // a new folder of the same name
    const fs::path elsewhere = world.drive / "elsewhere";
    fs::create_directories(elsewhere);
    const std::string elsewhereLock = Shown(CoreWorld::LockPlaceIn(elsewhere));
    // A copy of every stored value, so the check below catches any change at all, not only to the
    // record.
    const auto values = world.store.values;

    const CommandResult result = world.lock.Unlock(world.placesFrom(elsewhere));
    EXPECT_EQ(result.notice, Said(Fill(texts::UnlockMoveFailed,
                                       {elsewhereLock, Shown(folder),
                                        Fill(texts::UnlockNothingThereFromHere, {elsewhereLock, LockName})}),
                                  Icon::Critical));
    EXPECT_FALSE(result.foldersMoved);
    EXPECT_EQ(world.store.values, values);
    // The real folder is still safe at the original lock place, and the new folder is left as it
    // was.
    EXPECT_EQ(Snapshot(world.lockPlace()), contents);
    EXPECT_TRUE(Snapshot(folder).empty());
}

// ---- Records that cannot be used -----------------------------------------------------------------

enum class Command { Lock, Unlock, Show };

// Used as the SCOPED_TRACE label, so a failure shows which command it came from.
const char* CommandName(Command command)
{
    return command == Command::Lock ? "Lock" : command == Command::Unlock ? "Unlock" : "Show";
}

// The chosen path is used only by Lock. Unlock works from the record and the world's places.
CommandResult RunCommand(CoreWorld& world, Command command, const fs::path& chosen)
{
    switch (command) {
    case Command::Lock:
        return world.Lock(chosen);
    case Command::Unlock:
        return world.lock.Unlock(world.places());
    case Command::Show:
        break;
    }
    // Reached only for Show, so every enum value returns a result.
    return world.lock.Show();
}

struct StoredValues
{
    // The raw value put under the record key, unsealed unless a row seals it.
    std::string record;
    std::string place;                // empty: none stored
    bool recordOfAnotherType = false; // a value the store did not write (a registry value not REG_BINARY)
};

struct DamagedCase
{
    // Becomes the generated test's name.
    const char* name;
    // Gets the shown folder and the shown working directory, so a row can seal real paths and then
    // damage them.
    StoredValues (*values)(const std::string& folder, const std::string& work);
    // When true, the record names the folder and only the place is damaged.
    bool onlyThePlace; // the record itself is sound
};

// A folder locked for real, then its record damaged as the row says: the folder is at the lock place,
// the record cannot tell where it came from (or, for a damaged place, where it went).
class DamagedRecord : public FolderLockTest, public ::testing::WithParamInterface<DamagedCase>
{
protected:
    // Damage is put on top of a real lock, so the folder really sits at the lock place while the
    // record no longer leads to it.
    void SetUp() override
    {
        FolderLockTest::SetUp();
        ASSERT_EQ(world.Lock(folder).notice, LockedNotice(folder));
        const StoredValues stored = GetParam().values(Shown(folder), Shown(world.work));
        auto& values = world.store.values;
        values.insert_or_assign(std::string(keys::LockedFolder), stored.record);
        // An empty place means the row stores none, so the key is erased instead of left with an
        // empty value.
        if (stored.place.empty())
            values.erase(std::string(keys::LockLocation));
        else
            values.insert_or_assign(std::string(keys::LockLocation), stored.place);
        if (stored.recordOfAnotherType)
            world.store.foreign.insert(std::string(keys::LockedFolder));
        // An unrelated value that is sealed and readable, so the forgetting test can prove that
        // only the lock's keys go.
        values.insert_or_assign(std::string(keys::Password), Sealed("the password's verifier"));
        // All baselines are taken after the damage, so the test measures only what the commands do
        // to a damaged record.
        before = values;
        writes = world.store.writeCount;
        removes = world.store.removeCount;
        moves = world.fileSystem.moveCalls;
    }

    // std::less<> matches the map type of store.values, so the copy can be compared with it
    // directly.
    std::map<std::string, std::string, std::less<>> before;
    int writes = 0;
    int removes = 0;
    int moves = 0;
};

TEST_P(DamagedRecord, EveryCommandThatNeedsItAsksAndNoChangesNothing)
{
    const fs::path other = world.data / "Other";
    // All three commands run in the same world one after another. Each is answered No and must
    // change nothing, so each one meets the same damage.
    for (const Command command : {Command::Lock, Command::Unlock, Command::Show}) {
        SCOPED_TRACE(CommandName(command));
        // Cleared for each command, so each must show exactly one question of its own.
        world.messages.shown.clear();
        // The queue of answers the message fake gives; No declines forgetting the record.
        world.messages.answers = {bolthold::core::Answer::No};
        const CommandResult result = RunCommand(world, command, other);
        EXPECT_FALSE(result.foldersMoved);
        // A record that names its folder is still shown, and still refuses a second lock.
        if (GetParam().onlyThePlace && command != Command::Unlock) {
            EXPECT_TRUE(world.messages.shown.empty());
            EXPECT_EQ(result.notice, command == Command::Lock
                                         ? Said(std::string(texts::AlreadyLocked), Icon::Exclamation)
                                         : Said(Shown(folder), Icon::None));
            continue;
        }
        // One question, with yes and no buttons and the exclamation icon, which names the lock
        // name so the user can find the folder by hand.
        ASSERT_EQ(world.messages.shown.size(), 1u);
        EXPECT_EQ(world.messages.shown[0].buttons, bolthold::core::Buttons::YesNo);
        EXPECT_EQ(world.messages.shown[0].icon, Icon::Exclamation);
        EXPECT_NE(world.messages.shown[0].text.find(std::string(LockName)), std::string::npos)
            << world.messages.shown[0].text;
        // After No, the question was the whole answer, so no further notice is given.
        EXPECT_EQ(result.notice, std::nullopt);
    }
    EXPECT_EQ(world.store.values, before);
    // values is called again only to read recordOfAnotherType. The foreign mark must still be
    // there after every No.
    EXPECT_EQ(world.store.foreign.size(), GetParam().values("", "").recordOfAnotherType ? 1u : 0u);
    EXPECT_EQ(world.store.writeCount, writes);
    EXPECT_EQ(world.store.removeCount, removes);
    EXPECT_EQ(world.fileSystem.moveCalls, moves);
    EXPECT_EQ(Snapshot(world.lockPlace()), contents);
    // Lock was given the Other folder each time, and it stayed put.
    EXPECT_TRUE(fs::is_directory(other));
}

// Forgetting takes the record and its companions only: the password stays, nothing on disk moves,
// and the locked folder stays where it is until the user moves it back by hand.
TEST_P(DamagedRecord, YesForgetsTheRecordAndItsCompanionsAndMovesNothing)
{
    const CommandResult result = world.lock.Unlock(world.places()); // answered Yes
    // With no answers queued, the question is taken as answered Yes, and it is asked once.
    ASSERT_EQ(world.messages.shown.size(), 1u);
    EXPECT_EQ(result.notice, Said(std::string(texts::RecordForgotten), Icon::Information));
    EXPECT_FALSE(result.foldersMoved);
    // The record key is kept with an empty value, the same cleared form that ExpectNotLocked
    // checks for.
    EXPECT_TRUE(world.store.Has(keys::LockedFolder));
    EXPECT_EQ(world.store.Value(keys::LockedFolder), "");
    // The foreign mark goes with the record, so a later read does not find a value of another
    // type.
    EXPECT_TRUE(world.store.foreign.empty());
    // Both companions and the identity key go, and none may be left behind.
    for (const std::string_view key : {keys::LockLocation, keys::LockMode, keys::LockIdentity})
        EXPECT_FALSE(world.store.Has(key)) << key;
    EXPECT_EQ(world.store.Value(keys::Password), before.at(std::string(keys::Password)));
    EXPECT_EQ(world.fileSystem.moveCalls, moves);
    // Forgetting moves nothing. The folder stays at the lock place with all its files.
    EXPECT_EQ(Snapshot(world.lockPlace()), contents);
    EXPECT_EQ(world.lock.Show().notice, Said(std::string(texts::NoneLocked), Icon::Information));

    // Lock works again, and never swallows the folder still kept at the lock place.
    const fs::path other = world.data / "Other";
    // A new lock finds the lock place taken by the forgotten folder, so it fails with
    // TargetExists. The forgotten folder stays there untouched.
    const CommandResult locked = world.Lock(other);
    EXPECT_EQ(locked.notice,
              Said(Fill(texts::LockMoveFailed,
                        {Shown(other), Fill(texts::LockTargetExists, {LockName, Shown(world.work)})}),
                   Icon::Critical));
    EXPECT_TRUE(fs::is_directory(other));
    EXPECT_EQ(Snapshot(world.lockPlace()), contents);
    // The failed lock leaves the record as forgetting left it, empty.
    EXPECT_EQ(world.store.Value(keys::LockedFolder), "");
}

// For example, a 48-byte sealed value comes back as 40 bytes. The value must be at least 8 bytes
// long.
std::string CutShort(std::string sealed)
{
    sealed.resize(sealed.size() - 8); // whole blocks, but fewer than the length field says
    return sealed;
}

// The first eight rows damage the record itself, including a record value of another type. The
// last three keep a sound record and damage only the place.
INSTANTIATE_TEST_SUITE_P(
    Records, DamagedRecord,
    ::testing::Values(DamagedCase{"NotAnEnvelope",
                                  [](const std::string&, const std::string&) {
                                      // Plain path text that was never sealed.
                                      return StoredValues{"C:\\Users\\ann\\Photos", ""};
                                  },
                                  false},
                      DamagedCase{"TooShortForAnEnvelope",
                                  [](const std::string&, const std::string&) {
                                      // Unsealed text too short to be a sealed value.
                                      return StoredValues{"0123456789abcde", ""};
                                  },
                                  false},
                      DamagedCase{"CutShort",
                                  [](const std::string& folder, const std::string& work) {
                                      return StoredValues{CutShort(Sealed(folder)), Sealed(work)};
                                  },
                                  false},
                      DamagedCase{"SealedWithAnotherKey",
                                  [](const std::string& folder, const std::string& work) {
                                      return StoredValues{SealedWithAnotherKey(folder), Sealed(work)};
                                  },
                                  false},
                      DamagedCase{"NotAFullPath",
                                  [](const std::string&, const std::string& work) {
                                      // Sealed correctly, but it holds a relative name instead of
                                      // a full path.
                                      return StoredValues{Sealed("Photos.old"), Sealed(work)};
                                  },
                                  false},
                      DamagedCase{"NotUtf8",
                                  [](const std::string& folder, const std::string& work) {
                                      // A 0xFF byte never occurs in valid UTF-8, so the text opens
                                      // but is not valid.
                                      return StoredValues{Sealed(folder + "\xFF"), Sealed(work)};
                                  },
                                  false},
                      DamagedCase{"SealedEmptyText",
                                  [](const std::string&, const std::string& work) {
                                      return StoredValues{Sealed(""), Sealed(work)};
                                  },
                                  false},
                      DamagedCase{"OfAnotherType",
                                  [](const std::string&, const std::string& work) {
                                      // The value's content does not matter here. The foreign mark
                                      // alone makes it unusable.
                                      return StoredValues{"", Sealed(work), true};
                                  },
                                  false},
                      DamagedCase{"DamagedPlace",
                                  [](const std::string& folder, const std::string&) {
                                      // The place is unsealed text while the record stays sound.
                                      return StoredValues{Sealed(folder), "garbage!garbage!"};
                                  },
                                  true},
                      DamagedCase{"PlaceCutShort",
                                  [](const std::string& folder, const std::string& work) {
                                      return StoredValues{Sealed(folder), CutShort(Sealed(work))};
                                  },
                                  true},
                      DamagedCase{"PlaceNotAFullPath",
                                  [](const std::string& folder, const std::string&) {
                                      // The place is sealed correctly but is not a full path.
                                      return StoredValues{Sealed(folder), Sealed("work")};
                                  },
                                  true}),
    RowName<DamagedCase>);

// What the question tells: what the record is, and where a folder Bolthold locked would be.
struct QuestionCase
{
    // Becomes the generated test's name.
    const char* name;
    Command command;
    // Sets up the store so that the command meets a damaged record.
    void (*damage)(CoreWorld& world, const fs::path& folder);
    // Builds the exact text the question must show.
    std::string (*says)(const CoreWorld& world, const fs::path& folder);
};

class DamagedRecordQuestion : public FolderLockTest, public ::testing::WithParamInterface<QuestionCase>
{
};

TEST_P(DamagedRecordQuestion, SaysWhatTheRecordIsAndWhereALockedFolderWouldBe)
{
    const QuestionCase& row = GetParam();
    row.damage(world, folder);
    // The answer is No, so the question is shown and nothing else happens; only its text is
    // checked.
    world.messages.answers = {bolthold::core::Answer::No};
    RunCommand(world, row.command, world.data / "Other");
    ASSERT_EQ(world.messages.shown.size(), 1u);
    EXPECT_EQ(world.messages.shown[0].text, row.says(world, folder));
}

// The question has three parts: what the record is, the lock name, and where a folder locked by
// this program would be.
std::string Question(std::string what, std::string where)
{
    return Fill(texts::RecordDamagedAsk, {what, LockName, where});
}

// With no settings file, the parenthesised part is left out. A file "x" adds " (x)".
std::string ValueOfTheSettings(const std::string& file)
{
    return Fill(texts::RecordIsValue, {keys::LockedFolder, file.empty() ? file : " (" + file + ")"});
}

// The guess is the lock place inside the working directory the command runs from.
std::string GuessedPlace(const CoreWorld& w)
{
    return Fill(texts::LockPlaceGuessed, {Shown(w.work), Shown(w.lockPlace())});
}

INSTANTIATE_TEST_SUITE_P(
    Questions, DamagedRecordQuestion,
    ::testing::Values(
        QuestionCase{"InASettingsFileWithThePlaceRecorded", Command::Show,
                     [](CoreWorld& w, const fs::path&) {
                         // Giving the store a file location makes the question name that file in
                         // parentheses.
                         w.store.location = w.home / ".config" / "Bolthold" / "system.conf";
                         w.store.values[std::string(keys::LockedFolder)] = "garbage!garbage!";
                         // A place that is recorded and sound lets the question name that spot,
                         // not a guess from the working directory.
                         w.store.values[std::string(keys::LockLocation)] =
                             Sealed(Shown(w.drive / "elsewhere"));
                     },
                     [](const CoreWorld& w, const fs::path&) {
                         return Question(
                             ValueOfTheSettings(Shown(w.home / ".config" / "Bolthold" / "system.conf")),
                             Fill(texts::LockPlaceRecorded,
                                  {Shown(CoreWorld::LockPlaceIn(w.drive / "elsewhere"))}));
                     }},
        QuestionCase{
            "OfAnotherTypeLockGuessesFromWhereItRuns", Command::Lock,
            [](CoreWorld& w, const fs::path&) { w.store.foreign.insert(std::string(keys::LockedFolder)); },
            [](const CoreWorld& w, const fs::path&) {
                // Lock runs with the world's places, so it can guess the lock place from its
                // working directory.
                return Question(ValueOfTheSettings(""), GuessedPlace(w));
            }},
        QuestionCase{
            "OfAnotherTypeShowCannotGuess", Command::Show,
            [](CoreWorld& w, const fs::path&) { w.store.foreign.insert(std::string(keys::LockedFolder)); },
            [](const CoreWorld&, const fs::path&) { return Question(ValueOfTheSettings(""), ""); }},
        QuestionCase{"PlaceOfAnotherTypeNamesTheFolder", Command::Unlock,
                     [](CoreWorld& w, const fs::path& f) {
                         // A sound record with a place of another type: the question names the
                         // folder, and Unlock guesses the place from where it runs.
                         w.store.values[std::string(keys::LockedFolder)] = Sealed(Shown(f));
                         w.store.foreign.insert(std::string(keys::LockLocation));
                     },
                     [](const CoreWorld& w, const fs::path& f) {
                         return Question(Fill(texts::RecordNamesFolder, {Shown(f)}), GuessedPlace(w));
                     }}),
    RowName<QuestionCase>);

// Another copy of the program writes a record of its own while the question is up: Yes forgets
// nothing of it.
TEST_F(FolderLockTest, ForgettingLeavesARecordWrittenWhileTheQuestionWasUp)
{
    // A damaged record makes Show ask the question.
    world.store.values[std::string(keys::LockedFolder)] = "garbage!garbage!";
    const std::string theirs = Sealed(Shown(world.data / "Theirs"));
    const std::string theirPlace = Sealed(Shown(world.drive / "elsewhere"));
    // Runs while the question is shown. It puts in a sound record and place, as another copy of
    // the program would.
    world.messages.onShow = [&](const auto&) {
        world.store.values[std::string(keys::LockedFolder)] = theirs;
        world.store.values[std::string(keys::LockLocation)] = theirPlace;
    };
    // No answers are queued, so the question is taken as Yes. Forgetting must then see that the
    // record is no longer the damaged one it asked about.
    world.lock.Show();
    EXPECT_EQ(world.store.Value(keys::LockedFolder), theirs);
    EXPECT_EQ(world.store.Value(keys::LockLocation), theirPlace);
}

TEST_F(FolderLockTest, ARecordThatCannotBeForgottenIsSaidAndKept)
{
    // A damaged record with a sound place, plus one failing write of the record key, so forgetting
    // cannot clear it.
    world.store.values[std::string(keys::LockedFolder)] = "garbage!garbage!";
    world.store.values[std::string(keys::LockLocation)] = Sealed(Shown(world.work));
    world.store.fail[std::string(keys::LockedFolder)].writes = 1;
    const auto values = world.store.values;
    EXPECT_EQ(world.lock.Unlock(world.places()).notice,
              Said(std::string(texts::RecordNotForgotten), Icon::Critical));
    // Neither the record nor the place is removed when clearing the record fails.
    EXPECT_EQ(world.store.values, values);
}

enum class Unreadable { WholeStore, RecordKey };

class UnreadableSettings : public FolderLockTest,
                           public ::testing::WithParamInterface<std::tuple<Command, Unreadable>>
{
};

TEST_P(UnreadableSettings, AreReportedAndNothingChanges)
{
    // Lock starts with nothing locked. Unlock and Show start from a real lock, so they have a
    // record to read.
    const auto& [command, how] = GetParam();
    if (command != Command::Lock) {
        ASSERT_EQ(world.Lock(folder).notice, LockedNotice(folder));
    }
    const Tree drive = Snapshot(world.drive);
    const auto values = world.store.values;
    const int writes = world.store.writeCount;
    const int removes = world.store.removeCount;
    const int moves = world.fileSystem.moveCalls;
    // Either every read from the store fails, or only one read of the record key fails.
    if (how == Unreadable::WholeStore)
        world.store.unreadable = true;
    else
        world.store.fail[std::string(keys::LockedFolder)].reads = 1;

    // Default-constructed, then set in every case of the switch.
    CommandResult result;
    switch (command) {
    case Command::Lock:
        result = world.Lock(folder);
        break;
    case Command::Unlock:
        result = world.lock.Unlock(world.places());
        break;
    case Command::Show:
        result = world.lock.Show();
        break;
    }
    // Every combination gives the same critical notice, with nothing moved or written.
    EXPECT_EQ(result.notice, Said(std::string(texts::SettingsUnreadable), Icon::Critical));
    EXPECT_FALSE(result.foldersMoved);
    EXPECT_EQ(world.store.values, values);
    EXPECT_EQ(world.store.writeCount, writes);
    EXPECT_EQ(world.store.removeCount, removes);
    EXPECT_EQ(world.fileSystem.moveCalls, moves);
    EXPECT_EQ(Snapshot(world.drive), drive);
}

std::string UnreadableName(const ::testing::TestParamInfo<std::tuple<Command, Unreadable>>& info)
{
    const auto& [command, how] = info.param;
    // The same names as CommandName, for example Unlock with RecordKey gives "UnlockRecordKey".
    const char* commandName = command == Command::Lock     ? "Lock"
                              : command == Command::Unlock ? "Unlock"
                                                           : "Show";
    return std::string(commandName) + (how == Unreadable::WholeStore ? "WholeStore" : "RecordKey");
}

// Combine makes all six pairs of three commands and two ways of failing to read.
INSTANTIATE_TEST_SUITE_P(Commands, UnreadableSettings,
                         ::testing::Combine(::testing::Values(Command::Lock, Command::Unlock, Command::Show),
                                            ::testing::Values(Unreadable::WholeStore, Unreadable::RecordKey)),
                         UnreadableName);

// ---- Interrupted and concurrent locks ----------------------------------------------------------

// Thrown from inside Lock, as a crash or a power cut would stop it.
struct Stopped
{
};

// A lock cut short between its record and its move: nothing is lost, and the next start clears the
// record and can lock the folder again.
TEST_F(FolderLockTest, LockCutShortBeforeTheMoveIsClearedByUnlock)
{
    // Throws after the record and place are written but before any move, cutting Lock off at that
    // point.
    world.fileSystem.beforeMove = [](const fs::path&, const fs::path&) { throw Stopped{}; };
    EXPECT_THROW(world.Lock(folder), Stopped);
    // Cleared so that the moves made later in this test go ahead.
    world.fileSystem.beforeMove = nullptr;
    EXPECT_EQ(world.RecordedFolder(), Shown(folder));
    EXPECT_EQ(world.RecordedPlace(), Shown(world.work));
    EXPECT_EQ(Snapshot(folder), contents);
    EXPECT_FALSE(Exists(world.lockPlace()));

    // A new FolderLock over the same store, file system, drives and messages, so only what was
    // stored carries over, as after a restart.
    FolderLock restarted(world.store, world.fileSystem, world.drives, world.messages);
    const CommandResult result = restarted.Unlock(world.places());
    EXPECT_EQ(result.notice,
              Said(Fill(texts::NotLockedCleared, {names().folder, names().lock}), Icon::Information));
    EXPECT_FALSE(result.foldersMoved);
    ExpectNotLocked(folder, contents);

    // Once the record is cleared, the restarted instance locks the same folder normally.
    EXPECT_EQ(restarted.Lock(folder, BaseName(folder), world.places()).notice, LockedNotice(folder));
    ExpectLocked(folder, contents);
}

TEST_F(FolderLockTest, LockCutShortWhoseRecordCannotBeClearedIsClearedLater)
{
    world.fileSystem.beforeMove = [](const fs::path&, const fs::path&) { throw Stopped{}; };
    EXPECT_THROW(world.Lock(folder), Stopped);
    world.fileSystem.beforeMove = nullptr;
    // Set after the interrupted lock, so only the clearing write of the record fails.
    world.store.fail[std::string(keys::LockedFolder)].writes = 1;

    const CommandResult stuck = world.lock.Unlock(world.places());
    // A different, critical text from NotLockedCleared, telling that the record could not be
    // cleared.
    EXPECT_EQ(stuck.notice,
              Said(Fill(texts::NotLockedRecordStuck, {names().folder, names().lock}), Icon::Critical));
    EXPECT_EQ(world.RecordedFolder(), Shown(folder));
    EXPECT_EQ(Snapshot(folder), contents);

    // The failure was a single write, so the next Unlock clears the same stuck record.
    const CommandResult cleared = world.lock.Unlock(world.places());
    EXPECT_EQ(cleared.notice,
              Said(Fill(texts::NotLockedCleared, {names().folder, names().lock}), Icon::Information));
    ExpectNotLocked(folder, contents);
}

// Another copy of the program locks a folder of its own (started from another folder) while this
// Lock is between its check of the record and its first write.
class AnotherCopyLocksMeanwhile : public FolderLockTest
{
protected:
    void SetUp() override
    {
        FolderLockTest::SetUp();
        // The other copy's working directory and its folder are made before any hook can run.
        fs::create_directories(elsewhere);
        FillFolder(other);
        otherContents = Snapshot(other);
        // Runs before this Lock's first store write only; std::exchange makes every later write
        // skip it.
        world.store.beforeWrite = [this](std::string_view) {
            if (std::exchange(theyLocked, true))
                return;
            auto& values = world.store.values;
            // Written in the order place, mode if any, then record, and only after that is the
            // folder moved into the other copy's lock place.
            values.insert_or_assign(std::string(keys::LockLocation), Sealed(Shown(elsewhere)));
            if (!theirMode.empty())
                values.insert_or_assign(std::string(keys::LockMode), Sealed(theirMode));
            values.insert_or_assign(std::string(keys::LockedFolder), Sealed(Shown(other)));
            // Moves the other folder to the lock place in elsewhere, the place just recorded for
            // it.
            fs::rename(other, CoreWorld::LockPlaceIn(elsewhere));
        };
    }

    // Under the drive, not the data folder, so its lock place is separate from this test's own
    // lock place.
    const fs::path elsewhere = world.drive / "elsewhere"; // the other copy's working directory
    const fs::path other = world.data / "Theirs";
#ifndef _WIN32
    const std::string theirMode = "750"; // a copy on Linux keeps the folder's mode, in octal
#else
    // Empty, so on Windows no mode is written for the other copy.
    const std::string theirMode;
#endif
    // Taken before the hook moves the folder, so both tests can check that the other copy's folder
    // arrives at its lock place whole.
    Tree otherContents;
    // Set by the hook's first run and never reset, so the other copy locks once per test.
    bool theyLocked = false;
};

// Whatever the rule, this folder ends up either locked and recorded or in its place, never hidden
// without a record; and the other copy's folder stays where its record says.
TEST_F(AnotherCopyLocksMeanwhile, NoFolderIsLost)
{
    // The hook fires inside this Lock, after its check of the record and before its first write
    // gets through.
    const CommandResult result = world.Lock(folder);
    ASSERT_TRUE(theyLocked);
    // What happens today: Lock decides on the record as it is after its first write, and refuses.
    EXPECT_EQ(result.notice, Said(std::string(texts::AlreadyLocked), Icon::Exclamation));

    // Either outcome keeps this folder findable; a folder hidden without a record fits neither.
    const bool lockedAndRecorded =
        !Exists(folder) && world.RecordedFolder() == Shown(folder) && Snapshot(world.lockPlace()) == contents;
    const bool inPlace = Snapshot(folder) == contents && !Exists(world.lockPlace());
    EXPECT_TRUE(lockedAndRecorded || inPlace);
    // The record must still be the other copy's, naming its folder, and that folder must be whole
    // at its own lock place.
    EXPECT_EQ(world.RecordedFolder(), Shown(other));
    EXPECT_EQ(Snapshot(CoreWorld::LockPlaceIn(elsewhere)), otherContents);
}

// The other copy locks after this Lock has read what the record's companions held, before it
// writes its own: the refused Lock must leave the other copy's companions alone, since they tell its
// Unlock where the folder is and what mode to give back. (Inside the write itself no such check can
// help; one copy of the program per user keeps that from happening.)
TEST_F(AnotherCopyLocksMeanwhile, RefusedLockKeepsTheirPlaceAndModeSoTheirUnlockWorks)
{
    // The hook is moved from the first write to a read, so the other copy locks earlier in this
    // Lock.
    auto theyLock = world.store.beforeWrite;
    world.store.beforeWrite = nullptr;
    // Fires at the read of the mode key, so this Lock has already read the place and has not yet
    // written.
    world.store.beforeRead = [&](std::string_view key) {
        if (key == keys::LockMode && !theyLocked)
            theyLock(key);
    };
    EXPECT_EQ(world.Lock(folder).notice, Said(std::string(texts::AlreadyLocked), Icon::Exclamation));
    ASSERT_TRUE(theyLocked);
    // The other copy's record, place and mode must all be exactly what it wrote.
    EXPECT_EQ(world.RecordedFolder(), Shown(other));
    EXPECT_EQ(world.RecordedPlace(), Shown(elsewhere));
    EXPECT_EQ(world.RecordedMode(), theirMode);
    EXPECT_EQ(Snapshot(folder), contents);

    // Run from the other copy's working directory, Unlock brings its folder back with all its
    // files and removes its lock place.
    const CommandResult unlocked = world.lock.Unlock(world.placesFrom(elsewhere));
    EXPECT_EQ(unlocked.notice, UnlockedNotice(other));
    EXPECT_EQ(Snapshot(other), otherContents);
    EXPECT_FALSE(Exists(CoreWorld::LockPlaceIn(elsewhere)));
}

} // namespace
