// The drive functions on the machine the tests run on.
#include <bolthold/platform/os/Drives.h>

#include "TempDir.h"

#include <gtest/gtest.h>

#ifdef _WIN32
#include <windows.h>
#undef GetDriveType
#endif

#include <algorithm>

namespace fs = std::filesystem;

namespace bolthold::platform {
namespace {

using core::Drive;
using core::DriveType;

// On Windows the root is expected as a letter, a colon and a backslash, three characters such as
// "C:\"; elsewhere it is "/".
TEST(SystemDrive, IsTheRootOfTheSystem)
{
    const fs::path system = SystemDrive();
#ifdef _WIN32
    const std::wstring text = system.wstring();
    ASSERT_EQ(text.size(), 3u);
    EXPECT_EQ(text.substr(1), L":\\");
#else
    EXPECT_EQ(system, fs::path("/"));
#endif
    EXPECT_NE(GetDriveType(system), DriveType::NoRootDir);
    // A root asked for its own drive gives itself back.
    EXPECT_EQ(DriveOf(system), system);
}

TEST(ListDrives, StartsWithTheSystemDrive)
{
    const auto drives = ListDrives();
    ASSERT_FALSE(drives.empty());
    EXPECT_EQ(drives.front().root, SystemDrive());
    // The system root must appear exactly once, so the system drive is not listed a second time
    // among the others.
    const auto sameRoot = [&](const Drive& d) { return d.root == drives.front().root; };
    EXPECT_EQ(std::count_if(drives.begin(), drives.end(), sameRoot), 1);
}

TEST(DriveOf, GivesAMountPointHoldingThePath)
{
    testing::TempDir dir;
    // Neither the folder nor the file exists, yet a drive is still expected.
    const fs::path file = dir / "folder" / "not yet there";
    const fs::path drive = DriveOf(file);
    ASSERT_FALSE(drive.empty());
    EXPECT_NE(GetDriveType(drive), DriveType::NoRootDir) << drive;
    // std::mismatch walks the drive's parts against the file's; the drive must be a leading part
    // of the file, with one empty last part allowed, which fs::path yields for a trailing
    // separator: "/mnt/data/" against "/mnt/data/x" stops at "" against "x".
    const auto [d, p] = std::mismatch(drive.begin(), drive.end(), file.begin(), file.end());
    EXPECT_TRUE(d == drive.end() || (d->empty() && std::next(d) == drive.end())) << drive << " " << file;
    EXPECT_EQ(DriveOf(""), fs::path());
}

#ifdef _WIN32
TEST(GetDriveType, AnUnusedDriveLetterIsNoRoot)
{
    const DWORD used = ::GetLogicalDrives();
    // GetLogicalDrives sets bit 0 for A, so 'Z' is bit 25; the scan runs from Z down to D and
    // takes the first letter whose bit is clear.
    for (wchar_t letter = L'Z'; letter >= L'D'; --letter) {
        if (!(used & (1u << (letter - L'A')))) {
            const std::wstring root = std::wstring(1, letter) + L":\\";
            EXPECT_EQ(GetDriveType(root), DriveType::NoRootDir);
            // "E:" without the backslash names the same unused drive and must be no root either.
            EXPECT_EQ(GetDriveType(root.substr(0, 2)), DriveType::NoRootDir) << "without the backslash";
            return;
        }
    }
    GTEST_SKIP() << "every drive letter is in use";
}

TEST(ListDrives, LeavesTheThreadErrorModeAsItWas)
{
    // The list silences the ask-for-a-disk box while it reads the drives, and only then.
    const DWORD before = ::GetThreadErrorMode();
    // Tried once with the mode cleared and once with SEM_NOOPENFILEERRORBOX already set; after
    // ListDrives the mode must be exactly what was set.
    for (const DWORD mode : {DWORD{0}, DWORD{SEM_NOOPENFILEERRORBOX}}) {
        ASSERT_TRUE(::SetThreadErrorMode(mode, nullptr));
        EXPECT_FALSE(ListDrives().empty());
        EXPECT_EQ(::GetThreadErrorMode(), mode);
    }
    ::SetThreadErrorMode(before, nullptr);
}
#else
TEST(GetDriveType, AFolderThatIsNoMountPointIsNoRoot)
{
    testing::TempDir dir;
    // Neither a missing path nor a plain folder inside the temporary folder is a mount point.
    EXPECT_EQ(GetDriveType(dir / "missing"), DriveType::NoRootDir);
    fs::create_directory(dir / "plain");
    EXPECT_EQ(GetDriveType(dir / "plain"), DriveType::NoRootDir);
}
#endif

} // namespace
} // namespace bolthold::platform
