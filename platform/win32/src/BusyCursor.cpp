#include <bolthold/platform/win32/BusyCursor.h>

namespace bolthold::platform::win32 {
namespace {

BOOL CALLBACK Repaint(HWND window, LPARAM)
{
    ::RedrawWindow(window, nullptr, nullptr, RDW_UPDATENOW | RDW_ALLCHILDREN);
    return TRUE;
}

void Drop(UINT first, UINT last)
{
    MSG message;
    while (::PeekMessageW(&message, nullptr, first, last, PM_REMOVE)) {
    }
}

} // namespace

void BusyCursor::Begin()
{
    if (depth_++ > 0)
        return;
    previous_ = ::SetCursor(::LoadCursorW(nullptr, IDC_WAIT));
    // Painting only: no message is dispatched, so no input can act before End.
    ::EnumThreadWindows(::GetCurrentThreadId(), Repaint, 0);
}

void BusyCursor::End()
{
    if (depth_ == 0 || --depth_ > 0)
        return;
    Drop(WM_KEYFIRST, WM_KEYLAST);
    Drop(WM_MOUSEFIRST, WM_MOUSELAST);
    Drop(WM_NCMOUSEMOVE, WM_NCXBUTTONDBLCLK);
    // No cursor before means none was set yet: the arrow, not an invisible cursor.
    ::SetCursor(previous_ != nullptr ? previous_ : ::LoadCursorW(nullptr, IDC_ARROW));
    previous_ = nullptr;
}

} // namespace bolthold::platform::win32
