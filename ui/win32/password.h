#pragma once

#include <functional>

#include <bolthold/core/PasswordGate.h>
#include <bolthold/core/Services.h>

#include "Layout.h"
#include "Window.h"

namespace bolthold::ui::win32 {

// The gate window: creates the password on first use, asks for it afterwards. The rules are the
// core's; this window reads its boxes and shows what the core says.
class password final : public Window
{
public:
    struct Events
    {
        // The right password was entered, or a new one written: show the main window.
        std::function<void()> passed;
        // Closed without passing.
        std::function<void()> abandoned;
    };

    password(const core::Services& services, core::GatePurpose purpose, Events events);
    ~password() override;

    bool CreateMode() const { return mode_ == core::GateMode::Create; }
    // Shows the window, centred, with the first box ready for typing.
    void Show();

protected:
    LRESULT OnMessage(UINT message, WPARAM wParam, LPARAM lParam) override;

private:
    void Form_Load();
    void Command1_Click();
    void Layout(UINT dpi) override;

    const core::Services& services_;
    core::PasswordGate gate_;
    Events events_;
    core::GateMode mode_ = core::GateMode::Enter;
    Fonts fonts_;
    HWND focus_ = nullptr;
    bool passed_ = false;
};

} // namespace bolthold::ui::win32
