// Raw file access for the cipher's file operations: a file read in chunks, and a temporary file that
// replaces its destination only once it is complete and on disk. Failures throw std::system_error.
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>

namespace bolthold::detail {

#ifdef _WIN32
using NativeHandle = void*;
#else
using NativeHandle = int;
#endif

class InputFile
{
public:
    explicit InputFile(const std::filesystem::path& path);
    ~InputFile();
    InputFile(const InputFile&) = delete;
    InputFile& operator=(const InputFile&) = delete;

    std::uint64_t Size() const;
    // Fills exactly size bytes; a file that ends sooner is an error.
    void ReadExact(std::uint8_t* buffer, std::size_t size);
    void Close();

private:
    NativeHandle handle_;
    bool open_ = false;
};

class ReplacementFile
{
public:
    // Creates a new, uniquely named file in destination's folder.
    explicit ReplacementFile(std::filesystem::path destination);
    // Removes the temporary file unless Commit succeeded.
    ~ReplacementFile();
    ReplacementFile(const ReplacementFile&) = delete;
    ReplacementFile& operator=(const ReplacementFile&) = delete;

    void Write(const std::uint8_t* data, std::size_t size);
    // Flushes to disk, closes and renames over the destination.
    void Commit();

private:
    std::filesystem::path destination_;
    std::filesystem::path temporary_;
    NativeHandle handle_;
    bool open_ = false;
    bool committed_ = false;
};

// Fills buffer from the operating system's random source.
void SystemRandom(void* buffer, std::size_t size);

} // namespace bolthold::detail
