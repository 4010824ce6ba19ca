#pragma once

#include <filesystem>
#include <optional>

#include <bolthold/core/Drives.h>
#include <bolthold/core/Interfaces.h>

namespace bolthold::core {

// Bolthold works only on local fixed disks: a folder moved on any other drive could be gone at the
// next start (a RAM disk, a card, a server) with the record still naming it.
enum class DriveVerdict { Fixed, NotFixed, NotRecognised };

// The verdict on the drive that holds path; NotRecognised when its drive cannot be told.
DriveVerdict CheckDrive(const Drives& drives, const std::filesystem::path& path);

// What to tell the user about a drive that is refused; nothing for a fixed disk.
std::optional<Notice> DriveNotice(DriveVerdict verdict);

} // namespace bolthold::core
