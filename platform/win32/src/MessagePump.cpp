/*
 * Empties the thread's message queue without waiting, translating and dispatching each message. On
 * WM_QUIT it posts the quit again with its exit code and returns, leaving any later messages
 * queued.
 */
#include <bolthold/platform/win32/MessagePump.h>

#include <bolthold/platform/win32/Windows.h>

namespace bolthold::platform::win32 {

void MessagePump::ProcessPending()
{
    MSG message;
    while (::PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
        if (message.message == WM_QUIT) {
            ::PostQuitMessage(static_cast<int>(message.wParam));
            return;
        }
        ::TranslateMessage(&message);
        ::DispatchMessageW(&message);
    }
}

} // namespace bolthold::platform::win32
