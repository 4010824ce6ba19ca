// The wait cursor: shown while busy, repaints first, and drops the input that came meanwhile.
#include <bolthold/platform/win32/BusyCursor.h>

#include "WindowsTestSupport.h"

#include "CaseName.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace bolthold::platform::win32 {
namespace {

using testing::TestWindow;

// Every message waiting for window, taken off the queue; paint messages are handled (they stay
// until the window is painted) and not counted.
std::vector<UINT> Waiting(HWND window)
{
    // Collects the non-paint messages in the order they were queued, so a test can compare the
    // whole sequence.
    std::vector<UINT> messages;
    MSG message;
    // PM_REMOVE drains the queue, and dispatching each WM_PAINT validates the window, so the same
    // paint does not keep coming back and the loop can end.
    while (::PeekMessageW(&message, window, 0, 0, PM_REMOVE | PM_NOYIELD)) {
        if (message.message == WM_PAINT)
            ::DispatchMessageW(&message);
        else
            messages.push_back(message.message);
    }
    return messages;
}

// Begin and End nest: the cursor changes on the first Begin and is restored only when the count of
// Ends matches the Begins.
TEST(BusyCursor, ShowsTheWaitCursorUntilTheOutermostEnd)
{
    // With no module, LoadCursorW returns the shared system cursors, so these handles can be
    // compared directly with what GetCursor reports.
    const HCURSOR arrow = ::LoadCursorW(nullptr, IDC_ARROW);
    const HCURSOR wait = ::LoadCursorW(nullptr, IDC_WAIT);
    ::SetCursor(arrow);
    BusyCursor busy;
    // The first Begin replaces the arrow set just above with the wait cursor.
    busy.Begin();
    EXPECT_EQ(::GetCursor(), wait);
    // The second Begin nests one level deeper, so two Ends are needed before the arrow comes back.
    busy.Begin();
    busy.End();
    EXPECT_EQ(::GetCursor(), wait) << "an inner End keeps it";
    busy.End();
    // The outermost End gives back the cursor that was current before the first Begin.
    EXPECT_EQ(::GetCursor(), arrow);
}

TEST(BusyCursor, RepaintsTheWindowsBeforeTheWork)
{
    TestWindow window;
    ::ShowWindow(window.Handle(), SW_SHOW);
    // Draining here clears the messages left by creating and showing the window, so no stale paint
    // is pending.
    Waiting(window.Handle());
    ::UpdateWindow(window.Handle());
    // The paint count is taken after UpdateWindow, so the only paint still owed is the one that
    // InvalidateRect asks for.
    const int before = window.paints;
    ::InvalidateRect(window.Handle(), nullptr, TRUE);
    BusyCursor busy;
    // Begin is expected to paint invalidated windows at once and exactly once, before any work
    // would block the message loop.
    busy.Begin();
    EXPECT_EQ(window.paints, before + 1);
    busy.End();
}

// One row of the table: a name for the test, the message to post while busy, and whether it should
// be gone after End.
struct InputCase
{
    const char* name;
    UINT message;
    bool dropped;
};

std::ostream& operator<<(std::ostream& out, const InputCase& c)
{
    return out << c.name;
}

class WhileBusy : public ::testing::TestWithParam<InputCase>
{
};

TEST_P(WhileBusy, InputIsDroppedAndOtherMessagesKept)
{
    const InputCase& c = GetParam();
    TestWindow window;
    // Drains the messages from creating the window, so what is left at the end is only what this
    // test posted.
    Waiting(window.Handle());
    BusyCursor busy;
    busy.Begin();
    // VK_RETURN fills wParam, which matters for the key messages; for the other messages it is
    // just a value.
    ASSERT_TRUE(::PostMessageW(window.Handle(), c.message, VK_RETURN, 0));
    // WM_APP is a marker that must survive, which shows that End removes only input and keeps the
    // queue order of the rest.
    ASSERT_TRUE(::PostMessageW(window.Handle(), WM_APP, 0, 0));
    // Both messages were posted after Begin, so it is End that must throw away the input queued
    // while busy.
    busy.End();
    const std::vector<UINT> left = Waiting(window.Handle());
    // A dropped message leaves only the marker; a kept one stays ahead of the marker, in the order
    // it was posted.
    if (c.dropped)
        EXPECT_EQ(left, std::vector<UINT>{WM_APP});
    else
        EXPECT_EQ(left, (std::vector<UINT>{c.message, WM_APP}));
}

// Keyboard and mouse input, including a click on the non-client close box, is dropped; an
// application message and WM_COMMAND are kept. CaseName turns each name into the test's name.
INSTANTIATE_TEST_SUITE_P(
    BusyCursor, WhileBusy,
    ::testing::Values(InputCase{"enter_key", WM_KEYDOWN, true}, InputCase{"typed_character", WM_CHAR, true},
                      InputCase{"key_up", WM_KEYUP, true}, InputCase{"click", WM_LBUTTONDOWN, true},
                      InputCase{"click_on_the_close_box", WM_NCLBUTTONDOWN, true},
                      InputCase{"own_message", WM_USER + 7, false}, InputCase{"command", WM_COMMAND, false}),
    testing::CaseName());

// A quick second Enter is in the queue before the first one's work begins: it goes too.
TEST(BusyCursor, DropsASecondEnterAlreadyWaitingWhenItBegins)
{
    TestWindow window;
    Waiting(window.Handle());
    // This Enter is posted before Begin, yet it is still expected to be gone, so dropping is not
    // limited to input that arrives after Begin.
    ASSERT_TRUE(::PostMessageW(window.Handle(), WM_KEYDOWN, VK_RETURN, 0));
    BusyCursor busy;
    busy.Begin();
    busy.End();
    // Nothing else was posted, so the queue should be empty once the Enter is gone.
    EXPECT_EQ(Waiting(window.Handle()), std::vector<UINT>{});
}

} // namespace
} // namespace bolthold::platform::win32
