#include "App.h"

namespace bolthold::ui::win32 {
namespace {

constexpr wchar_t CollectorClass[] = L"Bolthold.collector";
constexpr UINT Collect = WM_APP + 1;

} // namespace

App::App(const core::Services& services, std::function<void()> ended)
    : services_(services), onEnded_(std::move(ended))
{
    WNDCLASSW windowClass{};
    windowClass.lpfnWndProc = CollectorProcedure;
    windowClass.hInstance = ::GetModuleHandleW(nullptr);
    windowClass.lpszClassName = CollectorClass;
    ::RegisterClassW(&windowClass); // fails harmlessly when already registered
    collector_ = ::CreateWindowExW(0, CollectorClass, L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr,
                                   windowClass.hInstance, nullptr);
    ::SetWindowLongPtrW(collector_, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
}

App::~App()
{
    // The windows go without telling anyone: nothing is left to tell.
    closing_ = true;
    main_.reset();
    gate_.reset();
    retired_.clear();
    if (collector_ != nullptr)
        ::DestroyWindow(collector_);
}

void App::Start()
{
    ShowGate(core::GatePurpose::Start);
}

void App::ShowGate(core::GatePurpose purpose)
{
    gate_ = std::make_unique<password>(
        services_, purpose, password::Events{[this] { GatePassed(); }, [this] { GateAbandoned(); }});
    gate_->Show();
}

void App::GatePassed()
{
    if (closing_)
        return;
    main_ = std::make_unique<Form1>(services_,
                                    Form1::Events{[this] { ResetPassword(); }, [this] { MainUnloaded(); }});
    main_->Show();
    if (std::unique_ptr<Window> gate = std::move(gate_)) {
        gate->Destroy();
        Retire(std::move(gate));
    }
}

void App::GateAbandoned()
{
    if (closing_)
        return;
    if (gate_)
        Retire(std::move(gate_));
    // Closing the gate while the main window is not loaded ends the program; after a reset the old
    // password is still the one in force.
    if (!main_)
        End();
}

void App::ResetPassword()
{
    if (closing_ || resetting_ || !main_)
        return;
    resetting_ = true;
    std::unique_ptr<Window> main = std::move(main_);
    main->Destroy();
    Retire(std::move(main));
    resetting_ = false;
    if (!ended_)
        ShowGate(core::GatePurpose::Reset);
}

void App::MainUnloaded()
{
    if (closing_)
        return;
    if (main_)
        Retire(std::move(main_));
    if (resetting_)
        return;
    // Closing the main window unloads both windows.
    if (std::unique_ptr<Window> gate = std::move(gate_)) {
        gate->Destroy();
        Retire(std::move(gate));
    }
    End();
}

void App::End()
{
    if (ended_)
        return;
    ended_ = true;
    if (onEnded_)
        onEnded_();
}

void App::Retire(std::unique_ptr<Window> window)
{
    retired_.push_back(std::move(window));
    ::PostMessageW(collector_, Collect, 0, 0);
}

LRESULT CALLBACK App::CollectorProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == Collect) {
        if (auto* app = reinterpret_cast<App*>(::GetWindowLongPtrW(window, GWLP_USERDATA)))
            app->retired_.clear();
        return 0;
    }
    return ::DefWindowProcW(window, message, wParam, lParam);
}

bool App::PreTranslate(MSG& message)
{
    for (Window* window : {static_cast<Window*>(gate_.get()), static_cast<Window*>(main_.get())})
        if (window != nullptr && window->Handle() != nullptr &&
            ::IsDialogMessageW(window->Handle(), &message))
            return true;
    return false;
}

int RunMessageLoop(App& app)
{
    MSG message;
    BOOL got = FALSE;
    while ((got = ::GetMessageW(&message, nullptr, 0, 0)) != 0) {
        if (got == -1)
            return 1;
        if (!app.PreTranslate(message)) {
            ::TranslateMessage(&message);
            ::DispatchMessageW(&message);
        }
    }
    return static_cast<int>(message.wParam);
}

} // namespace bolthold::ui::win32
