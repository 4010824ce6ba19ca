#pragma once

#include <functional>
#include <memory>
#include <string>

#include <QMainWindow>

#include <bolthold/core/Interfaces.h>

namespace Ui {
class Form1;
}

namespace bolthold::ui {

// Builds the main window's working controls into the client area below the menu.
using BodyFactory = std::function<QWidget*(QWidget* parent)>;

// The main window's shell: caption, the File menu with the password reset, and the closing rule.
class Form1 : public QMainWindow
{
    Q_OBJECT

public:
    // productPage: the instructions page's address, which the caption names.
    explicit Form1(core::Messages& messages, const std::string& productPage, const BodyFactory& body = {},
                   QWidget* parent = nullptr);
    ~Form1() override;

    // The working controls, or nullptr when none were given.
    QWidget* Body() const { return body_; }

signals:
    // The user agreed to replace the password.
    void resetConfirmed();
    // The window was closed (its close box, or the reset command).
    void unloaded();

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void CreaSecPass_Click();

    std::unique_ptr<Ui::Form1> ui;
    core::Messages& messages_;
    QWidget* body_ = nullptr;
};

} // namespace bolthold::ui
