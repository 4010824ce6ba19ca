/*
 * Implements the header's file access twice, once for Win32 and once for POSIX, and the build
 * picks one. InputFile opens an existing file for sequential reading and fills each buffer
 * completely or throws. ReplacementFile writes into a hidden, randomly named temporary file in the
 * destination's folder. Its Commit flushes that file, closes it and renames it over the
 * destination, and its destructor deletes the temporary when Commit did not finish. SystemRandom
 * supplies the bytes for those names, and every failure throws std::system_error with the system's
 * error code.
 */
#include "FileIo.h"

#include <cerrno>
#include <cstdio>
#include <string>
#include <system_error>

#ifdef _WIN32
// bcrypt.h needs the types that windows.h defines.
#include <windows.h>

#include <bcrypt.h>
#else
#include <fcntl.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace bolthold::detail {

namespace {

std::filesystem::path FolderOf(const std::filesystem::path& file)
{
    auto folder = file.parent_path();
    // A bare file name has an empty parent, so "." keeps the temporary and the later folder sync
    // in the working directory.
    return folder.empty() ? std::filesystem::path(".") : folder;
}

std::string RandomSuffix()
{
    unsigned char bytes[6];
    SystemRandom(bytes, sizeof bytes);
    static const char digits[] = "0123456789abcdef";
    std::string suffix;
    // Each byte becomes two lowercase hex digits, high nibble first, so 0xA3 gives "a3" and six
    // bytes give a 12-character suffix.
    for (unsigned char b : bytes) {
        suffix += digits[b >> 4];
        suffix += digits[b & 15];
    }
    return suffix;
}

std::filesystem::path TemporaryNameFor(const std::filesystem::path& destination)
{
    // Hidden, next to the destination so the final rename stays on one volume.
    auto name = destination.filename();
    name += ".";
    name += RandomSuffix();
    name += ".tmp";
    // For "dir/data.bin" this gives "dir/.data.bin.<12 hex digits>.tmp". The name is concatenated
    // onto "." so that the dot joins the file name instead of becoming a path component of its
    // own.
    return FolderOf(destination) / std::filesystem::path(".").concat(name.native());
}

#ifdef _WIN32
[[noreturn]] void ThrowLastError(const char* what)
{
    throw std::system_error(static_cast<int>(GetLastError()), std::system_category(), what);
}
#else
[[noreturn]] void ThrowErrno(const char* what)
{
    throw std::system_error(errno, std::generic_category(), what);
}
#endif

} // namespace

#ifdef _WIN32

void SystemRandom(void* buffer, std::size_t size)
{
    if (BCryptGenRandom(nullptr, static_cast<PUCHAR>(buffer), static_cast<ULONG>(size),
                        BCRYPT_USE_SYSTEM_PREFERRED_RNG) != 0)
        throw std::system_error(std::make_error_code(std::errc::io_error), "random source");
}

InputFile::InputFile(const std::filesystem::path& path)
{
    handle_ = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_DELETE, nullptr,
                          OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL | FILE_FLAG_SEQUENTIAL_SCAN, nullptr);
    if (handle_ == INVALID_HANDLE_VALUE)
        ThrowLastError("open");
    open_ = true;
}

InputFile::~InputFile()
{
    Close();
}

void InputFile::Close()
{
    if (open_)
        CloseHandle(handle_);
    open_ = false;
}

std::uint64_t InputFile::Size() const
{
    LARGE_INTEGER size;
    if (!GetFileSizeEx(handle_, &size))
        ThrowLastError("size");
    return static_cast<std::uint64_t>(size.QuadPart);
}

void InputFile::ReadExact(std::uint8_t* buffer, std::size_t size)
{
    while (size > 0) {
        // ReadFile takes a DWORD count, so a request is split into chunks of at most 1 GiB. A 3
        // GiB read therefore needs at least three calls.
        const DWORD want = size > 0x40000000u ? 0x40000000u : static_cast<DWORD>(size);
        DWORD got = 0;
        if (!ReadFile(handle_, buffer, want, &got, nullptr))
            ThrowLastError("read");
        // A successful read of zero bytes means end of file while bytes are still owed, so the
        // file is shorter than asked.
        if (got == 0)
            throw std::system_error(std::make_error_code(std::errc::io_error), "the file ended early");
        buffer += got;
        size -= got;
    }
}

ReplacementFile::ReplacementFile(std::filesystem::path destination) : destination_(std::move(destination))
{
    // CREATE_NEW fails on an existing name instead of opening it. On that collision a new random
    // name is tried, nine attempts in all (0 to 8). Any other error throws at once.
    for (int attempt = 0; !open_; ++attempt) {
        temporary_ = TemporaryNameFor(destination_);
        handle_ = CreateFileW(temporary_.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
        if (handle_ != INVALID_HANDLE_VALUE)
            open_ = true;
        else if (GetLastError() != ERROR_FILE_EXISTS || attempt == 8)
            ThrowLastError("create");
    }
}

ReplacementFile::~ReplacementFile()
{
    if (open_)
        CloseHandle(handle_);
    // This also runs after a Commit that threw, so the temporary is removed unless the move
    // succeeded.
    if (!committed_)
        DeleteFileW(temporary_.c_str());
}

void ReplacementFile::Write(const std::uint8_t* data, std::size_t size)
{
    while (size > 0) {
        const DWORD want = size > 0x40000000u ? 0x40000000u : static_cast<DWORD>(size);
        DWORD written = 0;
        if (!WriteFile(handle_, data, want, &written, nullptr))
            ThrowLastError("write");
        data += written;
        size -= written;
    }
}

void ReplacementFile::Commit()
{
    if (!FlushFileBuffers(handle_))
        ThrowLastError("flush");
    // The handle must be closed before the file can be moved. Clearing open_ keeps the destructor
    // from closing it a second time.
    CloseHandle(handle_);
    open_ = false;
    // MOVEFILE_WRITE_THROUGH makes the call return only once the move has reached the disk.
    if (!MoveFileExW(temporary_.c_str(), destination_.c_str(),
                     MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH))
        ThrowLastError("replace");
    committed_ = true;
}

#else

void SystemRandom(void* buffer, std::size_t size)
{
    auto* bytes = static_cast<unsigned char*>(buffer);
    while (size > 0) {
        // getrandom may fill less than asked, so the loop repeats until size reaches zero. An
        // interrupted call is retried.
        const ssize_t got = getrandom(bytes, size, 0);
        if (got < 0) {
            if (errno == EINTR)
                continue;
            ThrowErrno("random source");
        }
        bytes += got;
        size -= static_cast<std::size_t>(got);
    }
}

InputFile::InputFile(const std::filesystem::path& path)
{
    handle_ = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (handle_ < 0)
        ThrowErrno("open");
    open_ = true;
#ifdef POSIX_FADV_SEQUENTIAL
    // This is only a read-ahead hint, and its result is ignored.
    posix_fadvise(handle_, 0, 0, POSIX_FADV_SEQUENTIAL);
#endif
}

InputFile::~InputFile()
{
    Close();
}

void InputFile::Close()
{
    if (open_)
        ::close(handle_);
    open_ = false;
}

std::uint64_t InputFile::Size() const
{
    struct stat st;
    if (fstat(handle_, &st) != 0)
        ThrowErrno("size");
    // Only regular files are accepted, since st_size does not give a directory's or a device's
    // content length.
    if (!S_ISREG(st.st_mode))
        throw std::system_error(std::make_error_code(std::errc::invalid_argument), "not a regular file");
    return static_cast<std::uint64_t>(st.st_size);
}

void InputFile::ReadExact(std::uint8_t* buffer, std::size_t size)
{
    while (size > 0) {
        const ssize_t got = ::read(handle_, buffer, size);
        if (got < 0) {
            if (errno == EINTR)
                continue;
            ThrowErrno("read");
        }
        if (got == 0)
            throw std::system_error(std::make_error_code(std::errc::io_error), "the file ended early");
        buffer += got;
        size -= static_cast<std::size_t>(got);
    }
}

ReplacementFile::ReplacementFile(std::filesystem::path destination) : destination_(std::move(destination))
{
    for (int attempt = 0; !open_; ++attempt) {
        temporary_ = TemporaryNameFor(destination_);
        // O_EXCL plays the part of CREATE_NEW. The 0666 mode is narrowed by the umask.
        handle_ = ::open(temporary_.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (handle_ >= 0)
            open_ = true;
        else if (errno != EEXIST || attempt == 8)
            ThrowErrno("create");
    }
    // A replaced file keeps its permissions: encrypting a private file must not widen who can read it.
    struct stat st;
    // When the destination does not exist yet, or is not a regular file, the temporary keeps its
    // umask-derived mode. 07777 carries over the permission bits and the setuid, setgid and sticky
    // bits.
    if (::stat(destination_.c_str(), &st) == 0 && S_ISREG(st.st_mode))
        fchmod(handle_, st.st_mode & 07777);
}

ReplacementFile::~ReplacementFile()
{
    if (open_)
        ::close(handle_);
    if (!committed_)
        ::unlink(temporary_.c_str());
}

void ReplacementFile::Write(const std::uint8_t* data, std::size_t size)
{
#ifdef __linux__
    // Start writing back now, so the flush at the end does not wait for the whole file.
    const off_t start = ::lseek(handle_, 0, SEEK_CUR);
#endif
    const std::size_t all = size;
    while (size > 0) {
        const ssize_t written = ::write(handle_, data, size);
        if (written < 0) {
            if (errno == EINTR)
                continue;
            ThrowErrno("write");
        }
        data += written;
        size -= static_cast<std::size_t>(written);
    }
#ifdef __linux__
    if (start >= 0)
        ::sync_file_range(handle_, start, static_cast<off_t>(all), SYNC_FILE_RANGE_WRITE);
#else
    (void)all;
#endif
}

void ReplacementFile::Commit()
{
    if (::fsync(handle_) != 0)
        ThrowErrno("flush");
    // A close can report a deferred write error, so its result is checked. open_ is cleared first
    // either way, so the destructor never closes the descriptor twice.
    const int closed = ::close(handle_);
    open_ = false;
    if (closed != 0)
        ThrowErrno("close");
    if (::rename(temporary_.c_str(), destination_.c_str()) != 0)
        ThrowErrno("replace");
    // Once the rename has succeeded, the destructor must not unlink anything. A failure of the
    // folder sync below is not reported.
    committed_ = true;
    // The rename itself reaches the disk only with its folder.
    const int folder = ::open(FolderOf(destination_).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    // If the folder cannot be opened, the folder sync is skipped silently.
    if (folder >= 0) {
        ::fsync(folder);
        ::close(folder);
    }
}

#endif

} // namespace bolthold::detail
