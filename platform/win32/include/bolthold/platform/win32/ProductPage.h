#pragma once

#include <filesystem>
#include <string>

namespace bolthold::platform::win32 {

// The folder bolthold.exe (or the running program) stands in.
std::filesystem::path ProgramFolder();

// A file:/// address for file, as a browser takes it: forward slashes, and every byte that is not
// a letter, a digit or one of - . _ ~ / : written as %XX of its UTF-8.
std::string FileUrl(const std::filesystem::path& file);

// The instructions page, installed beside the program.
std::string ProductPageUrl(const std::filesystem::path& programFolder);
std::string ProductPageUrl();

} // namespace bolthold::platform::win32
