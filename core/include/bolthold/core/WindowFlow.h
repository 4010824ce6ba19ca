// The flow between the two windows, the same for every frontend: the gate at start, the main window
// once the gate passes, back to the gate on a password reset, and the end when no window is loaded.
#pragma once

#include <bolthold/core/Interfaces.h>
#include <bolthold/core/PasswordGate.h>

namespace bolthold::core {

// The two windows as the flow drives them; each frontend implements this with its toolkit. A window
// the flow unloads may report its own unloading back (GateAbandoned, MainUnloaded): the flow knows it
// is gone and ignores that.
class FlowWindows
{
public:
    virtual ~FlowWindows() = default;
    // Loads and shows a new gate window.
    virtual void ShowGate(GatePurpose purpose) = 0;
    virtual void UnloadGate() = 0;
    // Loads and shows the main window; the gate is still loaded when this runs after it passed.
    virtual void ShowMain() = 0;
    virtual void UnloadMain() = 0;
    // No window is loaded any more: the program ends. Runs once.
    virtual void Ended() = 0;
};

class WindowFlow
{
public:
    WindowFlow(FlowWindows& windows, Messages& messages, EventPump& pump);

    // Shows the gate. Nothing else runs at start.
    void Start();

    // What the windows report.
    void GatePassed();
    // The gate was closed without passing: the program ends unless the main window is loaded.
    void GateAbandoned();
    // The main window was closed: it takes the gate with it and the program ends, unless a reset
    // unloaded it.
    void MainUnloaded();
    // The main window's menu command "Change / Create Secure Password": asks first; on Yes the main
    // window goes and the gate comes back to take a new password. The old one stays in force until
    // the new one is written.
    void ResetPassword();

    bool GateLoaded() const { return gate_; }
    bool MainLoaded() const { return main_; }
    bool Ended() const { return ended_; }

private:
    void ShowGate(GatePurpose purpose);
    void End();

    FlowWindows& windows_;
    Messages& messages_;
    EventPump& pump_;
    bool gate_ = false;
    bool main_ = false;
    bool resetting_ = false;
    bool ended_ = false;
};

} // namespace bolthold::core
