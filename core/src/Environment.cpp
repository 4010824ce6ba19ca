#include <bolthold/core/Environment.h>

#include <bolthold/core/FolderNames.h>

namespace bolthold::core {

Places Places::Current(const Environment& environment)
{
    std::filesystem::path work = environment.WorkingDirectory();
    // What the program found at its start before what the shell says: a program started from a
    // desktop menu may inherit a $PWD that no longer names its working directory.
    if (work.empty())
        work = environment.StartDirectory();
    if (work.empty())
        work = environment.ShellWorkingDirectory();
    return {Clean(work), environment.HomeFolder()};
}

} // namespace bolthold::core
