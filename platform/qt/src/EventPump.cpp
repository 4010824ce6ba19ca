/*
 * Runs every Qt event already queued, user input included, then returns.
 */
#include <bolthold/platform/qt/EventPump.h>

#include <QCoreApplication>

namespace bolthold::platform {

void QtEventPump::ProcessPending()
{
    QCoreApplication::processEvents();
}

} // namespace bolthold::platform
