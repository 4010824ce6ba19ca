// The drive functions on the machine the tests run on, and how a drive is shown.
#include <bolthold/platform/Drives.h>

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

struct NameCase
{
    const char* root;
    const char* label;
    const char* device;
    std::uint64_t bytes;
    const char* expected;
};

std::ostream& operator<<(std::ostream& out, const NameCase& c)
{
    return out << c.expected;
}

class DisplayNameTable : public ::testing::TestWithParam<NameCase>
{
};

TEST_P(DisplayNameTable, ShowsRootLabelOrDeviceAndSize)
{
    const NameCase& c = GetParam();
    const Drive drive{c.root, c.label, c.device, c.bytes};
    EXPECT_EQ(drive.DisplayName(), c.expected);
}

INSTANTIATE_TEST_SUITE_P(
    Drives, DisplayNameTable,
    ::testing::Values(
        NameCase{"/home", "", "/dev/nvme0n1p2", 200'000'000'000, "/home  (nvme0n1p2, 200 GB)"},
        NameCase{"/media/stick", "STICK", "/dev/sdb1", 15'400'000'000, "/media/stick  (STICK, 15 GB)"},
        NameCase{"/data", "", "/dev/mapper/vg-data", 1'500'000'000'000, "/data  (vg-data, 1.5 TB)"},
        NameCase{"/mnt/nas", "", "server:/export", 999'999, "/mnt/nas  (server:/export, 1 MB)"},
        NameCase{"/run/x", "", "tmpfs", 512, "/run/x  (tmpfs, 512 B)"},
        NameCase{"/mnt/y", "", "", 9'960'000, "/mnt/y  (10 MB)"},
        NameCase{"/srv", "Data", "", 0, "/srv  (Data)"}, NameCase{"/bare", "", "", 0, "/bare"},
        NameCase{"C:\\", "Windows", "", 256'000'000'000, "C:\\  (Windows, 256 GB)"},
        // Windows drives have no device name: no label leaves the size alone, no size the label.
        NameCase{"E:\\", "", "", 64'000'000'000, "E:\\  (64 GB)"},
        NameCase{"F:\\", "BACKUP", "", 0, "F:\\  (BACKUP)"}, NameCase{"D:\\", "", "", 0, "D:\\"}));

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
    EXPECT_EQ(DriveOf(system), system);
}

TEST(ListDrives, StartsWithTheSystemDrive)
{
    const auto drives = ListDrives();
    ASSERT_FALSE(drives.empty());
    EXPECT_EQ(drives.front().root, SystemDrive());
    const auto sameRoot = [&](const Drive& d) { return d.root == drives.front().root; };
    EXPECT_EQ(std::count_if(drives.begin(), drives.end(), sameRoot), 1);
}

TEST(DriveOf, GivesAMountPointHoldingThePath)
{
    testing::TempDir dir;
    const fs::path file = dir / "folder" / "not yet there";
    const fs::path drive = DriveOf(file);
    ASSERT_FALSE(drive.empty());
    EXPECT_NE(GetDriveType(drive), DriveType::NoRootDir) << drive;
    const auto [d, p] = std::mismatch(drive.begin(), drive.end(), file.begin(), file.end());
    EXPECT_TRUE(d == drive.end() || (d->empty() && std::next(d) == drive.end())) << drive << " " << file;
    EXPECT_EQ(DriveOf(""), fs::path());
}

#ifdef _WIN32
TEST(GetDriveType, AnUnusedDriveLetterIsNoRoot)
{
    const DWORD used = ::GetLogicalDrives();
    for (wchar_t letter = L'Z'; letter >= L'D'; --letter) {
        if (!(used & (1u << (letter - L'A')))) {
            const std::wstring root = std::wstring(1, letter) + L":\\";
            EXPECT_EQ(GetDriveType(root), DriveType::NoRootDir);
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
    EXPECT_EQ(GetDriveType(dir / "missing"), DriveType::NoRootDir);
    fs::create_directory(dir / "plain");
    EXPECT_EQ(GetDriveType(dir / "plain"), DriveType::NoRootDir);
}
#endif

} // namespace
} // namespace bolthold::platform
