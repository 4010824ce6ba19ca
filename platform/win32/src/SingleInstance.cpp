#include <bolthold/platform/win32/SingleInstance.h>

namespace bolthold::platform::win32 {

SingleInstance::SingleInstance(const std::wstring& name)
{
    mutex_ = ::CreateMutexW(nullptr, FALSE, name.c_str());
    const DWORD error = ::GetLastError();
    if (mutex_ != nullptr)
        standing_ = error == ERROR_ALREADY_EXISTS ? Standing::Another : Standing::First;
    else if (error == ERROR_INVALID_HANDLE)
        standing_ = Standing::NameTaken; // an object of another kind holds the name
    else if (error == ERROR_ACCESS_DENIED)
        standing_ = Standing::Another; // a mutex of that name that this process may not open
}

SingleInstance::~SingleInstance()
{
    if (mutex_ != nullptr)
        ::CloseHandle(mutex_);
}

bool ActivateRunningCopy(std::initializer_list<const wchar_t*> windowClasses)
{
    for (const wchar_t* windowClass : windowClasses) {
        const HWND window = ::FindWindowW(windowClass, nullptr);
        if (window == nullptr || !::IsWindowVisible(window))
            continue;
        // The running copy may take the foreground from us, should it ask for it itself.
        DWORD process = 0;
        ::GetWindowThreadProcessId(window, &process);
        ::AllowSetForegroundWindow(process);
        if (::IsIconic(window))
            ::ShowWindow(window, SW_RESTORE);
        // A message box the window is waiting for comes first.
        const HWND front = ::GetLastActivePopup(window);
        return ::SetForegroundWindow(front != nullptr ? front : window) != FALSE;
    }
    return false;
}

} // namespace bolthold::platform::win32
