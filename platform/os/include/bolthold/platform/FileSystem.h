#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>

namespace bolthold::platform {

enum class MoveError { None, NotFound, TargetExists, CrossDevice, InUse, AccessDenied, IntoItself, Other };

struct MoveResult
{
    MoveError error = MoveError::None;
    std::string detail; // the system's own words, for the message shown to the user
    bool ok() const { return error == MoveError::None; }
};

// A rename that never replaces whatever stands at `to` and never copies across volumes.
// Linux: renameat2 with RENAME_NOREPLACE; Windows: MoveFileExW without flags.
MoveResult MoveNoReplace(const std::filesystem::path& from, const std::filesystem::path& to);

// Linux: mode 0700; Windows: FILE_ATTRIBUTE_HIDDEN (replacing the other attributes).
bool SetHidden(const std::filesystem::path& p, std::string* why = nullptr);

// Linux: owner rwx, group and other as the umask gives; Windows: FILE_ATTRIBUTE_NORMAL.
bool SetNormal(const std::filesystem::path& p, std::string* why = nullptr);

// Linux: the mode bits that decide who may open p (permissions, setuid, setgid, sticky), without
// following a link; std::nullopt on Windows, where attributes are not access rights, or on failure.
std::optional<std::uint32_t> AccessMode(const std::filesystem::path& p);

// Linux: mode back exactly for group, other and the special bits, the owner getting read, write and
// execute; Windows: FILE_ATTRIBUTE_NORMAL, as SetNormal.
bool RestoreMode(const std::filesystem::path& p, std::uint32_t mode, std::string* why = nullptr);

// Seam so that tests can make any of these fail.
class FileSystem
{
public:
    virtual ~FileSystem() = default;
    virtual MoveResult Move(const std::filesystem::path& from, const std::filesystem::path& to) = 0;
    virtual bool SetHidden(const std::filesystem::path& p, std::string* why) = 0;
    virtual bool SetNormal(const std::filesystem::path& p, std::string* why) = 0;
    // Who may open a folder, as far as the platform keeps it in mode bits; see AccessMode.
    virtual std::optional<std::uint32_t> Mode(const std::filesystem::path& p) { return AccessMode(p); }
    // Unhides a folder giving back the mode it had, or as SetNormal when none is known.
    virtual bool Unhide(const std::filesystem::path& p, std::optional<std::uint32_t> mode, std::string* why)
    {
        return mode ? RestoreMode(p, *mode, why) : SetNormal(p, why);
    }
};

class OsFileSystem final : public FileSystem
{
public:
    MoveResult Move(const std::filesystem::path& from, const std::filesystem::path& to) override;
    bool SetHidden(const std::filesystem::path& p, std::string* why) override;
    bool SetNormal(const std::filesystem::path& p, std::string* why) override;
};

} // namespace bolthold::platform
