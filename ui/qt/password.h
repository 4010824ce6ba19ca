#pragma once

#include <memory>

#include <QDialog>

#include <bolthold/core/PasswordGate.h>
#include <bolthold/core/Services.h>

namespace Ui {
class password;
}

namespace bolthold::ui {

// The gate window: creates the password on first use, asks for it afterwards. The rules are the
// core's; this window reads its boxes and shows what the core says.
class password : public QDialog
{
    Q_OBJECT

public:
    explicit password(const core::Services& services, core::GatePurpose purpose = core::GatePurpose::Start,
                      QWidget* parent = nullptr);
    ~password() override;

    bool CreateMode() const { return mode_ == core::GateMode::Create; }

signals:
    // The right password was entered, or a new one was written: show the main window.
    void passed();
    // Closed without passing.
    void abandoned();

protected:
    void closeEvent(QCloseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void Form_Load();
    void Command1_Click();

    std::unique_ptr<Ui::password> ui;
    core::Services services_;
    core::PasswordGate gate_;
    core::GateMode mode_ = core::GateMode::Enter;
    bool passed_ = false;
};

} // namespace bolthold::ui
