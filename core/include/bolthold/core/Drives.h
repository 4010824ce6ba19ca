// The drives the folder choice offers and the drive rule checks.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace bolthold::core {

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

// The drive facts the folder choice needs, behind one seam so that tests can offer drives of every
// type without the hardware.
class Drives
{
public:
    virtual ~Drives() = default;
    // Mounted volumes that hold files, the system drive first.
    virtual std::vector<Drive> List() const = 0;
    // NoRootDir when driveRoot is not where a volume is mounted (or does not exist).
    virtual DriveType TypeOf(const std::filesystem::path& driveRoot) const = 0;
    // The root of the drive holding p; empty when it cannot be told.
    virtual std::filesystem::path DriveOf(const std::filesystem::path& p) const = 0;
    // "/" on Linux, the Windows system drive's root ("C:\").
    virtual std::filesystem::path SystemDrive() const = 0;
    // Every folder another volume is mounted on: a folder list of one drive leaves them out.
    virtual std::vector<std::filesystem::path> MountPoints() const { return {}; }
};

} // namespace bolthold::core
