/*
 * Keeps settings as REG_BINARY values under a registry key. The key is opened again for each call
 * through the scoped Key helper, which closes only handles it opened itself and uses root directly
 * when the subkey is empty. Reads and removals treat a missing key or value as empty or already
 * gone. Writes create the key when needed and flush it before reporting success.
 */
#include <bolthold/platform/win32/RegistrySettingsStore.h>

#include <bolthold/platform/win32/Text.h>

#include <limits>

namespace bolthold::platform::win32 {
namespace {

// The key the values live in, closed when it goes unless it is the caller's own root.
class Key
{
public:
    Key() = default;
    Key(const Key&) = delete;
    Key& operator=(const Key&) = delete;
    ~Key()
    {
        // root is never closed, because owned_ is set only when an open or create call returned a
        // new handle.
        if (owned_)
            ::RegCloseKey(handle_);
    }

    // Opens subkey below root; an empty subkey is root itself.
    LSTATUS Open(HKEY root, const std::wstring& subkey, REGSAM access)
    {
        if (subkey.empty()) {
            handle_ = root;
            return ERROR_SUCCESS;
        }
        const LSTATUS status = ::RegOpenKeyExW(root, subkey.c_str(), 0, access, &handle_);
        // owned_ is set only on success, since a failed call leaves no key to close.
        owned_ = status == ERROR_SUCCESS;
        return status;
    }

    LSTATUS Create(HKEY root, const std::wstring& subkey, REGSAM access)
    {
        if (subkey.empty()) {
            handle_ = root;
            return ERROR_SUCCESS;
        }
        const LSTATUS status = ::RegCreateKeyExW(root, subkey.c_str(), 0, nullptr, REG_OPTION_NON_VOLATILE,
                                                 access, nullptr, &handle_, nullptr);
        owned_ = status == ERROR_SUCCESS;
        return status;
    }

    HKEY Handle() const { return handle_; }

private:
    HKEY handle_ = nullptr;
    bool owned_ = false;
};

} // namespace

RegistrySettingsStore::RegistrySettingsStore(HKEY root, std::wstring subkey)
    : root_(root), subkey_(std::move(subkey))
{
}

std::optional<std::string> RegistrySettingsStore::Read(std::string_view key) const
{
    const std::wstring name = Wide(key);
    Key settings;
    const LSTATUS opened = settings.Open(root_, subkey_, KEY_QUERY_VALUE);
    // Only a missing key reads as empty. Any other failure, such as access denied, counts as
    // unreadable.
    if (opened == ERROR_FILE_NOT_FOUND)
        return std::string(); // nothing written yet
    if (opened != ERROR_SUCCESS)
        return std::nullopt;
    // The value may grow between asking its size and reading it: ask again, a few times.
    for (int attempt = 0; attempt < 4; ++attempt) {
        DWORD type = REG_NONE;
        DWORD size = 0;
        // With no buffer, this first query returns the type and the number of bytes the data
        // needs.
        LSTATUS status = ::RegQueryValueExW(settings.Handle(), name.c_str(), nullptr, &type, nullptr, &size);
        if (status == ERROR_FILE_NOT_FOUND)
            return std::string();
        if (status != ERROR_SUCCESS || type != REG_BINARY)
            return std::nullopt;
        // value gets the reported size. If the value has grown since, the second query returns
        // ERROR_MORE_DATA and the loop asks again, up to 4 times before the value is reported
        // unreadable.
        std::string value(size, '\0');
        status = ::RegQueryValueExW(settings.Handle(), name.c_str(), nullptr, &type,
                                    reinterpret_cast<BYTE*>(value.data()), &size);
        if (status == ERROR_MORE_DATA)
            continue;
        // The value may have been deleted between the two queries.
        if (status == ERROR_FILE_NOT_FOUND)
            return std::string();
        if (status != ERROR_SUCCESS || type != REG_BINARY)
            return std::nullopt;
        // size now holds the bytes actually copied, which can be fewer than reported if the value
        // shrank in between.
        value.resize(size);
        return value;
    }
    return std::nullopt;
}

bool RegistrySettingsStore::IsForeign(std::string_view key) const
{
    Key settings;
    // A key that cannot be opened is reported as holding no foreign value.
    if (settings.Open(root_, subkey_, KEY_QUERY_VALUE) != ERROR_SUCCESS)
        return false;
    DWORD type = REG_NONE;
    // Passing null data and size asks for the type only.
    return ::RegQueryValueExW(settings.Handle(), Wide(key).c_str(), nullptr, &type, nullptr, nullptr) ==
               ERROR_SUCCESS &&
           type != REG_BINARY;
}

bool RegistrySettingsStore::Write(std::string_view key, std::string_view value)
{
    // RegSetValueExW takes the size as a DWORD, and a longer value would be cut short by the cast,
    // so it is refused.
    if (value.size() > std::numeric_limits<DWORD>::max())
        return false;
    const std::wstring name = Wide(key);
    Key settings;
    if (settings.Create(root_, subkey_, KEY_SET_VALUE) != ERROR_SUCCESS)
        return false;
    if (::RegSetValueExW(settings.Handle(), name.c_str(), 0, REG_BINARY,
                         reinterpret_cast<const BYTE*>(value.data()),
                         static_cast<DWORD>(value.size())) != ERROR_SUCCESS)
        return false;
    // The record must be on disk before the folder it names is moved.
    return ::RegFlushKey(settings.Handle()) == ERROR_SUCCESS;
}

bool RegistrySettingsStore::Remove(std::string_view key)
{
    const std::wstring name = Wide(key);
    Key settings;
    const LSTATUS opened = settings.Open(root_, subkey_, KEY_SET_VALUE);
    if (opened == ERROR_FILE_NOT_FOUND)
        return true; // no key, no value
    if (opened != ERROR_SUCCESS)
        return false;
    const LSTATUS deleted = ::RegDeleteValueW(settings.Handle(), name.c_str());
    // A value that is already gone counts as removed, and the key is still flushed.
    if (deleted != ERROR_SUCCESS && deleted != ERROR_FILE_NOT_FOUND)
        return false;
    return ::RegFlushKey(settings.Handle()) == ERROR_SUCCESS;
}

} // namespace bolthold::platform::win32
