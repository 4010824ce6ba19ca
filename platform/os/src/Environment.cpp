/*
 * Reads the process's working directory and environment variables; the constructor records the
 * working directory once, so StartDirectory keeps it after later changes.
 */
#include <bolthold/platform/os/Environment.h>

#include <cstdlib>
#include <system_error>

namespace fs = std::filesystem;

namespace bolthold::platform {
namespace {

fs::path Variable(const char* name)
{
    const char* value = std::getenv(name);
    // An unset variable gives an empty path.
    return value != nullptr ? fs::path(value) : fs::path();
}

} // namespace

OsEnvironment::OsEnvironment() : start_(WorkingDirectory()) {}

fs::path OsEnvironment::WorkingDirectory() const
{
    std::error_code error;
    // The error_code overload does not throw; failure gives an empty path.
    fs::path work = fs::current_path(error);
    return error ? fs::path() : work;
}

fs::path OsEnvironment::ShellWorkingDirectory() const
{
    return Variable("PWD");
}

fs::path OsEnvironment::HomeFolder() const
{
#ifdef _WIN32
    return Variable("USERPROFILE");
#else
    return Variable("HOME");
#endif
}

} // namespace bolthold::platform
