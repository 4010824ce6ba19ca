#pragma once

#include <bolthold/core/FileSystem.h>

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>

namespace bolthold::platform {

// A rename that never replaces whatever stands at `to` and never copies across volumes.
// Linux: renameat2 with RENAME_NOREPLACE; Windows: MoveFileExW without flags. On Windows every path
// given to the system here is in extended-length form (WindowsPaths.h): the folder named is the one
// that moves, whatever its name ends in and however long its path.
core::MoveResult MoveNoReplace(const std::filesystem::path& from, const std::filesystem::path& to);

// Linux: mode 0700; Windows: FILE_ATTRIBUTE_HIDDEN (replacing the other attributes).
bool SetHidden(const std::filesystem::path& p, std::string* why = nullptr);

// Linux: owner rwx, group and other as the umask gives; Windows: FILE_ATTRIBUTE_NORMAL.
bool SetNormal(const std::filesystem::path& p, std::string* why = nullptr);

// Linux: the mode bits that decide who may open p (permissions, setuid, setgid, sticky), without
// following a link; std::nullopt on Windows, where attributes are not access rights, or on failure.
std::optional<std::uint32_t> AccessMode(const std::filesystem::path& p);

// Linux: exactly these mode bits; Windows keeps none: false, saying so.
bool SetAccessMode(const std::filesystem::path& p, std::uint32_t mode, std::string* why = nullptr);

// Linux: mode back exactly for group, other and the special bits, the owner getting read, write and
// execute; Windows: FILE_ATTRIBUTE_NORMAL, as SetNormal.
bool RestoreMode(const std::filesystem::path& p, std::uint32_t mode, std::string* why = nullptr);

// The core's file system on the machine's own.
class OsFileSystem final : public core::FileSystem
{
public:
    core::MoveResult Move(const std::filesystem::path& from, const std::filesystem::path& to) override;
    bool SetHidden(const std::filesystem::path& p, std::string* why) override;
    bool SetNormal(const std::filesystem::path& p, std::string* why) override;
    std::optional<std::uint32_t> Mode(const std::filesystem::path& p) override;
    bool SetMode(const std::filesystem::path& p, std::uint32_t mode, std::string* why) override;
    bool Unhide(const std::filesystem::path& p, std::optional<std::uint32_t> mode, std::string* why) override;
    std::filesystem::path RealPath(const std::filesystem::path& p) const override;
    core::PathType TypeOf(const std::filesystem::path& p) const override;
    bool IsDirectory(const std::filesystem::path& p) const override;
    std::optional<std::string> Identity(const std::filesystem::path& p) const override;
};

} // namespace bolthold::platform
