#include <bolthold/platform/os/FileSystem.h>

#include <bolthold/platform/os/WindowsPaths.h>

#ifdef _WIN32
#include "Win32Text.h"
#else
#include <cerrno>
#include <fcntl.h>
#include <fstream>
#include <stdio.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>
#endif

#include <algorithm>
#include <iterator>
#include <string>
#include <system_error>

namespace fs = std::filesystem;

namespace bolthold::platform {

using core::MoveError;
using core::MoveResult;

namespace {

#ifndef _WIN32

// Where p stands, with its folders resolved but not p itself: a link is moved as a link.
fs::path Placed(const fs::path& p, std::error_code& ec)
{
    fs::path where = fs::absolute(p, ec).lexically_normal();
    if (ec)
        return {};
    if (!where.has_filename() && where.has_relative_path())
        where = where.parent_path(); // "folder/"
    const fs::path parent = fs::weakly_canonical(where.parent_path(), ec);
    return ec ? fs::path() : parent / where.filename();
}

bool StrictlyInside(const fs::path& inner, const fs::path& outer)
{
    auto [o, i] = std::mismatch(outer.begin(), outer.end(), inner.begin(), inner.end());
    return o == outer.end() && i != inner.end();
}

// Checks the system call cannot make on every platform; empty result when there is nothing to say.
MoveResult Precheck(const fs::path& from, const fs::path& to)
{
    if (from.empty() || to.empty())
        return {MoveError::NotFound, "No path given"};
    std::error_code ec;
    const fs::path source = Placed(from, ec);
    const fs::path target = ec ? fs::path() : Placed(to, ec);
    if (!ec && StrictlyInside(target, source))
        return {MoveError::IntoItself, "The target lies inside the folder being moved"};
    if (fs::equivalent(from, to, ec) && !ec)
        return {MoveError::TargetExists, "The target is the folder itself"};
    return {};
}

std::string ErrnoText(int error)
{
    return std::error_code(error, std::generic_category()).message();
}

int RenameNoReplace(const char* from, const char* to)
{
#if defined(__GLIBC__) && defined(RENAME_NOREPLACE)
    return ::renameat2(AT_FDCWD, from, AT_FDCWD, to, RENAME_NOREPLACE);
#elif defined(SYS_renameat2)
    return static_cast<int>(::syscall(SYS_renameat2, AT_FDCWD, from, AT_FDCWD, to, 1 /* RENAME_NOREPLACE */));
#else
    errno = ENOSYS;
    return -1;
#endif
}

MoveError FromErrno(int error)
{
    switch (error) {
    case ENOENT:
        return MoveError::NotFound;
    case EEXIST:
    case ENOTEMPTY:
        return MoveError::TargetExists;
    case EXDEV:
        return MoveError::CrossDevice;
    case EBUSY:
    case ETXTBSY:
        return MoveError::InUse;
    case EACCES:
    case EPERM:
    case EROFS:
        return MoveError::AccessDenied;
    default:
        return MoveError::Other;
    }
}

mode_t CurrentUmask()
{
    std::ifstream status("/proc/self/status");
    for (std::string line; std::getline(status, line);) {
        if (line.rfind("Umask:", 0) == 0) {
            try {
                return static_cast<mode_t>(std::stoul(line.substr(6), nullptr, 8) & 0777);
            } catch (const std::exception&) {
                break;
            }
        }
    }
    // Kernels before 4.7 have no such line. umask() can only be read by setting it: a file that
    // another thread creates between these two calls gets mode 022's permissions.
    const mode_t mask = ::umask(022);
    ::umask(mask);
    return mask;
}

bool ChangeMode(const fs::path& p, mode_t mode, std::string* why)
{
    if (::chmod(p.c_str(), mode) == 0)
        return true;
    if (why)
        *why = ErrnoText(errno);
    return false;
}

#else

MoveError FromWindowsError(DWORD error)
{
    switch (error) {
    case ERROR_FILE_NOT_FOUND:
    case ERROR_PATH_NOT_FOUND:
    case ERROR_INVALID_DRIVE:
    case ERROR_BAD_NETPATH:
        return MoveError::NotFound;
    case ERROR_ALREADY_EXISTS:
    case ERROR_FILE_EXISTS:
    case ERROR_DIR_NOT_EMPTY:
        return MoveError::TargetExists;
    case ERROR_NOT_SAME_DEVICE:
        return MoveError::CrossDevice;
    case ERROR_SHARING_VIOLATION:
    case ERROR_LOCK_VIOLATION:
        return MoveError::InUse;
    case ERROR_ACCESS_DENIED:
    case ERROR_WRITE_PROTECT:
        return MoveError::AccessDenied;
    default:
        return MoveError::Other;
    }
}

bool ChangeAttributes(const fs::path& p, DWORD attributes, std::string* why)
{
    if (::SetFileAttributesW(ApiPath(p).c_str(), attributes))
        return true;
    if (why)
        *why = win32::SystemMessage(::GetLastError());
    return false;
}

// A handle on what stands at p for asking about it, closed when it goes. `follow`: a link leads to
// what it names; otherwise the link itself is opened.
class Opened
{
public:
    Opened(const fs::path& p, bool follow)
        : handle_(::CreateFileW(ApiPath(p).c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                nullptr, OPEN_EXISTING,
                                FILE_FLAG_BACKUP_SEMANTICS | (follow ? 0 : FILE_FLAG_OPEN_REPARSE_POINT),
                                nullptr))
    {
    }
    ~Opened()
    {
        if (handle_ != INVALID_HANDLE_VALUE)
            ::CloseHandle(handle_);
    }
    Opened(const Opened&) = delete;
    Opened& operator=(const Opened&) = delete;

    bool ok() const { return handle_ != INVALID_HANDLE_VALUE; }
    HANDLE get() const { return handle_; }

private:
    HANDLE handle_;
};

// The volume's serial number and the file ID of what the handle is open on.
std::optional<std::string> IdentityOf(const Opened& opened)
{
    BY_HANDLE_FILE_INFORMATION information;
    if (!opened.ok() || !::GetFileInformationByHandle(opened.get(), &information))
        return std::nullopt;
    // The 128-bit ID where the volume gives one (ReFS needs it); on NTFS its low half is the 64-bit
    // index, so both ways give the same text for one folder.
    unsigned char id[16] = {};
    FILE_ID_INFO wide;
    if (::GetFileInformationByHandleEx(opened.get(), FileIdInfo, &wide, sizeof wide)) {
        static_assert(sizeof wide.FileId.Identifier == sizeof id);
        std::copy(std::begin(wide.FileId.Identifier), std::end(wide.FileId.Identifier), id);
    } else {
        const unsigned long long index =
            (static_cast<unsigned long long>(information.nFileIndexHigh) << 32) | information.nFileIndexLow;
        for (int i = 0; i < 8; ++i)
            id[i] = static_cast<unsigned char>(index >> (8 * i));
    }
    static constexpr char Hex[] = "0123456789abcdef";
    std::string text = std::to_string(information.dwVolumeSerialNumber) + ":";
    for (int i = 15; i >= 0; --i) {
        text += Hex[id[i] >> 4];
        text += Hex[id[i] & 0x0f];
    }
    return text;
}

// The path the system gives for what the handle is open on, as the user writes it; empty on failure.
fs::path FinalPath(const Opened& opened)
{
    std::wstring final(MAX_PATH, L'\0');
    for (int attempt = 0; attempt < 4; ++attempt) {
        const DWORD length =
            ::GetFinalPathNameByHandleW(opened.get(), final.data(), static_cast<DWORD>(final.size()),
                                        FILE_NAME_NORMALIZED | VOLUME_NAME_DOS);
        if (length == 0)
            return {};
        if (length < final.size()) {
            final.resize(length);
            return fs::path(DisplayPath(final));
        }
        final.resize(length + 1);
    }
    return {};
}

// Junctions and symbolic links name another folder; other reparse points (cloud files, say) are the
// folder itself.
bool IsNameSurrogate(const fs::path& p)
{
    WIN32_FIND_DATAW entry;
    const HANDLE search = ::FindFirstFileW(ApiPath(p).c_str(), &entry);
    if (search == INVALID_HANDLE_VALUE)
        return true; // cannot be told: not taken for a folder
    ::FindClose(search);
    return IsReparseTagNameSurrogate(entry.dwReserved0);
}

// Names compared as Windows compares them, letter case aside.
bool SameName(const std::wstring& a, const std::wstring& b)
{
    return ::CompareStringOrdinal(a.c_str(), static_cast<int>(a.size()), b.c_str(),
                                  static_cast<int>(b.size()), TRUE) == CSTR_EQUAL;
}

// Whether inner lies below outer, both in extended form.
bool StrictlyInside(const std::wstring& inner, const std::wstring& outer)
{
    std::wstring base = outer;
    if (!base.empty() && base.back() != L'\\')
        base += L'\\';
    return inner.size() > base.size() && SameName(inner.substr(0, base.size()), base);
}

#endif

} // namespace

#ifdef _WIN32

namespace {

MoveResult Precheck(const fs::path& from, const fs::path& to)
{
    if (from.empty() || to.empty())
        return {MoveError::NotFound, "No path given"};
    if (StrictlyInside(ApiPath(to), ApiPath(from)))
        return {MoveError::IntoItself, "The target lies inside the folder being moved"};
    // Windows renames a path onto itself without complaint; it still is something at the target.
    const OsFileSystem files;
    const std::optional<std::string> source = files.Identity(from);
    if (source && source == files.Identity(to))
        return {MoveError::TargetExists, "The target is the folder itself"};
    return {};
}

} // namespace

#endif

MoveResult MoveNoReplace(const fs::path& from, const fs::path& to)
{
    if (MoveResult refused = Precheck(from, to); !refused.ok())
        return refused;
#ifdef _WIN32
    // No MOVEFILE_REPLACE_EXISTING, and no MOVEFILE_COPY_ALLOWED: a move to another volume
    // fails instead of turning into a copy that could stop halfway.
    if (::MoveFileExW(ApiPath(from).c_str(), ApiPath(to).c_str(), 0))
        return {};
    const DWORD error = ::GetLastError();
    return {FromWindowsError(error), win32::SystemMessage(error)};
#else
    if (RenameNoReplace(from.c_str(), to.c_str()) == 0)
        return {};
    const int error = errno;
    if (error == EINVAL || error == ENOSYS) {
        // The kernel or this file system cannot promise not to replace the target; a plain
        // rename() could swallow an empty folder standing there, so nothing is moved.
        return {MoveError::Other, ErrnoText(error) + " (this file system cannot move a folder without the "
                                                     "risk of replacing one at the target)"};
    }
    return {FromErrno(error), ErrnoText(error)};
#endif
}

bool SetHidden(const fs::path& p, std::string* why)
{
#ifdef _WIN32
    return ChangeAttributes(p, FILE_ATTRIBUTE_HIDDEN, why);
#else
    // The name already starts with a dot; the mode keeps everyone else out.
    return ChangeMode(p, 0700, why);
#endif
}

bool SetNormal(const fs::path& p, std::string* why)
{
#ifdef _WIN32
    return ChangeAttributes(p, FILE_ATTRIBUTE_NORMAL, why);
#else
    return ChangeMode(p, 0700 | (0777 & ~CurrentUmask()), why);
#endif
}

std::optional<std::uint32_t> AccessMode(const fs::path& p)
{
#ifdef _WIN32
    (void)p;
    return std::nullopt;
#else
    struct stat info
    {
    };
    if (::lstat(p.c_str(), &info) != 0)
        return std::nullopt;
    return static_cast<std::uint32_t>(info.st_mode & 07777);
#endif
}

bool SetAccessMode(const fs::path& p, std::uint32_t mode, std::string* why)
{
#ifdef _WIN32
    (void)p;
    (void)mode;
    if (why)
        *why = "Windows keeps no mode bits";
    return false;
#else
    return ChangeMode(p, static_cast<mode_t>(mode & 07777), why);
#endif
}

bool RestoreMode(const fs::path& p, std::uint32_t mode, std::string* why)
{
#ifdef _WIN32
    (void)mode;
    return ChangeAttributes(p, FILE_ATTRIBUTE_NORMAL, why);
#else
    // The owner always gets the folder back usable: the counterpart of clearing read-only.
    return ChangeMode(p, static_cast<mode_t>((mode & 07077) | 0700), why);
#endif
}

MoveResult OsFileSystem::Move(const fs::path& from, const fs::path& to)
{
    return MoveNoReplace(from, to);
}

bool OsFileSystem::SetHidden(const fs::path& p, std::string* why)
{
    return platform::SetHidden(p, why);
}

bool OsFileSystem::SetNormal(const fs::path& p, std::string* why)
{
    return platform::SetNormal(p, why);
}

std::optional<std::uint32_t> OsFileSystem::Mode(const fs::path& p)
{
    return AccessMode(p);
}

bool OsFileSystem::SetMode(const fs::path& p, std::uint32_t mode, std::string* why)
{
    return SetAccessMode(p, mode, why);
}

bool OsFileSystem::Unhide(const fs::path& p, std::optional<std::uint32_t> mode, std::string* why)
{
    return mode ? RestoreMode(p, *mode, why) : platform::SetNormal(p, why);
}

#ifdef _WIN32

fs::path OsFileSystem::RealPath(const fs::path& p) const
{
    const Opened opened(p, true);
    if (!opened.ok())
        return {};
    // The system's name for it, unless it has none to give (Wine 8 gives none past MAX_PATH) or the
    // name leads elsewhere (Wine 8 gives "foo" for "foo."): the path as given then, absolute and normal.
    fs::path real = FinalPath(opened);
    const std::optional<std::string> identity = IdentityOf(opened);
    if (real.empty() || !identity || IdentityOf(Opened(real, true)) != identity)
        return fs::path(DisplayPath(ApiPath(p)));
    return real;
}

core::PathType OsFileSystem::TypeOf(const fs::path& p) const
{
    const DWORD attributes = ::GetFileAttributesW(ApiPath(p).c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES) {
        const DWORD error = ::GetLastError();
        // Anything else, a path that cannot be looked at: something may stand there.
        return error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND ? core::PathType::NotFound
                                                                              : core::PathType::Other;
    }
    if ((attributes & FILE_ATTRIBUTE_DIRECTORY) == 0)
        return core::PathType::Other;
    if ((attributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0 && IsNameSurrogate(p))
        return core::PathType::Other;
    return core::PathType::Directory;
}

bool OsFileSystem::IsDirectory(const fs::path& p) const
{
    const Opened opened(p, true);
    BY_HANDLE_FILE_INFORMATION information;
    return opened.ok() && ::GetFileInformationByHandle(opened.get(), &information) &&
           (information.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
}

std::optional<std::string> OsFileSystem::Identity(const fs::path& p) const
{
    return IdentityOf(Opened(p, false));
}

#else

fs::path OsFileSystem::RealPath(const fs::path& p) const
{
    std::error_code error;
    fs::path real = fs::canonical(p, error);
    return error ? fs::path() : real;
}

core::PathType OsFileSystem::TypeOf(const fs::path& p) const
{
    std::error_code error;
    switch (fs::symlink_status(p, error).type()) {
    case fs::file_type::not_found:
        return core::PathType::NotFound;
    case fs::file_type::directory:
        return core::PathType::Directory;
    default:
        // Anything else, and a path that cannot be looked at: something may stand there.
        return core::PathType::Other;
    }
}

bool OsFileSystem::IsDirectory(const fs::path& p) const
{
    std::error_code error;
    return fs::is_directory(p, error);
}

std::optional<std::string> OsFileSystem::Identity(const fs::path& p) const
{
    struct stat info
    {
    };
    if (::lstat(p.c_str(), &info) != 0)
        return std::nullopt;
    return std::to_string(static_cast<unsigned long long>(info.st_dev)) + ":" +
           std::to_string(static_cast<unsigned long long>(info.st_ino));
}

#endif

} // namespace bolthold::platform
