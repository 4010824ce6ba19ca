/*
 * Converts the design table's twip measurements to Qt pixels, and gives each widget named in a
 * design its place, font, text and tip, matching controls to a parent's children by object name.
 */
#include "Layout.h"

#include <QAbstractButton>
#include <QLabel>
#include <QWidget>

#include "QtText.h"

namespace bolthold::ui {
namespace {

constexpr int QtDpi = 96;

int Pixels(int twips)
{
    return core::design::TwipsToPixels(twips, QtDpi);
}

} // namespace

QRect Place(const core::design::Control& control)
{
    return {Pixels(control.x), Pixels(control.y), Pixels(control.width), Pixels(control.height)};
}

QSize ClientSize(const core::design::Window& window)
{
    return {Pixels(window.width), Pixels(window.height)};
}

QFont Arial(const QFont& base, double points, bool bold)
{
    QFont font = base;
    font.setFamily(QStringLiteral("Arial"));
    font.setPointSizeF(points);
    font.setBold(bold);
    return font;
}

void LayOut(const core::design::Window& design, QWidget* parent)
{
    for (const core::design::Control& control : design.controls) {
        // A control with no child of that name is skipped, so a design may list controls that a
        // form does not have.
        auto* widget = parent->findChild<QWidget*>(Q(control.name));
        if (widget == nullptr)
            continue;
        widget->setGeometry(Place(control));
        // A size of zero or less leaves the widget's own font as it is, bold included.
        if (control.points > 0)
            widget->setFont(Arial(widget->font(), control.points, control.bold));
        // Text goes only to labels and buttons and is ignored on any other widget; an empty text
        // keeps whatever the form already shows.
        if (!control.text.empty()) {
            if (auto* label = qobject_cast<QLabel*>(widget))
                label->setText(Q(control.text));
            else if (auto* button = qobject_cast<QAbstractButton*>(widget))
                button->setText(Q(control.text));
        }
        if (!control.tip.empty())
            widget->setToolTip(Q(control.tip));
    }
}

} // namespace bolthold::ui
