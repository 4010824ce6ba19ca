#include <bolthold/platform/win32/ShellBrowser.h>

#include <bolthold/platform/win32/Text.h>

#include <bolthold/platform/win32/Windows.h>

#include <shellapi.h>

namespace bolthold::platform::win32 {

bool ShellBrowser::Open(const std::string& address)
{
    if (address.empty())
        return false;
    const HINSTANCE result =
        ::ShellExecuteW(nullptr, L"open", Wide(address).c_str(), nullptr, nullptr, SW_SHOWNORMAL);
    // Values above 32 mean success; the rest are error codes.
    return reinterpret_cast<INT_PTR>(result) > 32;
}

} // namespace bolthold::platform::win32
