// Where the program runs: its working directory and the user's home folder.
#pragma once

#include <filesystem>

namespace bolthold::core {

class Environment
{
public:
    virtual ~Environment() = default;
    // The process's working directory; empty when it cannot be read (it was deleted under the
    // running program).
    virtual std::filesystem::path WorkingDirectory() const = 0;
    // The working directory as the shell named it when the program started ($PWD); empty when unset.
    virtual std::filesystem::path ShellWorkingDirectory() const = 0;
    // The working directory as the program found it when it started; empty when it could not be
    // read then.
    virtual std::filesystem::path StartDirectory() const = 0;
    // $HOME, on Windows %USERPROFILE%; empty when unset.
    virtual std::filesystem::path HomeFolder() const = 0;
};

// The folders a command works with: Bolthold's working directory, where the locked folder is kept,
// and the user's home folder, which is never locked.
struct Places
{
    std::filesystem::path work;
    std::filesystem::path home;

    // The working directory and the home folder, now. A working directory deleted under the
    // running program is named as the program found it at its start, else as the shell named it,
    // so that the user is told which one went.
    static Places Current(const Environment& environment);
};

} // namespace bolthold::core
