// One copy per session: the mutex, and bringing the running copy's window forward.
#include <bolthold/platform/win32/SingleInstance.h>

#include "WindowsTestSupport.h"

#include <gtest/gtest.h>

#include <memory>
#include <random>

namespace bolthold::platform::win32 {
namespace {

using testing::TestWindow;

std::wstring UniqueName()
{
    std::random_device random;
    return L"Local\\bolthold-test-" + std::to_wstring(random());
}

TEST(SingleInstance, OnlyTheFirstHolderOfANameIsFirstUntilAllLetGo)
{
    const std::wstring name = UniqueName();
    // Both holders live on the heap so the test can let each go, with reset, at a chosen point
    // while the other still lives.
    auto first = std::make_unique<SingleInstance>(name);
    auto second = std::make_unique<SingleInstance>(name);
    // A different name is first no matter who holds this test's name.
    const SingleInstance other(UniqueName());
    EXPECT_TRUE(first->First());
    EXPECT_FALSE(second->First());
    EXPECT_TRUE(other.First());
    first.reset();
    // The second holder still keeps the name alive after the first lets go, so a fresh holder must
    // still see another copy.
    EXPECT_FALSE(SingleInstance(name).First()) << "the second holder still holds it";
    second.reset();
    EXPECT_TRUE(SingleInstance(name).First());
}

// The name held by an object of another kind: CreateMutexW fails, and that is no proof of being first.
TEST(SingleInstance, ANameHeldByAnEventIsNeverTakenForNoCopy)
{
    const std::wstring name = UniqueName();
    // An event under the same name occupies it before any mutex can, so SingleInstance can neither
    // create nor open a mutex there.
    const HANDLE event = ::CreateEventW(nullptr, FALSE, FALSE, name.c_str());
    ASSERT_NE(event, nullptr);
    {
        const SingleInstance instance(name);
        EXPECT_FALSE(instance.First());
        // NameTaken is what tells this case apart from a second copy, since First is false in
        // both.
        EXPECT_TRUE(instance.NameTaken());
    }
    ::CloseHandle(event);
    const SingleInstance after(name);
    EXPECT_TRUE(after.First());
    EXPECT_FALSE(after.NameTaken());
    // Here `after` holds the mutex, so the fresh holder meets a mutex of the same name: it is not
    // first, yet NameTaken stays false, because only an object of another kind counts.
    EXPECT_FALSE(SingleInstance(name).NameTaken()) << "a second holder of the mutex is another copy";
}

TEST(ActivateRunningCopy, RestoresAndBringsForwardTheShownWindowOfTheClass)
{
    // `running` is minimized and `elsewhere` is made foreground, so success shows both in the
    // restore and in the change of foreground.
    TestWindow running(L"BoltholdTestRunning");
    TestWindow elsewhere(L"BoltholdTestElsewhere");
    ::ShowWindow(running.Handle(), SW_SHOWMINIMIZED);
    ::ShowWindow(elsewhere.Handle(), SW_SHOW);
    ::SetForegroundWindow(elsewhere.Handle());
    ASSERT_TRUE(::IsIconic(running.Handle()));
    // The first class in the list has no window, so the call must go on to the second name rather
    // than give up.
    EXPECT_TRUE(ActivateRunningCopy({L"BoltholdTestNone", L"BoltholdTestRunning"}));
    EXPECT_FALSE(::IsIconic(running.Handle()));
    EXPECT_EQ(::GetForegroundWindow(), running.Handle());
}

TEST(ActivateRunningCopy, BringsForwardTheBoxTheWindowWaitsFor)
{
    TestWindow running(L"BoltholdTestRunning");
    ::ShowWindow(running.Handle(), SW_SHOW);
    // The popup is owned by `running`, as a modal box would be; the running copy's box, not the
    // owner behind it, is expected in front.
    TestWindow box(L"BoltholdTestBox", running.Handle(), WS_POPUP | WS_CAPTION);
    ::ShowWindow(box.Handle(), SW_SHOW);
    ::SetForegroundWindow(box.Handle());
    TestWindow elsewhere(L"BoltholdTestElsewhere");
    ::ShowWindow(elsewhere.Handle(), SW_SHOW);
    ::SetForegroundWindow(elsewhere.Handle());
    ASSERT_EQ(::GetForegroundWindow(), elsewhere.Handle());
    EXPECT_TRUE(ActivateRunningCopy({L"BoltholdTestRunning"}));
    EXPECT_EQ(::GetForegroundWindow(), box.Handle());
}

TEST(ActivateRunningCopy, FindsNothingWithoutAShownWindowOfTheClass)
{
    // No window of the class exists at all.
    EXPECT_FALSE(ActivateRunningCopy({L"BoltholdTestNoSuchClass"}));
    // The window is created but never shown, and a hidden window of the class is not enough.
    TestWindow hidden(L"BoltholdTestHidden");
    EXPECT_FALSE(ActivateRunningCopy({L"BoltholdTestHidden"}));
}

} // namespace
} // namespace bolthold::platform::win32
