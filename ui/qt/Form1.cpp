/*
 * Builds the main window from its designer form: caption and menu texts, a fixed-size client area
 * in Arial on the menu's colour, and an optional body widget placed in it. Reset requests and
 * accepted closes leave as signals.
 */
#include "Form1.h"

#include <QApplication>
#include <QCloseEvent>
#include <QLayout>

#include <bolthold/core/Texts.h>

#include "Layout.h"
#include "QtText.h"

#include "ui_Form1.h"

namespace bolthold::ui {

Form1::Form1(const std::string& productPage, const BodyFactory& body, QWidget* parent)
    : QMainWindow(parent), ui(std::make_unique<Ui::Form1>())
{
    ui->setupUi(this);
    setWindowTitle(Q(core::texts::MainCaption(productPage)));
    ui->Help->setTitle(Q(core::texts::FileMenu));
    ui->CreaSecPass->setText(Q(core::texts::ResetCommand));
    ui->ClientArea->setFixedSize(ClientSize(core::design::Main));
    ui->ClientArea->setFont(Arial(ui->ClientArea->font(), core::design::Main.points));

    // The client area takes the menu's colour.
    QPalette palette = ui->ClientArea->palette();
    palette.setColor(QPalette::Window, QApplication::palette("QMenu").color(QPalette::Window));
    ui->ClientArea->setPalette(palette);

    if (body) {
        // The factory may return nullptr, in which case the client area stays empty.
        body_ = body(ui->ClientArea);
        if (body_ != nullptr)
            ui->ClientLayout->addWidget(body_);
    }
    // The working controls sit at fixed positions: the window keeps its designed size.
    layout()->setSizeConstraint(QLayout::SetFixedSize);

    connect(ui->CreaSecPass, &QAction::triggered, this, &Form1::resetRequested);
}

Form1::~Form1() = default;

void Form1::closeEvent(QCloseEvent* event)
{
    QMainWindow::closeEvent(event);
    // Only an accepted close counts as unloading; an ignored close emits nothing.
    if (event->isAccepted())
        emit unloaded();
}

} // namespace bolthold::ui
