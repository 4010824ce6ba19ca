/*
 * Win32 text helpers. Utf8 converts UTF-16 text to UTF-8 through WideCharToMultiByte.
 * SystemMessage turns an error code into the system's message text, converted with Utf8.
 */
#pragma once

// Text helpers for the Windows side: the system's messages and wide strings as UTF-8.

#ifdef _WIN32

#include <windows.h>
#undef GetDriveType

#include <string>

namespace bolthold::platform::win32 {

inline std::string Utf8(const wchar_t* text, int length = -1)
{
    // The first call, with a null buffer, returns the needed byte count and the second call fills
    // it. With a length of -1 the input is null-terminated, and the count includes the null.
    const int size = ::WideCharToMultiByte(CP_UTF8, 0, text, length, nullptr, 0, nullptr, nullptr);
    if (size <= 0)
        return {};
    std::string out(static_cast<std::size_t>(size), '\0');
    ::WideCharToMultiByte(CP_UTF8, 0, text, length, out.data(), size, nullptr, nullptr);
    if (length < 0 && !out.empty())
        out.pop_back(); // the terminating null that a length of -1 counts
    return out;
}

inline std::string SystemMessage(DWORD code)
{
    wchar_t* buffer = nullptr;
    // ALLOCATE_BUFFER makes the system allocate the text, hence the pointer-to-pointer cast and
    // the LocalFree below.
    const DWORD length = ::FormatMessageW(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM |
                                              FORMAT_MESSAGE_IGNORE_INSERTS,
                                          nullptr, code, 0, reinterpret_cast<wchar_t*>(&buffer), 0, nullptr);
    std::string text = length ? Utf8(buffer, static_cast<int>(length)) : std::string();
    if (buffer)
        ::LocalFree(buffer);
    // Trims the trailing line break, spaces and period, so "Access is denied.\r\n" becomes "Access
    // is denied".
    while (!text.empty() &&
           (text.back() == '\n' || text.back() == '\r' || text.back() == ' ' || text.back() == '.'))
        text.pop_back();
    if (text.empty())
        text = "Windows error " + std::to_string(code);
    return text;
}

} // namespace bolthold::platform::win32

#endif
