#pragma once

#include <bolthold/core/Interfaces.h>

namespace bolthold::platform::win32 {

// Runs the thread's window messages already queued, then returns. A WM_QUIT met on the way is
// posted again, for the program's own message loop to end on.
class MessagePump final : public core::EventPump
{
public:
    void ProcessPending() override;
};

} // namespace bolthold::platform::win32
