#ifdef _WIN32

#include <bolthold/platform/os/Drives.h>
#include <bolthold/platform/os/WindowsPaths.h>

#include "Win32Text.h"

#include <cwchar>
#include <vector>

namespace fs = std::filesystem;

namespace bolthold::platform {

using core::Drive;
using core::DriveType;

namespace {

std::wstring WithTrailingSeparator(std::wstring root)
{
    if (!root.empty() && root.back() != L'\\' && root.back() != L'/')
        root += L'\\';
    return root;
}

// An empty floppy, card reader or optical drive must not make Windows ask for a disk in a modal
// box while the drive list is read: the call fails instead.
class NoCriticalErrorBoxes
{
public:
    NoCriticalErrorBoxes() { changed_ = ::SetThreadErrorMode(SEM_FAILCRITICALERRORS, &previous_); }
    ~NoCriticalErrorBoxes()
    {
        if (changed_)
            ::SetThreadErrorMode(previous_, nullptr);
    }
    NoCriticalErrorBoxes(const NoCriticalErrorBoxes&) = delete;
    NoCriticalErrorBoxes& operator=(const NoCriticalErrorBoxes&) = delete;

private:
    DWORD previous_ = 0;
    bool changed_ = false;
};

} // namespace

std::vector<Drive> ListDrives()
{
    const NoCriticalErrorBoxes quiet;
    const DWORD needed = ::GetLogicalDriveStringsW(0, nullptr);
    if (needed == 0)
        return {};
    std::vector<wchar_t> roots(needed + 1, L'\0');
    if (::GetLogicalDriveStringsW(static_cast<DWORD>(roots.size()), roots.data()) == 0)
        return {};

    const fs::path system = SystemDrive();
    std::vector<Drive> drives;
    // "A:\\\0C:\\\0D:\\\0\0"
    for (const wchar_t* root = roots.data(); *root; root += std::wcslen(root) + 1) {
        Drive drive;
        drive.root = fs::path(root);
        // An empty card reader or optical drive has no volume: it is listed all the same, as
        // Explorer does, and the drive check refuses it. Network drives are not asked for label
        // or size: a server that is gone would block the whole list.
        if (::GetDriveTypeW(root) == DRIVE_REMOTE) {
            drives.push_back(std::move(drive));
            continue;
        }
        wchar_t label[MAX_PATH + 1] = {};
        if (::GetVolumeInformationW(root, label, MAX_PATH + 1, nullptr, nullptr, nullptr, nullptr, 0))
            drive.label = win32::Utf8(label);
        ULARGE_INTEGER total{};
        if (::GetDiskFreeSpaceExW(root, nullptr, &total, nullptr))
            drive.bytes = total.QuadPart;
        if (_wcsicmp(root, system.c_str()) == 0)
            drives.insert(drives.begin(), std::move(drive));
        else
            drives.push_back(std::move(drive));
    }
    return drives;
}

fs::path DriveOf(const fs::path& p)
{
    if (p.empty())
        return {};
    // The extended form: a plain path would be cut at a trailing dot, and stop at MAX_PATH.
    const std::wstring where = ApiPath(p);
    // Also finds folders that another volume is mounted on, and \\server\share\ roots.
    std::wstring volume(where.size() + 1, L'\0');
    if (::GetVolumePathNameW(where.c_str(), volume.data(), static_cast<DWORD>(volume.size()))) {
        volume.resize(std::wcslen(volume.c_str()));
        return fs::path(DisplayPath(volume));
    }
    const fs::path shown(DisplayPath(where));
    return shown.has_root_name() ? fs::path(WithTrailingSeparator(shown.root_name().wstring())) : fs::path();
}

DriveType GetDriveType(const fs::path& driveRoot)
{
    if (driveRoot.empty())
        return DriveType::NoRootDir;
    switch (::GetDriveTypeW(WithTrailingSeparator(driveRoot.wstring()).c_str())) {
    case DRIVE_NO_ROOT_DIR:
        return DriveType::NoRootDir;
    case DRIVE_REMOVABLE:
        return DriveType::Removable;
    case DRIVE_FIXED:
        return DriveType::Fixed;
    case DRIVE_REMOTE:
        return DriveType::Remote;
    case DRIVE_CDROM:
        return DriveType::CdRom;
    case DRIVE_RAMDISK:
        return DriveType::RamDisk;
    default:
        return DriveType::Unknown;
    }
}

std::vector<fs::path> MountPoints()
{
    return {};
}

fs::path SystemDrive()
{
    wchar_t drive[MAX_PATH] = {};
    const DWORD length = ::GetEnvironmentVariableW(L"SystemDrive", drive, MAX_PATH);
    if (length == 0 || length >= MAX_PATH)
        return fs::path(L"C:\\");
    return fs::path(WithTrailingSeparator(drive));
}

} // namespace bolthold::platform

#endif
