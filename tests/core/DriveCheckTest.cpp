// The drive rule: Bolthold works on local fixed disks only. Drives of every type are laid out as
// paths of the test's own; nothing is read from the machine's drives. And how a drive is shown.
#include "CoreWorld.h"

#include <bolthold/core/DriveCheck.h>
#include <bolthold/core/Drives.h>
#include <bolthold/core/Texts.h>

#include <gtest/gtest.h>

#include "NamedRows.h"

#include <cstdint>
#include <filesystem>
#include <optional>
#include <ostream>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace bolthold::core {

// Google Test finds this printer by argument-dependent lookup in the enum's own namespace, so a
// failed expectation prints the verdict's name instead of a bare number.
void PrintTo(DriveVerdict verdict, std::ostream* out)
{
    // Each named verdict returns inside the switch. Any other value falls through to the numeric
    // form, so a value cast from 7 prints "DriveVerdict(7)".
    switch (verdict) {
    case DriveVerdict::Fixed:
        *out << "Fixed";
        return;
    case DriveVerdict::NotFixed:
        *out << "NotFixed";
        return;
    case DriveVerdict::NotRecognised:
        *out << "NotRecognised";
        return;
    }
    *out << "DriveVerdict(" << static_cast<int>(verdict) << ")";
}

} // namespace bolthold::core

namespace {

namespace fs = std::filesystem;
namespace texts = bolthold::core::texts;

using bolthold::core::CheckDrive;
using bolthold::core::Drive;
using bolthold::core::DriveNotice;
using bolthold::core::DriveType;
using bolthold::core::DriveVerdict;
using bolthold::core::FromUtf8;
using bolthold::core::Icon;
using bolthold::core::testing::FakeDrives;
using bolthold::core::testing::Said;

// One row of the table that the TEST_P below checks.
struct DriveCase
{
    const char* name;
    const char* path; // below the drives' folder, with '/'
    DriveVerdict verdict;
    // When it is not empty, the row expects this notice text, always with the exclamation icon.
    std::string_view says; // empty: nothing to tell
};

class DriveCheck : public ::testing::TestWithParam<DriveCase>
{
protected:
    // Lays out a fixed system drive, one drive of each other type, two drives mounted inside
    // others, and a drive marked blind. SetUp fills a fresh FakeDrives for each test.
    void SetUp() override
    {
        drives.system = At("system");
        // The rows expect the innermost mount to decide. "system/mnt/card/Photos" lies under the
        // fixed system drive, yet it is NotFixed because of the removable card mounted inside it.
        drives.entries = {
            {At("system"), DriveType::Fixed},
            {At("usb"), DriveType::Removable},
            {At("net"), DriveType::Remote},
            {At("cd"), DriveType::CdRom},
            {At("ram"), DriveType::RamDisk},
            {At("other"), DriveType::Unknown},
            {At("noroot"), DriveType::NoRootDir},
            {At("system/mnt/card"), DriveType::Removable}, // a card mounted inside the fixed disk
            {At("usb/mnt/disk"), DriveType::Fixed},        // a fixed disk mounted inside a removable one
            {At("blind"), DriveType::Fixed},
        };
        // "blind" is also listed as Fixed, yet its row expects NotRecognised, so the blind mark
        // outranks the listed type.
        drives.blind = {At("blind")};
    }

    // Nothing is made on disk: the fake tells drives apart by their paths alone.
    static fs::path At(const char* relative)
    {
        // For example, At("usb/Photos") gives <temp>/drives/usb/Photos.
        return fs::temp_directory_path() / "drives" / FromUtf8(relative);
    }

    FakeDrives drives;
};

TEST_P(DriveCheck, GivesTheVerdictAndTheNoticeForTheDriveHoldingThePath)
{
    const DriveCase& row = GetParam();
    // The verdict comes from the path alone. DriveNotice then maps only that verdict to a notice,
    // so equal verdicts always give equal notices.
    const DriveVerdict verdict = CheckDrive(drives, At(row.path));
    EXPECT_EQ(verdict, row.verdict);
    // Only Fixed rows have no text, and they expect no notice at all rather than an empty one.
    if (row.says.empty()) {
        EXPECT_EQ(DriveNotice(verdict), std::nullopt);
    } else {
        EXPECT_EQ(DriveNotice(verdict), Said(std::string(row.says), Icon::Exclamation));
    }
}

// "usb2/Photos" starts with the same letters as "usb" but is not below that drive, so drives must
// be matched by whole path parts. A path under no listed drive is NotRecognised; it does not fall
// to the system drive.
INSTANTIATE_TEST_SUITE_P(
    Drives, DriveCheck,
    ::testing::Values(
        DriveCase{"FixedDisk", "system/data/Photos", DriveVerdict::Fixed, {}},
        DriveCase{"RootOfAFixedDisk", "system", DriveVerdict::Fixed, {}},
        DriveCase{"Removable", "usb/Photos", DriveVerdict::NotFixed, texts::NotFixedDrive},
        DriveCase{"Network", "net/share/Photos", DriveVerdict::NotFixed, texts::NotFixedDrive},
        DriveCase{"Optical", "cd/Photos", DriveVerdict::NotFixed, texts::NotFixedDrive},
        DriveCase{"RamDisk", "ram/Photos", DriveVerdict::NotFixed, texts::NotFixedDrive},
        DriveCase{"UnknownType", "other/Photos", DriveVerdict::NotFixed, texts::NotFixedDrive},
        DriveCase{"NoRootDirectory", "noroot/Photos", DriveVerdict::NotFixed, texts::NotFixedDrive},
        DriveCase{"RemovableMountedInsideAFixedDisk", "system/mnt/card/Photos", DriveVerdict::NotFixed,
                  texts::NotFixedDrive},
        DriveCase{"FixedMountedInsideARemovable", "usb/mnt/disk/Photos", DriveVerdict::Fixed, {}},
        DriveCase{"DriveThatCannotBeTold", "blind/Photos", DriveVerdict::NotRecognised,
                  texts::NotRecognisedDrive},
        DriveCase{"OnNoKnownDrive", "elsewhere/Photos", DriveVerdict::NotRecognised,
                  texts::NotRecognisedDrive},
        DriveCase{"SharedPrefixIsAnotherDrive", "usb2/Photos", DriveVerdict::NotRecognised,
                  texts::NotRecognisedDrive}),
    RowName<DriveCase>);

// Drives whose questions end in an error, as a system call may.
class FailingDrives final : public bolthold::core::Drives
{
public:
    // The flag picks which question throws. True makes DriveOf fail, and false makes TypeOf fail
    // after DriveOf has succeeded.
    explicit FailingDrives(bool failDriveOf) : failDriveOf_(failDriveOf) {}
    // List and SystemDrive give nothing, so the answers come only from DriveOf and TypeOf.
    std::vector<bolthold::core::Drive> List() const override { return {}; }
    DriveType TypeOf(const fs::path&) const override
    {
        if (!failDriveOf_)
            throw std::runtime_error("the drive type cannot be read");
        return DriveType::Fixed;
    }
    fs::path DriveOf(const fs::path& p) const override
    {
        if (failDriveOf_)
            throw std::runtime_error("the mount table cannot be read");
        // Returns the root of the asked path, for example "/" for "/tmp/x" on POSIX.
        return p.root_path();
    }
    fs::path SystemDrive() const override { return {}; }

private:
    bool failDriveOf_;
};

TEST(DriveCheckErrors, DriveThatCannotBeFoundIsNotRecognised)
{
    // DriveOf throws here, and the test expects a NotRecognised verdict rather than an escaping
    // exception.
    EXPECT_EQ(CheckDrive(FailingDrives(true), fs::temp_directory_path()), DriveVerdict::NotRecognised);
}

TEST(DriveCheckErrors, DriveTypeThatCannotBeReadIsNotRecognised)
{
    // DriveOf answers and TypeOf throws, which also gives NotRecognised.
    EXPECT_EQ(CheckDrive(FailingDrives(false), fs::temp_directory_path()), DriveVerdict::NotRecognised);
}

// ---- How the drive list shows a drive ----------------------------------------------------------

struct NameCase
{
    const char* root;
    // A label, when set, replaces the device inside the brackets, as "STICK" does over
    // "/dev/sdb1".
    const char* label;
    // The rows expect a /dev path to show only its last part, such as "vg-data". Other names, such
    // as "server:/export" or "tmpfs", stay whole.
    const char* device;
    // Shown in decimal units and rounded: 15'400'000'000 gives "15 GB", 9'960'000 gives "10 MB",
    // and 1'500'000'000'000 gives "1.5 TB". Zero leaves the size out.
    std::uint64_t bytes;
    const char* expected;
};

// Google Test prints a row through this, so a failing row is named by the text it should show.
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
    // The fields are given in the order root, label, device, bytes.
    const Drive drive{c.root, c.label, c.device, c.bytes};
    // The whole string is compared: the root, two spaces, then the parts in brackets joined by ",
    // ". With no parts, the root stands alone, as in "/bare".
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

} // namespace
