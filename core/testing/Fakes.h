// Scripted stand-ins for the core's interfaces, shared by every test.
#pragma once

#include <bolthold/core/Drives.h>
#include <bolthold/core/Environment.h>
#include <bolthold/core/FileSystem.h>
#include <bolthold/core/Interfaces.h>

#include <cstdint>
#include <deque>
#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace bolthold::core::testing {

// An in-memory settings store whose reads, writes and removes fail per key, as often as told.
class ScriptedStore final : public SettingsStore
{
public:
    struct Failures
    {
        int reads = 0;  // the next reads answer "unreadable"
        int skip = 0;   // writes let through before the failures start
        int writes = 0; // then this many writes fail
        int removes = 0;
    };

    std::optional<std::string> Read(std::string_view key) const override;
    bool Write(std::string_view key, std::string_view value) override;
    bool Remove(std::string_view key) override;
    bool IsForeign(std::string_view key) const override;
    std::optional<std::filesystem::path> Location() const override { return location; }

    // The value as stored, empty when missing.
    std::string Value(std::string_view key) const;
    bool Has(std::string_view key) const { return values.find(key) != values.end(); }

    std::map<std::string, std::string, std::less<>> values;
    // Keys that hold a value of another kind (as another program could write it): they read as
    // unreadable until written or removed.
    std::set<std::string, std::less<>> foreign;
    // The settings file; std::nullopt: kept in no file.
    std::optional<std::filesystem::path> location;
    mutable std::map<std::string, Failures, std::less<>> fail;
    // Every read fails while this is set: the whole store cannot be read.
    bool unreadable = false;
    // Runs before each write takes effect: lets a test change the store under a command.
    std::function<void(std::string_view key)> beforeWrite;
    // Runs before each read answers: lets a test change the store between a command's reads.
    std::function<void(std::string_view key)> beforeRead;
    int writeCount = 0;
    int removeCount = 0;
};

// Records every box it is asked to show and answers from a queue (Yes or Ok when it is empty).
class RecordingMessages final : public Messages
{
public:
    struct Shown
    {
        std::string text;
        Icon icon;
        Buttons buttons;
    };

    Answer Show(std::string_view text, Icon icon, Buttons buttons = Buttons::Ok) override;
    void QueueAnswer(Answer answer) { answers.push_back(answer); }

    std::vector<Shown> shown;
    std::deque<Answer> answers;
    // Runs inside Show, after recording: lets a test look at the program while the box is up.
    std::function<void(const Shown&)> onShow;
};

class RecordingBrowser final : public Browser
{
public:
    bool Open(const std::string& address) override
    {
        opened.push_back(address);
        return result;
    }
    std::vector<std::string> opened;
    bool result = true;
};

class CountingBusy final : public BusyIndicator
{
public:
    void Begin() override
    {
        ++begun;
        busy = true;
        if (onBegin)
            onBegin();
    }
    void End() override
    {
        ++ended;
        busy = false;
    }
    int begun = 0;
    int ended = 0;
    bool busy = false;
    // Runs while busy: lets a test try what a user might do meanwhile.
    std::function<void()> onBegin;
};

// Counts the times the queued window events were let run; onProcess stands for what was queued.
class CountingPump final : public EventPump
{
public:
    void ProcessPending() override
    {
        ++calls;
        if (onProcess)
            onProcess();
    }
    int calls = 0;
    std::function<void()> onProcess;
};

// Drives of every type, laid out as folders of a test's own.
class FakeDrives final : public Drives
{
public:
    struct Entry
    {
        std::filesystem::path root;
        DriveType type;
    };
    std::vector<Entry> entries;
    std::filesystem::path system;
    // Drives whose paths cannot be told apart from others: DriveOf fails on and below them.
    std::vector<std::filesystem::path> blind;
    // List() throws, as a system that cannot list its drives.
    bool failList = false;

    std::vector<Drive> List() const override;
    DriveType TypeOf(const std::filesystem::path& driveRoot) const override;
    std::filesystem::path DriveOf(const std::filesystem::path& p) const override;
    std::filesystem::path SystemDrive() const override { return system; }
    // The drives' roots and the blind ones: each is where a volume is mounted.
    std::vector<std::filesystem::path> MountPoints() const override;
};

// The real file system the test hands it (the machine's own), unless a step is told to fail.
class FlakyFileSystem final : public FileSystem
{
public:
    explicit FlakyFileSystem(FileSystem& real) : real_(real) {}

    MoveResult Move(const std::filesystem::path& from, const std::filesystem::path& to) override;
    bool SetHidden(const std::filesystem::path& p, std::string* why) override;
    bool SetNormal(const std::filesystem::path& p, std::string* why) override;
    std::optional<std::uint32_t> Mode(const std::filesystem::path& p) override { return real_.Mode(p); }
    bool SetMode(const std::filesystem::path& p, std::uint32_t mode, std::string* why) override;
    bool Unhide(const std::filesystem::path& p, std::optional<std::uint32_t> mode, std::string* why) override;
    std::filesystem::path RealPath(const std::filesystem::path& p) const override;
    PathType TypeOf(const std::filesystem::path& p) const override { return real_.TypeOf(p); }
    bool IsDirectory(const std::filesystem::path& p) const override { return real_.IsDirectory(p); }
    std::optional<std::string> Identity(const std::filesystem::path& p) const override;

    // One entry per coming Move: an error to report in place of moving, or nullopt to move.
    std::deque<std::optional<MoveError>> moves;
    bool failHidden = false;
    bool failNormal = false;
    // No path can be resolved.
    bool failRealPath = false;
    // No folder's identity can be told.
    bool failIdentity = false;
    int moveCalls = 0;
    // Every mode set, in order.
    std::vector<std::uint32_t> modesSet;
    // Runs before each real move: lets a test stop the process or change the world.
    std::function<void(const std::filesystem::path& from, const std::filesystem::path& to)> beforeMove;

private:
    FileSystem& real_;
};

// A working directory, the shell's name for it, the one found at the start and a home folder, as the
// test sets them.
class FakeEnvironment final : public Environment
{
public:
    std::filesystem::path WorkingDirectory() const override { return work; }
    std::filesystem::path ShellWorkingDirectory() const override { return shell; }
    std::filesystem::path StartDirectory() const override { return start; }
    std::filesystem::path HomeFolder() const override { return home; }

    std::filesystem::path work; // empty: gone
    std::filesystem::path shell;
    std::filesystem::path start;
    std::filesystem::path home;
};

} // namespace bolthold::core::testing
