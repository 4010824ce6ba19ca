#include <bolthold/gate/password.h>

#include <stdexcept>

#include <QApplication>
#include <QCloseEvent>
#include <QKeyEvent>
#include <QScreen>

#include <sodium.h>

#include <bolthold/cipher/BlowFish.h>
#include <bolthold/gate/PasswordVerifier.h>

#include "ui_password.h"

namespace bolthold::gate {
namespace {

const QString kRecordKey = QStringLiteral("root");

// Hashing takes a noticeable moment: show it, and let the window repaint first so it does not look
// dead. User input waits, so no second click can start while the first runs.
class BusyCursor
{
public:
    explicit BusyCursor(bool& busy) : busy_(busy)
    {
        busy_ = true;
        QApplication::setOverrideCursor(Qt::WaitCursor);
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    }
    ~BusyCursor()
    {
        QGuiApplication::restoreOverrideCursor();
        busy_ = false;
    }
    BusyCursor(const BusyCursor&) = delete;
    BusyCursor& operator=(const BusyCursor&) = delete;

private:
    bool& busy_;
};

// Wipes a copy of a secret when it goes out of scope.
class Wiped
{
public:
    explicit Wiped(std::string& secret) : secret_(secret) {}
    ~Wiped() { sodium_memzero(secret_.data(), secret_.size()); }
    Wiped(const Wiped&) = delete;
    Wiped& operator=(const Wiped&) = delete;

private:
    std::string& secret_;
};

std::string Utf8(const QString& text)
{
    const QByteArray bytes = text.toUtf8();
    return std::string(bytes.constData(), static_cast<std::size_t>(bytes.size()));
}

} // namespace

password::password(platform::Services services, Purpose purpose, QWidget* parent)
    : QDialog(parent), ui(std::make_unique<Ui::password>()), services_(services), purpose_(purpose)
{
    ui->setupUi(this);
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
    if (purpose_ == Purpose::Reset) {
        createMode_ = true;
    } else if (const std::optional<std::string> record = services_.settings.ReadChecked(kRecordKey)) {
        createMode_ = record->empty();
    } else {
        // Enter mode: nothing may be created over a record that may still exist.
        createMode_ = false;
        ShowUnreadable();
    }
    ui->Label1->setVisible(createMode_);
    ui->Label3->setVisible(createMode_);
    ui->Text2->setVisible(createMode_);
    ui->Label2->setVisible(true);
    if (!createMode_)
        ui->Label2->setText(QStringLiteral("Please enter your password."));
}

void password::Command1_Click()
{
    if (busy_)
        return;
    try {
        // Read afresh: the record may have changed since the window loaded.
        const std::optional<std::string> record = services_.settings.ReadChecked(kRecordKey);
        if (!record) {
            ShowUnreadable();
            return;
        }
        const bool create = purpose_ == Purpose::Reset || record->empty();
        if (!(create ? CreatePassword() : EnterPassword(*record)))
            return;
    } catch (const std::exception& error) {
        services_.messages.Show(QStringLiteral("Sorry, the password could not be checked: %1")
                                    .arg(QString::fromUtf8(error.what())),
                                platform::MessageIcon::Critical);
        return;
    }
    passed_ = true;
    emit passed();
}

bool password::CreatePassword()
{
    if (ui->Text2->text() != ui->Text1->text()) {
        services_.messages.Show(QStringLiteral("There has been a spelling error - the two passwords do not "
                                               "match. Please try again"),
                                platform::MessageIcon::Exclamation);
        return false;
    }
    std::string typed = Utf8(ui->Text1->text());
    const Wiped wipeTyped(typed);
    bool written = false;
    {
        const BusyCursor busy(busy_);
        written = WriteRecord(PasswordVerifier::Create(typed));
    }
    if (!written) {
        services_.messages.Show(QStringLiteral("Your password could not be saved, so it has not been set. "
                                               "Please try again."),
                                platform::MessageIcon::Critical);
        return false;
    }
    return true;
}

bool password::EnterPassword(const std::string& record)
{
    std::string unsealed;
    const Wiped wipeUnsealed(unsealed);
    bool sealed = true;
    try {
        BlowFish cipher;
        // A size-check report means the record did not come from this program's sealing.
        cipher.SetReporter([&sealed](const std::string&) { sealed = false; });
        unsealed = cipher.DecryptString(record);
    } catch (const CipherError&) {
        sealed = false;
    }
    if (!sealed) {
        ShowDamaged();
        return false;
    }

    std::string typed = Utf8(ui->Text1->text());
    const Wiped wipeTyped(typed);
    PasswordVerifier::Outcome outcome = PasswordVerifier::Outcome::Mismatch;
    {
        const BusyCursor busy(busy_);
        outcome = PasswordVerifier::Check(unsealed, typed);
        // The older form (or outdated limits) is replaced now that the password is known. Should the
        // write fail, the old record still holds and the upgrade is tried again next time.
        if (outcome == PasswordVerifier::Outcome::MatchNeedsUpgrade)
            WriteRecord(PasswordVerifier::Create(typed));
    }
    switch (outcome) {
    case PasswordVerifier::Outcome::Match:
    case PasswordVerifier::Outcome::MatchNeedsUpgrade:
        return true;
    case PasswordVerifier::Outcome::Mismatch:
        services_.messages.Show(QStringLiteral("Sorry, wrong password."), platform::MessageIcon::Critical);
        return false;
    case PasswordVerifier::Outcome::Malformed:
        break;
    }
    ShowDamaged();
    return false;
}

bool password::WriteRecord(const std::string& verifier)
{
    BlowFish cipher;
    return services_.settings.Write(kRecordKey, cipher.EncryptString(verifier));
}

void password::ShowDamaged()
{
    services_.messages.Show(QStringLiteral("Your saved password is damaged and cannot be checked, so this "
                                           "program cannot be opened. Nothing has been changed."),
                            platform::MessageIcon::Critical);
}

void password::ShowUnreadable()
{
    services_.messages.Show(QStringLiteral("Your saved password cannot be read from the settings store, so "
                                           "this program cannot be opened. Nothing has been changed."),
                            platform::MessageIcon::Critical);
}

void password::closeEvent(QCloseEvent* event)
{
    // Not while a password is being hashed: the handler still needs the window.
    if (busy_) {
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

} // namespace bolthold::gate
