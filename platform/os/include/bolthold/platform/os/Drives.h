#pragma once

#include <bolthold/core/Drives.h>

#include <filesystem>
#include <vector>

// <windows.h> defines GetDriveType as a macro: a file that includes both must #undef it after
// <windows.h> and call ::GetDriveTypeW by its own name.

namespace bolthold::platform {

// Mounted volumes that hold files, the system drive first; pseudo file systems are left out.
std::vector<core::Drive> ListDrives();

// Mount point holding p ("C:\" on Windows); empty on failure.
std::filesystem::path DriveOf(const std::filesystem::path& p);

// Linux: mount table + /sys/block; Windows: GetDriveTypeW. NoRootDir when driveRoot is not a
// mount point (or does not exist).
core::DriveType GetDriveType(const std::filesystem::path& driveRoot);

// Every folder another volume is mounted on, pseudo file systems included (Linux); empty on
// Windows, where a folder holding a volume is a reparse point that folder lists leave out.
std::vector<std::filesystem::path> MountPoints();

// "/" on Linux, the Windows system drive root ("C:\").
std::filesystem::path SystemDrive();

// The machine's own drives.
class OsDrives final : public core::Drives
{
public:
    std::vector<core::Drive> List() const override { return ListDrives(); }
    core::DriveType TypeOf(const std::filesystem::path& driveRoot) const override
    {
        return GetDriveType(driveRoot);
    }
    std::filesystem::path DriveOf(const std::filesystem::path& p) const override
    {
        return platform::DriveOf(p);
    }
    std::filesystem::path SystemDrive() const override { return platform::SystemDrive(); }
    std::vector<std::filesystem::path> MountPoints() const override { return platform::MountPoints(); }
};

} // namespace bolthold::platform
