/*
 * Converts between UTF-8 and UTF-16 with the system's converter in two passes. The first call,
 * given no buffer, returns the length needed, and the second fills a string of exactly that
 * length.
 */
#include <bolthold/platform/win32/Text.h>

#include <bolthold/platform/win32/Windows.h>

#include <limits>

namespace bolthold::platform::win32 {

std::wstring Wide(std::string_view text)
{
    // Empty input gives an empty result. So does input longer than an int can count, because the
    // API takes int lengths, and so does a failed size query.
    if (text.empty() || text.size() > static_cast<std::size_t>(std::numeric_limits<int>::max()))
        return {};
    const int length = static_cast<int>(text.size());
    const int size = ::MultiByteToWideChar(CP_UTF8, 0, text.data(), length, nullptr, 0);
    if (size <= 0)
        return {};
    std::wstring out(static_cast<std::size_t>(size), L'\0');
    ::MultiByteToWideChar(CP_UTF8, 0, text.data(), length, out.data(), size);
    return out;
}

std::string Narrow(std::wstring_view text)
{
    // The checks and two-pass order here are the same as in Wide, going the other way.
    if (text.empty() || text.size() > static_cast<std::size_t>(std::numeric_limits<int>::max()))
        return {};
    const int length = static_cast<int>(text.size());
    const int size = ::WideCharToMultiByte(CP_UTF8, 0, text.data(), length, nullptr, 0, nullptr, nullptr);
    if (size <= 0)
        return {};
    std::string out(static_cast<std::size_t>(size), '\0');
    ::WideCharToMultiByte(CP_UTF8, 0, text.data(), length, out.data(), size, nullptr, nullptr);
    return out;
}

} // namespace bolthold::platform::win32
