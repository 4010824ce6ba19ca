#pragma once

#include <bolthold/core/Interfaces.h>

namespace bolthold::platform {

// The desktop's web browser.
class QtBrowser final : public core::Browser
{
public:
    bool Open(const std::string& address) override;
};

} // namespace bolthold::platform
