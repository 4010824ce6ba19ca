// The gate window on its own: its controls, its two modes and what it says.
#include "WindowTestKit.h"

#include <bolthold/core/Design.h>
#include <bolthold/core/SettingsKeys.h>
#include <bolthold/core/Texts.h>
#include <bolthold/platform/win32/Text.h>

#include "CaseName.h"
#include "Ids.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>

namespace bolthold::ui::win32 {
namespace {

namespace design = core::design;
namespace texts = core::texts;
using core::Icon;
using platform::win32::Wide;
using testing::World;

// A gate of its own, with its events counted.
struct Gate
{
    // Both event callbacks capture this and bump the counters. Because passed and abandoned are
    // declared before window, they are initialised before the window can call back, and they are
    // destroyed after it.
    explicit Gate(World& world, core::GatePurpose purpose = core::GatePurpose::Start)
        : window(std::make_unique<password>(world.services, purpose,
                                            password::Events{[this] { ++passed; }, [this] { ++abandoned; }}))
    {
        // The window is shown at once, so every test sees focus, visibility and placement as a
        // user would.
        window->Show();
    }
    HWND Control(int id) const { return ::GetDlgItem(window->Handle(), id); }
    bool Visible(int id) const { return ::IsWindowVisible(Control(id)) != FALSE; }
    // Sets both boxes directly, with no keystrokes. The second defaults to empty, which is all
    // that enter mode needs, since that mode hides the second box.
    void Type(const wchar_t* first, const wchar_t* second = L"")
    {
        ::SetWindowTextW(Control(gate::Text1), first);
        ::SetWindowTextW(Control(gate::Text2), second);
    }
    // BM_CLICK goes through the button's own click notification, the same path that a mouse click
    // takes.
    void PressEnter() { ::SendMessageW(Control(gate::Command1), BM_CLICK, 0, 0); }

    int passed = 0;
    int abandoned = 0;
    std::unique_ptr<password> window;
};

// Returns the raw stored value under the password key, so a test can compare it before and after
// to tell whether the gate wrote anything.
std::string StoredRecord(World& world)
{
    return world.store.Value(core::keys::Password);
}

TEST(GateWindow, FollowsTheDesign)
{
    World world;
    Gate gate(world);
    // USER_DEFAULT_SCREEN_DPI is 96, where the design's twips come to fifteen to the pixel.
    testing::ExpectDesign(gate.window->Handle(), design::Gate, gate::Controls, USER_DEFAULT_SCREEN_DPI);
    // Each control's text must be the design's text for the control of that name. The name is
    // streamed so that a failure says which control differs.
    for (const ControlKind& kind : gate::Controls)
        EXPECT_EQ(testing::TextOf(gate.Control(kind.id)), Wide(design::Gate.Find(kind.name)->text))
            << kind.name;
}

TEST(GateWindow, IsACentredFixedWindowWithMaskedBoxesAndEnterAsItsDefault)
{
    World world;
    Gate gate(world);
    const HWND window = gate.window->Handle();
    EXPECT_EQ(testing::TextOf(window), Wide(texts::GateCaption));
    RECT client{};
    ::GetClientRect(window, &client);
    // At 96 DPI the client area is the design's size in twips divided by fifteen.
    EXPECT_EQ(client.right, design::TwipsToPixels(design::Gate.width, 96));
    EXPECT_EQ(client.bottom, design::TwipsToPixels(design::Gate.height, 96));
    const auto style = static_cast<DWORD>(::GetWindowLongPtrW(window, GWL_STYLE));
    // With no sizing border and no maximise or minimise box, the window keeps the design's size.
    EXPECT_EQ(style & (WS_THICKFRAME | WS_MAXIMIZEBOX | WS_MINIMIZEBOX), 0u);
    for (const int box : {gate::Text1, gate::Text2})
        EXPECT_NE(::GetWindowLongPtrW(gate.Control(box), GWL_STYLE) & ES_PASSWORD, 0);
    // BS_DEFPUSHBUTTON makes Command1 the button that Enter presses.
    EXPECT_EQ(::GetWindowLongPtrW(gate.Control(gate::Command1), GWL_STYLE) & BS_TYPEMASK, BS_DEFPUSHBUTTON);
    for (const int label : {gate::Label1, gate::Label2, gate::Label3})
        EXPECT_EQ(::GetWindowLongPtrW(gate.Control(label), GWL_STYLE) & SS_TYPEMASK, SS_CENTER);

    // cbSize must be set before GetMonitorInfoW will fill the structure.
    MONITORINFO monitor{};
    monitor.cbSize = sizeof monitor;
    ::GetMonitorInfoW(::MonitorFromWindow(window, MONITOR_DEFAULTTOPRIMARY), &monitor);
    RECT frame{};
    ::GetWindowRect(window, &frame);
    // Centres are compared doubled, as sums of opposite edges, so no halving rounds them. The
    // tolerance of 1 allows for an odd difference in widths. For example, a frame from 100 to 500
    // on a work area from 0 to 600 gives 600 against 600.
    EXPECT_LE(std::abs((frame.left + frame.right) - (monitor.rcWork.left + monitor.rcWork.right)), 1);
    EXPECT_LE(std::abs((frame.top + frame.bottom) - (monitor.rcWork.top + monitor.rcWork.bottom)), 1);
    // The first box has the keyboard, so the user can type at once.
    EXPECT_EQ(::GetFocus(), gate.Control(gate::Text1));
}

// The second prompt overlaps the second box by a pixel, as designed: the box's border stays whole.
TEST(GateWindow, PromptsLieUnderTheBoxesTheyTouch)
{
    World world;
    Gate gate(world);
    RECT overlap{};
    const RECT label = testing::PlaceOf(gate.Control(gate::Label3));
    const RECT box = testing::PlaceOf(gate.Control(gate::Text2));
    // The assertion stops the test if the two no longer overlap, because the z-order check below
    // would then prove nothing.
    ASSERT_TRUE(::IntersectRect(&overlap, &label, &box)) << "the design overlaps them";
    EXPECT_TRUE(testing::Above(gate.Control(gate::Text2), gate.Control(gate::Label3)));
    // With WS_CLIPSIBLINGS the label does not paint over the box above it, so the shared pixel
    // keeps the box's border.
    EXPECT_NE(::GetWindowLongPtrW(gate.Control(gate::Label3), GWL_STYLE) & WS_CLIPSIBLINGS, 0);
}

// Moved to a monitor of 150 %: every control and font grows by half.
TEST(GateWindow, FollowsTheDpiOfTheMonitorItIsMovedTo)
{
    World world;
    Gate gate(world);
    // The message offers a frame of 530 × 380 pixels at (10, 20). This test checks only the
    // controls, not the frame.
    RECT offered{10, 20, 10 + 530, 20 + 380};
    ::SendMessageW(gate.window->Handle(), WM_DPICHANGED, MAKEWPARAM(144, 144),
                   reinterpret_cast<LPARAM>(&offered));
    // The DPI of 144 goes in both halves of wParam. Every control must then match the design at
    // 144 DPI rather than at 96.
    testing::ExpectDesign(gate.window->Handle(), design::Gate, gate::Controls, 144);
    const RECT button = testing::PlaceOf(gate.Control(gate::Command1));
    // 1680 × 144 / 1440 = 168 exactly.
    EXPECT_EQ(button.left, 168) << "1680 twips at 144 DPI";
    // 1695 × 144 / 1440 = 169.5, which rounds half up to 170.
    EXPECT_EQ(button.right - button.left, 170) << "1695 twips, rounded up from 169.5";
}

// One row of the mode table. It gives what the store holds, whether the gate should open in create
// mode, the text expected in Label2, and the single notice if there is one.
struct ModeCase
{
    const char* name;
    // When true, a record is put under the password key before the gate opens. Only the record's
    // presence matters here, not its content.
    bool recordStored;
    // Makes the store report its settings as unreadable.
    bool unreadable;
    bool create;
    std::string_view label2;
    std::string_view notice; // empty: none
};

// Lets gtest print a case by its name in failure output.
std::ostream& operator<<(std::ostream& out, const ModeCase& c)
{
    return out << c.name;
}

class GateModes : public ::testing::TestWithParam<ModeCase>
{
};

TEST_P(GateModes, ShowTheBoxesAndPromptsOfTheMode)
{
    const ModeCase& c = GetParam();
    World world;
    if (c.recordStored)
        world.store.values[std::string(core::keys::Password)] = "a sealed record";
    world.store.unreadable = c.unreadable;
    Gate gate(world);
    // Label1, Label3 and Text2 show only in create mode. Text1, Label2 and Command1 show in both
    // modes.
    EXPECT_EQ(gate.window->CreateMode(), c.create);
    EXPECT_EQ(gate.Visible(gate::Label1), c.create);
    EXPECT_EQ(gate.Visible(gate::Label3), c.create);
    EXPECT_EQ(gate.Visible(gate::Text2), c.create);
    EXPECT_TRUE(gate.Visible(gate::Text1));
    EXPECT_TRUE(gate.Visible(gate::Label2));
    EXPECT_TRUE(gate.Visible(gate::Command1));
    EXPECT_EQ(testing::TextOf(gate.Control(gate::Label2)), Wide(c.label2));
    // An expected notice must be the only message shown, with the Critical icon.
    if (c.notice.empty()) {
        EXPECT_TRUE(world.messages.shown.empty());
    } else {
        ASSERT_EQ(world.messages.shown.size(), 1u);
        EXPECT_EQ(world.messages.shown[0].text, c.notice);
        EXPECT_EQ(world.messages.shown[0].icon, Icon::Critical);
    }
}

// An unreadable store opens in enter mode rather than create mode, and says so with a Critical
// notice. Among these cases only a missing record leads to create mode.
INSTANTIATE_TEST_SUITE_P(
    Gate, GateModes,
    ::testing::Values(ModeCase{"first_start", false, false, true, texts::RememberPrompt, ""},
                      ModeCase{"password_stored", true, false, false, texts::EnterPrompt, ""},
                      ModeCase{"settings_unreadable", false, true, false, texts::EnterPrompt,
                               texts::PasswordUnreadable}),
    platform::win32::testing::CaseName());

TEST(GateWindow, RefusesTwoBoxesThatDifferAndWritesNothing)
{
    World world;
    Gate gate(world);
    // A fresh world has no record, so the gate is in create mode, and these boxes differ in one
    // letter.
    gate.Type(L"correct horse", L"correct hose");
    gate.PressEnter();
    ASSERT_EQ(world.messages.shown.size(), 1u);
    EXPECT_EQ(world.messages.shown[0].text, texts::BoxesDiffer);
    EXPECT_EQ(world.messages.shown[0].icon, Icon::Exclamation);
    EXPECT_EQ(gate.passed, 0);
    // A writeCount of zero means nothing reached the store.
    EXPECT_EQ(world.store.writeCount, 0);
    // The window stays open for another try.
    EXPECT_NE(gate.window->Handle(), nullptr);
}

// The password as the user typed it, letters beyond ASCII included, is what the next start checks.
TEST(GateWindow, CreatesThePasswordThatTheNextStartAsksFor)
{
    World world;
    // Holds ä, ö and a check mark, all outside ASCII.
    const wchar_t* typed = L"p\u00e4ssw\u00f6rd \u2713";
    {
        // The scope destroys the creating gate before a second gate reads the stored record.
        Gate create(world);
        create.Type(typed, typed);
        create.PressEnter();
        EXPECT_EQ(create.passed, 1);
        EXPECT_TRUE(world.messages.shown.empty());
    }
    const std::string record = StoredRecord(world);
    ASSERT_FALSE(record.empty());
    // Searches for the typed start "päss" in its UTF-8 bytes; the record must not contain them.
    EXPECT_EQ(record.find("p\xC3\xA4ssw"), std::string::npos) << "the record holds no password in clear";

    Gate enter(world);
    ASSERT_FALSE(enter.window->CreateMode());
    // Differs from the created password only in its sixth letter, a plain o in place of ö.
    enter.Type(L"p\u00e4ssword \u2713");
    enter.PressEnter();
    ASSERT_EQ(world.messages.shown.size(), 1u);
    EXPECT_EQ(world.messages.shown[0].text, texts::WrongPassword);
    EXPECT_EQ(world.messages.shown[0].icon, Icon::Critical);
    EXPECT_EQ(enter.passed, 0);

    // In enter mode only Text1 is set; Type leaves Text2 empty.
    enter.Type(typed);
    enter.PressEnter();
    EXPECT_EQ(enter.passed, 1);
    // The message count is still one, because a correct password adds no message.
    EXPECT_EQ(world.messages.shown.size(), 1u);
    EXPECT_EQ(StoredRecord(world), record) << "entering a password changes nothing";
}

// Pasted as the user would: through the clipboard, into the box that has the keyboard.
void Paste(HWND box, const std::wstring& text)
{
    // The + 1 copies the terminating null, which CF_UNICODETEXT data must carry.
    const std::size_t bytes = (text.size() + 1) * sizeof(wchar_t);
    const HGLOBAL memory = ::GlobalAlloc(GMEM_MOVEABLE, bytes);
    ASSERT_NE(memory, nullptr);
    std::memcpy(::GlobalLock(memory), text.c_str(), bytes);
    ::GlobalUnlock(memory);
    // If the clipboard cannot be opened, the assertion returns from Paste before anything is
    // pasted.
    ASSERT_TRUE(::OpenClipboard(box));
    ::EmptyClipboard();
    // Once SetClipboardData succeeds, the system owns the memory, so the memory is freed here only
    // on failure.
    const bool placed = ::SetClipboardData(CF_UNICODETEXT, memory) != nullptr;
    ::CloseClipboard();
    if (!placed)
        ::GlobalFree(memory);
    ASSERT_TRUE(placed);
    ::SetFocus(box);
    ::SendMessageW(box, EM_SETSEL, 0, -1);
    ::SendMessageW(box, WM_PASTE, 0, 0);
}

// Longer than an edit box takes by default (32,767 characters on Windows, 30,000 under Wine): the
// whole of it is the password, and a prefix of it does not open the gate.
TEST(GateWindow, TakesAPastedPasswordWholeBeyondTheBoxesDefaultLimit)
{
    World world;
    std::wstring pasted;
    // Appends pieces such as "pass0ä" and "pass1ä" until there are at least 40,000 characters,
    // then cuts the string to exactly 40,000.
    for (int i = 0; pasted.size() < 40000; ++i)
        pasted += L"pass" + std::to_wstring(i) + L"\u00e4";
    pasted.resize(40000);
    {
        Gate create(world);
        for (const int id : {gate::Text1, gate::Text2}) {
            Paste(create.Control(id), pasted);
            // Each box must hold all 40,000 characters, which is beyond either default limit.
            EXPECT_EQ(::GetWindowTextLengthW(create.Control(id)), 40000);
        }
        create.PressEnter();
        ASSERT_EQ(create.passed, 1);
    }
    Gate enter(world);
    // A prefix of 30,000 characters, the size of the Wine limit, must be refused as a wrong
    // password.
    Paste(enter.Control(gate::Text1), pasted.substr(0, 30000));
    enter.PressEnter();
    EXPECT_EQ(enter.passed, 0);
    ASSERT_EQ(world.messages.shown.size(), 1u);
    EXPECT_EQ(world.messages.shown[0].text, texts::WrongPassword);
    // The whole string replaces the prefix, because Paste selects everything first.
    Paste(enter.Control(gate::Text1), pasted);
    enter.PressEnter();
    EXPECT_EQ(enter.passed, 1);
}

TEST(GateWindow, EnterInABoxSubmitsAndEscapeDoesNothing)
{
    World world;
    Gate gate(world);
    const HWND window = gate.window->Handle();
    gate.Type(L"abc", L"abd");
    // Escape in a box leaves the window open, abandons nothing and shows nothing.
    testing::PressKey(gate.Control(gate::Text2), VK_ESCAPE, nullptr, {window});
    EXPECT_TRUE(::IsWindow(window));
    EXPECT_EQ(gate.abandoned, 0);
    EXPECT_TRUE(world.messages.shown.empty());

    // In create mode "abc" and "abd" differ, so Enter in the second box reaches the check and is
    // refused.
    testing::PressKey(gate.Control(gate::Text2), VK_RETURN, nullptr, {window});
    ASSERT_EQ(world.messages.shown.size(), 1u);
    EXPECT_EQ(world.messages.shown[0].text, texts::BoxesDiffer);
    gate.Type(L"abc", L"abc");
    // Once the boxes match, Enter in the first box submits as well.
    testing::PressKey(gate.Control(gate::Text1), VK_RETURN, nullptr, {window});
    EXPECT_EQ(gate.passed, 1);
}

TEST(GateWindow, ClosingItWithoutPassingAbandonsIt)
{
    World world;
    Gate gate(world);
    ::SendMessageW(gate.window->Handle(), WM_CLOSE, 0, 0);
    // Closing destroys the window and clears its handle, and it counts one abandon with no pass.
    EXPECT_EQ(gate.window->Handle(), nullptr);
    EXPECT_EQ(gate.abandoned, 1);
    EXPECT_EQ(gate.passed, 0);
}

TEST(GateWindow, NeitherClosesNorStartsASecondCheckWhileHashing)
{
    World world;
    Gate gate(world);
    const HWND window = gate.window->Handle();
    gate.Type(L"abc", L"abc");
    bool stillThere = false;
    // Runs once the hashing has begun. A close and a second click of the button arrive while the
    // check is still under way.
    world.busy.onBegin = [&] {
        ::SendMessageW(window, WM_CLOSE, 0, 0);
        ::SendMessageW(window, WM_COMMAND, MAKEWPARAM(gate::Command1, BN_CLICKED),
                       reinterpret_cast<LPARAM>(gate.Control(gate::Command1)));
        // The result is recorded inside the callback, because by the end the window may have
        // closed after passing.
        stillThere = ::IsWindow(window) != FALSE;
    };
    gate.PressEnter();
    EXPECT_TRUE(stillThere);
    // One begin and one end show that the second click started no second check.
    EXPECT_EQ(world.busy.begun, 1);
    EXPECT_EQ(world.busy.ended, 1);
    EXPECT_EQ(world.store.writeCount, 1);
    EXPECT_EQ(gate.passed, 1);
    EXPECT_EQ(gate.abandoned, 0);
}

TEST(GateWindow, ReportsAPasswordThatCouldNotBeSaved)
{
    World world;
    // Makes the store fail a write under the password key; the count is set to one.
    world.store.fail[std::string(core::keys::Password)].writes = 1;
    Gate gate(world);
    gate.Type(L"abc", L"abc");
    gate.PressEnter();
    ASSERT_EQ(world.messages.shown.size(), 1u);
    EXPECT_EQ(world.messages.shown[0].text, texts::PasswordNotSaved);
    // When the save fails, the gate reports it and does not count a pass.
    EXPECT_EQ(gate.passed, 0);
}

} // namespace
} // namespace bolthold::ui::win32
