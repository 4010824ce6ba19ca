#include "password.h"

#include <QCloseEvent>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QScreen>

#include <limits>

#include <sodium.h>

#include <bolthold/core/Texts.h>

#include "QtText.h"
#include "ui_password.h"

namespace bolthold::ui {
namespace {

// The typed password as UTF-8, wiped when it goes.
class TypedText
{
public:
    explicit TypedText(const QString& text) : bytes_(text.toUtf8()) {}
    ~TypedText() { sodium_memzero(bytes_.data(), static_cast<std::size_t>(bytes_.size())); }
    TypedText(const TypedText&) = delete;
    TypedText& operator=(const TypedText&) = delete;
    std::string_view View() const { return {bytes_.constData(), static_cast<std::size_t>(bytes_.size())}; }

private:
    QByteArray bytes_;
};

} // namespace

password::password(const core::Services& services, core::GatePurpose purpose, QWidget* parent)
    : QDialog(parent), ui(std::make_unique<Ui::password>()), services_(services),
      gate_(services.settings, services.busy, purpose)
{
    ui->setupUi(this);
    setWindowTitle(Q(core::texts::GateCaption));
    ui->Label1->setText(Q(core::texts::CreatePrompt));
    ui->Label3->setText(Q(core::texts::RepeatPrompt));
    ui->Label2->setText(Q(core::texts::RememberPrompt));
    ui->Command1->setText(Q(core::texts::EnterButton));
    // A pasted password is kept whole: the boxes' default limit (32,767 characters) would cut it
    // silently, and the part kept would become the password.
    for (QLineEdit* box : {ui->Text1, ui->Text2})
        box->setMaxLength(std::numeric_limits<int>::max());
    setFixedSize(size());
    setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowCloseButtonHint | Qt::CustomizeWindowHint |
                   Qt::MSWindowsFixedSizeDialogHint);
    // Design state: only the first box and the button.
    ui->Label1->hide();
    ui->Label2->hide();
    ui->Label3->hide();
    ui->Text2->hide();
    if (const QScreen* screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());

    connect(ui->Command1, &QPushButton::clicked, this, &password::Command1_Click);
    Form_Load();
}

password::~password() = default;

void password::Form_Load()
{
    const core::PasswordGate::Opening opening = gate_.Load();
    mode_ = opening.mode;
    const bool create = CreateMode();
    ui->Label1->setVisible(create);
    ui->Label3->setVisible(create);
    ui->Text2->setVisible(create);
    ui->Label2->setVisible(true);
    if (!create)
        ui->Label2->setText(Q(core::texts::EnterPrompt));
    services_.messages.Tell(opening.notice);
}

void password::Command1_Click()
{
    core::PasswordGate::Outcome outcome;
    {
        const TypedText typed(ui->Text1->text());
        const TypedText repeated(ui->Text2->text());
        outcome = gate_.Submit(typed.View(), repeated.View());
    }
    services_.messages.Tell(outcome.notice);
    if (!outcome.passed)
        return;
    passed_ = true;
    emit passed();
}

void password::closeEvent(QCloseEvent* event)
{
    // Not while a password is being hashed: the handler still needs the window.
    if (gate_.Busy()) {
        event->ignore();
        return;
    }
    QDialog::closeEvent(event);
    if (event->isAccepted() && !passed_)
        emit abandoned();
}

void password::keyPressEvent(QKeyEvent* event)
{
    // Escape would close the gate like a dialog's Cancel; the gate has no Cancel.
    if (event->key() == Qt::Key_Escape) {
        event->accept();
        return;
    }
    QDialog::keyPressEvent(event);
}

} // namespace bolthold::ui
