// A registry key of the test's own under HKEY_CURRENT_USER, removed with all it holds.
#pragma once

#include <bolthold/platform/win32/Windows.h>

#include <random>
#include <stdexcept>
#include <string>

namespace bolthold::platform::win32::testing {

class TestKey
{
public:
    TestKey()
    {
        std::random_device random;
        path_ = L"Software\\Bolthold-tests\\" + std::to_wstring(random());
        if (::RegCreateKeyExW(HKEY_CURRENT_USER, path_.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key_,
                              nullptr) != ERROR_SUCCESS)
            throw std::runtime_error("cannot create the test's registry key");
    }
    ~TestKey()
    {
        ::RegCloseKey(key_);
        ::RegDeleteTreeW(HKEY_CURRENT_USER, path_.c_str());
        ::RegDeleteKeyW(HKEY_CURRENT_USER, path_.c_str());
    }
    TestKey(const TestKey&) = delete;
    TestKey& operator=(const TestKey&) = delete;

    HKEY Handle() const { return key_; }
    // The key's path below HKEY_CURRENT_USER.
    const std::wstring& Path() const { return path_; }

private:
    std::wstring path_;
    HKEY key_ = nullptr;
};

} // namespace bolthold::platform::win32::testing
