// A main window's working controls on a world of their own: a temporary folder that holds the
// drives, the working directory, the home folder and the settings file, with fakes for the
// drive types, message boxes and browser, and a file system whose every step can be made to fail.
#pragma once

#include "Locker.h"
#include "LockerDrives.h"

#include <bolthold/platform/FileSystem.h>
#include <bolthold/platform/SettingsStore.h>
#include <bolthold/platform/testing/Fakes.h>

#include <QByteArray>
#include <QMap>
#include <QSettings>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <deque>
#include <memory>
#include <optional>
#include <vector>

namespace bolthold::testing {

class FakeDrives final : public Drives
{
public:
    struct Entry
    {
        QString root;
        platform::DriveType type;
    };
    std::vector<Entry> entries;
    QString system;
    // Drives whose paths cannot be told apart from others: DriveOf fails below them.
    QStringList blind;

    std::vector<platform::Drive> List() const override;
    platform::DriveType TypeOf(const std::filesystem::path& driveRoot) const override;
    std::filesystem::path DriveOf(const std::filesystem::path& p) const override;
    std::filesystem::path SystemDrive() const override;
};

// The real moves and attribute changes, unless a step is told to fail.
class FlakyFileSystem final : public platform::FileSystem
{
public:
    platform::MoveResult Move(const std::filesystem::path& from, const std::filesystem::path& to) override;
    bool SetHidden(const std::filesystem::path& p, std::string* why) override;
    bool SetNormal(const std::filesystem::path& p, std::string* why) override;

    // One entry per coming Move: an error to report in place of moving, or nullopt to move.
    std::deque<std::optional<platform::MoveError>> moves;
    bool failHidden = false;
    bool failNormal = false;
    int moveCalls = 0;

private:
    platform::OsFileSystem os_;
};

// Fails writes of one key, as many times as told, after letting `skip` of them through.
class KeyFailingStore final : public platform::SettingsStore
{
public:
    explicit KeyFailingStore(platform::SettingsStore& inner) : inner_(inner) {}
    std::string Read(const QString& key) const override { return inner_.Read(key); }
    std::optional<std::string> ReadChecked(const QString& key) const override
    {
        return inner_.ReadChecked(key);
    }
    bool Write(const QString& key, const std::string& value) override;
    bool Remove(const QString& key) override { return inner_.Remove(key); }

    QString failKey;
    int skip = 0;
    int failures = 0;

private:
    platform::SettingsStore& inner_;
};

// Relative path -> content of every file and folder below a folder (folders end in '/').
using Tree = QMap<QString, QByteArray>;
Tree Snapshot(const QString& folder);
// Files with text, binary and empty content, a nested folder and a hidden file.
void FillFolder(const QString& folder);

class LockerWorld
{
public:
    // Drive layout under the temporary folder: drive/ is the fixed system drive holding work/
    // (the working directory), home/ and data/; the other drives have the types their names say.
    LockerWorld();
    ~LockerWorld();
    LockerWorld(const LockerWorld&) = delete;
    LockerWorld& operator=(const LockerWorld&) = delete;

    bool valid() const { return tmp_.isValid(); }
    QString Path(const QString& relative) const; // below the temporary folder
    QString drive, work, home, data, settingsFile;

    // A new main window body on the current state of the world (the previous one goes).
    Locker& Open();
    Locker& window() { return *locker_; }
    template <typename T> T* Find(const char* name) const
    {
        return locker_->findChild<T*>(QLatin1String(name));
    }
    void Click(const char* button);

    // The settings as a new process would see them.
    std::string RawRecord(const QString& key = QStringLiteral("registry key")) const;
    QString Record(const QString& key = QStringLiteral("registry key")) const; // unsealed
    void WriteRaw(const QString& key, const std::string& value);
    QString LockPath(const QString& place) const; // the lock name in place

    platform::ScriptedMessageBoxes messages;
    platform::RecordingBrowser browser;
    platform::RecordingEventPump pump{false};
    FakeDrives drives;
    FlakyFileSystem fileSystem;

private:
    QTemporaryDir tmp_;
    QString oldCwd_;
    QByteArray oldHome_;
    bool hadHome_ = false;

public:
    std::unique_ptr<QSettings> settings;
    std::unique_ptr<platform::QtSettingsStore> store;
    std::unique_ptr<KeyFailingStore> keyed;
    std::unique_ptr<platform::FailingSettingsStore> failing;
    std::unique_ptr<platform::Services> services;

private:
    std::unique_ptr<Locker> locker_;
};

} // namespace bolthold::testing
