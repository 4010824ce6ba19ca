// Message boxes as the user sees them: title, text, icon, buttons, owner, and the answer.
#include <bolthold/platform/win32/MessageBoxes.h>

#include "WindowsTestSupport.h"

#include "CaseName.h"

#include <gtest/gtest.h>

#include <string>

namespace bolthold::platform::win32 {
namespace {

using core::Answer;
using core::Buttons;
using core::Icon;
using testing::ClassOf;
using testing::InsideModalLoop;
using testing::TestWindow;
using testing::WindowText;

// One row: the core's icon and buttons, and the MB_ flags they should map to.
struct FlagCase
{
    const char* name;
    Icon icon;
    Buttons buttons;
    UINT flags;
};

std::ostream& operator<<(std::ostream& out, const FlagCase& c)
{
    return out << c.name;
}

class BoxFlags : public ::testing::TestWithParam<FlagCase>
{
};

TEST_P(BoxFlags, MatchTheCoresKindOfBox)
{
    // MessageBoxFlags converts the core's kind of box into the flags passed to the Win32 message
    // box.
    EXPECT_EQ(MessageBoxFlags(GetParam().icon, GetParam().buttons), GetParam().flags);
}

// Critical maps to MB_ICONERROR, and Icon::None adds no icon bits at all.
INSTANTIATE_TEST_SUITE_P(
    MessageBoxes, BoxFlags,
    ::testing::Values(FlagCase{"plain", Icon::None, Buttons::Ok, MB_OK},
                      FlagCase{"information_question", Icon::Information, Buttons::YesNo,
                               MB_YESNO | MB_ICONINFORMATION},
                      FlagCase{"exclamation", Icon::Exclamation, Buttons::Ok, MB_OK | MB_ICONEXCLAMATION},
                      FlagCase{"critical", Icon::Critical, Buttons::Ok, MB_OK | MB_ICONERROR},
                      FlagCase{"critical_question", Icon::Critical, Buttons::YesNo, MB_YESNO | MB_ICONERROR}),
    testing::CaseName());

// What the box showed, read from inside its own modal loop.
struct SeenBox
{
    std::wstring windowClass;
    std::wstring title;
    std::wstring text;
    // These defaults remain if the modal-loop callback never reads the box.
    HICON icon = nullptr;
    bool ok = false;
    bool yes = false;
    bool no = false;
    HWND owner = nullptr;
};

// The icon a box shows: Windows and Wine give its static control different ids.
HICON ShownIcon(HWND box)
{
    // Walks the box's direct children in z-order.
    for (HWND child = ::GetWindow(box, GW_CHILD); child != nullptr; child = ::GetWindow(child, GW_HWNDNEXT)) {
        const auto style = static_cast<DWORD>(::GetWindowLongW(child, GWL_STYLE));
        // Only a visible static control with the SS_ICON style counts, so a hidden icon control is
        // passed over.
        if (ClassOf(child) == L"Static" && (style & SS_TYPEMASK) == SS_ICON && ::IsWindowVisible(child))
            return reinterpret_cast<HICON>(::SendMessageW(child, STM_GETICON, 0, 0));
    }
    // No icon control was found, which is what the no_icon case expects.
    return nullptr;
}

// One row: press is the button id clicked through WM_COMMAND, answer is the Answer expected back,
// and systemIcon is the resource passed to LoadIconW.
struct ShownCase
{
    const char* name;
    Icon icon;
    Buttons buttons;
    int press;
    Answer answer;
    const wchar_t* systemIcon; // nullptr: none
};

std::ostream& operator<<(std::ostream& out, const ShownCase& c)
{
    return out << c.name;
}

class ShownBoxes : public ::testing::TestWithParam<ShownCase>
{
};

TEST_P(ShownBoxes, ShowTheTextUnderTheTitleOverTheActiveWindowAndAnswer)
{
    const ShownCase& c = GetParam();
    // The owner is shown and made active, so the test can check that the box is owned by the
    // active window.
    TestWindow owner;
    ::ShowWindow(owner.Handle(), SW_SHOW);
    ::SetActiveWindow(owner.Handle());
    ASSERT_EQ(::GetActiveWindow(), owner.Handle());

    SeenBox seen;
    // Until the active window is something other than the owner, the callback returns false; once
    // it has read the box and clicked the button it returns true, and inside.done is then expected
    // to be set.
    InsideModalLoop inside([&] {
        const HWND box = ::GetActiveWindow();
        if (box == owner.Handle() || box == nullptr)
            return false; // not up yet
        seen.windowClass = ClassOf(box);
        seen.title = WindowText(box);
        // The text is truncated to the 512-character buffer; the test string is far shorter.
        wchar_t text[512] = {};
        ::GetDlgItemTextW(box, 0xFFFF, text, 512);
        seen.text = text;
        seen.icon = ShownIcon(box);
        seen.ok = ::GetDlgItem(box, IDOK) != nullptr;
        seen.yes = ::GetDlgItem(box, IDYES) != nullptr;
        seen.no = ::GetDlgItem(box, IDNO) != nullptr;
        seen.owner = ::GetWindow(box, GW_OWNER);
        ::PostMessageW(box, WM_COMMAND, MAKEWPARAM(c.press, BN_CLICKED), 0);
        return true;
    });
    MessageBoxes boxes;
    // "Ärger ✓" and a character beyond the basic plane: UTF-8 in, UTF-16 on screen.
    const Answer answer = boxes.Show("\xC3\x84rger \xE2\x9C\x93 \xF0\x9D\x84\x9E", c.icon, c.buttons);
    // The fields of seen are meaningful only if the callback ran, so this is asserted before any
    // of them is compared.
    ASSERT_TRUE(inside.done);
    EXPECT_EQ(answer, c.answer);
    // #32770 is the system dialog class, which standard message boxes use.
    EXPECT_EQ(seen.windowClass, L"#32770");
    EXPECT_EQ(seen.title, L"Bolthold");
    EXPECT_EQ(seen.text, L"\u00c4rger \u2713 \U0001D11E");
    EXPECT_EQ(seen.owner, owner.Handle());
    // LoadIconW with no module returns the shared system icon, so comparing handles identifies
    // which icon was shown.
    EXPECT_EQ(seen.icon, c.systemIcon ? ::LoadIconW(nullptr, c.systemIcon) : nullptr);
    // Only the requested set of buttons exists: Yes and No for YesNo, OK alone for Ok.
    EXPECT_EQ(seen.yes, c.buttons == Buttons::YesNo);
    EXPECT_EQ(seen.no, c.buttons == Buttons::YesNo);
    EXPECT_EQ(seen.ok, c.buttons == Buttons::Ok);
}

// Exclamation is expected to show IDI_WARNING and Critical to show IDI_ERROR.
INSTANTIATE_TEST_SUITE_P(
    MessageBoxes, ShownBoxes,
    ::testing::Values(
        ShownCase{"question_yes", Icon::Information, Buttons::YesNo, IDYES, Answer::Yes, IDI_INFORMATION},
        ShownCase{"question_no", Icon::Information, Buttons::YesNo, IDNO, Answer::No, IDI_INFORMATION},
        ShownCase{"exclamation", Icon::Exclamation, Buttons::Ok, IDOK, Answer::Ok, IDI_WARNING},
        ShownCase{"critical", Icon::Critical, Buttons::Ok, IDOK, Answer::Ok, IDI_ERROR},
        ShownCase{"no_icon", Icon::None, Buttons::Ok, IDOK, Answer::Ok, nullptr}),
    testing::CaseName());

} // namespace
} // namespace bolthold::platform::win32
