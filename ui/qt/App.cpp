#include "App.h"

#include <QGuiApplication>

namespace bolthold::ui {
namespace {

// Unloads a window that may be running one of its own handlers: close now, free later.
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
    : QObject(parent), services_(services), body_(std::move(body))
{
}

App::~App()
{
    delete gate_.data();
    delete main_.data();
}

void App::Start()
{
    // The closing rule below decides when the application ends; during a reset no window is shown
    // for a moment, which must not end it.
    QGuiApplication::setQuitOnLastWindowClosed(false);
    ShowGate(core::GatePurpose::Start);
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
    gate_ = new password(services_, purpose);
    gate_->setAttribute(Qt::WA_DeleteOnClose, false);
    connect(gate_, &password::passed, this, &App::GatePassed);
    connect(gate_, &password::abandoned, this, &App::GateAbandoned);
    gate_->show();
}

void App::GatePassed()
{
    // Centred on the gate, which stands where the main window should appear.
    const QPoint centre = gate_ ? gate_->frameGeometry().center() : QPoint();
    main_ = new Form1(services_.messages, services_.productPage, body_);
    connect(main_, &Form1::resetConfirmed, this, &App::ResetPassword);
    connect(main_, &Form1::unloaded, this, &App::MainUnloaded);
    main_->adjustSize();
    if (!centre.isNull())
        main_->move(centre - main_->rect().center());
    main_->show();
    Unload(gate_);
}

void App::GateAbandoned()
{
    if (gate_) {
        gate_->deleteLater();
        gate_.clear();
    }
    // Closing the gate while the main window is not loaded ends the application; after a reset the
    // old password is still the one in force.
    if (!main_)
        End();
}

void App::ResetPassword()
{
    if (resetting_ || !main_)
        return;
    resetting_ = true;
    services_.pump.ProcessPending();
    Unload(main_);
    services_.pump.ProcessPending();
    resetting_ = false;
    if (!ended_)
        ShowGate(core::GatePurpose::Reset);
}

void App::MainUnloaded()
{
    if (main_) {
        main_->deleteLater();
        main_.clear();
    }
    if (resetting_)
        return;
    // Closing the main window unloads both windows.
    if (password* gate = gate_.data()) {
        gate_.clear();
        gate->disconnect(this);
        gate->close();
        gate->deleteLater();
    }
    End();
}

void App::End()
{
    if (ended_)
        return;
    ended_ = true;
    emit ended();
}

} // namespace bolthold::ui
