#pragma once

#include <bolthold/core/Interfaces.h>

#include <QDateTime>
#include <QString>

#include <optional>
#include <string>

class QSettings;

namespace bolthold::platform {

// The user's settings file: $XDG_CONFIG_HOME/Bolthold/system.conf (~/.config/Bolthold/system.conf
// without it), where QSettings keeps organisation Bolthold's "system" settings.
QString SettingsFilePath();

// What keeps the settings from being used: the path in the way and why, as a person reads it.
struct SettingsProblem
{
    QString path;
    std::string reason;
};

// Run at start, before anything opens the settings file: makes its folder for the user alone (0700)
// and narrows the folder and the file when they are open to others (the file holds the password
// verifier and the locked folder's path). Something that is not a file at the file's name (a FIFO
// would block the first read for good) is refused without being opened. A folder or file that cannot
// be narrowed (not the user's) is used as it is, with a warning on the terminal.
std::optional<SettingsProblem> PrepareSettingsFolder(const QString& file);

// Keeps the values under group "system" of the QSettings it is given, one character per byte. Every
// read sees the file as it is on disk then (another copy may have written it), what is not a file
// at its name is never opened, and every write keeps the file and its folder the user's alone.
class QtSettingsStore final : public core::SettingsStore
{
public:
    explicit QtSettingsStore(QSettings& settings);

    std::optional<std::string> Read(std::string_view key) const override;
    bool Write(std::string_view key, std::string_view value) override;
    bool Remove(std::string_view key) override;
    bool IsForeign(std::string_view key) const override;
    std::optional<std::filesystem::path> Location() const override;

    // Run once the program knows it is the only copy: a settings lock file it does not hold is left
    // by a crash and would make the next write wait; the store's own temporary file left by a crash
    // in the middle of a write goes too. Returns the path that blocks the lock when it cannot be
    // cleared (a folder).
    std::optional<QString> ClearLeftovers();

private:
    // When the file was last looked at, as QSettings tells a changed file: size and time.
    struct Stamp
    {
        bool exists = false;
        qint64 size = 0;
        QDateTime modified;
        bool operator==(const Stamp&) const = default;
    };
    static Stamp StampOf(const QString& file);

    // Brings the values up to date with the file; false when the file cannot be read.
    bool Refresh() const;
    // Ready for a write: a file (or none yet) at the name, folder and file the user's alone.
    bool ReadyToWrite() const;
    // The lock QSettings takes while writing; a stale one is removed, so no write waits for it.
    bool LockPathFree() const;

    QSettings& settings_;
    mutable bool readable_; // the file could be read when it was last read
    mutable Stamp seen_;    // the file as it was then
};

} // namespace bolthold::platform
