#include <bolthold/platform/EventPump.h>

#include <QCoreApplication>

namespace bolthold::platform {

void QtEventPump::ProcessPending()
{
    QCoreApplication::processEvents();
}

} // namespace bolthold::platform
