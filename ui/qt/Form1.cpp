#include "Form1.h"

#include <QApplication>
#include <QCloseEvent>
#include <QLayout>

#include <bolthold/core/Texts.h>

#include "QtText.h"

#include "ui_Form1.h"

namespace bolthold::ui {

Form1::Form1(core::Messages& messages, const std::string& productPage, const BodyFactory& body,
             QWidget* parent)
    : QMainWindow(parent), ui(std::make_unique<Ui::Form1>()), messages_(messages)
{
    ui->setupUi(this);
    setWindowTitle(Q(core::texts::MainCaption(productPage)));
    ui->Help->setTitle(Q(core::texts::FileMenu));
    ui->CreaSecPass->setText(Q(core::texts::ResetCommand));

    // The client area takes the menu's colour.
    QPalette palette = ui->ClientArea->palette();
    palette.setColor(QPalette::Window, QApplication::palette("QMenu").color(QPalette::Window));
    ui->ClientArea->setPalette(palette);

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
    if (messages_.Show(core::texts::ResetQuestion(), core::Icon::Information, core::Buttons::YesNo) !=
        core::Answer::Yes)
        return;
    emit resetConfirmed();
}

void Form1::closeEvent(QCloseEvent* event)
{
    QMainWindow::closeEvent(event);
    if (event->isAccepted())
        emit unloaded();
}

} // namespace bolthold::ui
