#pragma once

#include <bolthold/core/Interfaces.h>

namespace bolthold::platform::win32 {

// The address opened as the shell opens it: a web page in the user's browser.
class ShellBrowser final : public core::Browser
{
public:
    bool Open(const std::string& address) override;
};

} // namespace bolthold::platform::win32
