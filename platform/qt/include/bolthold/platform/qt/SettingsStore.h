#pragma once

#include <bolthold/core/Interfaces.h>

#include <QString>

class QSettings;

namespace bolthold::platform {

// Keeps the values under group "system" of the QSettings it is given, one character per byte.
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
    // by a crash and would make the next write wait; the store's own temporary files left by a
    // crash go too. Returns the path that blocks the lock when it cannot be cleared (a folder).
    std::optional<QString> ClearLeftovers();

private:
    // The lock QSettings takes while writing; a stale one is removed, so no write waits for it.
    bool LockPathFree() const;

    QSettings& settings_;
    bool readable_; // the store could be read when it was opened
};

} // namespace bolthold::platform
