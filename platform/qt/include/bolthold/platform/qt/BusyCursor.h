#pragma once

#include <bolthold/core/Interfaces.h>

namespace bolthold::platform {

// The wait cursor, shown after the windows have repainted; user input waits meanwhile.
class QtBusyCursor final : public core::BusyIndicator
{
public:
    void Begin() override;
    void End() override;
};

} // namespace bolthold::platform
