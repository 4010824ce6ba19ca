// The design table in Qt's terms. Qt scales its pixels with the screen itself, so the twips become
// pixels at 96 DPI, whatever the screen.
#pragma once

#include <QFont>
#include <QRect>
#include <QSize>

#include <bolthold/core/Design.h>

class QWidget;

namespace bolthold::ui {

QRect Place(const core::design::Control& control);
QSize ClientSize(const core::design::Window& window);
// base in Arial of these points.
QFont Arial(const QFont& base, double points, bool bold = false);

// Gives each control of the design, found among parent's children by its object name, its place,
// its font, its text and its tip.
void LayOut(const core::design::Window& design, QWidget* parent);

} // namespace bolthold::ui
