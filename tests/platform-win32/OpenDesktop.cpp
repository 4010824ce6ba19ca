// Opens Wine's desktop before the tests run. The first window of a prefix starts Wine's desktop
// process, which keeps the standard handles it inherits: started under ctest it would hold ctest's
// pipes open, and ctest would wait for it. Exits with 1 when no window can be made at all.
#include <bolthold/platform/win32/Windows.h>

int main()
{
    const HWND window = ::CreateWindowExW(0, L"STATIC", L"", WS_POPUP, 0, 0, 1, 1, nullptr, nullptr,
                                          ::GetModuleHandleW(nullptr), nullptr);
    if (window == nullptr)
        return 1;
    ::DestroyWindow(window);
    return 0;
}
