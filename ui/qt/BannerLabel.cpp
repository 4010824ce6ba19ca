/*
 * A QLabel that emits clicked for a left-button press released inside it, or for Space, Return or
 * Enter while focused; pressed_ ties each release to its press.
 */
#include "BannerLabel.h"

#include <QKeyEvent>
#include <QMouseEvent>

namespace bolthold {

BannerLabel::BannerLabel(QWidget* parent) : QLabel(parent)
{
    setCursor(Qt::PointingHandCursor);
    // StrongFocus lets Tab and a click give it the keyboard, which the key handling needs.
    setFocusPolicy(Qt::StrongFocus);
}

void BannerLabel::mousePressEvent(QMouseEvent* event)
{
    pressed_ = event->button() == Qt::LeftButton;
    QLabel::mousePressEvent(event);
}

void BannerLabel::mouseReleaseEvent(QMouseEvent* event)
{
    // A press that is dragged off the picture and released elsewhere is no click.
    const bool click =
        pressed_ && event->button() == Qt::LeftButton && rect().contains(event->position().toPoint());
    pressed_ = false;
    QLabel::mouseReleaseEvent(event);
    if (click)
        emit clicked();
}

void BannerLabel::keyPressEvent(QKeyEvent* event)
{
    switch (event->key()) {
    case Qt::Key_Space:
    case Qt::Key_Return:
    case Qt::Key_Enter:
        emit clicked();
        return;
    default:
        QLabel::keyPressEvent(event);
    }
}

} // namespace bolthold
