/*
 * A main window that puts a body widget, built by the given factory, into its client area and
 * reports to its owner by signals. The menu action asks for confirmation before it emits
 * resetConfirmed. An accepted close emits unloaded.
 */
#include <bolthold/gate/Form1.h>

#include <QApplication>
#include <QCloseEvent>
#include <QLayout>

#include <bolthold/platform/ProductPage.h>

#include "ui_Form1.h"

namespace bolthold::gate {

Form1::Form1(platform::MessageBoxes& messages, const BodyFactory& body, QWidget* parent)
    : QMainWindow(parent), ui(std::make_unique<Ui::Form1>()), messages_(messages)
{
    ui->setupUi(this);
    // The product page address is appended directly after the title set in the designer.
    setWindowTitle(windowTitle() + platform::ProductPageUrl().toString());

    // The client area takes the menu's colour.
    QPalette palette = ui->ClientArea->palette();
    // The palette is looked up by class name, so the client area takes the window colour that
    // menus use.
    palette.setColor(QPalette::Window, QApplication::palette("QMenu").color(QPalette::Window));
    ui->ClientArea->setPalette(palette);

    // An empty factory, or one that returns null, leaves the client area empty. The factory
    // receives ClientArea as the parent.
    if (body) {
        body_ = body(ui->ClientArea);
        if (body_ != nullptr)
            ui->ClientLayout->addWidget(body_);
    }
    // The working controls sit at fixed positions: the window keeps its designed size.
    layout()->setSizeConstraint(QLayout::SetFixedSize);

    connect(ui->CreaSecPass, &QAction::triggered, this, &Form1::CreaSecPass_Click);
}

Form1::~Form1() = default;

void Form1::CreaSecPass_Click()
{
    const QString text =
        QStringLiteral("We use the MD5 message digest algorithm to encrypt your password. So far, this has "
                       "proven to be unbreakable.") +
        QStringLiteral("\r\n\r\n") +
        QStringLiteral(
            "However, if you choose an easy to guess password, all security becomes irrelevant. "
            "Try and choose a password only you would guess and longer than eight characters, with "
            "a mix of numbers, upper & lower case and other characters. All characters are "
            "accepted.") +
        QStringLiteral("\r\n\r\n") + QStringLiteral("Continue ?");
    // Any answer other than Yes, including dismissing the box, emits nothing.
    if (messages_.Show(text, platform::MessageIcon::Information, platform::MessageButtons::YesNo) !=
        platform::MessageAnswer::Yes)
        return;
    emit resetConfirmed();
}

void Form1::closeEvent(QCloseEvent* event)
{
    // The signal depends on the close going ahead, so a close that is ignored leaves listeners
    // untouched.
    QMainWindow::closeEvent(event);
    if (event->isAccepted())
        emit unloaded();
}

} // namespace bolthold::gate
