// Faults found by trying to break the folder lock: another copy of the program writing the
// settings in the middle of a command, a folder's permissions after Lock and Unlock (a read-only
// folder among them), a working directory or former parent folder that has gone, a folder on a drive
// that is not a fixed disk, paths that cannot be resolved.
#include "CoreWorld.h"

#include <bolthold/core/FolderLock.h>
#include <bolthold/core/FolderNames.h>
#include <bolthold/core/SettingsKeys.h>
#include <bolthold/core/Texts.h>

#include <gtest/gtest.h>

#include "NamedRows.h"

#ifndef _WIN32
#include <sys/stat.h>
#endif

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <system_error>
#include <vector>

namespace {

namespace fs = std::filesystem;
namespace keys = bolthold::core::keys;
namespace texts = bolthold::core::texts;

using bolthold::core::BaseName;
using bolthold::core::Clean;
using bolthold::core::Icon;
using bolthold::core::MoveError;
using bolthold::core::Places;
using bolthold::core::Shown;
using bolthold::core::testing::CoreWorld;
using bolthold::core::testing::Exists;
using bolthold::core::testing::FakeEnvironment;
using bolthold::core::testing::FillFolder;
using bolthold::core::testing::Injected;
using bolthold::core::testing::Said;
using bolthold::core::testing::Sealed;
using bolthold::core::testing::Snapshot;
using bolthold::core::testing::Tree;
using texts::Fill;

class FolderLockFaults : public ::testing::Test
{
protected:
    void SetUp() override
    {
        folder = world.data / "Photos";
        FillFolder(folder);
        contents = Snapshot(folder);
    }

    CoreWorld world;
    fs::path folder;
    Tree contents;
};

TEST_F(FolderLockFaults, AnotherCopysRecordWrittenBeforeOursIsKeptAndLockRefused)
{
    const std::string theirs = Sealed(Shown(world.data / "Theirs"));
    bool written = false;
    world.store.beforeWrite = [&](std::string_view key) {
        // Between this command's check and its first write, another copy locks a folder.
        if (key == keys::LockLocation && !std::exchange(written, true))
            world.store.values.insert_or_assign(std::string(keys::LockedFolder), theirs);
    };
    EXPECT_EQ(world.Lock(folder).notice, Said(std::string(texts::AlreadyLocked), Icon::Exclamation));
    EXPECT_EQ(world.store.Value(keys::LockedFolder), theirs);
    EXPECT_EQ(Snapshot(folder), contents);
    EXPECT_FALSE(Exists(world.lockPlace()));
}

TEST_F(FolderLockFaults, RollbackLeavesARecordThatAnotherCopyWroteMeanwhile)
{
    const std::string theirs = Sealed(Shown(world.data / "Theirs"));
    // The other copy's record lands after ours, and its folder takes the lock name before ours moves.
    world.fileSystem.beforeMove = [&](const fs::path&, const fs::path&) {
        world.store.values.insert_or_assign(std::string(keys::LockedFolder), theirs);
        fs::create_directories(world.lockPlace());
    };
    const auto result = world.Lock(folder);
    ASSERT_TRUE(result.notice);
    EXPECT_EQ(result.notice->icon, Icon::Critical);
    EXPECT_NE(result.notice->text.find("Nothing was changed"), std::string::npos) << result.notice->text;
    EXPECT_EQ(world.store.Value(keys::LockedFolder), theirs);
    EXPECT_EQ(Snapshot(folder), contents);
}

TEST_F(FolderLockFaults, WorkingDirectoryThatIsGoneIsNamedAndNothingIsWritten)
{
    const fs::path gone = world.root / "gone";
    const auto result = world.lock.Lock(folder, "Photos", world.placesFrom(gone));
    EXPECT_EQ(result.notice, Said(Fill(texts::WorkDirGone, {Shown(gone)}), Icon::Exclamation));
    EXPECT_TRUE(world.store.values.empty());
    EXPECT_EQ(Snapshot(folder), contents);
}

TEST_F(FolderLockFaults, FormerParentThatIsGoneSaysTheFolderIsStillLocked)
{
    const fs::path parent = world.data / "Trip";
    const fs::path inner = parent / "Pictures";
    FillFolder(inner);
    const Tree innerContents = Snapshot(inner);
    ASSERT_EQ(world.Lock(inner).notice->icon, Icon::Information);
    fs::remove_all(parent);

    const auto result = world.lock.Unlock(world.places());
    EXPECT_EQ(result.notice,
              Said(Fill(texts::ParentGone, {Shown(inner), Shown(parent), Shown(world.lockPlace())}),
                   Icon::Exclamation));
    EXPECT_EQ(world.RecordedFolder(), Shown(inner));
    EXPECT_EQ(Snapshot(world.lockPlace()), innerContents);

    fs::create_directories(parent);
    EXPECT_EQ(world.lock.Unlock(world.places()).notice->icon, Icon::Information);
    EXPECT_EQ(Snapshot(inner), innerContents);
}

// Where the environment puts a command: the working directory, or, when it was deleted under the
// running program, the folder the program found at its start, else the shell's name for it, so that the
// user is told which folder went.
struct GoneRow
{
    const char* name;
    const char* shell; // relative to the world's root; empty: $PWD unset
    const char* start; // the same; empty: not read at the start
    const char* named; // the folder the message names; empty: none
};

class WorkingDirectoryDeleted : public FolderLockFaults, public ::testing::WithParamInterface<GoneRow>
{
};

TEST_P(WorkingDirectoryDeleted, IsNamedAndNothingIsWritten)
{
    const GoneRow& row = GetParam();
    FakeEnvironment environment;
    environment.home = world.home;
    const auto under = [&](const char* relative) {
        return *relative == '\0' ? fs::path() : world.root / relative / "";
    };
    environment.shell = under(row.shell);
    environment.start = under(row.start);
    const Places places = Places::Current(environment);
    EXPECT_EQ(places.work, Clean(under(row.named)));
    EXPECT_EQ(places.home, world.home);

    const auto result = world.lock.Lock(folder, "Photos", places);
    const std::string says = *row.named == '\0' ? std::string(texts::WorkDirGoneUnnamed)
                                                : Fill(texts::WorkDirGone, {Shown(world.root / row.named)});
    EXPECT_EQ(result.notice, Said(says, Icon::Exclamation));
    EXPECT_TRUE(world.store.values.empty());
    EXPECT_EQ(world.fileSystem.moveCalls, 0);
    EXPECT_EQ(Snapshot(folder), contents);
}

// A $PWD can be stale (a desktop menu's launcher may leave the one it inherited): what the program
// found at its start comes first.
INSTANTIATE_TEST_SUITE_P(Names, WorkingDirectoryDeleted,
                         ::testing::Values(GoneRow{"AsTheShellNamedIt", "gone", "", "gone"},
                                           GoneRow{"AsFoundAtTheStartWithoutAShellName", "", "gone", "gone"},
                                           GoneRow{"AsFoundAtTheStartBeforeAStaleShellName", "stale", "gone",
                                                   "gone"},
                                           GoneRow{"NotAtAllWhenNothingKnowsIt", "", "", ""}),
                         RowName<GoneRow>);

TEST_F(FolderLockFaults, WorkingDirectoryThatIsThereIsUsedAsItIs)
{
    FakeEnvironment environment;
    environment.work = world.work / "";
    environment.shell = world.root / "elsewhere";
    environment.home = world.home;
    const Places places = Places::Current(environment);
    EXPECT_EQ(places.work, world.work);
    ASSERT_EQ(world.lock.Lock(folder, "Photos", places).notice->icon, Icon::Information);
    EXPECT_EQ(Snapshot(world.lockPlace()), contents);
}

// ---- A folder at the former path is not proof that the locked one is back ----------------------

// Locked from c1, which is then renamed (the locked folder goes with it), and something makes a new,
// empty folder at the former path. Unlock, started from c2, must not clear the record of a folder that
// is still hidden.
class NewFolderAtTheFormerPath : public FolderLockFaults
{
protected:
    void SetUp() override
    {
        FolderLockFaults::SetUp();
        for (const fs::path& place : {c1, c2})
            fs::create_directories(place);
        ASSERT_EQ(world.lock.Lock(folder, "Photos", world.placesFrom(c1)).notice->icon, Icon::Information);
        fs::rename(c1, renamed);
        fs::create_directory(folder);
        values = world.store.values;
    }

    const fs::path c1 = world.drive / "c1";
    const fs::path c2 = world.drive / "c2";
    const fs::path renamed = world.drive / "c1-renamed";
    std::map<std::string, std::string, std::less<>> values;
};

TEST_F(NewFolderAtTheFormerPath, KeepsTheRecordAndSaysWhereToLook)
{
    const auto result = world.lock.Unlock(world.placesFrom(c2));
    EXPECT_EQ(result.notice,
              Said(Fill(texts::NotBackAnotherThere, {Shown(folder), Shown(CoreWorld::LockPlaceIn(c1)),
                                                     Shown(c1), bolthold::core::LockName}),
                   Icon::Exclamation));
    EXPECT_FALSE(result.foldersMoved);
    EXPECT_TRUE(world.messages.shown.empty()) << "nothing to ask: the folder there is known to be another";
    EXPECT_EQ(world.store.values, values);
    EXPECT_EQ(Snapshot(CoreWorld::LockPlaceIn(renamed)), contents);
    EXPECT_TRUE(Snapshot(folder).empty());
}

// Either way the message offers ends with the folder back and the record cleared.
enum class PutBack { TheFolderThatHeldIt, TheLockedFolderByHand };

class NewFolderAtTheFormerPathThenPutBack : public NewFolderAtTheFormerPath,
                                            public ::testing::WithParamInterface<PutBack>
{
};

TEST_P(NewFolderAtTheFormerPathThenPutBack, UnlockEndsIt)
{
    ASSERT_EQ(world.lock.Unlock(world.placesFrom(c2)).notice->icon, Icon::Exclamation);
    fs::remove(folder); // the new, empty one
    if (GetParam() == PutBack::TheFolderThatHeldIt)
        fs::rename(renamed, c1);
    else
        fs::rename(CoreWorld::LockPlaceIn(renamed), folder);

    const auto result = world.lock.Unlock(world.placesFrom(c2));
    ASSERT_TRUE(result.notice);
    EXPECT_EQ(result.notice->icon, Icon::Information) << result.notice->text;
    EXPECT_TRUE(world.messages.shown.empty());
    EXPECT_EQ(world.store.Value(keys::LockedFolder), "");
    EXPECT_FALSE(world.store.Has(keys::LockIdentity));
    EXPECT_EQ(Snapshot(folder), contents);
}

INSTANTIATE_TEST_SUITE_P(Ways, NewFolderAtTheFormerPathThenPutBack,
                         ::testing::Values(PutBack::TheFolderThatHeldIt, PutBack::TheLockedFolderByHand),
                         [](const auto& row) {
                             return std::string(row.param == PutBack::TheFolderThatHeldIt
                                                    ? "TheFolderThatHeldIt"
                                                    : "TheLockedFolderByHand");
                         });

// A record that does not say which folder was locked (made before identities were kept, or with that
// part damaged), or a folder that cannot be examined: the user is asked, and only Yes clears.
enum class Unknown { RecordWithoutIdentity, DamagedIdentity, FolderCannotBeExamined };

struct UnknownRow
{
    const char* name;
    Unknown why;
    bolthold::core::Answer answer;
};

class FolderBackButNotKnown : public FolderLockFaults, public ::testing::WithParamInterface<UnknownRow>
{
};

TEST_P(FolderBackButNotKnown, IsClearedOnlyWhenTheUserSaysItIsTheLockedOne)
{
    const UnknownRow& row = GetParam();
    ASSERT_EQ(world.Lock(folder).notice->icon, Icon::Information);
    // The folder came back, but the record did not go: an Unlock cut short, say.
    fs::rename(world.lockPlace(), folder);
    std::string_view reason = texts::IdentityNotKept;
    switch (row.why) {
    case Unknown::RecordWithoutIdentity:
        world.store.values.erase(std::string(keys::LockIdentity));
        break;
    case Unknown::DamagedIdentity:
        world.store.values[std::string(keys::LockIdentity)] = "garbage!garbage!";
        break;
    case Unknown::FolderCannotBeExamined:
        world.fileSystem.failIdentity = true;
        reason = texts::IdentityUnreadable;
        break;
    }
    const auto values = world.store.values;
    world.messages.QueueAnswer(row.answer);

    const auto result = world.lock.Unlock(world.places());
    ASSERT_EQ(world.messages.shown.size(), 1u);
    EXPECT_EQ(world.messages.shown[0].text,
              Fill(texts::NotBackAsk, {Shown(folder), Shown(world.lockPlace()), reason, Shown(world.work),
                                       bolthold::core::LockName}));
    EXPECT_EQ(world.messages.shown[0].buttons, bolthold::core::Buttons::YesNo);
    EXPECT_EQ(Snapshot(folder), contents);
    if (row.answer == bolthold::core::Answer::No) {
        EXPECT_EQ(result.notice, std::nullopt);
        EXPECT_EQ(world.store.values, values);
        return;
    }
    EXPECT_EQ(result.notice, Said(Fill(texts::NotLockedCleared, {Shown(folder), Shown(world.lockPlace())}),
                                  Icon::Information));
    EXPECT_EQ(world.store.Value(keys::LockedFolder), "");
    EXPECT_FALSE(world.store.Has(keys::LockLocation));
}

INSTANTIATE_TEST_SUITE_P(
    Answers, FolderBackButNotKnown,
    ::testing::Values(
        UnknownRow{"RecordWithoutIdentityYes", Unknown::RecordWithoutIdentity, bolthold::core::Answer::Yes},
        UnknownRow{"RecordWithoutIdentityNo", Unknown::RecordWithoutIdentity, bolthold::core::Answer::No},
        UnknownRow{"DamagedIdentityNo", Unknown::DamagedIdentity, bolthold::core::Answer::No},
        UnknownRow{"FolderCannotBeExaminedYes", Unknown::FolderCannotBeExamined, bolthold::core::Answer::Yes},
        UnknownRow{"FolderCannotBeExaminedNo", Unknown::FolderCannotBeExamined, bolthold::core::Answer::No}),
    RowName<UnknownRow>);

// The identity is kept sealed beside the record, and goes with it.
TEST_F(FolderLockFaults, TheIdentityIsRecordedSealedAndGoesWithTheRecord)
{
    const std::optional<std::string> identity = world.os.Identity(folder);
    ASSERT_TRUE(identity);
    ASSERT_EQ(world.Lock(folder).notice->icon, Icon::Information);
    EXPECT_EQ(world.RecordedIdentity(), *identity);
    EXPECT_EQ(world.os.Identity(world.lockPlace()), identity) << "a move keeps it";
    ASSERT_EQ(world.lock.Unlock(world.places()).notice->icon, Icon::Information);
    EXPECT_FALSE(world.store.Has(keys::LockIdentity));

    // A lock that fails takes it back with the record.
    world.fileSystem.moves.push_back(MoveError::InUse);
    ASSERT_EQ(world.Lock(folder).notice->icon, Icon::Critical);
    EXPECT_FALSE(world.store.Has(keys::LockIdentity));
}

// ---- The folder that holds the settings ----------------------------------------------------------

// Locking it would move the password and this very record into the hidden folder: the next start
// would ask for a new password and find nothing locked.
struct SettingsRow
{
    const char* name;
    const char* settings; // the settings file, relative to the drive
    const char* chosen;   // relative to the drive
    const char* linkedTo; // the settings file is a link to this file; may be null
};

class FolderHoldingTheSettings : public FolderLockFaults, public ::testing::WithParamInterface<SettingsRow>
{
};

TEST_P(FolderHoldingTheSettings, IsRefusedBeforeAnythingIsWritten)
{
    const SettingsRow& row = GetParam();
    const fs::path file = world.drive / row.settings;
    fs::create_directories(file.parent_path());
#ifndef _WIN32
    if (row.linkedTo != nullptr) {
        fs::create_directories((world.drive / row.linkedTo).parent_path());
        std::ofstream(world.drive / row.linkedTo) << "[system]\n";
        fs::create_symlink(world.drive / row.linkedTo, file);
    }
#else
    if (row.linkedTo != nullptr)
        GTEST_SKIP() << "links are not made here on Windows";
#endif
    world.store.location = file;
    const fs::path chosen = world.drive / row.chosen;
    fs::create_directories(chosen);
    const Tree drive = Snapshot(world.drive);

    const auto result = world.lock.Lock(chosen, "chosen", world.places());
    EXPECT_EQ(result.notice,
              Said(Fill(texts::FolderHoldsSettings, {Shown(chosen), Shown(file)}), Icon::Exclamation));
    EXPECT_TRUE(world.store.values.empty());
    EXPECT_EQ(world.fileSystem.moveCalls, 0);
    EXPECT_EQ(Snapshot(world.drive), drive);
}

INSTANTIATE_TEST_SUITE_P(
    Places, FolderHoldingTheSettings,
    ::testing::Values(
        SettingsRow{"ItsOwnFolder", "home/.config/Bolthold/system.conf", "home/.config/Bolthold", nullptr},
        SettingsRow{"TheConfigFolder", "home/.config/Bolthold/system.conf", "home/.config", nullptr},
        SettingsRow{"AVisibleConfigFolder", "data/config/Bolthold/system.conf", "data/config", nullptr},
        SettingsRow{"AFolderAboveIt", "data/config/Bolthold/system.conf", "data", nullptr},
        SettingsRow{"BeforeTheFileIsWritten", "data/unwritten/Bolthold/system.conf", "data/unwritten",
                    nullptr},
        SettingsRow{"TheFolderOfWhatTheFileLinksTo", "home/.config/Bolthold/system.conf", "data/dotfiles",
                    "data/dotfiles/bolthold/system.conf"}),
    RowName<SettingsRow>);

TEST_F(FolderLockFaults, AFolderBesideTheSettingsIsLockedAsAnyOther)
{
    world.store.location = world.home / ".config" / "Bolthold" / "system.conf";
    fs::create_directories(world.store.location->parent_path());
    const fs::path beside = world.home / ".config" / "Other";
    FillFolder(beside);
    const Tree before = Snapshot(beside);
    ASSERT_EQ(world.Lock(beside).notice, Said(Fill(texts::Locked, {Shown(beside)}), Icon::Information));
    EXPECT_EQ(Snapshot(world.lockPlace()), before);
}

// When no path can be resolved, the paths are compared as given: a failing resolution never lets the
// home folder or a folder holding the working directory be locked.
struct UnresolvedRow
{
    const char* name;
    fs::path (*chosen)(const CoreWorld&);
    fs::path (*work)(const CoreWorld&);
    std::string (*says)(const std::string& chosen, const std::string& work);
};

class LockWithoutRealPaths : public FolderLockFaults, public ::testing::WithParamInterface<UnresolvedRow>
{
};

TEST_P(LockWithoutRealPaths, StillRefusesBeforeAnythingIsWritten)
{
    world.fileSystem.failRealPath = true;
    const fs::path chosen = GetParam().chosen(world);
    const fs::path work = GetParam().work(world);
    const Tree drive = Snapshot(world.drive);

    const auto result = world.lock.Lock(chosen, "chosen", world.placesFrom(work));
    EXPECT_EQ(result.notice, Said(GetParam().says(Shown(chosen), Shown(work)), Icon::Exclamation));
    EXPECT_TRUE(world.store.values.empty());
    EXPECT_EQ(world.fileSystem.moveCalls, 0);
    EXPECT_EQ(Snapshot(world.drive), drive);
}

INSTANTIATE_TEST_SUITE_P(
    Refusals, LockWithoutRealPaths,
    ::testing::Values(UnresolvedRow{"TheHomeFolder", [](const CoreWorld& w) { return w.home; },
                                    [](const CoreWorld& w) { return w.work; },
                                    [](const std::string& chosen, const std::string&) {
                                        return Fill(texts::FolderIsHome, {chosen});
                                    }},
                      UnresolvedRow{"TheHomeFolderWithATrailingSeparator",
                                    [](const CoreWorld& w) { return w.home / ""; },
                                    [](const CoreWorld& w) { return w.work; },
                                    [](const std::string& chosen, const std::string&) {
                                        return Fill(texts::FolderIsHome, {chosen});
                                    }},
                      UnresolvedRow{"FolderHoldingTheWorkingDirectory",
                                    [](const CoreWorld& w) { return w.data; },
                                    [](const CoreWorld& w) { return w.data / "Photos" / "inner"; },
                                    [](const std::string& chosen, const std::string& work) {
                                        return Fill(texts::FolderHoldsWorkDir, {chosen, work});
                                    }}),
    RowName<UnresolvedRow>);

struct DriveRow
{
    const char* name;
    bolthold::core::DriveType type;
    std::string_view text;
};

class LockOnADrive : public FolderLockFaults, public ::testing::WithParamInterface<DriveRow>
{
};

// The folder list may have started on a drive that the drive list would refuse (the working
// directory's); Lock checks the chosen folder's own drive before anything is written.
TEST_P(LockOnADrive, OtherThanAFixedDiskIsRefusedBeforeAnythingIsWritten)
{
    const fs::path ram = world.root / "ram";
    const fs::path inside = ram / "Notes";
    FillFolder(inside);
    world.drives.entries.push_back({ram, GetParam().type});
    if (GetParam().type == bolthold::core::DriveType::Unknown)
        world.drives.blind.push_back(ram);
    const Tree before = Snapshot(inside);

    const auto result = world.lock.Lock(inside, "Notes", world.placesFrom(ram));
    EXPECT_EQ(result.notice, Said(std::string(GetParam().text), Icon::Exclamation));
    EXPECT_TRUE(world.store.values.empty());
    EXPECT_EQ(world.fileSystem.moveCalls, 0);
    EXPECT_EQ(Snapshot(inside), before);
}

INSTANTIATE_TEST_SUITE_P(
    Drives, LockOnADrive,
    ::testing::Values(DriveRow{"RamDisk", bolthold::core::DriveType::RamDisk, texts::NotFixedDrive},
                      DriveRow{"Removable", bolthold::core::DriveType::Removable, texts::NotFixedDrive},
                      DriveRow{"Network", bolthold::core::DriveType::Remote, texts::NotFixedDrive},
                      DriveRow{"Optical", bolthold::core::DriveType::CdRom, texts::NotFixedDrive},
                      DriveRow{"CannotBeTold", bolthold::core::DriveType::Unknown,
                               texts::NotRecognisedDrive}),
    [](const auto& row) { return std::string(row.param.name); });

#ifdef _WIN32

// Names a plain Windows path would change: "foo." and "sp " would be taken for the "foo" and "sp"
// beside them, "CON" and "aux" for devices, and a path beyond 260 characters would not be reached.
// Lock, Show and Unlock act on the folder chosen, and on nothing beside it.
struct WindowsNameRow
{
    const char* name;
    std::wstring chosen; // below data
    std::wstring beside; // below data; empty: none
};

class NamesWindowsWouldChange : public FolderLockFaults, public ::testing::WithParamInterface<WindowsNameRow>
{
};

TEST_P(NamesWindowsWouldChange, AreLockedShownAndUnlockedThemselves)
{
    const WindowsNameRow& row = GetParam();
    const fs::path chosen = world.data / row.chosen;
    FillFolder(chosen);
    const Tree before = Snapshot(chosen);
    fs::path beside;
    Tree besideBefore;
    if (!row.beside.empty()) {
        beside = world.data / row.beside;
        FillFolder(beside / "the neighbour's");
        besideBefore = Snapshot(beside);
    }

    EXPECT_EQ(world.lock.Lock(chosen, BaseName(chosen), world.places()).notice,
              Said(Fill(texts::Locked, {Shown(chosen)}), Icon::Information));
    EXPECT_FALSE(Exists(chosen));
    EXPECT_EQ(Snapshot(world.lockPlace()), before);
    EXPECT_EQ(world.RecordedFolder(), Shown(chosen));
    if (!beside.empty()) {
        EXPECT_EQ(Snapshot(beside), besideBefore);
    }

    EXPECT_EQ(world.lock.Show().notice, Said(Shown(chosen), Icon::None));
    EXPECT_EQ(world.lock.Unlock(world.places()).notice,
              Said(Fill(texts::Unlocked, {Shown(chosen)}), Icon::Information));
    EXPECT_EQ(Snapshot(chosen), before);
    EXPECT_FALSE(Exists(world.lockPlace()));
    if (!beside.empty()) {
        EXPECT_EQ(Snapshot(beside), besideBefore);
    }
    EXPECT_TRUE(world.messages.shown.empty());
}

std::wstring BeyondTwoHundredAndSixty()
{
    std::wstring path;
    while (path.size() < 300)
        path += L"a folder whose name is long enough to need many steps\\";
    return path + L"Photos";
}

INSTANTIATE_TEST_SUITE_P(Names, NamesWindowsWouldChange,
                         ::testing::Values(WindowsNameRow{"TrailingDot", L"foo.", L"foo"},
                                           WindowsNameRow{"TrailingSpace", L"sp ", L"sp"},
                                           WindowsNameRow{"ReservedNameCon", L"CON", L""},
                                           WindowsNameRow{"ReservedNameAux", L"aux", L""},
                                           WindowsNameRow{"BeyondTwoHundredAndSixtyCharacters",
                                                          BeyondTwoHundredAndSixty(), L""}),
                         RowName<WindowsNameRow>);

#else

std::uint32_t ModeOf(const fs::path& path)
{
    struct stat info
    {
    };
    EXPECT_EQ(::lstat(path.c_str(), &info), 0);
    return static_cast<std::uint32_t>(info.st_mode & 07777);
}

struct ModeRow
{
    const char* name;
    std::uint32_t before;
    std::uint32_t after;
};

class FolderModes : public FolderLockFaults, public ::testing::WithParamInterface<ModeRow>
{
};

TEST_P(FolderModes, ComeBackAsTheyWere)
{
    ASSERT_EQ(::chmod(folder.c_str(), GetParam().before), 0);
    ASSERT_EQ(world.Lock(folder).notice->icon, Icon::Information);
    EXPECT_EQ(ModeOf(world.lockPlace()), 0700u);
    EXPECT_FALSE(world.store.Value(keys::LockMode).empty());
    ASSERT_EQ(world.lock.Unlock(world.places()).notice->icon, Icon::Information);
    EXPECT_EQ(ModeOf(folder), GetParam().after);
    EXPECT_FALSE(world.store.Has(keys::LockMode));
    ::chmod(folder.c_str(), 0700);
    EXPECT_EQ(Snapshot(folder), contents);
}

// Group, other and the special bits come back exactly; the owner can always use the folder again.
INSTANTIATE_TEST_SUITE_P(Modes, FolderModes,
                         ::testing::Values(ModeRow{"Private", 0700, 0700}, ModeRow{"GroupReads", 0750, 0750},
                                           ModeRow{"EveryoneReads", 0755, 0755},
                                           ModeRow{"SharedGroupFolder", 02770, 02770},
                                           ModeRow{"StickyForEveryone", 01777, 01777},
                                           ModeRow{"ReadOnly", 0555, 0755}),
                         [](const auto& row) { return std::string(row.param.name); });

// A folder its owner may not write to: Linux moves a folder to another parent only with write
// permission on it (its ".." entry changes). Lock gives the owner that permission for the move; when
// the lock fails after that, the folder gets back its mode exactly as it was.
enum class ReadOnlyStep { Move, Hide };

struct ReadOnlyRow
{
    const char* name;
    ReadOnlyStep step;
    std::string (*says)(const std::string& folder);
};

class ReadOnlyFolderLockFailure : public FolderLockFaults, public ::testing::WithParamInterface<ReadOnlyRow>
{
};

TEST_P(ReadOnlyFolderLockFailure, GivesTheModeBackExactly)
{
    ASSERT_EQ(::chmod(folder.c_str(), 0555), 0);
    if (GetParam().step == ReadOnlyStep::Move)
        world.fileSystem.moves.push_back(MoveError::InUse);
    else
        world.fileSystem.failHidden = true;

    const auto result = world.Lock(folder);
    EXPECT_EQ(result.notice, Said(GetParam().says(Shown(folder)), Icon::Critical));
    EXPECT_EQ(world.fileSystem.modesSet, (std::vector<std::uint32_t>{0755, 0555}));
    EXPECT_EQ(ModeOf(folder), 0555u);
    EXPECT_TRUE(world.store.Value(keys::LockedFolder).empty());
    EXPECT_FALSE(world.store.Has(keys::LockMode));
    EXPECT_FALSE(Exists(world.lockPlace()));
    EXPECT_EQ(Snapshot(folder), contents);

    // And the next try goes through, as the owner, whoever runs the tests.
    world.fileSystem.failHidden = false;
    ASSERT_EQ(world.Lock(folder).notice->icon, Icon::Information);
    EXPECT_EQ(ModeOf(world.lockPlace()), 0700u);
    EXPECT_EQ(Snapshot(world.lockPlace()), contents);
}

INSTANTIATE_TEST_SUITE_P(
    Steps, ReadOnlyFolderLockFailure,
    ::testing::Values(
        ReadOnlyRow{"MoveAfterTheGrant", ReadOnlyStep::Move,
                    [](const std::string& shown) {
                        return Fill(texts::LockMoveFailed, {shown, Fill(texts::MoveInUse, {Injected})});
                    }},
        ReadOnlyRow{"HideAfterTheMove", ReadOnlyStep::Hide,
                    [](const std::string& shown) {
                        return Fill(texts::HideFailed, {shown, Injected});
                    }}),
    RowName<ReadOnlyRow>);

// The hide fails and so does the move back: the folder stays at the lock place with its record, and
// with the write permission that Unlock's move needs.
TEST_F(FolderLockFaults, ReadOnlyFolderStuckAtTheLockPlaceCanBeUnlocked)
{
    ASSERT_EQ(::chmod(folder.c_str(), 0555), 0);
    world.fileSystem.failHidden = true;
    world.fileSystem.moves = {std::nullopt, MoveError::InUse};
    ASSERT_EQ(world.Lock(folder).notice->icon, Icon::Critical);
    EXPECT_EQ(world.RecordedFolder(), Shown(folder));
    EXPECT_EQ(world.RecordedMode(), "555");
    EXPECT_EQ(Snapshot(world.lockPlace()), contents);

    world.fileSystem.failHidden = false;
    EXPECT_EQ(world.lock.Unlock(world.places()).notice,
              Said(Fill(texts::Unlocked, {Shown(folder)}), Icon::Information));
    EXPECT_EQ(ModeOf(folder), 0755u);
    EXPECT_EQ(Snapshot(folder), contents);
}

// Cut short after the grant, before the move: the record holds the mode as it was, and the next
// Unlock gives it back as a finished Unlock does.
TEST_F(FolderLockFaults, ReadOnlyFolderLockCutShortAfterTheGrantIsClearedByUnlock)
{
    struct Stopped
    {
    };
    ASSERT_EQ(::chmod(folder.c_str(), 0555), 0);
    world.fileSystem.beforeMove = [](const fs::path&, const fs::path&) { throw Stopped{}; };
    EXPECT_THROW(world.Lock(folder), Stopped);
    world.fileSystem.beforeMove = nullptr;
    EXPECT_EQ(world.RecordedMode(), "555");

    const auto result = world.lock.Unlock(world.places());
    ASSERT_TRUE(result.notice);
    EXPECT_EQ(result.notice->icon, Icon::Information);
    EXPECT_EQ(ModeOf(folder), 0755u);
    EXPECT_TRUE(world.store.Value(keys::LockedFolder).empty());
    EXPECT_EQ(Snapshot(folder), contents);
}

// A folder that its owner may write to is moved as it is.
TEST_F(FolderLockFaults, WritableFolderIsMovedWithoutAnyModeChange)
{
    ASSERT_EQ(::chmod(folder.c_str(), 0750), 0);
    ASSERT_EQ(world.Lock(folder).notice->icon, Icon::Information);
    EXPECT_TRUE(world.fileSystem.modesSet.empty());
}

TEST_F(FolderLockFaults, RecordWithoutAModeFallsBackToTheDefaultRule)
{
    ASSERT_EQ(::chmod(folder.c_str(), 0750), 0);
    ASSERT_EQ(world.Lock(folder).notice->icon, Icon::Information);
    world.store.values.erase(std::string(keys::LockMode)); // a lock made before modes were kept
    ASSERT_EQ(world.lock.Unlock(world.places()).notice->icon, Icon::Information);
    const mode_t mask = ::umask(022);
    ::umask(mask);
    EXPECT_EQ(ModeOf(folder), static_cast<std::uint32_t>(0700 | (0777 & ~mask)));
}

TEST_F(FolderLockFaults, UnlockCutShortAfterTheMoveBackStillGivesTheModeBack)
{
    ASSERT_EQ(::chmod(folder.c_str(), 0750), 0);
    ASSERT_EQ(world.Lock(folder).notice->icon, Icon::Information);
    // The folder went back, and the process died before the mode was given back.
    fs::rename(world.lockPlace(), folder);
    ASSERT_EQ(ModeOf(folder), 0700u);

    const auto result = world.lock.Unlock(world.places());
    ASSERT_TRUE(result.notice);
    EXPECT_EQ(result.notice->icon, Icon::Information);
    EXPECT_EQ(ModeOf(folder), 0750u);
    EXPECT_TRUE(world.store.Value(keys::LockedFolder).empty());
}

#endif

} // namespace
