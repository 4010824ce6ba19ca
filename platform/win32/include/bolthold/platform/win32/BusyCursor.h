#pragma once

#include <bolthold/platform/win32/Windows.h>

#include <bolthold/core/Interfaces.h>

namespace bolthold::platform::win32 {

// The wait cursor while the password is hashed on the window's own thread. The windows are
// repainted first; the keys and clicks that arrive meanwhile are dropped at the end, so that an
// impatient second Enter does not start the work again.
class BusyCursor final : public core::BusyIndicator
{
public:
    void Begin() override;
    void End() override;

private:
    HCURSOR previous_ = nullptr;
    int depth_ = 0;
};

} // namespace bolthold::platform::win32
