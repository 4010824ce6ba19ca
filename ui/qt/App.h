#pragma once

#include <QObject>
#include <QPointer>

#include "Form1.h"
#include "password.h"
#include <bolthold/core/Services.h>
#include <bolthold/core/WindowFlow.h>

namespace bolthold::ui {

// The two windows in Qt, driven by the core's window flow: the gate first, the main window once it
// passes, back to the gate on a password reset. The application ends when no window is loaded.
class App : public QObject, private core::FlowWindows
{
    Q_OBJECT

public:
    explicit App(const core::Services& services, BodyFactory body = {}, QObject* parent = nullptr);
    ~App() override;

    // Shows the gate. Nothing else runs at start.
    void Start();

    // Brings the loaded window to the front: another copy of the program was started.
    void BringToFront();

    // The loaded windows, or nullptr.
    password* Gate() const { return gate_; }
    Form1* MainWindow() const { return main_; }

signals:
    // No window is loaded any more: the application ends.
    void ended();

private:
    void ShowGate(core::GatePurpose purpose) override;
    void UnloadGate() override;
    void ShowMain() override;
    void UnloadMain() override;
    void Ended() override;

    core::Services services_;
    BodyFactory body_;
    QPointer<password> gate_;
    QPointer<Form1> main_;
    core::WindowFlow flow_;
};

} // namespace bolthold::ui
