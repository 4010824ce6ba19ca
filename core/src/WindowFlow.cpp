#include <bolthold/core/WindowFlow.h>

#include <bolthold/core/Texts.h>

namespace bolthold::core {

WindowFlow::WindowFlow(FlowWindows& windows, Messages& messages, EventPump& pump)
    : windows_(windows), messages_(messages), pump_(pump)
{
}

void WindowFlow::Start()
{
    if (gate_ || main_ || ended_)
        return;
    ShowGate(GatePurpose::Start);
}

void WindowFlow::ShowGate(GatePurpose purpose)
{
    gate_ = true;
    windows_.ShowGate(purpose);
}

void WindowFlow::GatePassed()
{
    if (!gate_ || main_ || ended_)
        return;
    // The main window first: it takes the place where the gate stands.
    main_ = true;
    windows_.ShowMain();
    // Unless the main window went as it came, and took the gate with it.
    if (gate_) {
        gate_ = false;
        windows_.UnloadGate();
    }
}

void WindowFlow::GateAbandoned()
{
    if (!gate_)
        return;
    gate_ = false;
    // After a reset the main window is gone and the old password is still the one in force.
    if (!main_)
        End();
}

void WindowFlow::MainUnloaded()
{
    if (!main_)
        return;
    main_ = false;
    if (resetting_)
        return;
    if (gate_) {
        gate_ = false;
        windows_.UnloadGate();
    }
    End();
}

void WindowFlow::ResetPassword()
{
    if (!main_ || resetting_ || ended_)
        return;
    if (messages_.Show(texts::ResetQuestion(), Icon::Information, Buttons::YesNo) != Answer::Yes)
        return;
    // The main window may have gone while the question was up.
    if (!main_ || ended_)
        return;
    // What is queued for the main window runs before it goes, and what its going queues runs before
    // the gate comes.
    resetting_ = true;
    pump_.ProcessPending();
    if (main_) {
        main_ = false;
        windows_.UnloadMain();
    }
    pump_.ProcessPending();
    resetting_ = false;
    if (!ended_ && !gate_)
        ShowGate(GatePurpose::Reset);
}

void WindowFlow::End()
{
    if (ended_)
        return;
    ended_ = true;
    windows_.Ended();
}

} // namespace bolthold::core
