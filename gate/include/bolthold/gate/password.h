#pragma once

#include <memory>
#include <string>

#include <QDialog>

#include <bolthold/platform/Services.h>

namespace Ui {
class password;
}

namespace bolthold::gate {

// The gate window: creates the password on first use, asks for it afterwards.
class password : public QDialog
{
    Q_OBJECT

public:
    // Why the gate is shown. After a reset it is in create mode although the old record is still
    // there: the old record stays in force until the new password is written.
    enum class Purpose { Start, Reset };

    explicit password(platform::Services services, Purpose purpose = Purpose::Start,
                      QWidget* parent = nullptr);
    ~password() override;

    bool CreateMode() const { return createMode_; }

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
    bool CreatePassword();
    bool EnterPassword(const std::string& record);
    bool WriteRecord(const std::string& verifier);
    void ShowDamaged();
    void ShowUnreadable();

    std::unique_ptr<Ui::password> ui;
    platform::Services services_;
    Purpose purpose_;
    bool createMode_ = false;
    bool busy_ = false;
    bool passed_ = false;
};

} // namespace bolthold::gate
