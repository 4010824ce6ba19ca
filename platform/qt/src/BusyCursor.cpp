#include <bolthold/platform/qt/BusyCursor.h>

#include <QCoreApplication>
#include <QCursor>
#include <QGuiApplication>

namespace bolthold::platform {

void QtBusyCursor::Begin()
{
    QGuiApplication::setOverrideCursor(Qt::WaitCursor);
    // Repaint first, so the window does not look dead while the password is hashed.
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

void QtBusyCursor::End()
{
    QGuiApplication::restoreOverrideCursor();
}

} // namespace bolthold::platform
