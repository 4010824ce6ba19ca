// The working directory and the home folder as the process finds them.
#include <bolthold/platform/os/Environment.h>

#include "TempDir.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <string>
#include <system_error>

namespace fs = std::filesystem;

namespace bolthold::platform {
namespace {

using testing::TempDir;

// An environment variable set (or removed) for one test, put back when this goes.
class Variable
{
public:
    Variable(const char* name, const char* value) : name_(name)
    {
        if (const char* previous = std::getenv(name))
            previous_ = previous;
        Set(value);
    }
    ~Variable() { Set(previous_ ? previous_->c_str() : nullptr); }
    Variable(const Variable&) = delete;
    Variable& operator=(const Variable&) = delete;

private:
    void Set(const char* value) const
    {
#ifdef _WIN32
        ::_putenv_s(name_, value != nullptr ? value : "");
#else
        if (value != nullptr)
            ::setenv(name_, value, 1);
        else
            ::unsetenv(name_);
#endif
    }

    const char* name_;
    std::optional<std::string> previous_;
};

// The process's working directory, put back when this goes.
class WorkingDirectory
{
public:
    explicit WorkingDirectory(const fs::path& path) : previous_(fs::current_path())
    {
        fs::current_path(path);
    }
    ~WorkingDirectory()
    {
        std::error_code ignored;
        fs::current_path(previous_, ignored);
    }
    WorkingDirectory(const WorkingDirectory&) = delete;
    WorkingDirectory& operator=(const WorkingDirectory&) = delete;

private:
    fs::path previous_;
};

TEST(OsEnvironment, WorkingDirectoryIsTheProcesses)
{
    TempDir dir;
    const WorkingDirectory cwd(dir.path());
    EXPECT_EQ(OsEnvironment().WorkingDirectory(), dir.path());
}

TEST(OsEnvironment, ShellWorkingDirectoryAndHomeComeFromTheEnvironment)
{
    TempDir dir;
#ifdef _WIN32
    const char* homeName = "USERPROFILE";
#else
    const char* homeName = "HOME";
#endif
    {
        const Variable shell("PWD", "/where/the/shell/was");
        const Variable home(homeName, "/home/someone");
        EXPECT_EQ(OsEnvironment().ShellWorkingDirectory(), fs::path("/where/the/shell/was"));
        EXPECT_EQ(OsEnvironment().HomeFolder(), fs::path("/home/someone"));
    }
    const Variable shell("PWD", nullptr);
    const Variable home(homeName, nullptr);
    EXPECT_TRUE(OsEnvironment().ShellWorkingDirectory().empty());
    EXPECT_TRUE(OsEnvironment().HomeFolder().empty());
}

#ifndef _WIN32

// A working directory deleted under the running program cannot be read back; the environment says
// so with an empty path, and the core names the folder as the shell did.
TEST(OsEnvironment, DeletedWorkingDirectoryIsEmpty)
{
    TempDir dir;
    const fs::path gone = dir / "gone";
    fs::create_directory(gone);
    const WorkingDirectory cwd(gone);
    fs::remove(gone);
    EXPECT_TRUE(OsEnvironment().WorkingDirectory().empty());
}

// Started in a folder that is then deleted, with no $PWD: the folder is still named, as the program
// found it at its start.
TEST(OsEnvironment, RemembersTheWorkingDirectoryFoundAtItsStart)
{
    TempDir dir;
    const fs::path gone = dir / "gone";
    fs::create_directory(gone);
    const WorkingDirectory cwd(gone);
    const Variable shell("PWD", nullptr);
    const OsEnvironment environment;
    EXPECT_EQ(environment.StartDirectory(), gone);
    fs::remove(gone);
    EXPECT_TRUE(environment.WorkingDirectory().empty());
    EXPECT_EQ(environment.StartDirectory(), gone);
    EXPECT_EQ(core::Places::Current(environment).work, gone);
}

#endif

} // namespace
} // namespace bolthold::platform
