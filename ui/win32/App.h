#pragma once

#include <functional>
#include <memory>
#include <vector>

#include <bolthold/core/Services.h>
#include <bolthold/core/WindowFlow.h>

#include "Form1.h"
#include "password.h"

namespace bolthold::ui::win32 {

// The two windows in Win32, driven by the core's window flow: the gate first, the main window once
// it passes, back to the gate on a password reset. The program ends when no window is left.
class App final : private core::FlowWindows
{
public:
    // ended runs once, when the last window has gone.
    App(const core::Services& services, std::function<void()> ended);
    ~App() override;
    App(const App&) = delete;
    App& operator=(const App&) = delete;

    // Shows the gate. Nothing else runs at start.
    void Start();

    // The windows now loaded, or nullptr.
    password* Gate() const { return gate_.get(); }
    Form1* MainWindow() const { return main_.get(); }

    // The message loop's step before dispatching: Tab, Enter and Escape for the window they belong
    // to. True when the message was used.
    bool PreTranslate(MSG& message);

private:
    void ShowGate(core::GatePurpose purpose) override;
    void UnloadGate() override;
    void ShowMain() override;
    void UnloadMain() override;
    void Ended() override;

    // Runs what a window reported through the flow; its windows are not freed meanwhile.
    void Report(void (core::WindowFlow::*what)());
    // Windows whose handlers may still be running are freed from the message loop, later.
    void Retire(std::unique_ptr<Window> window);
    static LRESULT CALLBACK CollectorProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

    const core::Services& services_;
    std::function<void()> onEnded_;
    std::unique_ptr<password> gate_;
    std::unique_ptr<Form1> main_;
    std::vector<std::unique_ptr<Window>> retired_;
    HWND collector_ = nullptr;
    int reporting_ = 0;
    bool closing_ = false;
    core::WindowFlow flow_;
};

// Runs the thread's messages through app until the program ends; the exit code.
int RunMessageLoop(App& app);

} // namespace bolthold::ui::win32
