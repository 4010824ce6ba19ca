/*
 * Finds the folder of the running executable and turns a path into a file: address, writing each
 * UTF-8 byte outside a small kept set as %XX. The address of the instructions page is built from
 * both.
 */
#include <bolthold/platform/win32/ProductPage.h>

#include <bolthold/platform/win32/Windows.h>

#include <bolthold/core/FolderNames.h>

#include <vector>

namespace bolthold::platform::win32 {
namespace {

bool KeptAsIs(unsigned char c)
{
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' ||
           c == '.' || c == '_' || c == '~' || c == '/' || c == ':';
}

} // namespace

std::filesystem::path ProgramFolder()
{
    // GetModuleFileNameW cuts off a longer path and returns the buffer size. So a result less than
    // the size is the full path, and otherwise the buffer is doubled and the call repeated.
    std::vector<wchar_t> buffer(MAX_PATH);
    for (;;) {
        const DWORD length = ::GetModuleFileNameW(nullptr, buffer.data(), static_cast<DWORD>(buffer.size()));
        // Zero means the call failed, and the result is an empty path.
        if (length == 0)
            return {};
        if (length < buffer.size())
            return std::filesystem::path(std::wstring(buffer.data(), length)).parent_path();
        buffer.resize(buffer.size() * 2);
    }
}

std::string FileUrl(const std::filesystem::path& file)
{
    const std::wstring& native = file.native();
    const bool share = native.size() > 2 && (native[0] == L'\\' || native[0] == L'/') &&
                       (native[1] == L'\\' || native[1] == L'/');
    std::string path = core::ToUtf8(file.lexically_normal());
    for (char& c : path)
        if (c == '\\')
            c = '/';
    // "\\server\share\..." is a host and its path; "C:\..." a path on the local host. (The
    // normal form may have lost one of the share's two leading separators.)
    std::string url = "file:///";
    if (share) {
        path.erase(0, path.find_first_not_of('/'));
        url = "file://";
    }
    static constexpr char hex[] = "0123456789ABCDEF";
    for (const char c : path) {
        const auto byte = static_cast<unsigned char>(c);
        if (KeptAsIs(byte)) {
            url += c;
        } else {
            url += '%';
            url += hex[byte >> 4];
            url += hex[byte & 0x0F];
        }
    }
    return url;
}

std::string ProductPageUrl(const std::filesystem::path& programFolder)
{
    return FileUrl(programFolder / L"instructions.html");
}

std::string ProductPageUrl()
{
    return ProductPageUrl(ProgramFolder());
}

} // namespace bolthold::platform::win32
