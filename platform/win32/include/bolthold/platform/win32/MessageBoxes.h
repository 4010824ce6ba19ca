#pragma once

#include <bolthold/platform/win32/Windows.h>

#include <bolthold/core/Interfaces.h>

namespace bolthold::platform::win32 {

// MessageBoxW flags for a box of the core's kind.
UINT MessageBoxFlags(core::Icon icon, core::Buttons buttons);

// Modal boxes titled "Bolthold", owned by the thread's active window so that it waits for them.
class MessageBoxes final : public core::Messages
{
public:
    core::Answer Show(std::string_view text, core::Icon icon,
                      core::Buttons buttons = core::Buttons::Ok) override;
};

} // namespace bolthold::platform::win32
