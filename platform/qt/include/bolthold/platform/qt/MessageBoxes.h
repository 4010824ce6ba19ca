#pragma once

#include <bolthold/core/Interfaces.h>

namespace bolthold::platform {

// Every box is modal, titled "Bolthold", and shows its text as plain text.
class QtMessageBoxes final : public core::Messages
{
public:
    core::Answer Show(std::string_view text, core::Icon icon,
                      core::Buttons buttons = core::Buttons::Ok) override;
};

} // namespace bolthold::platform
