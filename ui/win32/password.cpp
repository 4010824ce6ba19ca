#include "password.h"

#include <bolthold/core/Secret.h>
#include <bolthold/core/Texts.h>
#include <bolthold/platform/win32/Text.h>

#include "Ids.h"

#include <string>

namespace bolthold::ui::win32 {
namespace {

using platform::win32::Wide;

// A box's text as UTF-8; the copies made on the way are wiped at once.
core::TypedPassword Typed(HWND box)
{
    std::wstring wide(static_cast<std::size_t>(::GetWindowTextLengthW(box)) + 1, L'\0');
    wide.resize(static_cast<std::size_t>(::GetWindowTextW(box, wide.data(), static_cast<int>(wide.size()))));
    std::string utf8 = platform::win32::Narrow(wide);
    core::TypedPassword typed(utf8);
    core::Wipe(utf8);
    core::Wipe(wide.data(), wide.size() * sizeof(wchar_t));
    return typed;
}

} // namespace

password::password(const core::Services& services, core::GatePurpose purpose, Events events)
    : services_(services), gate_(services.settings, services.busy, purpose), events_(std::move(events))
{
    Register(GateClass, ::GetSysColorBrush(COLOR_BTNFACE));
    if (!Create(GateClass, Wide(core::texts::GateCaption), WS_CAPTION | WS_SYSMENU | WS_CLIPCHILDREN,
                WS_EX_DLGMODALFRAME | WS_EX_APPWINDOW, nullptr))
        return;
    AddControls(Handle(), core::design::Gate, gate::Controls);
    // An edit box takes 32,767 characters by default and cuts a longer paste without a word: a prefix
    // of the password would then open the gate. The largest limit there is, instead.
    for (const int id : {gate::Text1, gate::Text2})
        ::SendDlgItemMessageW(Handle(), id, EM_SETLIMITTEXT, 0, 0);
    LabelsToBack(Handle(), {gate::Label1, gate::Label3, gate::Label2});
    Layout(Dpi());
    focus_ = ::GetDlgItem(Handle(), gate::Text1);
    Form_Load();
}

password::~password()
{
    Destroy();
}

void password::Layout(UINT dpi)
{
    PlaceControls(Handle(), core::design::Gate, gate::Controls, fonts_, dpi);
}

void password::Show()
{
    if (Handle() == nullptr)
        return;
    SizeAndCentre(Handle(), core::design::Gate, Dpi());
    ::ShowWindow(Handle(), SW_SHOW);
    ::SetForegroundWindow(Handle());
    ::SetFocus(focus_);
}

void password::Form_Load()
{
    const core::PasswordGate::Opening opening = gate_.Load();
    mode_ = opening.mode;
    const int show = CreateMode() ? SW_SHOWNA : SW_HIDE;
    for (const int id : {gate::Label1, gate::Label3, gate::Text2})
        ::ShowWindow(::GetDlgItem(Handle(), id), show);
    const HWND label2 = ::GetDlgItem(Handle(), gate::Label2);
    if (!CreateMode())
        ::SetWindowTextW(label2, Wide(core::texts::EnterPrompt).c_str());
    ::ShowWindow(label2, SW_SHOWNA);
    services_.messages.Tell(opening.notice);
}

void password::Command1_Click()
{
    core::PasswordGate::Outcome outcome;
    {
        const core::TypedPassword typed = Typed(::GetDlgItem(Handle(), gate::Text1));
        const core::TypedPassword repeated = Typed(::GetDlgItem(Handle(), gate::Text2));
        outcome = gate_.Submit(typed.View(), repeated.View());
    }
    services_.messages.Tell(outcome.notice);
    if (!outcome.passed)
        return;
    passed_ = true;
    if (events_.passed)
        events_.passed();
}

LRESULT password::OnMessage(UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_COMMAND:
        // Escape arrives as IDCANCEL: the gate has no Cancel, so it does nothing.
        if (LOWORD(wParam) == gate::Command1 && HIWORD(wParam) == BN_CLICKED)
            Command1_Click();
        return 0;
    case DM_GETDEFID:
        return MAKELRESULT(gate::Command1, DC_HASDEFID);
    case WM_ACTIVATE:
        // The focus leaves with the window and comes back to the same box.
        if (LOWORD(wParam) == WA_INACTIVE) {
            const HWND focus = ::GetFocus();
            if (focus != nullptr && ::IsChild(Handle(), focus))
                focus_ = focus;
        } else if (focus_ != nullptr) {
            ::SetFocus(focus_);
        }
        return 0;
    case WM_CLOSE:
        // Not while a password is being hashed: the handler still needs the window.
        if (!gate_.Busy())
            Destroy();
        return 0;
    case WM_DESTROY:
        if (!passed_ && events_.abandoned)
            events_.abandoned();
        return 0;
    case WM_DPICHANGED:
        FollowDpiChange(wParam, lParam);
        return 0;
    default:
        return Default(message, wParam, lParam);
    }
}

} // namespace bolthold::ui::win32
