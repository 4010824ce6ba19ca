// UTF-8, as the core speaks it, to and from the UTF-16 of the Windows API.
#pragma once

#include <string>
#include <string_view>

namespace bolthold::platform::win32 {

// Invalid UTF-8 becomes U+FFFD, as in the system's own conversion.
std::wstring Wide(std::string_view text);
std::string Narrow(std::wstring_view text);

} // namespace bolthold::platform::win32
