#pragma once

#include <bolthold/core/Interfaces.h>

namespace bolthold::platform {

// Runs the Qt events already queued.
class QtEventPump final : public core::EventPump
{
public:
    void ProcessPending() override;
};

} // namespace bolthold::platform
