// The file system the folder lock works in: the no-replace move, the marks of a locked folder, and
// the questions the lock asks before it moves anything. Behind one seam so that tests can make any
// step fail.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>

namespace bolthold::core {

enum class MoveError { None, NotFound, TargetExists, CrossDevice, InUse, AccessDenied, IntoItself, Other };

struct MoveResult
{
    MoveError error = MoveError::None;
    std::string detail; // the system's own words, for the message shown to the user
    bool ok() const { return error == MoveError::None; }
};

// What stands at a path, the path itself not followed when it is a link.
enum class PathType { NotFound, Directory, Other };

class FileSystem
{
public:
    virtual ~FileSystem() = default;

    // A rename that never replaces whatever stands at `to` and never copies across volumes.
    virtual MoveResult Move(const std::filesystem::path& from, const std::filesystem::path& to) = 0;
    // Marks a locked folder: Linux mode 0700, Windows the hidden attribute.
    virtual bool SetHidden(const std::filesystem::path& p, std::string* why) = 0;
    // Linux: owner rwx, group and other as the umask gives; Windows: the attributes cleared.
    virtual bool SetNormal(const std::filesystem::path& p, std::string* why) = 0;
    // Linux: the mode bits that decide who may open p (permissions, setuid, setgid, sticky), p not
    // followed; std::nullopt on Windows, where attributes are not access rights, or on failure.
    virtual std::optional<std::uint32_t> Mode(const std::filesystem::path& p) = 0;
    // Linux: exactly these mode bits; Windows keeps none, and says so.
    virtual bool SetMode(const std::filesystem::path& p, std::uint32_t mode, std::string* why) = 0;
    // Unhides a folder giving back the mode it had (group, other and the special bits exactly, the
    // owner read, write and execute), or as SetNormal when none is known.
    virtual bool Unhide(const std::filesystem::path& p, std::optional<std::uint32_t> mode,
                        std::string* why) = 0;

    // p with every link and dot resolved; empty when it cannot be resolved.
    virtual std::filesystem::path RealPath(const std::filesystem::path& p) const = 0;
    virtual PathType TypeOf(const std::filesystem::path& p) const = 0;
    // Whether p is a folder, or a link to one.
    virtual bool IsDirectory(const std::filesystem::path& p) const = 0;
    // What tells the folder at p apart from every other while it exists, p not followed: Linux its
    // device and inode, Windows its volume's serial number and its file ID. A move within the volume
    // keeps it. std::nullopt when it cannot be told (nothing there, or no access).
    virtual std::optional<std::string> Identity(const std::filesystem::path& p) const = 0;
};

} // namespace bolthold::core
