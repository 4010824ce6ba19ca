// Faults found by trying to break the folder lock: another copy of the program writing the
// settings in the middle of a command, a folder's permissions after Lock and Unlock, a working
// directory or former parent folder that has gone, a folder on a drive that is not a fixed disk.
#include "CoreWorld.h"

#include <bolthold/core/FolderLock.h>
#include <bolthold/core/FolderNames.h>
#include <bolthold/core/SettingsKeys.h>
#include <bolthold/core/Texts.h>

#include <gtest/gtest.h>

#ifndef _WIN32
#include <sys/stat.h>
#endif

#include <cstdint>
#include <filesystem>
#include <string>
#include <system_error>

namespace {

namespace fs = std::filesystem;
namespace keys = bolthold::core::keys;
namespace texts = bolthold::core::texts;

using bolthold::core::Icon;
using bolthold::core::Shown;
using bolthold::core::testing::CoreWorld;
using bolthold::core::testing::Exists;
using bolthold::core::testing::FillFolder;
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

struct DriveRow
{
    const char* name;
    bolthold::platform::DriveType type;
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
    if (GetParam().type == bolthold::platform::DriveType::Unknown)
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
    ::testing::Values(DriveRow{"RamDisk", bolthold::platform::DriveType::RamDisk, texts::NotFixedDrive},
                      DriveRow{"Removable", bolthold::platform::DriveType::Removable, texts::NotFixedDrive},
                      DriveRow{"Network", bolthold::platform::DriveType::Remote, texts::NotFixedDrive},
                      DriveRow{"Optical", bolthold::platform::DriveType::CdRom, texts::NotFixedDrive},
                      DriveRow{"CannotBeTold", bolthold::platform::DriveType::Unknown,
                               texts::NotRecognisedDrive}),
    [](const auto& row) { return std::string(row.param.name); });

#ifndef _WIN32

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
