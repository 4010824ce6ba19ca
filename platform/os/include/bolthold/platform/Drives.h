#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

// <windows.h> defines GetDriveType as a macro: a file that includes both must #undef it after
// <windows.h> and call ::GetDriveTypeW by its own name.

namespace bolthold::platform {

enum class DriveType { Unknown, NoRootDir, Removable, Fixed, Remote, CdRom, RamDisk };

struct Drive
{
    std::filesystem::path root;
    std::string label;
    std::string device;
    std::uint64_t bytes = 0;

    // e.g. "/home  (nvme0n1p2, 200 GB)": the label when there is one, else the device.
    std::string DisplayName() const;
};

// Mounted volumes that hold files, the system drive first; pseudo file systems are left out.
std::vector<Drive> ListDrives();

// Mount point holding p ("C:\" on Windows); empty on failure.
std::filesystem::path DriveOf(const std::filesystem::path& p);

// Linux: mount table + /sys/block; Windows: GetDriveTypeW. NoRootDir when driveRoot is not a
// mount point (or does not exist).
DriveType GetDriveType(const std::filesystem::path& driveRoot);

// Every folder another volume is mounted on, pseudo file systems included (Linux); empty on
// Windows, where a folder holding a volume is a reparse point that folder lists leave out.
std::vector<std::filesystem::path> MountPoints();

// "/" on Linux, the Windows system drive root ("C:\").
std::filesystem::path SystemDrive();

} // namespace bolthold::platform
