/*
 * Binds a top-level window to a C++ object. Create passes this through CreateWindowExW, and the
 * shared Procedure stores it in GWLP_USERDATA on WM_NCCREATE, then forwards later messages to the
 * virtual OnMessage. WM_NCDESTROY clears the stored pointer and handle_, so Handle() reads nullptr
 * once the window is gone. Register must run before Create for the same class name. Dpi and
 * FollowDpiChange give a derived window the scale its Layout works in.
 */
#include "Window.h"

#include "resource.h"

#include <exception>

namespace bolthold::ui::win32 {

Window::~Window()
{
    // The derived window is gone: its procedure must not run for the last messages.
    if (handle_ != nullptr && ::IsWindow(handle_)) {
        ::SetWindowLongPtrW(handle_, GWLP_USERDATA, 0);
        ::DestroyWindow(handle_);
    }
}

void Window::Destroy()
{
    if (handle_ != nullptr && ::IsWindow(handle_))
        ::DestroyWindow(handle_);
}

void Window::Register(const wchar_t* className, HBRUSH background)
{
    const HINSTANCE instance = ::GetModuleHandleW(nullptr);
    WNDCLASSEXW windowClass{};
    // A class already registered in this module is left as it is, so the first caller's background
    // brush stays for every window of that class.
    if (::GetClassInfoExW(instance, className, &windowClass))
        return;
    windowClass.cbSize = sizeof windowClass;
    windowClass.lpfnWndProc = Procedure;
    windowClass.hInstance = instance;
    windowClass.hCursor = ::LoadCursorW(nullptr, IDC_ARROW);
    windowClass.hbrBackground = background;
    windowClass.lpszClassName = className;
    // With LR_SHARED the system owns the loaded icons, so nothing here frees them.
    windowClass.hIcon = static_cast<HICON>(::LoadImageW(instance, MAKEINTRESOURCEW(BOLTHOLD_ICON), IMAGE_ICON,
                                                        0, 0, LR_DEFAULTSIZE | LR_SHARED));
    windowClass.hIconSm = static_cast<HICON>(::LoadImageW(instance, MAKEINTRESOURCEW(BOLTHOLD_ICON),
                                                          IMAGE_ICON, ::GetSystemMetrics(SM_CXSMICON),
                                                          ::GetSystemMetrics(SM_CYSMICON), LR_SHARED));
    ::RegisterClassExW(&windowClass);
}

bool Window::Create(const wchar_t* className, const std::wstring& title, DWORD style, DWORD exStyle,
                    HMENU menu)
{
    ::CreateWindowExW(exStyle, className, title.c_str(), style, 0, 0, 100, 100, nullptr, menu,
                      ::GetModuleHandleW(nullptr), this);
    // Procedure sets handle_ during CreateWindowExW on WM_NCCREATE. If creation fails after that,
    // WM_NCDESTROY clears it again, so handle_ alone tells whether the window exists.
    return handle_ != nullptr;
}

UINT Window::Dpi() const
{
    const UINT dpi = handle_ != nullptr ? ::GetDpiForWindow(handle_) : 0;
    // GetDpiForWindow returns 0 for an invalid handle, and the fallback is then 96.
    return dpi != 0 ? dpi : USER_DEFAULT_SCREEN_DPI;
}

LRESULT Window::Default(UINT message, WPARAM wParam, LPARAM lParam)
{
    return ::DefWindowProcW(handle_, message, wParam, lParam);
}

void Window::FollowDpiChange(WPARAM wParam, LPARAM lParam)
{
    // The new DPI is in the high word of wParam, for example 144 at 150% scale. The controls are
    // laid out for it before Windows' suggested rectangle is applied.
    Layout(HIWORD(wParam));
    const auto* suggested = reinterpret_cast<const RECT*>(lParam);
    ::SetWindowPos(handle_, nullptr, suggested->left, suggested->top, suggested->right - suggested->left,
                   suggested->bottom - suggested->top, SWP_NOZORDER | SWP_NOACTIVATE);
}

LRESULT CALLBACK Window::Procedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_NCCREATE) {
        auto* self = static_cast<Window*>(reinterpret_cast<const CREATESTRUCTW*>(lParam)->lpCreateParams);
        self->handle_ = window;
        ::SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(self));
    }
    // Messages sent before WM_NCCREATE, such as WM_GETMINMAXINFO, find no object yet and get
    // default handling.
    auto* self = reinterpret_cast<Window*>(::GetWindowLongPtrW(window, GWLP_USERDATA));
    if (self == nullptr)
        return ::DefWindowProcW(window, message, wParam, lParam);
    if (message == WM_NCDESTROY) {
        ::SetWindowLongPtrW(window, GWLP_USERDATA, 0);
        // Cleared so that Destroy and the destructor never act on a handle Windows has already
        // freed.
        self->handle_ = nullptr;
        return ::DefWindowProcW(window, message, wParam, lParam);
    }
    // An exception must not unwind through the system's frames: the message gets its default.
    try {
        return self->OnMessage(message, wParam, lParam);
    } catch (const std::exception&) {
        return ::DefWindowProcW(window, message, wParam, lParam);
    }
}

} // namespace bolthold::ui::win32
