// Locks one folder in a process of its own and stops that process hard between the record and the
// move, as a crash or a power cut would: the real settings store on the file given, the core's folder
// lock, and the machine's file system but for the move, which ends the process with status 75.
// Usage: lock_helper SETTINGS-FILE FOLDER, run in the folder the lock goes into, HOME set.
#include <bolthold/core/FolderLock.h>
#include <bolthold/core/FolderNames.h>
#include <bolthold/platform/os/Environment.h>
#include <bolthold/platform/os/FileSystem.h>
#include <bolthold/platform/qt/SettingsStore.h>

#include <QFile>
#include <QSettings>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace {

// The status the test expects: the process ended at the move, before anything moved.
constexpr int StoppedAtMove = 75;

class StopAtMove final : public bolthold::core::FileSystem
{
public:
    bolthold::core::MoveResult Move(const std::filesystem::path&, const std::filesystem::path&) override
    {
        std::fflush(nullptr);
        std::_Exit(StoppedAtMove);
    }
    bool SetHidden(const std::filesystem::path& p, std::string* why) override
    {
        return os_.SetHidden(p, why);
    }
    bool SetNormal(const std::filesystem::path& p, std::string* why) override
    {
        return os_.SetNormal(p, why);
    }
    std::optional<std::uint32_t> Mode(const std::filesystem::path& p) override { return os_.Mode(p); }
    bool SetMode(const std::filesystem::path& p, std::uint32_t mode, std::string* why) override
    {
        return os_.SetMode(p, mode, why);
    }
    bool Unhide(const std::filesystem::path& p, std::optional<std::uint32_t> mode, std::string* why) override
    {
        return os_.Unhide(p, mode, why);
    }
    std::filesystem::path RealPath(const std::filesystem::path& p) const override { return os_.RealPath(p); }
    bolthold::core::PathType TypeOf(const std::filesystem::path& p) const override { return os_.TypeOf(p); }
    bool IsDirectory(const std::filesystem::path& p) const override { return os_.IsDirectory(p); }
    std::optional<std::string> Identity(const std::filesystem::path& p) const override
    {
        return os_.Identity(p);
    }

private:
    bolthold::platform::OsFileSystem os_;
};

// Lock asks nothing on its way to the move; were it to, the question goes to stderr, answered No.
class ToStandardError final : public bolthold::core::Messages
{
public:
    bolthold::core::Answer Show(std::string_view text, bolthold::core::Icon,
                                bolthold::core::Buttons buttons) override
    {
        std::fprintf(stderr, "lock_helper: asked: %.*s\n", static_cast<int>(text.size()), text.data());
        return buttons == bolthold::core::Buttons::YesNo ? bolthold::core::Answer::No
                                                         : bolthold::core::Answer::Ok;
    }
};

// The test's folders count as a fixed disk wherever the temporary folder lies (a tmpfs, say).
class FixedEverywhere final : public bolthold::core::Drives
{
public:
    std::vector<bolthold::core::Drive> List() const override { return {}; }
    bolthold::core::DriveType TypeOf(const std::filesystem::path&) const override
    {
        return bolthold::core::DriveType::Fixed;
    }
    std::filesystem::path DriveOf(const std::filesystem::path& p) const override { return p.root_path(); }
    std::filesystem::path SystemDrive() const override { return "/"; }
};

} // namespace

int main(int argc, char** argv)
{
    if (argc != 3) {
        std::fprintf(stderr, "usage: lock_helper SETTINGS-FILE FOLDER\n");
        return 2;
    }
    QSettings settings(QFile::decodeName(argv[1]), QSettings::IniFormat);
    bolthold::platform::QtSettingsStore store(settings);
    StopAtMove fileSystem;
    const FixedEverywhere drives;
    ToStandardError messages;
    bolthold::core::FolderLock lock(store, fileSystem, drives, messages);

    const std::filesystem::path folder(argv[2]);
    const bolthold::core::CommandResult result =
        lock.Lock(folder, bolthold::core::BaseName(folder),
                  bolthold::core::Places::Current(bolthold::platform::OsEnvironment()));
    // Reached only when Lock refused before the move.
    std::fprintf(stderr, "lock_helper: not stopped at the move: %s\n",
                 result.notice ? result.notice->text.c_str() : "no notice");
    return 3;
}
