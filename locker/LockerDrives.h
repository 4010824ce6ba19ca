#pragma once

#include <bolthold/platform/Drives.h>

#include <filesystem>
#include <vector>

namespace bolthold {

// The drive facts the main window needs, behind one seam so that tests can offer drives of
// every type without the hardware.
class Drives
{
public:
    virtual ~Drives() = default;
    virtual std::vector<platform::Drive> List() const = 0;
    virtual platform::DriveType TypeOf(const std::filesystem::path& driveRoot) const = 0;
    // The root of the drive holding p; empty when it cannot be told.
    virtual std::filesystem::path DriveOf(const std::filesystem::path& p) const = 0;
    virtual std::filesystem::path SystemDrive() const = 0;
};

// The machine's own drives.
class OsDrives final : public Drives
{
public:
    std::vector<platform::Drive> List() const override;
    platform::DriveType TypeOf(const std::filesystem::path& driveRoot) const override;
    std::filesystem::path DriveOf(const std::filesystem::path& p) const override;
    std::filesystem::path SystemDrive() const override;
};

} // namespace bolthold
