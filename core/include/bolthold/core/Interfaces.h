// What the core needs of the world, each declared as small as it can be. The frontends implement
// them (Qt on Linux, Win32 on Windows); the tests give scripted ones.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <bolthold/platform/Drives.h>
#include <bolthold/platform/FileSystem.h>

namespace bolthold::core {

// The per-user store of application "system", section "system". Values are bytes (sealed text)
// and come back exactly as written, every byte 0..255 included.
class SettingsStore
{
public:
    virtual ~SettingsStore() = default;
    // The value, empty when it is missing; std::nullopt when the store cannot give it back (the
    // store is unreadable, or the value was not written by this store).
    virtual std::optional<std::string> Read(std::string_view key) const = 0;
    // Written and on disk when this returns true.
    virtual bool Write(std::string_view key, std::string_view value) = 0;
    // Gone, and on disk, when this returns true.
    virtual bool Remove(std::string_view key) = 0;
};

enum class Icon { None, Information, Exclamation, Critical };
enum class Buttons { Ok, YesNo };
enum class Answer { Ok, Yes, No };

// One message box: what the user is told.
struct Notice
{
    std::string text;
    Icon icon = Icon::None;
    bool operator==(const Notice&) const = default;
};

// Modal message boxes titled "Bolthold".
class Messages
{
public:
    virtual ~Messages() = default;
    virtual Answer Show(std::string_view text, Icon icon, Buttons buttons = Buttons::Ok) = 0;
    void Tell(const std::optional<Notice>& notice)
    {
        if (notice)
            Show(notice->text, notice->icon);
    }
};

// The desktop's web browser.
class Browser
{
public:
    virtual ~Browser() = default;
    virtual bool Open(const std::string& address) = 0;
};

// Shown while the password is hashed, a moment the user can notice. Begin must let the window
// repaint and must keep the user's input from starting a second command.
class BusyIndicator
{
public:
    virtual ~BusyIndicator() = default;
    virtual void Begin() = 0;
    virtual void End() = 0;
};

// The drive facts the folder choice needs, behind one seam so that tests can offer drives of every
// type without the hardware.
class Drives
{
public:
    virtual ~Drives() = default;
    virtual std::vector<platform::Drive> List() const = 0;
    virtual platform::DriveType TypeOf(const std::filesystem::path& driveRoot) const = 0;
    // The root of the drive holding p; empty when it cannot be told.
    virtual std::filesystem::path DriveOf(const std::filesystem::path& p) const = 0;
    virtual std::filesystem::path SystemDrive() const = 0;
    // Every folder another volume is mounted on: a folder list of one drive leaves them out.
    virtual std::vector<std::filesystem::path> MountPoints() const { return {}; }
};

// The machine's own drives.
class OsDrives final : public Drives
{
public:
    std::vector<platform::Drive> List() const override { return platform::ListDrives(); }
    platform::DriveType TypeOf(const std::filesystem::path& driveRoot) const override
    {
        return platform::GetDriveType(driveRoot);
    }
    std::filesystem::path DriveOf(const std::filesystem::path& p) const override
    {
        return platform::DriveOf(p);
    }
    std::filesystem::path SystemDrive() const override { return platform::SystemDrive(); }
    std::vector<std::filesystem::path> MountPoints() const override { return platform::MountPoints(); }
};

// The file system the folder lock moves folders in: the no-replace move and the attributes.
using FileSystem = platform::FileSystem;

} // namespace bolthold::core
