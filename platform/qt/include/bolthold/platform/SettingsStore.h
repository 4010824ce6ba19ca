#pragma once

#include <optional>
#include <string>

#include <QString>

class QSettings;

namespace bolthold::platform {

// The per-user store of application "system", section "system". Values are bytes (sealed text).
class SettingsStore
{
public:
    virtual ~SettingsStore() = default;
    // Empty when missing; otherwise the bytes exactly as written.
    virtual std::string Read(const QString& key) const = 0;
    // Written and synced to disk; false on any failure.
    virtual bool Write(const QString& key, const std::string& value) = 0;
    // Removed and synced; false on failure.
    virtual bool Remove(const QString& key) = 0;
    // Like Read, but tells a missing value (empty) from one the store cannot give back
    // (std::nullopt: the store is unreadable or the value is not text).
    virtual std::optional<std::string> ReadChecked(const QString& key) const { return Read(key); }
};

// Keeps the values under group "system" of the QSettings it is given, one char per byte.
class QtSettingsStore final : public SettingsStore
{
public:
    explicit QtSettingsStore(QSettings& settings);

    std::string Read(const QString& key) const override;
    bool Write(const QString& key, const std::string& value) override;
    bool Remove(const QString& key) override;
    std::optional<std::string> ReadChecked(const QString& key) const override;

private:
    QSettings& settings_;
    bool readable_; // the store could be read when it was opened
};

} // namespace bolthold::platform
