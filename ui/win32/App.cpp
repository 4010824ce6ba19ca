/*
 * Hosts the password gate and the main window for core::WindowFlow, passing each window's events
 * to the flow through Report. Windows that close or are unloaded are not deleted at once: they
 * wait in retired_, and a hidden message-only collector window frees them from the message loop
 * once no flow call is running. RunMessageLoop pumps the thread's messages and offers each to the
 * open windows' dialog handling first.
 */
#include "App.h"

namespace bolthold::ui::win32 {
namespace {

constexpr wchar_t CollectorClass[] = L"Bolthold.collector";
// A private message number in the WM_APP range, which the system leaves to applications.
constexpr UINT Collect = WM_APP + 1;

} // namespace

App::App(const core::Services& services, std::function<void()> ended)
    : services_(services), onEnded_(std::move(ended)), flow_(*this, services.messages, services.pump)
{
    WNDCLASSW windowClass{};
    windowClass.lpfnWndProc = CollectorProcedure;
    windowClass.hInstance = ::GetModuleHandleW(nullptr);
    windowClass.lpszClassName = CollectorClass;
    ::RegisterClassW(&windowClass); // fails harmlessly when already registered
    // HWND_MESSAGE makes it a message-only window: it is never shown and only receives the posted
    // Collect messages.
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
    flow_.Start();
}

void App::Report(void (core::WindowFlow::*what)())
{
    if (closing_)
        return;
    // reporting_ counts nested Report calls. Retired windows are freed only after the outermost
    // call returns, and a fresh Collect is posted then in case an earlier one arrived mid-call and
    // left them.
    ++reporting_;
    (flow_.*what)();
    if (--reporting_ == 0 && !retired_.empty())
        ::PostMessageW(collector_, Collect, 0, 0);
}

void App::ShowGate(core::GatePurpose purpose)
{
    UnloadGate();
    gate_ = std::make_unique<password>(services_, purpose,
                                       password::Events{[this] { Report(&core::WindowFlow::GatePassed); },
                                                        [this] {
                                                            // Not when the flow unloads it: it is gone
                                                            // already.
                                                            if (gate_ == nullptr)
                                                                return;
                                                            // Retire leaves gate_ empty before the flow runs, so
                                                            // a second abandonment from the same window returns
                                                            // early.
                                                            Retire(std::move(gate_));
                                                            Report(&core::WindowFlow::GateAbandoned);
                                                        }});
    gate_->Show();
}

void App::UnloadGate()
{
    // Moving the gate out first leaves gate_ empty, so its abandoned callback finds nothing to
    // report if Destroy sets it off. The object itself is kept until collected, since its own
    // handler may still be running.
    if (std::unique_ptr<Window> gate = std::move(gate_)) {
        gate->Destroy();
        Retire(std::move(gate));
    }
}

void App::ShowMain()
{
    UnloadMain();
    main_ =
        std::make_unique<Form1>(services_, Form1::Events{[this] { Report(&core::WindowFlow::ResetPassword); },
                                                         [this] {
                                                             if (main_ == nullptr)
                                                                 return;
                                                             Retire(std::move(main_));
                                                             Report(&core::WindowFlow::MainUnloaded);
                                                         }});
    main_->Show();
}

void App::UnloadMain()
{
    if (std::unique_ptr<Window> main = std::move(main_)) {
        main->Destroy();
        Retire(std::move(main));
    }
}

void App::Ended()
{
    if (onEnded_)
        onEnded_();
}

// The window is not deleted here, because it may be retiring from inside its own handler; it lives
// in retired_ until the loop delivers Collect.
void App::Retire(std::unique_ptr<Window> window)
{
    retired_.push_back(std::move(window));
    ::PostMessageW(collector_, Collect, 0, 0);
}

LRESULT CALLBACK App::CollectorProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == Collect) {
        // Not while the flow runs for a window: the reset lets events run from a handler of the very
        // window it unloads.
        if (auto* app = reinterpret_cast<App*>(::GetWindowLongPtrW(window, GWLP_USERDATA));
            app != nullptr && app->reporting_ == 0)
            app->retired_.clear();
        return 0;
    }
    return ::DefWindowProcW(window, message, wParam, lParam);
}

bool App::PreTranslate(MSG& message)
{
    // The gate is tried before the main window; IsDialogMessageW handles dialog keys such as Tab
    // and consumes the message.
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
        // GetMessageW returns -1 on error and 0 on WM_QUIT, whose wParam then becomes the exit
        // code.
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
