// The flow between the windows: the gate first, the main window once it passes, the password
// reset, and when the program ends.
#include "WindowTestKit.h"

#include <bolthold/core/SettingsKeys.h>
#include <bolthold/core/Texts.h>

#include "Ids.h"

#include <gtest/gtest.h>

namespace bolthold::ui::win32 {
namespace {

namespace texts = core::texts;
using testing::World;

// The program's flow over a world, ended when the last window goes.
struct Program
{
    // ended is declared before app, so it is already zero when app is built with the callback; the
    // callback adds one each time the program ends, letting tests check it ends once or not at
    // all.
    explicit Program(World& world) : app(world.services, [this] { ++ended; }) {}

    // The control is looked up on whichever gate exists at the call, so callers must make sure a
    // gate is present.
    HWND GateControl(int id) const { return ::GetDlgItem(app.Gate()->Handle(), id); }
    // Types into the gate's boxes and presses Enter on the keyboard, then lets the loop run.
    void Submit(const wchar_t* first, const wchar_t* second = L"")
    {
        // A failed ASSERT here returns only from Submit, not from the test that called it.
        ASSERT_NE(app.Gate(), nullptr);
        ::SetWindowTextW(GateControl(gate::Text1), first);
        ::SetWindowTextW(GateControl(gate::Text2), second);
        // Enter goes to the first box; for a later start only the first text counts, so
        // Submit(L"old one") checks a password while Submit(L"old one", L"old one") creates one.
        testing::PressKey(GateControl(gate::Text1), VK_RETURN, &app);
    }
    // Sends the main window the same command its menu would, so a main window must exist; the
    // question it asks is answered from world.messages, so tests queue Yes or No before calling.
    void Reset()
    {
        ::SendMessageW(app.MainWindow()->Handle(), WM_COMMAND, MAKEWPARAM(main::CreaSecPass, 0), 0);
    }
    // SendMessageW handles the close at once; the pump then runs whatever that close posted before
    // the test looks at ended.
    void Close(Window* window)
    {
        ::SendMessageW(window->Handle(), WM_CLOSE, 0, 0);
        testing::Pump(&app);
    }

    int ended = 0;
    App app;
};

// Empty means no password has been written yet, as after closing the first gate.
std::string Record(World& world)
{
    return world.store.Value(core::keys::Password);
}

TEST(AppFlow, FirstStartCreatesThePasswordThenShowsOnlyTheMainWindow)
{
    World world;
    Program program(world);
    program.app.Start();
    ASSERT_NE(program.app.Gate(), nullptr);
    EXPECT_TRUE(program.app.Gate()->CreateMode());
    EXPECT_EQ(program.app.MainWindow(), nullptr);
    EXPECT_TRUE(::IsWindowVisible(program.app.Gate()->Handle()));

    program.Submit(L"correct horse", L"correct horse");
    EXPECT_EQ(program.app.Gate(), nullptr);
    ASSERT_NE(program.app.MainWindow(), nullptr);
    EXPECT_TRUE(::IsWindowVisible(program.app.MainWindow()->Handle()));
    EXPECT_FALSE(Record(world).empty());
    EXPECT_EQ(program.ended, 0);
    EXPECT_TRUE(world.messages.shown.empty());
}

TEST(AppFlow, ALaterStartAsksForThePasswordAndKeepsTheGateUntilItIsRight)
{
    World world;
    {
        Program first(world);
        first.app.Start();
        first.Submit(L"correct horse", L"correct horse");
    }
    Program program(world);
    program.app.Start();
    ASSERT_NE(program.app.Gate(), nullptr);
    EXPECT_FALSE(program.app.Gate()->CreateMode());
    program.Submit(L"wrong horse");
    // A wrong password shows exactly one message and leaves the gate open with no main window.
    ASSERT_EQ(world.messages.shown.size(), 1u);
    EXPECT_EQ(world.messages.shown[0].text, texts::WrongPassword);
    ASSERT_NE(program.app.Gate(), nullptr);
    EXPECT_EQ(program.app.MainWindow(), nullptr);
    program.Submit(L"correct horse");
    EXPECT_EQ(program.app.Gate(), nullptr);
    EXPECT_NE(program.app.MainWindow(), nullptr);
}

TEST(AppFlow, ClosingTheGateEndsTheProgram)
{
    World world;
    Program program(world);
    program.app.Start();
    program.Close(program.app.Gate());
    EXPECT_EQ(program.ended, 1);
    EXPECT_EQ(program.app.Gate(), nullptr);
    EXPECT_EQ(program.app.MainWindow(), nullptr);
    EXPECT_TRUE(Record(world).empty());
}

TEST(AppFlow, ClosingTheMainWindowEndsTheProgram)
{
    World world;
    Program program(world);
    program.app.Start();
    program.Submit(L"abc", L"abc");
    program.Close(program.app.MainWindow());
    EXPECT_EQ(program.ended, 1);
    EXPECT_EQ(program.app.MainWindow(), nullptr);
}

TEST(AppFlow, AResetReplacesThePasswordOnlyOnceTheNewOneIsWritten)
{
    World world;
    Program program(world);
    program.app.Start();
    program.Submit(L"old one", L"old one");
    const std::string old = Record(world);

    // No keeps things as they were; the Yes below swaps the main window for a gate in create mode.
    world.messages.QueueAnswer(core::Answer::No);
    program.Reset();
    testing::Pump(&program.app);
    ASSERT_NE(program.app.MainWindow(), nullptr) << "No keeps the main window";
    EXPECT_EQ(program.app.Gate(), nullptr);

    world.messages.QueueAnswer(core::Answer::Yes);
    program.Reset();
    testing::Pump(&program.app);
    EXPECT_EQ(program.app.MainWindow(), nullptr);
    ASSERT_NE(program.app.Gate(), nullptr);
    EXPECT_TRUE(program.app.Gate()->CreateMode());
    // The record holds the old value until the new gate's Submit writes a new one.
    EXPECT_EQ(Record(world), old) << "the old password stays in force until the new one is written";
    EXPECT_EQ(program.ended, 0);

    program.Submit(L"new one", L"new one");
    ASSERT_NE(program.app.MainWindow(), nullptr);
    EXPECT_NE(Record(world), old);

    // A fresh program on the same world checks that only the new password now opens the gate.
    Program later(world);
    later.app.Start();
    later.Submit(L"old one");
    EXPECT_EQ(later.app.MainWindow(), nullptr);
    later.Submit(L"new one");
    EXPECT_NE(later.app.MainWindow(), nullptr);
}

TEST(AppFlow, ClosingTheResetGateEndsTheProgramWithTheOldPasswordInForce)
{
    World world;
    Program program(world);
    program.app.Start();
    program.Submit(L"old one", L"old one");
    const std::string old = Record(world);
    world.messages.QueueAnswer(core::Answer::Yes);
    program.Reset();
    testing::Pump(&program.app);
    ASSERT_NE(program.app.Gate(), nullptr);
    // Closing the reset gate ends the program once, and the record still holds the old password.
    program.Close(program.app.Gate());
    EXPECT_EQ(program.ended, 1);
    EXPECT_EQ(Record(world), old);
}

} // namespace
} // namespace bolthold::ui::win32
