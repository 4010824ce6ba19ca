/*
 * OsDrives answers each Drives question by handing it to the matching platform function, so the
 * main window sees the machine's real drives.
 */
#include "LockerDrives.h"

namespace bolthold {

std::vector<platform::Drive> OsDrives::List() const
{
    return platform::ListDrives();
}

platform::DriveType OsDrives::TypeOf(const std::filesystem::path& driveRoot) const
{
    return platform::GetDriveType(driveRoot);
}

std::filesystem::path OsDrives::DriveOf(const std::filesystem::path& p) const
{
    // Empty when the platform cannot tell which drive holds p.
    return platform::DriveOf(p);
}

std::filesystem::path OsDrives::SystemDrive() const
{
    return platform::SystemDrive();
}

} // namespace bolthold
