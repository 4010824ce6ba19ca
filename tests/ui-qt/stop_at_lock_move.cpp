// Preloaded (LD_PRELOAD) into the real program by the end-to-end test, to stop it hard between the
// record and the move, as a crash or a power cut would: the no-replace rename of a folder onto the
// lock name ends the process with status 75 before anything moves. Every other rename goes through.
// The program itself has no such hook.
#include <bolthold/core/FolderNames.h>

#include <dlfcn.h>
#include <unistd.h>

#include <cstdio> // declares renameat2 when the C library has it
#include <cstring>
#include <string_view>

namespace {

constexpr int StoppedAtMove = 75;

using Rename2 = int (*)(int, const char*, int, const char*, unsigned int);

Rename2 NextRename2()
{
    void* symbol = ::dlsym(RTLD_NEXT, "renameat2");
    Rename2 next = nullptr;
    static_assert(sizeof(next) == sizeof(symbol));
    std::memcpy(&next, &symbol, sizeof(next));
    return next;
}

bool OntoLockName(const char* to)
{
    const std::string_view path(to);
    const std::size_t slash = path.rfind('/');
    return path.substr(slash == std::string_view::npos ? 0 : slash + 1) == bolthold::core::LockName;
}

} // namespace

extern "C" __attribute__((visibility("default"))) int renameat2(int fromDir, const char* from, int toDir,
                                                                const char* to, unsigned int flags) noexcept
{
    if (to != nullptr && OntoLockName(to))
        ::_exit(StoppedAtMove);
    static const Rename2 next = NextRename2();
    return next(fromDir, from, toDir, to, flags);
}
