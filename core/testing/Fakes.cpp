/*
 * Test doubles for the core's interfaces. `ScriptedStore` keeps values in maps, and per-key
 * counters fail its calls, one count used per failing call. `FakeDrives` answers from its entries
 * and blind roots after cleaning them. `FlakyFileSystem` passes each call to the real file system
 * unless a flag or queued entry makes it fail. Hook functions run at fixed points, so a test can
 * change the world in the middle of a command.
 */
#include "Fakes.h"

#include <bolthold/core/FolderNames.h>

#include <stdexcept>

namespace fs = std::filesystem;

namespace bolthold::core::testing {

std::optional<std::string> ScriptedStore::Read(std::string_view key) const
{
    // The hook runs before any failure check, so it fires even on reads that will fail.
    if (beforeRead)
        beforeRead(key);
    // Unreadable and foreign keys answer first and do not use up scripted read failures. With
    // `reads = 2`, the next two readable reads of that key fail and the third gets the value.
    if (unreadable || foreign.count(key) != 0)
        return std::nullopt;
    if (const auto script = fail.find(key); script != fail.end() && script->second.reads > 0) {
        --script->second.reads;
        return std::nullopt;
    }
    return Value(key);
}

bool ScriptedStore::Write(std::string_view key, std::string_view value)
{
    // Failed attempts are counted too.
    ++writeCount;
    if (const auto script = fail.find(key); script != fail.end()) {
        // With `skip = 1` and `writes = 1`, the first write succeeds, the second fails and the
        // third succeeds.
        if (script->second.skip > 0) {
            --script->second.skip;
        } else if (script->second.writes > 0) {
            --script->second.writes;
            return false;
        }
    }
    // The hook runs only for writes that will take effect.
    if (beforeWrite)
        beforeWrite(key);
    // A write replaces a foreign value, so the key reads normally afterwards.
    if (const auto found = foreign.find(key); found != foreign.end())
        foreign.erase(found);
    values.insert_or_assign(std::string(key), std::string(value));
    return true;
}

bool ScriptedStore::Remove(std::string_view key)
{
    ++removeCount;
    if (const auto script = fail.find(key); script != fail.end() && script->second.removes > 0) {
        --script->second.removes;
        return false;
    }
    // Removing a key that was never stored still succeeds.
    if (const auto found = values.find(key); found != values.end())
        values.erase(found);
    if (const auto found = foreign.find(key); found != foreign.end())
        foreign.erase(found);
    return true;
}

bool ScriptedStore::IsForeign(std::string_view key) const
{
    // While the whole store is unreadable, no key is reported as foreign.
    return !unreadable && foreign.count(key) != 0;
}

std::string ScriptedStore::Value(std::string_view key) const
{
    const auto found = values.find(key);
    return found == values.end() ? std::string() : found->second;
}

Answer RecordingMessages::Show(std::string_view text, Icon icon, Buttons buttons)
{
    shown.push_back({std::string(text), icon, buttons});
    if (onShow)
        onShow(shown.back());
    // Queued answers are used in order; with the queue empty, any buttons other than Yes/No get
    // Ok.
    if (!answers.empty()) {
        const Answer answer = answers.front();
        answers.pop_front();
        return answer;
    }
    return buttons == Buttons::YesNo ? Answer::Yes : Answer::Ok;
}

std::vector<Drive> FakeDrives::List() const
{
    if (failList)
        throw std::runtime_error("the drives cannot be listed");
    std::vector<Drive> drives;
    for (const Entry& entry : entries) {
        Drive drive;
        drive.root = entry.root;
        // The device is the last component of the cleaned root, so "/t/d1" gives "d1".
        drive.device = ToUtf8(Clean(entry.root).filename());
        drives.push_back(drive);
    }
    return drives;
}

DriveType FakeDrives::TypeOf(const fs::path& driveRoot) const
{
    // Cleaned roots are compared exactly, with no case folding; an unknown root gives `NoRootDir`.
    for (const Entry& entry : entries)
        if (Clean(entry.root) == Clean(driveRoot))
            return entry.type;
    return DriveType::NoRootDir;
}

fs::path FakeDrives::DriveOf(const fs::path& p) const
{
    // The innermost drive that holds p.
    fs::path best;
    // The longest matching root wins. Roots "/t" and "/t/usb" both hold "/t/usb/x", and "/t/usb"
    // is chosen.
    for (const Entry& entry : entries)
        if (IsSameOrInside(p, entry.root) && Clean(entry.root).native().size() > best.native().size())
            best = Clean(entry.root);
    // A blind root matters only when it is the drive just chosen; then the answer is an empty
    // path.
    for (const fs::path& root : blind)
        if (!best.empty() && Clean(root) == best)
            return {};
    return best;
}

std::vector<fs::path> FakeDrives::MountPoints() const
{
    std::vector<fs::path> points;
    for (const Entry& entry : entries)
        points.push_back(Clean(entry.root));
    for (const fs::path& root : blind)
        points.push_back(Clean(root));
    return points;
}

MoveResult FlakyFileSystem::Move(const fs::path& from, const fs::path& to)
{
    ++moveCalls;
    // Each `Move` uses one queue entry, and a nullopt entry lets it proceed. An empty queue always
    // moves.
    if (!moves.empty()) {
        const std::optional<MoveError> error = moves.front();
        moves.pop_front();
        if (error)
            return {*error, "made to fail by the test"};
    }
    // The hook runs only when the move was not scripted to fail.
    if (beforeMove)
        beforeMove(from, to);
    return real_.Move(from, to);
}

bool FlakyFileSystem::SetHidden(const fs::path& p, std::string* why)
{
    if (failHidden) {
        if (why)
            *why = "made to fail by the test";
        return false;
    }
    return real_.SetHidden(p, why);
}

bool FlakyFileSystem::SetNormal(const fs::path& p, std::string* why)
{
    if (failNormal) {
        if (why)
            *why = "made to fail by the test";
        return false;
    }
    return real_.SetNormal(p, why);
}

bool FlakyFileSystem::Unhide(const fs::path& p, std::optional<std::uint32_t> mode, std::string* why)
{
    // `Unhide` shares the `failNormal` flag with `SetNormal`.
    if (failNormal) {
        if (why)
            *why = "made to fail by the test";
        return false;
    }
    return real_.Unhide(p, mode, why);
}

bool FlakyFileSystem::SetMode(const fs::path& p, std::uint32_t mode, std::string* why)
{
    // The mode is recorded before the real call, whether or not that call succeeds.
    modesSet.push_back(mode);
    return real_.SetMode(p, mode, why);
}

std::optional<std::string> FlakyFileSystem::Identity(const fs::path& p) const
{
    return failIdentity ? std::nullopt : real_.Identity(p);
}

fs::path FlakyFileSystem::RealPath(const fs::path& p) const
{
    return failRealPath ? fs::path() : real_.RealPath(p);
}

} // namespace bolthold::core::testing
