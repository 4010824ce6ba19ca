// The event pump: runs the window messages already queued, and leaves a quit for the program's loop.
#include <bolthold/platform/win32/MessagePump.h>

#include "WindowsTestSupport.h"

#include <gtest/gtest.h>

#include <vector>

namespace bolthold::platform::win32 {
namespace {

// A window that records the application messages it is sent, in order.
class RecordingWindow
{
public:
    // Registers the class, then creates the window with this object passed as its creation
    // parameter.
    RecordingWindow()
    {
        WNDCLASSW windowClass{};
        windowClass.lpfnWndProc = Procedure;
        windowClass.hInstance = ::GetModuleHandleW(nullptr);
        windowClass.lpszClassName = L"BoltholdPumpTestWindow";
        ::RegisterClassW(&windowClass); // fails harmlessly when registered before
        handle_ = ::CreateWindowExW(0, windowClass.lpszClassName, L"pump test", WS_OVERLAPPEDWINDOW, 10, 10,
                                    200, 120, nullptr, nullptr, windowClass.hInstance, this);
    }
    // Destroys only the window; the class stays registered for the next instance.
    ~RecordingWindow() { ::DestroyWindow(handle_); }
    RecordingWindow(const RecordingWindow&) = delete;
    RecordingWindow& operator=(const RecordingWindow&) = delete;

    HWND Handle() const { return handle_; }
    // The wParam of each WM_APP message, in the order it was dispatched.
    std::vector<WPARAM> received;

private:
    static LRESULT CALLBACK Procedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
    {
        // WM_NCCREATE stores the object pointer in GWLP_USERDATA; messages that arrive before it
        // find a null pointer and are only passed to the default procedure.
        if (message == WM_NCCREATE) {
            const auto* create = reinterpret_cast<const CREATESTRUCTW*>(lParam);
            ::SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(create->lpCreateParams));
        }
        auto* self = reinterpret_cast<RecordingWindow*>(::GetWindowLongPtrW(window, GWLP_USERDATA));
        // Only WM_APP is recorded; every message still goes to DefWindowProcW.
        if (message == WM_APP && self != nullptr)
            self->received.push_back(wParam);
        return ::DefWindowProcW(window, message, wParam, lParam);
    }

    HWND handle_ = nullptr;
};

TEST(MessagePump, RunsWhatIsQueuedInOrderAndReturns)
{
    RecordingWindow window;
    ASSERT_NE(window.Handle(), nullptr);
    for (WPARAM i = 1; i <= 3; ++i)
        ASSERT_TRUE(::PostMessageW(window.Handle(), WM_APP, i, 0));
    MessagePump pump;
    // ProcessPending dispatches everything already queued and then returns; it does not wait for
    // more.
    pump.ProcessPending();
    EXPECT_EQ(window.received, (std::vector<WPARAM>{1, 2, 3}));
    pump.ProcessPending(); // nothing queued: returns at once
    EXPECT_EQ(window.received.size(), 3u);
}

TEST(MessagePump, LeavesAQuitForTheProgramsLoop)
{
    RecordingWindow window;
    ASSERT_TRUE(::PostMessageW(window.Handle(), WM_APP, 1, 0));
    ::PostQuitMessage(7);
    MessagePump pump;
    // The pump dispatches the WM_APP but must leave the WM_QUIT in the queue.
    pump.ProcessPending();
    EXPECT_EQ(window.received, std::vector<WPARAM>{1});
    MSG message;
    // The quit is still waiting for the program's own loop, with its exit code intact.
    ASSERT_TRUE(::PeekMessageW(&message, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE));
    EXPECT_EQ(message.wParam, WPARAM{7});
}

} // namespace
} // namespace bolthold::platform::win32
