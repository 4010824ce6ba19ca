#pragma once

// The Linux drive functions with their sources made explicit, so that tests can hand them a
// mount table and a /sys and /dev tree built in a temporary folder.

#ifndef _WIN32

#include <bolthold/platform/os/Drives.h>

#include <cstdint>
#include <filesystem>
#include <istream>
#include <string>
#include <vector>

namespace bolthold::platform::mounts {

struct SystemPaths
{
    std::filesystem::path mountInfo = "/proc/self/mountinfo";
    std::filesystem::path sys = "/sys";
    std::filesystem::path dev = "/dev";
};

// One line of /proc/self/mountinfo, with the \ooo escapes of the paths decoded.
struct MountEntry
{
    std::string majorMinor; // "8:1"
    std::filesystem::path mountPoint;
    std::string fsType; // "ext4", "fuse.sshfs"
    std::string source; // "/dev/sda1", "server:/export", "tmpfs"
};

std::string DecodeOctalEscapes(const std::string& text);

// Lines that do not parse are skipped.
std::vector<MountEntry> ParseMountInfo(std::istream& in);

// proc, sysfs, cgroup and the like: mounted, but not drives.
bool IsPseudoFileSystem(const std::string& fsType);

// Type of the volume that entry describes, from its file system type and the /sys tree.
core::DriveType Classify(const MountEntry& entry, const SystemPaths& paths);

std::vector<core::Drive> ListDrives(const SystemPaths& paths);
std::filesystem::path DriveOf(const std::filesystem::path& p, const SystemPaths& paths);
core::DriveType GetDriveType(const std::filesystem::path& driveRoot, const SystemPaths& paths);
std::vector<std::filesystem::path> MountPoints(const SystemPaths& paths);

} // namespace bolthold::platform::mounts

#endif
