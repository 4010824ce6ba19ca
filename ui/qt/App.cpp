#include "App.h"

#include <QGuiApplication>

namespace bolthold::ui {
namespace {

// Unloads a window that may be running one of its own handlers: close now, free later. Its report of
// the closing finds it no longer loaded.
template <typename Window> void Unload(QPointer<Window>& window)
{
    if (Window* loaded = window.data()) {
        window.clear();
        loaded->close();
        loaded->deleteLater();
    }
}

} // namespace

App::App(const core::Services& services, BodyFactory body, QObject* parent)
    : QObject(parent), services_(services), body_(std::move(body)),
      flow_(*this, services_.messages, services_.pump)
{
}

App::~App()
{
    delete gate_.data();
    delete main_.data();
}

void App::Start()
{
    // The flow decides when the application ends; during a reset no window is shown for a moment,
    // which must not end it.
    QGuiApplication::setQuitOnLastWindowClosed(false);
    flow_.Start();
}

void App::BringToFront()
{
    QWidget* window = main_ ? static_cast<QWidget*>(main_.data()) : static_cast<QWidget*>(gate_.data());
    if (window == nullptr)
        return;
    window->showNormal();
    window->raise();
    window->activateWindow();
}

void App::ShowGate(core::GatePurpose purpose)
{
    auto* gate = new password(services_, purpose);
    gate_ = gate;
    gate->setAttribute(Qt::WA_DeleteOnClose, false);
    connect(gate, &password::passed, this, [this, gate] {
        if (gate_ == gate)
            flow_.GatePassed();
    });
    connect(gate, &password::abandoned, this, [this, gate] {
        if (gate_ != gate)
            return;
        gate_.clear();
        gate->deleteLater();
        flow_.GateAbandoned();
    });
    gate->show();
}

void App::UnloadGate()
{
    Unload(gate_);
}

void App::ShowMain()
{
    // Centred on the gate, which stands where the main window should appear.
    const QPoint centre = gate_ ? gate_->frameGeometry().center() : QPoint();
    auto* main = new Form1(services_.productPage, body_);
    main_ = main;
    connect(main, &Form1::resetRequested, this, [this] { flow_.ResetPassword(); });
    connect(main, &Form1::unloaded, this, [this, main] {
        if (main_ != main)
            return;
        main_.clear();
        main->deleteLater();
        flow_.MainUnloaded();
    });
    main->adjustSize();
    if (!centre.isNull())
        main->move(centre - main->rect().center());
    main->show();
}

void App::UnloadMain()
{
    Unload(main_);
}

void App::Ended()
{
    emit ended();
}

} // namespace bolthold::ui
