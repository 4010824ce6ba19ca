#pragma once

#include <bolthold/platform/win32/Windows.h>

#include <optional>
#include <string>
#include <string_view>

#include <bolthold/core/Interfaces.h>

namespace bolthold::platform::win32 {

// Where Bolthold keeps its values: application "system", section "system", under the user's key.
inline constexpr wchar_t SettingsKey[] = L"Software\\Bolthold\\system\\system";

// The settings as values of one registry key. Each value is REG_BINARY: sealed text is bytes, and
// REG_SZ could neither hold a 0 byte nor keep the others without a code-page conversion.
class RegistrySettingsStore final : public core::SettingsStore
{
public:
    // subkey below root (an open key the caller keeps open), created at the first write; an empty
    // subkey keeps the values in root itself, through root's own access rights.
    RegistrySettingsStore(HKEY root, std::wstring subkey);

    // A missing key or value reads as empty; a value of another type as unreadable.
    std::optional<std::string> Read(std::string_view key) const override;
    bool Write(std::string_view key, std::string_view value) override;
    bool Remove(std::string_view key) override;
    // A value of another type than REG_BINARY (written by something else, or by hand).
    bool IsForeign(std::string_view key) const override;
    // The registry is no file that a folder could hold.
    std::optional<std::filesystem::path> Location() const override { return std::nullopt; }

private:
    HKEY root_;
    std::wstring subkey_;
};

} // namespace bolthold::platform::win32
