#include <bolthold/core/Environment.h>

#include <bolthold/core/FolderNames.h>

namespace bolthold::core {

Places Places::Current(const Environment& environment)
{
    std::filesystem::path work = environment.WorkingDirectory();
    if (work.empty())
        work = environment.ShellWorkingDirectory();
    return {Clean(work), environment.HomeFolder()};
}

} // namespace bolthold::core
