#pragma once

#include <bolthold/core/Interfaces.h>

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

private:
    QSettings& settings_;
    bool readable_; // the store could be read when it was opened
};

} // namespace bolthold::platform
