// The flow between the two windows: which window is loaded after each thing the user does, when
// the program ends, and the password reset with its question and its pending events. The windows
// are a log; like the real ones, they report back the unloading the flow asks of them.
#include <bolthold/core/Texts.h>
#include <bolthold/core/WindowFlow.h>

#include <gtest/gtest.h>

#include "Fakes.h"
#include "NamedRows.h"

#include <algorithm>
#include <functional>
#include <initializer_list>
#include <string>
#include <tuple>
#include <vector>

namespace {

namespace texts = bolthold::core::texts;

using bolthold::core::Answer;
using bolthold::core::Buttons;
using bolthold::core::FlowWindows;
using bolthold::core::GatePurpose;
using bolthold::core::Icon;
using bolthold::core::WindowFlow;
using bolthold::core::testing::CountingPump;
using bolthold::core::testing::RecordingMessages;
using Log = std::vector<std::string>;

// The windows as a log of what the flow asked. A window that is unloaded says so, as a closed window
// of either toolkit does, unless echo is off.
class LoggedWindows final : public FlowWindows
{
public:
    void ShowGate(GatePurpose purpose) override
    {
        log.push_back(purpose == GatePurpose::Start ? "ShowGate(Start)" : "ShowGate(Reset)");
    }
    void UnloadGate() override
    {
        log.emplace_back("UnloadGate");
        if (echo && flow != nullptr)
            flow->GateAbandoned();
    }
    void ShowMain() override
    {
        log.emplace_back("ShowMain");
        if (onShowMain)
            onShowMain();
    }
    void UnloadMain() override
    {
        log.emplace_back("UnloadMain");
        if (echo && flow != nullptr)
            flow->MainUnloaded();
    }
    void Ended() override { log.emplace_back("Ended"); }

    Log log;
    bool echo = true;
    WindowFlow* flow = nullptr;
    std::function<void()> onShowMain;
};

class WindowFlowTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        windows.flow = &flow;
        pump.onProcess = [this] {
            windows.log.emplace_back("Pump");
            if (duringPump)
                duringPump();
            duringPump = nullptr;
        };
    }

    // The log from here on.
    Log Since(std::size_t from) const
    {
        return {windows.log.begin() + static_cast<long>(from), windows.log.end()};
    }
    void Reset(Answer answer)
    {
        messages.QueueAnswer(answer);
        flow.ResetPassword();
    }
    // Started and through the gate: the main window alone is loaded.
    void AtMainWindow()
    {
        flow.Start();
        flow.GatePassed();
        ASSERT_TRUE(flow.MainLoaded());
        ASSERT_FALSE(flow.GateLoaded());
    }

    LoggedWindows windows;
    RecordingMessages messages;
    CountingPump pump;
    WindowFlow flow{windows, messages, pump};
    std::function<void()> duringPump;
};

// ---- The plain roads, acted out step by step ---------------------------------------------------

enum class Act { Start, Pass, Abandon, CloseMain, ResetYes, ResetNo };

struct RoadCase
{
    const char* name;
    std::vector<Act> acts;
    Log log;
    bool gate; // loaded at the end
    bool main;
};

class Roads : public WindowFlowTest, public ::testing::WithParamInterface<std::tuple<RoadCase, bool>>
{
};

std::string RoadName(const ::testing::TestParamInfo<std::tuple<RoadCase, bool>>& info)
{
    return std::string(std::get<0>(info.param).name) + (std::get<1>(info.param) ? "" : "_Unreported");
}

// The same whether or not the toolkit reports back the unloading the flow asked for.
TEST_P(Roads, LoadTheWindowsOfTheRuleAndEndOnce)
{
    const RoadCase& road = std::get<0>(GetParam());
    windows.echo = std::get<1>(GetParam());
    for (const Act act : road.acts) {
        switch (act) {
        case Act::Start:
            flow.Start();
            break;
        case Act::Pass:
            flow.GatePassed();
            break;
        case Act::Abandon:
            flow.GateAbandoned();
            break;
        case Act::CloseMain:
            flow.MainUnloaded();
            break;
        case Act::ResetYes:
            Reset(Answer::Yes);
            break;
        case Act::ResetNo:
            Reset(Answer::No);
            break;
        }
    }
    EXPECT_EQ(windows.log, road.log);
    EXPECT_EQ(flow.GateLoaded(), road.gate);
    EXPECT_EQ(flow.MainLoaded(), road.main);
    EXPECT_EQ(flow.Ended(), !road.log.empty() && road.log.back() == "Ended");
}

using enum Act;
const Log Started{"ShowGate(Start)"};
const Log Passed{"ShowGate(Start)", "ShowMain", "UnloadGate"};
const Log ResetDone{"ShowGate(Start)", "ShowMain", "UnloadGate",     "Pump",
                    "UnloadMain",      "Pump",     "ShowGate(Reset)"};

Log With(Log log, std::initializer_list<const char*> more)
{
    log.insert(log.end(), more.begin(), more.end());
    return log;
}

INSTANTIATE_TEST_SUITE_P(
    WindowFlow, Roads,
    ::testing::Combine(
        ::testing::Values(
            RoadCase{"StartShowsTheGateAlone", {Start}, Started, true, false},
            RoadCase{"StartingTwiceShowsOneGate", {Start, Start}, Started, true, false},
            RoadCase{"PassingShowsTheMainWindowThenUnloadsTheGate", {Start, Pass}, Passed, false, true},
            RoadCase{"ClosingTheGateEnds", {Start, Abandon}, With(Started, {"Ended"}), false, false},
            RoadCase{
                "ClosingTheMainWindowEnds", {Start, Pass, CloseMain}, With(Passed, {"Ended"}), false, false},
            RoadCase{"ResetAnsweredNoChangesNothing", {Start, Pass, ResetNo}, Passed, false, true},
            RoadCase{"ResetAnsweredYesBringsTheGateBack", {Start, Pass, ResetYes}, ResetDone, true, false},
            RoadCase{"TheResetGateClosedEnds",
                     {Start, Pass, ResetYes, Abandon},
                     With(ResetDone, {"Ended"}),
                     false,
                     false},
            RoadCase{"TheResetGatePassedShowsTheMainWindowAgain",
                     {Start, Pass, ResetYes, Pass},
                     With(ResetDone, {"ShowMain", "UnloadGate"}),
                     false,
                     true},
            RoadCase{
                "ResetTwiceInARow",
                {Start, Pass, ResetYes, Pass, ResetYes},
                With(ResetDone, {"ShowMain", "UnloadGate", "Pump", "UnloadMain", "Pump", "ShowGate(Reset)"}),
                true,
                false},
            // Reports about a window that is not loaded are stale: they change nothing.
            RoadCase{"APassedGateThatPassesAgain", {Start, Pass, Pass}, Passed, false, true},
            RoadCase{"AGateClosedAfterItPassed", {Start, Pass, Abandon}, Passed, false, true},
            RoadCase{"AMainWindowClosedBeforeItWasShown", {Start, CloseMain}, Started, true, false},
            RoadCase{"NoResetWithoutTheMainWindow", {Start, ResetYes}, Started, true, false},
            RoadCase{"NothingAfterTheEnd",
                     {Start, Abandon, Start, Pass, CloseMain, Abandon},
                     With(Started, {"Ended"}),
                     false,
                     false}),
        ::testing::Bool()),
    RoadName);

// ---- The reset command -------------------------------------------------------------------------

TEST_F(WindowFlowTest, ResetAsksTheQuestionWithTheInformationIconAndYesNo)
{
    AtMainWindow();
    for (const Answer answer : {Answer::No, Answer::Yes}) {
        messages.shown.clear();
        if (answer == Answer::Yes)
            pump.calls = 0;
        Reset(answer);
        ASSERT_EQ(messages.shown.size(), 1u);
        EXPECT_EQ(messages.shown[0].text, texts::ResetQuestion());
        EXPECT_EQ(messages.shown[0].icon, Icon::Information);
        EXPECT_EQ(messages.shown[0].buttons, Buttons::YesNo);
    }
    EXPECT_EQ(pump.calls, 2) << "Yes lets the pending events run twice";
}

// Closed by its close box while the reset lets the pending events run: the gate comes all the same,
// and the program goes on.
TEST_F(WindowFlowTest, AMainWindowClosedDuringTheResetLeavesTheGate)
{
    AtMainWindow();
    const std::size_t from = windows.log.size();
    duringPump = [this] { flow.MainUnloaded(); };
    Reset(Answer::Yes);
    EXPECT_EQ(Since(from), (Log{"Pump", "Pump", "ShowGate(Reset)"}));
    EXPECT_TRUE(flow.GateLoaded());
    EXPECT_FALSE(flow.MainLoaded());
    EXPECT_FALSE(flow.Ended());
}

// A second reset queued behind the first runs while the first lets events run: it is not asked.
TEST_F(WindowFlowTest, ASecondResetDuringTheFirstIsIgnored)
{
    AtMainWindow();
    duringPump = [this] { Reset(Answer::Yes); };
    Reset(Answer::Yes);
    EXPECT_EQ(messages.shown.size(), 1u);
    EXPECT_EQ(std::count(windows.log.begin(), windows.log.end(), "ShowGate(Reset)"), 1);
}

// The main window may go while the question is up (the toolkit runs events under a box): the answer
// then changes nothing, and the program has ended by the closing rule.
TEST_F(WindowFlowTest, AMainWindowClosedUnderTheQuestionIsNotReset)
{
    AtMainWindow();
    const std::size_t from = windows.log.size();
    messages.onShow = [this](const RecordingMessages::Shown&) { flow.MainUnloaded(); };
    Reset(Answer::Yes);
    EXPECT_EQ(Since(from), Log{"Ended"});
    EXPECT_EQ(pump.calls, 0);
    EXPECT_FALSE(flow.GateLoaded());
}

// The closing rule takes the gate too when both are loaded: here the main window goes as it comes.
TEST_F(WindowFlowTest, AMainWindowThatGoesAsItComesTakesTheGateOnce)
{
    flow.Start();
    windows.onShowMain = [this] { flow.MainUnloaded(); };
    flow.GatePassed();
    EXPECT_EQ(windows.log, (Log{"ShowGate(Start)", "ShowMain", "UnloadGate", "Ended"}));
    EXPECT_FALSE(flow.GateLoaded());
    EXPECT_FALSE(flow.MainLoaded());
}

} // namespace
