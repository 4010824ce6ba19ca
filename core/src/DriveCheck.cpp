/*
 * Judges whether a path lies on a fixed drive and turns the verdict into a notice: an empty drive
 * root or any std::exception counts as not recognised, and only a fixed drive gives no notice.
 */
#include <bolthold/core/DriveCheck.h>

#include <bolthold/core/Texts.h>

#include <exception>

namespace bolthold::core {

DriveVerdict CheckDrive(const Drives& drives, const std::filesystem::path& path)
{
    try {
        const std::filesystem::path drive = drives.DriveOf(path);
        if (drive.empty())
            return DriveVerdict::NotRecognised;
        return drives.TypeOf(drive) == DriveType::Fixed ? DriveVerdict::Fixed : DriveVerdict::NotFixed;
    } catch (const std::exception&) {
        return DriveVerdict::NotRecognised;
    }
}

std::optional<Notice> DriveNotice(DriveVerdict verdict)
{
    switch (verdict) {
    case DriveVerdict::Fixed:
        return std::nullopt;
    case DriveVerdict::NotFixed:
        return Notice{std::string(texts::NotFixedDrive), Icon::Exclamation};
    case DriveVerdict::NotRecognised:
        break;
    }
    // Also reached for a value outside the listed verdicts.
    return Notice{std::string(texts::NotRecognisedDrive), Icon::Exclamation};
}

} // namespace bolthold::core
