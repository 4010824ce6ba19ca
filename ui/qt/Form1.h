#pragma once

#include <functional>
#include <memory>
#include <string>

#include <QMainWindow>

namespace Ui {
class Form1;
}

namespace bolthold::ui {

// Builds the main window's working controls into the client area below the menu.
using BodyFactory = std::function<QWidget*(QWidget* parent)>;

// The main window's shell: caption, the File menu with the password reset, and its closing.
class Form1 : public QMainWindow
{
    Q_OBJECT

public:
    // productPage: the instructions page's address, which the caption names.
    explicit Form1(const std::string& productPage, const BodyFactory& body = {}, QWidget* parent = nullptr);
    ~Form1() override;

    // The working controls, or nullptr when none were given.
    QWidget* Body() const { return body_; }

signals:
    // The menu's "Change / Create Secure Password".
    void resetRequested();
    // The window was closed (its close box, or the reset command).
    void unloaded();

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    std::unique_ptr<Ui::Form1> ui;
    QWidget* body_ = nullptr;
};

} // namespace bolthold::ui
