#pragma once

#include <bolthold/core/Environment.h>

#include <filesystem>

namespace bolthold::platform {

// The process's own working directory and environment variables. Made at the program's start, it
// remembers the working directory found then.
class OsEnvironment final : public core::Environment
{
public:
    OsEnvironment();

    std::filesystem::path WorkingDirectory() const override;
    std::filesystem::path ShellWorkingDirectory() const override;
    std::filesystem::path StartDirectory() const override { return start_; }
    std::filesystem::path HomeFolder() const override;

private:
    std::filesystem::path start_;
};

} // namespace bolthold::platform
