#pragma once

#include <bolthold/core/Environment.h>

#include <filesystem>

namespace bolthold::platform {

// The process's own working directory and environment variables.
class OsEnvironment final : public core::Environment
{
public:
    std::filesystem::path WorkingDirectory() const override;
    std::filesystem::path ShellWorkingDirectory() const override;
    std::filesystem::path HomeFolder() const override;
};

} // namespace bolthold::platform
