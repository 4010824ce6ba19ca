// Plain top-level windows for the tests, and a way to act inside another's modal loop.
#pragma once

#include <bolthold/platform/win32/Windows.h>

#include <functional>
#include <string>

namespace bolthold::platform::win32::testing {

// A window of a class of the test's own; counts the WM_PAINT messages it gets.
class TestWindow
{
public:
    explicit TestWindow(const wchar_t* className = L"BoltholdTestWindow", HWND owner = nullptr,
                        DWORD style = WS_OVERLAPPEDWINDOW)
    {
        WNDCLASSW windowClass{};
        windowClass.lpfnWndProc = Procedure;
        windowClass.hInstance = ::GetModuleHandleW(nullptr);
        windowClass.lpszClassName = className;
        windowClass.hCursor = ::LoadCursorW(nullptr, IDC_ARROW);
        ::RegisterClassW(&windowClass); // fails harmlessly when registered before
        handle_ = ::CreateWindowExW(0, className, L"test window", style, 10, 10, 200, 120, owner, nullptr,
                                    windowClass.hInstance, this);
    }
    ~TestWindow()
    {
        if (::IsWindow(handle_))
            ::DestroyWindow(handle_);
    }
    TestWindow(const TestWindow&) = delete;
    TestWindow& operator=(const TestWindow&) = delete;

    HWND Handle() const { return handle_; }
    int paints = 0;

private:
    static LRESULT CALLBACK Procedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
    {
        if (message == WM_NCCREATE) {
            const auto* create = reinterpret_cast<const CREATESTRUCTW*>(lParam);
            ::SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(create->lpCreateParams));
        }
        auto* self = reinterpret_cast<TestWindow*>(::GetWindowLongPtrW(window, GWLP_USERDATA));
        if (message == WM_PAINT && self != nullptr)
            ++self->paints;
        return ::DefWindowProcW(window, message, wParam, lParam);
    }

    HWND handle_ = nullptr;
};

// Runs act on every tick of a thread timer while it lives: inside any modal loop of this thread
// (a message box's), where the test cannot otherwise get a word in. act returns true when done.
class InsideModalLoop
{
public:
    explicit InsideModalLoop(std::function<bool()> act) : act_(std::move(act))
    {
        current_ = this;
        timer_ = ::SetTimer(nullptr, 0, USER_TIMER_MINIMUM, Tick);
    }
    ~InsideModalLoop()
    {
        ::KillTimer(nullptr, timer_);
        current_ = nullptr;
    }
    InsideModalLoop(const InsideModalLoop&) = delete;
    InsideModalLoop& operator=(const InsideModalLoop&) = delete;

    bool done = false;

private:
    static void CALLBACK Tick(HWND, UINT, UINT_PTR, DWORD)
    {
        if (current_ != nullptr && !current_->done)
            current_->done = current_->act_();
    }

    std::function<bool()> act_;
    UINT_PTR timer_ = 0;
    static inline InsideModalLoop* current_ = nullptr;
};

inline std::wstring WindowText(HWND window)
{
    std::wstring text(static_cast<std::size_t>(::GetWindowTextLengthW(window)) + 1, L'\0');
    text.resize(
        static_cast<std::size_t>(::GetWindowTextW(window, text.data(), static_cast<int>(text.size()))));
    return text;
}

inline std::wstring ClassOf(HWND window)
{
    wchar_t name[256] = {};
    ::GetClassNameW(window, name, 256);
    return name;
}

} // namespace bolthold::platform::win32::testing
